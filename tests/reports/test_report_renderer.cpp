/*
 * Checks the report renderer against a small product listing built here: value formatting, how
 * many pages a row count takes, the footer's page-number text, the PDF export (read back with the
 * poppler tools when present) and the print preview. listing() gives the layout and rows() the
 * data, and every test builds a fresh pair, so nothing passes between slots. The expected page
 * counts rest on the millimetre arithmetic in listing()'s comment, so changing a band height there
 * moves the numbers in pagination_data, pageNumbers, pdfHoldsTheTexts and previewShowsEveryPage.
 */
#include "reports/report_output.h"
#include "reports/report_renderer.h"
#include "support/test_files.h"
#include "ui/scripted_prompt.h"

#include <QDate>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velkora::reports;

// Lets ValueFormat be a column type in formats_data, since QTest::addColumn and QFETCH need the
// type registered with the meta-type system.
Q_DECLARE_METATYPE(velkora::reports::ValueFormat)

namespace {

ReportElement label(const QString& text, QRectF rect, bool bold = false) {
    ReportElement e;
    e.text = text;
    e.rect = rect;
    e.bold = bold;
    return e;
}

// The prefix goes into text and is shown before the value, as the summary's "TOTAL R$ :" read back
// in pdfHoldsTheTexts. Text fields align left and every other format aligns right.
ReportElement field(const QString& name, QRectF rect, ValueFormat format,
                    const QString& prefix = {}) {
    ReportElement e;
    e.kind = ElementKind::Field;
    e.field = name;
    e.text = prefix;
    e.rect = rect;
    e.format = format;
    e.alignment = format == ValueFormat::Text ? Qt::AlignLeft | Qt::AlignVCenter
                                              : Qt::AlignRight | Qt::AlignVCenter;
    return e;
}

// A listing on the comanda report's paper: 69.6 x 231 mm, no margins.
// Page 1 holds 37 rows (231 - 30 title - 6 header - 8 footer = 187 mm of
// 5 mm rows), the next pages 43.
ReportLayout listing() {
    ReportLayout layout;
    layout.documentName = QStringLiteral("Listagem de Produtos");
    layout.pageSize = {69.6, 231};
    layout.margins = {0, 0, 0, 0};
    layout.title.height = 30;
    layout.title.elements = {field(QStringLiteral("empresa"), {0, 0, 69.6, 8}, ValueFormat::Text),
                             label(QStringLiteral("LISTAGEM DE PRODUTOS"), {0, 10, 69.6, 8}, true)};
    ReportElement rule;
    rule.kind = ElementKind::Rule;
    rule.rect = {0, 26, 69.6, 4};
    layout.title.elements.append(rule);
    layout.columnHeader.height = 6;
    layout.columnHeader.elements = {label(QStringLiteral("Descricao"), {0, 0, 35, 6}, true),
                                    label(QStringLiteral("Vr Item"), {45, 0, 24, 6}, true)};
    layout.detail.height = 5;
    layout.detail.elements = {field(QStringLiteral("nome"), {0, 0, 40, 5}, ValueFormat::Text),
                              field(QStringLiteral("valor"), {40, 0, 29, 5}, ValueFormat::Money)};
    layout.summary.height = 20;
    // With 40 rows pdfHoldsTheTexts expects 2.384,50 after the prefix, the sum of every row's
    // valor, so the Sum kind totals the column rather than showing one row.
    ReportElement sum = field(QStringLiteral("valor"), {0, 2, 69.6, 6}, ValueFormat::Money,
                              QStringLiteral("TOTAL R$ :"));
    sum.kind = ElementKind::Sum;
    layout.summary.elements = {sum, label(QStringLiteral("Obs:"), {0, 10, 20, 6}, true)};
    layout.pageFooter.height = 8;
    ReportElement pages;
    pages.kind = ElementKind::PageNumber;
    pages.text = QStringLiteral("Página %1 de %2");
    pages.rect = {0, 0, 69.6, 8};
    layout.pageFooter.elements = {pages};
    return layout;
}

// The first row is worth 2345.5 and every other 1.0, so one listing shows thousands grouping and
// decimals, and n rows sum to 2344.5 + n, e.g. 2384.5 for 40.
ReportData rows(int count) {
    ReportData data;
    data.values.insert(QStringLiteral("empresa"), QStringLiteral("PIZZARIA BELLA NAPOLI"));
    for (int i = 1; i <= count; ++i) {
        data.rows.append({{QStringLiteral("nome"), QStringLiteral("PRODUTO %1").arg(i)},
                          {QStringLiteral("valor"), i == 1 ? 2345.5 : 1.0}});
    }
    return data;
}

} // namespace

class TestReportRenderer : public QObject {
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void pagination_data();
    void pagination();
    void pageNumbers_data();
    void pageNumbers();
    void pdfHoldsTheTexts();
    void pdfThatCannotBeWritten();
    void previewShowsEveryPage();
};

void TestReportRenderer::formats_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<ValueFormat>("format");
    QTest::addColumn<QString>("text");
    // Money always has two decimals and groups thousands with dots, so 1234567.891 ends in ,89.
    // General keeps only the decimals there are, so 36.0 shows as 36. A null QVariant gives an
    // empty text.
    QTest::newRow("money thousands") << QVariant(2345.5) << ValueFormat::Money << "2.345,50";
    QTest::newRow("money zero") << QVariant(0.0) << ValueFormat::Money << "0,00";
    QTest::newRow("money million") << QVariant(1234567.891) << ValueFormat::Money << "1.234.567,89";
    QTest::newRow("general decimal") << QVariant(12.5) << ValueFormat::General << "12,5";
    QTest::newRow("general whole") << QVariant(36.0) << ValueFormat::General << "36";
    QTest::newRow("date") << QVariant(QDate(2026, 12, 17)) << ValueFormat::Date << "17/12/2026";
    QTest::newRow("empty field") << QVariant() << ValueFormat::Money << "";
}

void TestReportRenderer::formats() {
    QFETCH(QVariant, value);
    QFETCH(ValueFormat, format);
    QFETCH(QString, text);
    QCOMPARE(formatValue(value, format), text);
}

void TestReportRenderer::pagination_data() {
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("pages");
    // Even with no rows the report has one page. 33 rows still fit with the summary: 36 + 165 + 20
    // = 221 of the 223 mm above the 8 mm footer.
    QTest::newRow("no rows") << 0 << 1;
    QTest::newRow("page 1 with its summary") << 33 << 1;
    QTest::newRow("summary moves to page 2") << 34 << 2; // 36 + 170 + 20 > 223
    QTest::newRow("first page full") << 37 << 2;
    QTest::newRow("two full pages") << 80 << 3;        // 37 + 43, summary on page 3
    QTest::newRow("thousands of rows") << 5000 << 117; // 37 + 115 x 43, 18 and the summary
}

void TestReportRenderer::pagination() {
    QFETCH(int, rowCount);
    QFETCH(int, pages);
    QCOMPARE(ReportRenderer(listing(), rows(rowCount)).pageCount(), pages);
}

void TestReportRenderer::pageNumbers_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("texts"); // of the three pages
    QTest::newRow("page and count")
        << "Página %1 de %2" << QStringList{"Página 1 de 3", "Página 2 de 3", "Página 3 de 3"};
    QTest::newRow("page only, as the stock listing")
        << "Página: %1" << QStringList{"Página: 1", "Página: 2", "Página: 3"};
    QTest::newRow("count first") << "%2/%1" << QStringList{"3/1", "3/2", "3/3"};
    QTest::newRow("no number") << "Velkora" << QStringList{"Velkora", "Velkora", "Velkora"};
}

// The footer's page number on every page, without a single warning: one
// per page would fill the log of a long listing.
void TestReportRenderer::pageNumbers() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, texts);
    // Any warning at all fails the row. Qt's QString::arg warns when a pattern lacks the
    // placeholder being filled, which the "page only" and "no number" patterns do.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    ReportLayout layout = listing();
    // Only the pattern of the single footer element changes; 80 rows give the three pages of the
    // pagination table.
    layout.pageFooter.elements.first().text = pattern;
    const ReportRenderer renderer(layout, rows(80));
    QCOMPARE(renderer.pageCount(), 3);
    for (int page = 1; page <= 3; ++page)
        QCOMPARE(renderer.textOf(layout.pageFooter.elements.first(), nullptr, page),
                 texts.at(page - 1));
    // and painted, as the preview and the printer do
    QTemporaryDir dir;
    QCOMPARE(exportPdf(layout, rows(80), dir.filePath(QStringLiteral("paginas.pdf"))),
             std::nullopt);
}

void TestReportRenderer::pdfHoldsTheTexts() {
    // Without pdftotext the test is skipped rather than failed; pdfinfo, run further down, is
    // taken to be installed with it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("listagem.pdf"));
    QCOMPARE(exportPdf(listing(), rows(40), pdf), std::nullopt);

    const QString text =
        velkora::testing::programOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // pdftotext ends each page with a form feed, and SkipEmptyParts drops the empty piece after
    // the last one. 40 rows give 37 on page 1, and 3 plus the summary on page 2.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    QVERIFY2(pages[0].contains(u"PIZZARIA BELLA NAPOLI"), qPrintable(pages[0]));
    QVERIFY(pages[0].contains(u"LISTAGEM DE PRODUTOS"));
    QVERIFY(pages[0].contains(u"2.345,50"));
    QVERIFY(pages[0].contains(u"Página 1 de 2"));
    QVERIFY(!pages[1].contains(u"LISTAGEM DE PRODUTOS")); // the title opens page 1 only
    QVERIFY(pages[1].contains(u"Descricao"));             // the header opens every page
    QVERIFY(pages[1].contains(u"PRODUTO 40"));
    QVERIFY(pages[1].contains(u"TOTAL R$ :2.384,50"));
    QVERIFY(pages[1].contains(u"Página 2 de 2"));

    const QString info = velkora::testing::programOutput(QStringLiteral("pdfinfo"), {pdf});
    // At 72 pt per 25.4 mm, 69.6 mm is 197.3 pt and 231 mm is 654.8 pt.
    QVERIFY2(info.contains(u"197 x 655 pts"), qPrintable(info)); // 69.6 x 231 mm, whole points
}

void TestReportRenderer::pdfThatCannotBeWritten() {
    QTemporaryDir dir;
    // The subfolder is never created inside the temporary directory, so the file cannot be opened;
    // the error text must name the path given.
    const QString pdf = dir.filePath(QStringLiteral("nao-existe/listagem.pdf"));
    const auto error = exportPdf(listing(), rows(3), pdf);
    QVERIFY(error.has_value());
    QVERIFY(error->contains(pdf));
}

void TestReportRenderer::previewShowsEveryPage() {
    velkora::ui::ScriptedPrompt prompt;
    // Stays -1 if the callback never runs or meets another dialog, so a preview that never opened
    // fails the comparison below.
    int previewPages = -1;
    bool maximised = false;
    prompt.onModal([&](QDialog& dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
        auto* view = dialog.findChild<QPrintPreviewWidget*>();
        if (!preview || !view)
            return int(QDialog::Rejected);
        maximised = dialog.windowState().testFlag(Qt::WindowMaximized);
        // Makes the widget lay out the pages before pageCount is read.
        view->updatePreview();
        previewPages = view->pageCount();
        return int(QDialog::Rejected);
    });
    velkora::ui::ScopedPrompt scoped(prompt);
    showPreview(nullptr, listing(), rows(80));
    QCOMPARE(previewPages, 3);
    QVERIFY(maximised);
}

QTEST_MAIN(TestReportRenderer)
#include "test_report_renderer.moc"
