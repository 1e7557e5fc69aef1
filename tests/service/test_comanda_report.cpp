/*
 * Checks the comanda report. Comandas are seeded into the fixture database through comanda_book,
 * read back as a CustomerReceipt, and turned into report data by comanda_report::data. The tests
 * then check that data as values, as a PDF read back with the poppler tools, and as the Ctrl+T
 * print preview of the comanda window. Each test gets a fresh fixture, scripted prompt, temporary
 * directory and fixed clock from init. Cleanup fails the test if the prompt saw anything
 * unscripted.
 */
#include "base/clock.h"
#include "data/dataset.h"
#include "reports/report_output.h"
#include "service/comanda_book.h"
#include "service/comanda_report.h"
#include "service/comanda_window.h"
#include "service_fixture.h"
#include "support/test_files.h"
#include "ui/scripted_prompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

using namespace velkora;
using data::Dataset;
using service::ComandaWindow;
namespace comanda_report = service::comanda_report;

namespace {

// Expected both as the PDF's Title and as the text the scripted prompt records for the preview
// dialog.
const QString kDocumentName = QStringLiteral("Impressão para Impressoras Não Fiscal!");
const QString kCompany = QStringLiteral("PIZZARIA BELLA NAPOLI");
// The clock is fixed to this instant. It falls a day after the comanda's own date (17/12), so the
// report's two dates, "Data" and "Data / Hora", can be told apart.
const QDateTime kPrintedAt(QDate(2026, 12, 18), QTime(21, 45, 10));

// One stored item line. Its total is taken as given and need not equal quantity times price: half
// a pizza at 36 is stored as 36, another as 0.
struct Line {
    QString name;
    double quantity;
    double price;
    double total;
};

// addition defaults to 0, so a five-value initialiser such as the table 008 comanda leaves it out.
struct Header {
    QString table;
    QString customer;
    QString waiter;
    double discount;
    double total;
    double addition = 0;
};

// Opens a comanda through the service rules, with its header and item
// lines stored; returns its number.
double seedComanda(data::Database& db, const Header& header, const QList<Line>& lines) {
    // openComanda leaves this dataset on the new comanda's record, which the setValue calls fill
    // in and post stores.
    Dataset orders(QStringLiteral("pedidos.db"), db);
    orders.open();
    const double code =
        service::comanda_book::openComanda(orders, QDate(2026, 12, 17), QTime(20, 5));
    orders.setValue(QStringLiteral("Mesa"), header.table);
    orders.setValue(QStringLiteral("Nome"), header.customer);
    orders.setValue(QStringLiteral("Entregador"), header.waiter);
    orders.setValue(QStringLiteral("Desconto"), header.discount);
    orders.setValue(QStringLiteral("Acrescimo"), header.addition);
    orders.setValue(QStringLiteral("Total"), header.total);
    orders.post();
    // This dataset has no master. Each line is tied to the comanda only by the Codigo set on it.
    Dataset items(QStringLiteral("prodpedidos.DB"), db);
    items.open();
    for (const Line& l : lines) {
        items.append();
        items.setValue(QStringLiteral("Codigo"), code);
        items.setValue(QStringLiteral("NomeProduto"), l.name);
        items.setValue(QStringLiteral("Quantidade"), l.quantity);
        items.setValue(QStringLiteral("Valor"), l.price);
        items.setValue(QStringLiteral("ValorTotal"), l.total);
        items.post();
    }
    return code;
}

// Items 10 + 36 + 0 + 2.309,50 = 2.355,50, plus 5,00 of addition, less
// 10,00 of discount.
const Header kHeader{QStringLiteral("007"),
                     QStringLiteral("MARIA DAS DORES"),
                     QStringLiteral("JOAO"),
                     10,
                     2350.5,
                     5};
// A name far wider than its column.
const QString kLongName = QStringLiteral("REFRIGERANTE GUARANA ANTARCTICA LATA 350 ML GELADO");
// The stored totals 10 + 36 + 0 + 2309,50 give the 2.355,50 the report prints as its items' total.
const QList<Line> kLines{{kLongName, 2, 5, 10},
                         {QStringLiteral("PIZZA CALABRESA"), 0.5, 36, 36},
                         {QStringLiteral("PIZZA MUSSARELA"), 0.5, 36, 0},
                         {QStringLiteral("BANQUETE"), 1, 2309.5, 2309.5}};

// Both tools are required. pdftotext reads the text back and pdfinfo gives the title, page count
// and page size.
bool havePoppler() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

} // namespace

// Each test builds the report from the database directly or through the comanda window, with
// dialogs answered by the scripted prompt.
class TestComandaReport : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::ServiceFixture> m_fx;
    // Answers and records every message and modal dialog the code under test opens.
    std::unique_ptr<ui::ScriptedPrompt> m_prompt;
    // Built from *m_prompt, so cleanup releases it before the prompt.
    std::unique_ptr<ui::ScopedPrompt> m_scope;
    // Holds the PDFs each test writes. It is removed in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Opens the comanda window on its first open comanda.
    std::unique_ptr<ComandaWindow> openWindow() {
        auto window = std::make_unique<ComandaWindow>();
        service::ShopDetails shop;
        shop.companyName = kCompany;
        window->setShopDetails(shop);
        window->show();
        window->activateWindow();
        // Not being activated is only warned about. The focus check in the Ctrl+T test is what
        // fails if focus matters.
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the comanda window did not become active");
        // The window's first-open step (a new comanda or the table menu) is
        // queued by its show event: run it before the test types.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return window;
    }

private slots:
    // Everything is built anew per test, so no comanda or prompt record carries over between
    // tests.
    void init() {
        m_fx = std::make_unique<testing::ServiceFixture>();
        m_prompt = std::make_unique<ui::ScriptedPrompt>();
        m_scope = std::make_unique<ui::ScopedPrompt>(*m_prompt);
        m_dir = std::make_unique<QTemporaryDir>();
        Clock::setFixed(kPrintedAt);
    }
    // The scope goes before the prompt it was built from. The fixture goes before the directory.
    void cleanup() {
        Clock::reset();
        QVERIFY2(!m_prompt->hasUnexpected(),
                 qPrintable(m_prompt->texts().join(QLatin1String(" | "))));
        m_scope.reset();
        m_prompt.reset();
        m_fx.reset();
        m_dir.reset();
    }

    void quantityColumn_data();
    void quantityColumn();
    void pdfOfASeededComanda();
    void readsTheComandaAsItIsNow();
    void ctrlTShowsThePreviewWithoutRecalculating();
    void ctrlTWithoutAComanda();
};

// 0.33 is the stored form of a third and must still print as "1/3". Non-fraction decimals use a
// comma.
void TestComandaReport::quantityColumn_data() {
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("text");
    QTest::newRow("half pizza") << 0.5 << "1/2";
    QTest::newRow("third, as stored") << 0.33 << "1/3";
    QTest::newRow("quarter") << 0.25 << "1/4";
    QTest::newRow("whole") << 2.0 << "2";
    QTest::newRow("decimal comma") << 1.5 << "1,5";
}

// No database is involved: a one-item receipt built in memory goes straight to
// comanda_report::data.
void TestComandaReport::quantityColumn() {
    QFETCH(double, quantity);
    QFETCH(QString, text);
    service::CustomerReceipt comanda;
    comanda.items = {{quantity, QStringLiteral("X"), 1, quantity}};
    const reports::ReportData data = comanda_report::data(comanda, QDate(2026, 12, 17));
    QCOMPARE(data.rows.size(), 1);
    QCOMPARE(data.rows.first().value(QStringLiteral("Quantidade")).toString(), text);
}

// The whole report of a stored comanda, written as a PDF and read back.
void TestComandaReport::pdfOfASeededComanda() {
    if (!havePoppler())
        QSKIP("pdftotext/pdfinfo (poppler-utils) are not installed");
    const double code = seedComanda(m_fx->db(), kHeader, kLines);
    // A second comanda on table 008. Its water line must not appear in the report of the first.
    seedComanda(m_fx->db(), {QStringLiteral("008"), QStringLiteral("OUTRO"), QString(), 0, 3},
                {{QStringLiteral("AGUA DA OUTRA MESA"), 1, 3, 3}});

    Dataset orders(QStringLiteral("pedidos.db"), m_fx->db());
    Dataset items(QStringLiteral("prodpedidos.DB"), m_fx->db());
    orders.open();
    // items follows the current orders record by Codigo, so only the located comanda's lines are
    // read.
    items.setMaster(&orders, QStringLiteral("Codigo"), QStringLiteral("Codigo"));
    items.open();
    QVERIFY(orders.locate(QStringLiteral("Codigo"), code, Dataset::LocateMode::Exact));

    const QString pdf = m_dir->filePath(QStringLiteral("comanda.pdf"));
    // exportPdf is expected to return no value at all, std::nullopt, for a PDF written without
    // error.
    QCOMPARE(
        reports::exportPdf(comanda_report::layout(kCompany, Clock::now()),
                           comanda_report::data(service::CustomerReceipt::ofComanda(orders, items),
                                                orders.asDate(QStringLiteral("Data"))),
                           pdf),
        std::nullopt);

    // Line by line, blanks between columns made one; the other table's
    // comanda is not in it. The long name goes on under its first line,
    // whole, before the next item: made one line here.
    QStringList lines = testing::pdfLines(pdf);
    // pdfLines makes runs of blanks one space, so the long name's first line ends with exactly
    // these numbers.
    const QString numbers = QStringLiteral(" 2 x 5,00 10,00");
    // Wrapped continuation lines are joined back onto the first. Lines are appended with a space
    // and removed until the next item, which starts with "PIZZA".
    const qsizetype first = lines.indexOf(QRegularExpression(QStringLiteral("^REFRIGERANTE.*")));
    QVERIFY2(first >= 0 && lines.at(first).endsWith(numbers), qPrintable(lines.join(u'\n')));
    QString name = lines.at(first).chopped(numbers.size());
    while (first + 1 < lines.size() && !lines.at(first + 1).startsWith(u"PIZZA")) {
        name += u' ' + lines.at(first + 1);
        lines.removeAt(first + 1);
    }
    // If nothing was joined, the name still equals the first line minus its numbers, which means
    // the name was never wrapped.
    QVERIFY2(name != lines.at(first).chopped(numbers.size()), "the long name was not wrapped");
    lines[first] = name + numbers;
    // The first TOTAL is the items' sum, 2.355,50. The last is the stored total 2.350,50, which is
    // 2.355,50 + 5,00 − 10,00.
    const QStringList expected{
        kCompany,
        QStringLiteral("COMANDA Nº : %1").arg(int(code)),
        QStringLiteral("Data : 17/12/2026"),
        QStringLiteral("Data / Hora 18/12/2026 21:45:10"),
        QStringLiteral("CLIENTE: MARIA DAS DORES"),
        QStringLiteral("FUNCIONARIO: JOAO"),
        QStringLiteral("Descricao Qtd P Uni. Vr Item"),
        kLongName + numbers,
        QStringLiteral("PIZZA CALABRESA 1/2 x 36,00 36,00"),
        QStringLiteral("PIZZA MUSSARELA 1/2 x 36,00 0,00"),
        QStringLiteral("BANQUETE 1 x 2.309,50 2.309,50"),
        QStringLiteral("TOTAL R$ : 2.355,50"),
        QStringLiteral("TOTAL ACRESCIMO R$ : 5,00"),
        QStringLiteral("TOTAL DESCONTO R$ : 10,00"),
        QStringLiteral("TOTAL R$ : 2.350,50"),
        QStringLiteral("Obs:"),
    };
    QCOMPARE(lines, expected);

    const QString info = testing::programOutput(QStringLiteral("pdfinfo"), {pdf});
    // Each pattern must run to the end of a line of pdfinfo output, so "Pages: +1" cannot match a
    // count such as 12.
    const auto infoHas = [&info](const QString& pattern) {
        return info.contains(QRegularExpression(pattern + QStringLiteral("\n")));
    };
    QVERIFY2(infoHas(QStringLiteral("Title: +") + QRegularExpression::escape(kDocumentName)),
             qPrintable(info));
    QVERIFY2(infoHas(QStringLiteral("Pages: +1")), qPrintable(info));
    // 69.6 x 231 mm in whole points
    QVERIFY2(infoHas(QStringLiteral("Page size: +197 x 655 pts")), qPrintable(info));
}

// What the window shows is what the report prints: a header being edited
// with its unsaved values, and the stored items only.
void TestComandaReport::readsTheComandaAsItIsNow() {
    const double code = seedComanda(m_fx->db(), kHeader, kLines);
    Dataset orders(QStringLiteral("pedidos.db"), m_fx->db());
    Dataset items(QStringLiteral("prodpedidos.DB"), m_fx->db());
    orders.open();
    items.setMaster(&orders, QStringLiteral("Codigo"), QStringLiteral("Codigo"));
    items.open();
    // The header is left in Edit with an unsaved name, and an item is left appended but never
    // posted.
    orders.edit();
    orders.setValue(QStringLiteral("Nome"), QStringLiteral("JOSE"));
    items.append();
    items.setValue(QStringLiteral("Codigo"), code);
    items.setValue(QStringLiteral("NomeProduto"), QStringLiteral("AINDA NAO GRAVADO"));

    const reports::ReportData data = comanda_report::data(
        service::CustomerReceipt::ofComanda(orders, items), orders.asDate(QStringLiteral("Data")));
    // Nome is the unsaved "JOSE". The other values are what seedComanda stored.
    const QVariantMap expectedValues{{QStringLiteral("Codigo"), code},
                                     {QStringLiteral("Data"), QDate(2026, 12, 17)},
                                     {QStringLiteral("Nome"), QStringLiteral("JOSE")},
                                     {QStringLiteral("Entregador"), QStringLiteral("JOAO")},
                                     {QStringLiteral("Acrescimo"), 5.0},
                                     {QStringLiteral("Desconto"), 10.0},
                                     {QStringLiteral("Total"), 2350.5}};
    QCOMPARE(data.values, expectedValues);
    // The unposted line is absent: only the four stored items come back.
    QCOMPARE(data.rows.size(), kLines.size());
    for (int i = 0; i < kLines.size(); ++i) {
        QCOMPARE(data.rows.at(i).value(QStringLiteral("NomeProduto")).toString(),
                 kLines.at(i).name);
        QCOMPARE(data.rows.at(i).value(QStringLiteral("Valor")).toDouble(), kLines.at(i).price);
        QCOMPARE(data.rows.at(i).value(QStringLiteral("ValorTotal")).toDouble(),
                 kLines.at(i).total);
    }
    // reading moved neither cursor
    QCOMPARE(items.state(), Dataset::State::Insert);
    QCOMPARE(orders.state(), Dataset::State::Edit);
    // Both pending changes are discarded, so the fixture is closed with nothing half-written.
    items.cancel();
    orders.cancel();
}

// Ctrl+T shows the report of the current comanda as it stands: a stored
// total that disagrees with its items is not recalculated, on screen, in
// the database or on paper.
void TestComandaReport::ctrlTShowsThePreviewWithoutRecalculating() {
    // The stored total of 999 disagrees with the 10 of its single item on purpose.
    seedComanda(m_fx->db(),
                {QStringLiteral("007"), QStringLiteral("MARIA"), QStringLiteral("JOAO"), 0, 999},
                {{QStringLiteral("REFRIGERANTE"), 2, 5, 10}});
    const QString pdf = m_dir->filePath(QStringLiteral("preview.pdf"));
    bool maximised = false;
    int pages = 0;
    QSizeF paper;
    // The preview dialog is inspected and then printed to a PDF. Returning Rejected closes it
    // without anything further. Any other modal dialog is rejected at once.
    m_prompt->onModal([&](QDialog& dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
        auto* view = dialog.findChild<QPrintPreviewWidget*>();
        if (!preview || !view)
            return int(QDialog::Rejected);
        maximised = dialog.windowState().testFlag(Qt::WindowMaximized);
        // The preview is rendered before pageCount is read, so the count reflects the laid-out
        // report.
        view->updatePreview();
        pages = view->pageCount();
        paper = preview->printer()->pageLayout().fullRect(QPageLayout::Millimeter).size();
        // What "print" would put on paper, sent to a PDF file instead.
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(pdf);
        view->print();
        return int(QDialog::Rejected);
    });

    auto window = openWindow();
    QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("DBEdit2"))->text(),
             QStringLiteral("999,00"));
    // pressed where the operator types: the product code
    QLineEdit* code = window->findChild<QLineEdit*>(QStringLiteral("mskCodigo"));
    QCOMPARE(QApplication::focusWidget(), code);
    // Ctrl+T is pressed in the product code field. The check that follows shows no "t" was typed
    // into it.
    QTest::keyClick(code, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(code->text(), QString());

    QCOMPARE(m_prompt->records().size(), 1);
    QCOMPARE(m_prompt->records().first().kind, ui::ScriptedPrompt::Record::Kind::Modal);
    QCOMPARE(m_prompt->records().first().text, kDocumentName);
    QVERIFY(maximised);
    QCOMPARE(pages, 1);
    // The 69.6 mm width is compared in whole tenths of a millimetre, 696, not as a double.
    QCOMPARE(qRound(paper.width() * 10), 696);
    QCOMPARE(qRound(paper.height()), 231);
    QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("DBEdit2"))->text(),
             QStringLiteral("999,00"));
    // Neither the window's total field nor the stored row was recalculated to 10.
    QCOMPARE(m_fx->value(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 999.0);
    window.reset();
    if (!havePoppler())
        QSKIP("pdftotext (poppler-utils) is not installed: the printed text is not read back");
    const QString all = testing::pdfLines(pdf).join(u'\n');
    QVERIFY2(all.contains(kCompany), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("REFRIGERANTE 2 x 5,00 10,00")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("TOTAL R$ : 999,00")), qPrintable(all));
}

// No comanda is seeded here, so Ctrl+T must give the operator message and open no preview.
void TestComandaReport::ctrlTWithoutAComanda() {
    auto window = openWindow();
    QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(m_prompt->records().size(), 1);
    QCOMPARE(m_prompt->records().first().kind, ui::ScriptedPrompt::Record::Kind::Message);
    QCOMPARE(
        m_prompt->records().first().text,
        QStringLiteral("Prezado Operador:\nComanda não aberta para abrir uma Nova Tecle (F5)!"));
    window.reset();
}

QTEST_MAIN(TestComandaReport)
#include "test_comanda_report.moc"
