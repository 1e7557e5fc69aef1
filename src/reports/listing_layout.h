#pragma once

#include "reports/report_layout.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The listings' common layout: a column header on every page (company name,
// title, printing date and time, column titles, a line), one detail line per
// row, and a page footer (a line, the program and its version, the page
// number). A listing is described as data: its title, paper and columns.
namespace velkora::reports {

inline const QSizeF kA4Paper{210, 297};
inline const QSizeF kLetterPaper{215.9, 279.4};

struct ListingColumn {
    QString title;
    QString field;
    double left = 0; // millimetres from the left margin
    ValueFormat format = ValueFormat::Text;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

struct Listing {
    QString title;
    QSizeF paper = kA4Paper; // portrait, 10 mm margins on every side
    QList<ListingColumn> columns;
};

// The width of the printable area of a listing's paper, in millimetres.
double printableWidth(const Listing& listing);

// company: the company name at the top of every page; printedAt: the time
// after "Data / Hora de Impressão:".
ReportLayout listingLayout(const Listing& listing, const QString& company,
                           const QDateTime& printedAt);

// The rectangle of a column in a band: from its left to the next column's
// left (the last one to the printable width), 2 mm short of it for a
// right-aligned column.
QRectF columnRect(const Listing& listing, int column, double top, double height);

} // namespace velkora::reports
