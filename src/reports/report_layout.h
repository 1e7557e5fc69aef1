#pragma once

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

namespace velkora::reports {

// What an element of a band shows.
enum class ElementKind {
    Label,      // text, as written
    Field,      // a value: of the row in the detail band, of the report elsewhere
    Sum,        // the sum of a field over every row
    PageNumber, // text with %1 for the page and %2 for the page count
    Rule        // a horizontal line across rect, at its vertical centre
};

// How a value is written.
enum class ValueFormat {
    Text,    // as it is
    General, // number, shortest form, Brazilian decimal comma (12,5)
    Money,   // "#,##0.00" with Brazilian separators (2.345,50)
    Date     // dd/mm/yyyy
};

// One element of a band. Positions and sizes are millimetres from the
// band's top-left corner.
struct ReportElement {
    ElementKind kind = ElementKind::Label;
    QString text;  // Label; PageNumber pattern; prefix of Field and Sum
    QString field; // Field, Sum
    QRectF rect;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    double fontSize = 8; // points
    bool bold = false;
    ValueFormat format = ValueFormat::Text;
    // Detail band: a text wider than rect goes on over more lines, and the
    // row grows to hold them (the other elements keep their places).
    bool wordWrap = false;
};

struct ReportBand {
    double height = 0; // millimetres; a band of height 0 is left out
    QList<ReportElement> elements;
};

// A banded report as data: paper, bands and their elements. The title band
// opens the first page, the column header band opens every page, the detail
// band repeats once per row, the summary band follows the last row, and the
// page footer band closes every page.
struct ReportLayout {
    QString documentName;
    QSizeF pageSize{210, 297};         // millimetres, portrait
    QMarginsF margins{10, 10, 10, 10}; // millimetres
    QString fontFamily = QStringLiteral("DejaVu Sans");
    ReportBand title;
    ReportBand columnHeader;
    ReportBand detail;
    ReportBand summary;
    ReportBand pageFooter;
};

// What a report shows: its rows (one detail band each) and the values of the
// fields outside the detail band (company name, date, totals).
struct ReportData {
    QList<QVariantMap> rows;
    QVariantMap values;
};

} // namespace velkora::reports
