// What the daily cash and the listings write: report PDFs read back with
// pdftotext and compared line by line with small golden texts, the CSV
// writer's bytes, and the period buttons' dates.
#include "cash_fixture.h"

#include "base/version.h"
#include "cash/cash_report.h"
#include "cash/cash_search.h"
#include "cash/consumed_listing.h"
#include "cash/csv_writer.h"
#include "cash/register_listings.h"
#include "registers/stock_listing.h"
#include "reports/report_output.h"
#include "support/test_database.h"
#include "support/test_files.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace velkora;
using cash::PeriodChoice;

namespace {

// A fixed printing moment and company name make the headers and footers of every PDF match the
// golden texts.
const QDateTime kPrinted(QDate(2025, 1, 15), QTime(21, 30, 5));
const QString kCompany = QStringLiteral("PIZZARIA BELLA");

// Blank lines are dropped from both sides of the comparison, and {versão} is replaced by the
// running version, so the golden texts need no change when the version changes.
QStringList goldenLines(const QString& name) {
    const QString text =
        QString::fromUtf8(testing::readFile(QStringLiteral(CASH_GOLDEN_DIR "/%1.txt").arg(name)));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines.append(
                QString(line).replace(QStringLiteral("{versão}"), Version::current().text()));
    return lines;
}

// Total and commission are in cents, and the date is fixed, so only the fields a case varies are
// passed.
cash::ListedOrder order(double code, const QString& name, qint64 total, const QString& employee,
                        qint64 commission) {
    cash::ListedOrder o;
    o.date = QDate(2025, 1, 15);
    o.code = code;
    o.name = name;
    o.totalCents = total;
    o.employee = employee;
    o.commissionCents = commission;
    return o;
}

} // namespace

class TestCashFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created once in initTestCase and shared by every slot, so the slots read the same seeded
    // rows.
    std::unique_ptr<data::Database> m_db;

    data::Database& db() { return *m_db; }

    // The report a case prints, as the program makes it.
    std::pair<reports::ReportLayout, reports::ReportData> report(const QString& name) {
        using cash::RegisterListing;
        // Pairs a listing's layout, built from the company and printing moment, with its rows read
        // from the shared database.
        const auto listing = [&](RegisterListing which) {
            return std::pair{reports::listingLayout(cash::listingOf(which), kCompany, kPrinted),
                             cash::listingData(which, db())};
        };
        if (name == QLatin1String("clientes"))
            return listing(RegisterListing::Customers);
        if (name == QLatin1String("fornecedores"))
            return listing(RegisterListing::Suppliers);
        if (name == QLatin1String("funcionarios"))
            return listing(RegisterListing::Employees);
        if (name == QLatin1String("grupos"))
            return listing(RegisterListing::Groups);
        if (name == QLatin1String("produtos"))
            return listing(RegisterListing::Products);
        if (name == QLatin1String("caixa")) {
            // The totals are given rather than computed and must agree with the two orders:
            // 5000+3500 = 8500 cents, with 350 of commission.
            cash::CashTotals totals{2, 8500, 350};
            return {
                cash::cash_report::layout(kCompany, kPrinted),
                cash::cash_report::data(
                    {order(1, QStringLiteral("MESA 007"), 5000, QStringLiteral("ANA"), 0),
                     order(2, QStringLiteral("BRUNO SOUZA"), 3500, QStringLiteral("BRUNO"), 350)},
                    totals)};
        }
        // No orders and default totals; the golden text expects the total to print as 0,00.
        if (name == QLatin1String("caixa-vazio"))
            return {cash::cash_report::layout(kCompany, kPrinted), cash::cash_report::data({}, {})};
        if (name == QLatin1String("consumidos")) {
            // The two days cover yesterday and today in the fixture, so every seeded item line is
            // dated inside the range.
            const QDate start(2025, 1, 14), end(2025, 1, 15);
            return {reports::listingLayout(cash::consumed_listing::listing(start, end), kCompany,
                                           kPrinted),
                    cash::consumed_listing::data(cash::consumedProducts(db(), start, end))};
        }
        // "estoque-pagina-2": sixty products, the second page of the stock listing.
        QList<registers::stock_listing::Product> many;
        // Sixty rows are more than one page of the stock listing, so the case can compare page 2
        // alone. Names are padded to two digits, e.g. PRODUTO 07.
        for (int i = 1; i <= 60; ++i)
            many.append({double(i), QStringLiteral("PRODUTO %1").arg(i, 2, 10, QLatin1Char('0')),
                         i * 1.5, double(i)});
        return {registers::stock_listing::layout(kCompany, kPrinted),
                registers::stock_listing::data(many)};
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<data::Database>(
            testing::sqliteConfig(m_dir.filePath(QStringLiteral("files.db"))),
            QStringLiteral("cash-files"));
        using testing::cash::exec;
        testing::cash::seedCashDay(db());
        // Customers: codes against the alphabet, an accented name.
        exec(db(),
             QStringLiteral("INSERT INTO clientes (codigo, nome, fone, bairro, ultimacompra) "
                            "VALUES (1, 'BRUNO', '3333-1111', 'CENTRO', :d), (2, 'ZECA', "
                            "'3333-2222', 'VILA NOVA', NULL), (3, 'ÁLVARO', '3333-3333', "
                            "'JARDIM', :d2), (4, 'ANA', '3333-4444', 'CENTRO', :d3)"),
             {QDate(2025, 1, 10), QDate(2024, 12, 24), QDate(2025, 1, 15)});
        exec(db(), QStringLiteral("INSERT INTO fornecedores (codigo, razaosocial, fone, cidade, "
                                  "cnpj) VALUES (1, 'MOINHO SUL LTDA', '(51) 3000-0000', "
                                  "'PORTO ALEGRE', '12.345.678/0001-90'), (2, 'ÉDEN BEBIDAS', "
                                  "'(11) 4000-0000', 'SÃO PAULO', '98.765.432/0001-10')"));
        exec(db(),
             QStringLiteral("INSERT INTO funcionarios (codigo, apelido, nome, nascimento, "
                            "telefone, cargo) VALUES (7, 'ZE', 'JOSÉ DA SILVA', :d, "
                            "'9999-0000', 'ENTREGADOR')"),
             {QDate(1990, 3, 1)});
        // Code 2 is inserted before code 1 so that code order shows, and 2345.5 must print as
        // 2.345,50.
        exec(db(), QStringLiteral("INSERT INTO produtos (codigo, produto, venda) VALUES (2, "
                                  "'ÁGUA MINERAL', 3), (1, 'PIZZA GIGANTE', 2345.5)"));
    }
    void cleanupTestCase() { m_db.reset(); }

    // Each report written to PDF, read back and held against its golden text.
    void reportsReadBack_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("page"); // 0: every page
        QTest::newRow("customers: Portuguese order, ANA before BRUNO") << "clientes" << 0;
        QTest::newRow("suppliers by name") << "fornecedores" << 0;
        QTest::newRow("employees by code, a date") << "funcionarios" << 0;
        QTest::newRow("empty groups: header and footer") << "grupos" << 0;
        QTest::newRow("products by code, money 2.345,50") << "produtos" << 0;
        QTest::newRow("cash report with its total") << "caixa" << 0;
        QTest::newRow("empty cash report: 0,00") << "caixa-vazio" << 0;
        QTest::newRow("consumed products per day") << "consumidos" << 0;
        QTest::newRow("page break: the second page") << "estoque-pagina-2" << 2;
    }
    void reportsReadBack() {
        QFETCH(QString, report);
        QFETCH(int, page);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const auto [layout, data] = this->report(report);
        const QString pdf = m_dir.filePath(report + QStringLiteral(".pdf"));
        // exportPdf returns no value on success; on failure the comparison prints the message it
        // returned.
        QCOMPARE(reports::exportPdf(layout, data, pdf), std::nullopt);
        const QStringList actual = testing::pdfLines(pdf, page);
        // VELKORA_UPDATE_GOLDEN=1 writes the texts afresh, for review in the diff.
        if (qEnvironmentVariableIsSet("VELKORA_UPDATE_GOLDEN"))
            testing::writeFile(
                QStringLiteral(CASH_GOLDEN_DIR "/%1.txt").arg(report),
                actual.join(QLatin1Char('\n'))
                        .replace(Version::current().text(), QStringLiteral("{versão}"))
                        .toUtf8() +
                    '\n');
        const QStringList expected = goldenLines(report);
        // The loop runs to the longer list and pads the shorter with "<fim>", so an extra or
        // missing line fails at its index instead of passing silently.
        for (int i = 0; i < std::max(actual.size(), expected.size()); ++i)
            QCOMPARE(actual.value(i, QStringLiteral("<fim>")),
                     expected.value(i, QStringLiteral("<fim>")));
    }

    // The period buttons' dates, from the computer's clock.
    void periods_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        const QDate jan15(2025, 1, 15);
        QTest::newRow("Hoje") << jan15 << int(PeriodChoice::Today) << jan15 << jan15;
        QTest::newRow("Ontem across a year") << QDate(2025, 1, 1) << int(PeriodChoice::Yesterday)
                                             << QDate(2024, 12, 31) << QDate(2024, 12, 31);
        QTest::newRow("Este Mês in a leap February")
            << QDate(2024, 2, 10) << int(PeriodChoice::ThisMonth) << QDate(2024, 2, 1)
            << QDate(2024, 2, 29);
        QTest::newRow("Mês Anterior in January") << jan15 << int(PeriodChoice::PreviousMonth)
                                                 << QDate(2024, 12, 1) << QDate(2024, 12, 31);
        QTest::newRow("Mês Anterior on the 31st")
            << QDate(2025, 3, 31) << int(PeriodChoice::PreviousMonth) << QDate(2025, 2, 1)
            << QDate(2025, 2, 28);
    }
    void periods() {
        QFETCH(QDate, today);
        QFETCH(int, choice);
        // The current date is passed in, so the expected ranges do not depend on the clock of the
        // machine running the test.
        const cash::Period p = cash::periodOf(PeriodChoice(choice), today);
        QTEST(p.start, "start");
        QTEST(p.end, "end");
    }

    // The CSV writer's bytes: BOM, ";", CR LF, quotes only where needed,
    // Brazilian numbers, and no formula a spreadsheet would run.
    void csvBytes() {
        cash::csv::Table t;
        t.header = {QStringLiteral("Nome"), QStringLiteral("Total"), QStringLiteral("Data")};
        t.rows = {{cash::csv::text(QStringLiteral("PIZZA; \"DA CASA\"")), cash::csv::money(234550),
                   cash::csv::date(QDate(2025, 1, 5))},
                  {cash::csv::text(QStringLiteral("=HYPERLINK(\"x\")")), cash::csv::money(-300),
                   cash::csv::date({})},
                  {cash::csv::text(QStringLiteral("LINHA\nDUPLA")), cash::csv::number(0.5),
                   cash::csv::number(1234.25)},
                  {cash::csv::text(QStringLiteral("MESA;BALCÃO")), cash::csv::money(5),
                   cash::csv::text(QStringLiteral("-"))}};
        // money takes cents: 234550 gives 2345,50, -300 gives -3,00 and 5 gives 0,05. An invalid
        // date gives an empty cell. A cell holding ;, " or a line break is quoted, with " doubled.
        // Text starting with = or - gets a leading apostrophe.
        QCOMPARE(cash::csv::bytes(t), QByteArray("\xEF\xBB\xBFNome;Total;Data\r\n"
                                                 "\"PIZZA; \"\"DA CASA\"\"\";2345,50;05/01/2025\r\n"
                                                 "\"'=HYPERLINK(\"\"x\"\")\";-3,00;\r\n"
                                                 "\"LINHA\nDUPLA\";0,5;1234,25\r\n"
                                                 "\"MESA;BALCÃO\";0,05;'-\r\n"));
        // What a spreadsheet's reader makes of it.
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        const QString path = m_dir.filePath(QStringLiteral("bytes.csv"));
        QCOMPARE(cash::csv::write(t, path), std::nullopt);
        const QList<QStringList> rows = testing::cash::readCsv(path);
        // The header plus the four rows.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(1).at(0), QStringLiteral("PIZZA; \"DA CASA\""));
        QCOMPARE(rows.at(3).at(0), QStringLiteral("LINHA\nDUPLA"));
        // The reader keeps the apostrophe as part of the text; it is not stripped.
        QCOMPARE(rows.at(4), (QStringList{"MESA;BALCÃO", "0,05", "'-"}));
    }

    // A file written over an earlier one replaces it whole; a failure leaves
    // the earlier one as it was.
    void csvReplacesWhole() {
        const QString path = m_dir.filePath(QStringLiteral("replace.csv"));
        testing::writeFile(path, "antigo");
        cash::csv::Table t{{QStringLiteral("A")}, {{QStringLiteral("1")}}};
        QCOMPARE(cash::csv::write(t, path), std::nullopt);
        // Nothing of the earlier content survives: only the BOM, the header and the one row.
        QCOMPARE(testing::readFile(path), QByteArray("\xEF\xBB\xBF"
                                                     "A\r\n1\r\n"));
        const QString blocked = m_dir.filePath(QStringLiteral("pasta.csv"));
        // A directory at the target path makes the write fail.
        QVERIFY(QDir().mkpath(blocked)); // a folder where the file should go
        const std::optional<QString> failure = cash::csv::write(t, blocked);
        QVERIFY(failure);
        QVERIFY2(failure->startsWith(QStringLiteral("Não foi possível")), qPrintable(*failure));
        // After the failure the directory is still there, so the failed write neither removed nor
        // replaced what was at the path.
        QVERIFY(QFileInfo(blocked).isDir());
    }
};

// Unlike the GUI-less main used for the base tests, QTEST_MAIN creates a GUI application object
// when Qt GUI is linked.
QTEST_MAIN(TestCashFiles)
#include "test_cash_files.moc"
