/*
 * Builds the banded layout shared by every listing from a Listing description: a header band with
 * company, title, print time, column titles and a line; one detail Field per column; and a footer
 * with a line, the program version and the page number. Each column's rectangle comes from its own
 * left edge and the next column's, within the paper width less a 10 mm margin on each side.
 */
#include "reports/listing_layout.h"

#include "base/version.h"

namespace velkora::reports {

namespace {

const Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Builds a Label element, left-aligned and vertically centred unless told otherwise.
ReportElement label(const QString& text, const QRectF& rect, double size, bool bold,
                    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    ReportElement e;
    e.text = text;
    e.rect = rect;
    e.fontSize = size;
    e.bold = bold;
    e.alignment = alignment;
    return e;
}

ReportElement rule(double top, double width) {
    ReportElement e;
    e.kind = ElementKind::Rule;
    e.rect = QRectF(0, top, width, 1);
    return e;
}

} // namespace

double printableWidth(const Listing& listing) {
    // Subtracts the two 10 mm side margins: A4 gives 210 - 20 = 190 mm, letter paper 195.9 mm.
    return listing.paper.width() - 20;
}

// column must be a valid index, and the width is right minus left, so the lefts must rise column
// by column. Example on A4 with lefts 0, 20 and 150, column 1 right-aligned: its right is 150 less
// the 2 mm gap, spanning 20 to 148 mm; the last column runs from 150 to 190 mm.
QRectF columnRect(const Listing& listing, int column, double top, double height) {
    const double left = listing.columns.at(column).left;
    const double right = column + 1 < listing.columns.size() ? listing.columns.at(column + 1).left
                                                             : printableWidth(listing);
    // A right-aligned column keeps clear of the next column's text.
    const double gap = listing.columns.at(column).alignment & Qt::AlignRight ? 2 : 0;
    return QRectF(left, top, right - left - gap, height);
}

ReportLayout listingLayout(const Listing& listing, const QString& company,
                           const QDateTime& printedAt) {
    const double width = printableWidth(listing);
    ReportLayout l;
    l.documentName = listing.title;
    l.pageSize = listing.paper;
    l.margins = QMarginsF(10, 10, 10, 10);
    // The 30 mm header stacks company (0–6 mm), title (7–13), print time (14–18), column titles
    // (21–26) and the rule at 27 mm.
    l.columnHeader.height = 30;
    l.columnHeader.elements = {
        label(company, QRectF(0, 0, width, 6), 12, true, kCentre),
        label(listing.title, QRectF(0, 7, width, 6), 12, false, kCentre),
        label(QStringLiteral("Data / Hora de Impressão: ") +
                  printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
              QRectF(0, 14, width, 4), 8, false, kRight),
        rule(27, width),
    };
    l.detail.height = 4.5;
    // Each column adds its title to the header and a Field to the 4.5 mm detail band, both cut by
    // the same columnRect so titles line up with values.
    for (int c = 0; c < listing.columns.size(); ++c) {
        const ListingColumn& column = listing.columns.at(c);
        l.columnHeader.elements.append(
            label(column.title, columnRect(listing, c, 21, 5), 9, true, column.alignment));
        ReportElement value;
        value.kind = ElementKind::Field;
        value.field = column.field;
        value.rect = columnRect(listing, c, 0, 4);
        value.format = column.format;
        value.alignment = column.alignment;
        l.detail.elements.append(value);
    }
    ReportElement page;
    page.kind = ElementKind::PageNumber;
    // The pattern has no %2, so the footer shows the page number without the page count.
    page.text = QStringLiteral("Página: %1");
    // Takes the last 40 mm of the printable width, right-aligned.
    page.rect = QRectF(width - 40, 2, 40, 4);
    page.alignment = kRight;
    l.pageFooter.height = 7;
    l.pageFooter.elements = {rule(0, width),
                             label(QStringLiteral("Velkora %1").arg(Version::current().text()),
                                   QRectF(0, 2, width, 4), 8, false, kCentre),
                             page};
    return l;
}

} // namespace velkora::reports
