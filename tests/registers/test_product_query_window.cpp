/*
 * Drives the product query window through its supplier and group combo boxes and checks which
 * product codes the grid shows and in what order. Each test starts from the same seeded data:
 * three suppliers, two groups and six products. The tests cover filtering, clearing the filters,
 * re-sorting after another cursor changes a product, a text that names no supplier, and the stock
 * listing built from the rows on screen. The listing test also exports a PDF and reads it back
 * with pdftotext to check the printed header, the order of the rows and the price format.
 */
#include "data/dataset.h"
#include "register_fixture.h"
#include "registers/product_query_window.h"
#include "reports/report_output.h"
#include "window_driver.h"

#include <QComboBox>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace velkora;
using namespace velkora::testing;
using registers::ProductQueryWindow;

// Each test gets fresh data from init, and cleanup fails the test when finish reports a problem,
// printing every prompt text that was asked so the failure shows which message appeared.
class TestProductQueryWindow : public QObject {
    Q_OBJECT

    RegisterTest m_test;

    // Sets the combo's text by keyboard: select all, delete, then type. An empty text therefore
    // leaves the edit blank, which the data rows with an empty supplier or group depend on.
    static void choose(QComboBox* box, const QString& text) {
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), text);
    }

private slots:
    // The supplier codes 1 to 3 get the names "FORNECEDOR 1" to "FORNECEDOR 3". The group and
    // supplier names typed by the tests must match these seeded names.
    void init() {
        QVERIFY(m_test.start());
        for (int s = 1; s <= 3; ++s)
            m_test.fixture->add(
                QStringLiteral("fornecedores"),
                {{"codigo", s}, {"razaosocial", QStringLiteral("FORNECEDOR %1").arg(s)}});
        m_test.fixture->add(QStringLiteral("grupos"), {{"codigo", 1}, {"grupo", "BEBIDAS"}});
        m_test.fixture->add(QStringLiteral("grupos"), {{"codigo", 2}, {"grupo", "PIZZAS"}});
        // code, name, supplier, group
        const QList<std::tuple<int, QString, int, int>> products{
            {1, "ZERO", 3, 2},    {2, "ÁGUA", 1, 1},  {3, "AGUA TONICA", 3, 1},
            {4, "CALZONE", 3, 2}, {5, "BAURU", 2, 2}, {6, "AGUA", 1, 1}};
        // Every product costs 5.0, so the listing test can look for a single price text, 5,00.
        for (const auto& [code, name, supplier, group] : products)
            m_test.fixture->add(QStringLiteral("produtos"), {{"codigo", code},
                                                             {"produto", name},
                                                             {"fornecedor", supplier},
                                                             {"grupo", group},
                                                             {"venda", 5.0}});
    }
    void cleanup() { QVERIFY2(m_test.finish(), qPrintable(m_test.askedTexts())); }

    // The expected lists hold codes (as doubles) in Portuguese name order: AGUA(6), ÁGUA(2), AGUA
    // TONICA(3), BAURU(5), CALZONE(4), ZERO(1). Supplier 3 owns 1, 3 and 4, and of those only 1
    // and 4 are in group 2, which gives CALZONE then ZERO, or {4, 1}. Supplier 1 owns 2 and 6,
    // which gives {6, 2}.
    void filtersBySupplierAndGroup_data() {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QList<double>>("shown");
        QTest::newRow("both empty: all, in Portuguese name order")
            << ""
            << "" << QList<double>{6, 2, 3, 5, 4, 1};
        QTest::newRow("supplier 3 and group 2") << "FORNECEDOR 3"
                                                << "PIZZAS" << QList<double>{4, 1};
        QTest::newRow("supplier only") << "FORNECEDOR 1"
                                       << "" << QList<double>{6, 2};
        QTest::newRow("group only") << ""
                                    << "BEBIDAS" << QList<double>{6, 2, 3};
    }
    void filtersBySupplierAndGroup() {
        QFETCH(QString, supplier);
        QFETCH(QString, group);
        QFETCH(QList<double>, shown);
        ProductQueryWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Consulta de Produtos"));
        choose(child<QComboBox>(w, QStringLiteral("dblfornecedor")), supplier);
        choose(child<QComboBox>(w, QStringLiteral("dblgrupo")), group);
        click(w, QStringLiteral("btnAtiva"));
        QCOMPARE(w.shownCodes(), shown);
        // Names that match a record raise no prompt. Only the unknown-supplier test below expects
        // a message.
        QCOMPARE(m_test.prompt.records().size(), 0);
    }

    // Supplier 2 owns only BAURU (code 5), so a single row before the clear proves the filter
    // applied. SpeedButton1 must then bring back all six rows, empty both boxes and drop the
    // remembered supplier code.
    void clearShowsAllAndEmptiesTheBoxes() {
        ProductQueryWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        choose(child<QComboBox>(w, QStringLiteral("dblfornecedor")),
               QStringLiteral("FORNECEDOR 2"));
        click(w, QStringLiteral("btnAtiva"));
        QCOMPARE(w.shownCodes(), QList<double>{5});
        QCOMPARE(w.supplierCode(), std::optional<double>(2));
        click(w, QStringLiteral("SpeedButton1"));
        QCOMPARE(w.shownCodes().size(), 6);
        QCOMPARE(child<QComboBox>(w, QStringLiteral("dblfornecedor"))->currentText(), QString());
        QCOMPARE(child<QComboBox>(w, QStringLiteral("dblgrupo"))->currentText(), QString());
        QVERIFY(!w.supplierCode());
    }

    // Names changed by another cursor take their new place on the next search:
    // a renamed product and one added since the window opened.
    void renamedAndAddedProductsSortAfterASearch() {
        // At open, with no filter, the grid already lists all six products in name order.
        ProductQueryWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        QCOMPARE(w.shownCodes(), (QList<double>{6, 2, 3, 5, 4, 1}));
        // This second dataset writes the rename through its own cursor, so the window learns of it
        // only when it searches again.
        data::Dataset other(QStringLiteral("Produtos.DB"), m_test.fixture->db());
        other.open();
        // Moves to product 1 (ZERO) so that the rename below hits that row.
        QVERIFY(other.locate(QStringLiteral("Codigo"), 1, data::Dataset::LocateMode::Exact));
        other.edit();
        other.setValue(QStringLiteral("Produto"), QStringLiteral("ÂNCORA"));
        other.post();
        m_test.fixture->add(QStringLiteral("produtos"),
                            {{"codigo", 7}, {"produto", "BANANA"}, {"venda", 1.0}});
        // The clear button runs a new search. ÂNCORA now sorts right after AGUA TONICA (N follows
        // G), and BANANA, which has no supplier and no group, appears between ÂNCORA and BAURU
        // because N comes before U.
        click(w, QStringLiteral("SpeedButton1"));
        QCOMPARE(w.shownCodes(), (QList<double>{6, 2, 3, 1, 7, 5, 4}));
    }

    // "Imprimir" previews the stock listing of exactly the products shown,
    // in the grid's order, with their price in money form.
    void stockListingOfTheProductsShown() {
        // The third argument is the company name that the listing header must print.
        ProductQueryWindow w(m_test.fixture->db(), nullptr, QStringLiteral("PIZZARIA BELLA"));
        QVERIFY(showActive(w));
        choose(child<QComboBox>(w, QStringLiteral("dblgrupo")), QStringLiteral("BEBIDAS"));
        click(w, QStringLiteral("btnAtiva"));
        QString previewed;
        // The modal handler records which dialog class was opened and rejects it, so the click
        // returns without any printing.
        m_test.prompt.onModal([&](QDialog& d) {
            previewed = QString::fromLatin1(d.metaObject()->className());
            return int(QDialog::Rejected);
        });
        click(w, QStringLiteral("BitBtn4"));
        QCOMPARE(previewed, QStringLiteral("QPrintPreviewDialog"));

        // The preview check above has already run when the test skips here. Only the PDF part
        // depends on the external tool.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("estoque.pdf"));
        // the footer's page number, written without a warning
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QString::arg")));
        // A fixed timestamp makes the printed date and time predictable. The rows come from
        // shownProducts, so only the three BEBIDAS products of the filtered grid are listed.
        QCOMPARE(reports::exportPdf(
                     registers::stock_listing::layout(QStringLiteral("PIZZARIA BELLA"),
                                                      QDateTime(QDate(2026, 1, 2), QTime(3, 4))),
                     registers::stock_listing::data(w.shownProducts()), pdf),
                 std::nullopt);
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        const QString page = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(page.contains(u"PIZZARIA BELLA"), qPrintable(page));
        QVERIFY(page.contains(u"Data / Hora de Impressão: 02/01/2026 03:04:00"));
        QVERIFY(page.contains(u"Estoque"));
        QVERIFY(page.contains(u"Página: 1"));
        // ÁGUA does not contain the text AGUA, so indexOf(u"AGUA") finds the plain AGUA row or the
        // start of AGUA TONICA. The assertion requires the plain row to come first, the accented
        // row second and AGUA TONICA last.
        const qsizetype agua = page.indexOf(u"AGUA"), acentuada = page.indexOf(u"ÁGUA"),
                        tonica = page.indexOf(u"AGUA TONICA");
        QVERIFY2(agua >= 0 && agua < acentuada && acentuada < tonica, qPrintable(page));
        // The money form uses a comma as the decimal separator, so the price 5.0 prints as 5,00.
        QVERIFY(page.contains(u"5,00"));
        QVERIFY(!page.contains(u"CALZONE"));
        QVERIFY(!page.contains(u"BAURU"));
    }

    // A text that names no supplier filters nothing by supplier, and says so.
    void anUnknownSupplierFiltersNothingAndSaysSo() {
        // The supplier filter is ignored, but the group still applies. PIZZAS holds codes 1, 4 and
        // 5, and in name order they are BAURU, CALZONE, ZERO, which gives {5, 4, 1}.
        ProductQueryWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        choose(child<QComboBox>(w, QStringLiteral("dblfornecedor")), QStringLiteral("NINGUEM"));
        choose(child<QComboBox>(w, QStringLiteral("dblgrupo")), QStringLiteral("PIZZAS"));
        click(w, QStringLiteral("btnAtiva"));
        QCOMPARE(w.shownCodes(), (QList<double>{5, 4, 1}));
        // Exactly one prompt is expected, and its text quotes what was typed.
        QCOMPARE(m_test.prompt.texts(),
                 QStringList{QStringLiteral("Fornecedor não encontrado: \"NINGUEM\". A pesquisa "
                                            "não filtra por fornecedor.")});
    }
};

QTEST_MAIN(TestProductQueryWindow)
#include "test_product_query_window.moc"
