#pragma once

#include "reports/report_layout.h"

#include <QList>

class QPagedPaintDevice;
class QPainter;

namespace velkora::reports {

// Lays a report out on pages and paints it on any paged device: a printer,
// the print preview or a PDF writer.
class ReportRenderer {
public:
    ReportRenderer(ReportLayout layout, ReportData data);
    // The pages point into the renderer's own layout.
    ReportRenderer(const ReportRenderer&) = delete;
    ReportRenderer& operator=(const ReportRenderer&) = delete;

    int pageCount() const { return int(m_pages.size()); }

    // Sets the device's paper to the layout's and paints every page. False
    // when the device cannot be painted on (a file that cannot be written).
    bool render(QPagedPaintDevice& device) const;

    // The text an element shows for a row (nullptr outside the detail band).
    QString textOf(const ReportElement& element, const QVariantMap* row, int page) const;

private:
    struct Placement {
        const ReportBand* band;
        int row;       // detail rows only; -1 otherwise
        double top;    // millimetres from the top of the printable area
        double height; // millimetres; more than the band's for a row grown by wrapping
    };
    void paginate();
    // The height of the detail band for a row: its own, or more where a
    // wrapping element needs more lines.
    double rowHeight(int row) const;
    void paintBand(QPainter& painter, const Placement& placement, int page, double dotsPerMm) const;

    ReportLayout m_layout;
    ReportData m_data;
    QList<QList<Placement>> m_pages;
};

// Writes a value as format says, in the Brazilian way.
QString formatValue(const QVariant& value, ValueFormat format);

} // namespace velkora::reports
