/*
 * Lays a report's bands out on pages once, at construction, as a list of placements (band, row,
 * top in millimetres), then paints those placements on a paged device at each render call. Texts
 * are resolved only while painting: labels as written, fields from the row or the report values,
 * sums over all rows and page numbers, with values written through formatValue.
 */
#include "reports/report_renderer.h"

#include "base/program_identity.h"

#include <QDate>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace velkora::reports {

QString formatValue(const QVariant& value, ValueFormat format) {
    // Null or invalid values print as empty text, whatever the format.
    if (!value.isValid() || value.isNull())
        return QString();
    const QLocale locale = brazilianLocale();
    switch (format) {
    case ValueFormat::General:
        // 'g' with 15 significant digits drops trailing zeros, so 12.5 prints as 12,5 and 3.0 as
        // 3.
        return locale.toString(value.toDouble(), 'g', 15);
    case ValueFormat::Money:
        return locale.toString(value.toDouble(), 'f', 2);
    case ValueFormat::Date:
        // A value that is not a valid date falls through and prints as its plain string.
        if (value.canConvert<QDate>() && value.toDate().isValid())
            return value.toDate().toString(kDateFormat);
        break;
    case ValueFormat::Text:
        break;
    }
    return value.toString();
}

ReportRenderer::ReportRenderer(ReportLayout layout, ReportData data)
    : m_layout(std::move(layout)), m_data(std::move(data)) {
    // Pages are computed once, here; pageCount and render both rely on them.
    paginate();
}

void ReportRenderer::paginate() {
    // On A4 with 10 mm margins this is 297 - 20 = 277 mm.
    const double printable =
        m_layout.pageSize.height() - m_layout.margins.top() - m_layout.margins.bottom();
    // Rows and the summary must end above the footer. For a listing on A4 (footer 7, header 30,
    // detail 4.5) the limit is 270 mm and 53 rows fit per page: after 53 rows y is 268.5, and a
    // 54th would reach 273.
    const double limit = printable - m_layout.pageFooter.height;
    double y = 0;
    bool detailOnPage = false;

    const auto place = [&](const ReportBand& band, int row) {
        // A band of height 0 gets no placement and, adding 0 to y, takes no room.
        if (band.height > 0)
            m_pages.last().append({&band, row, y});
        y += band.height;
    };
    const auto openPage = [&] {
        m_pages.append(QList<Placement>());
        y = 0;
        detailOnPage = false;
        // The title band goes on the first page only.
        if (m_pages.size() == 1)
            place(m_layout.title, -1);
        place(m_layout.columnHeader, -1);
    };
    const auto closePage = [&] {
        // The footer is pinned to the bottom of the printable area, wherever y had reached.
        y = printable - m_layout.pageFooter.height;
        place(m_layout.pageFooter, -1);
    };
    // A band that does not fit goes to the next page, unless the page has
    // nothing of its own yet (a band taller than a page is cut, not looped).
    const auto makeRoom = [&](double height) {
        if (y + height > limit && detailOnPage) {
            closePage();
            openPage();
        }
    };

    openPage();
    for (int row = 0; row < m_data.rows.size(); ++row) {
        makeRoom(m_layout.detail.height);
        place(m_layout.detail, row);
        detailOnPage = true;
    }
    // With no rows, detailOnPage is false, so the summary goes straight under the header of the
    // single page.
    makeRoom(m_layout.summary.height);
    place(m_layout.summary, -1);
    // Every page, the last included, ends through closePage, so each page gets exactly one footer.
    closePage();
}

QString ReportRenderer::textOf(const ReportElement& element, const QVariantMap* row,
                               int page) const {
    switch (element.kind) {
    case ElementKind::Label:
        return element.text;
    case ElementKind::PageNumber:
        // The page count only where the pattern asks for it (%2).
        return element.text.contains(QLatin1String("%2")) ? element.text.arg(page).arg(pageCount())
                                                          : element.text.arg(page);
    case ElementKind::Field: {
        // A detail row's own value wins; a field the row lacks, and any field outside the detail
        // band, comes from the report values.
        const QVariant value = row && row->contains(element.field)
                                   ? row->value(element.field)
                                   : m_data.values.value(element.field);
        return element.text + formatValue(value, element.format);
    }
    case ElementKind::Sum: {
        double sum = 0;
        for (const QVariantMap& r : m_data.rows)
            sum += r.value(element.field).toDouble();
        return element.text + formatValue(sum, element.format);
    }
    case ElementKind::Rule:
        break;
    }
    return QString();
}

bool ReportRenderer::render(QPagedPaintDevice& device) const {
    // The page layout is set before begin, so it applies from the first page.
    device.setPageLayout(QPageLayout(QPageSize(m_layout.pageSize, QPageSize::Millimeter),
                                     QPageLayout::Portrait, m_layout.margins,
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Converts millimetres to device units; at 1200 dpi the factor is about 47.24.
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    for (int page = 0; page < m_pages.size(); ++page) {
        // newPage comes before every page but the first, so no blank page follows the last.
        if (page > 0)
            device.newPage();
        for (const Placement& placement : m_pages.at(page))
            paintBand(painter, placement, page + 1, dotsPerMm);
    }
    // The result of end tells whether the device finished painting.
    return painter.end();
}

void ReportRenderer::paintBand(QPainter& painter, const Placement& placement, int page,
                               double dotsPerMm) const {
    // Non-detail placements carry row -1, so textOf gets nullptr and reads the report values.
    const QVariantMap* row = placement.row >= 0 ? &m_data.rows.at(placement.row) : nullptr;
    for (const ReportElement& element : placement.band->elements) {
        // Element rects are relative to their band, so the band's top is added before scaling to
        // device units.
        const QRectF mm = element.rect.translated(0, placement.top);
        const QRectF rect(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm,
                          mm.height() * dotsPerMm);
        if (element.kind == ElementKind::Rule) {
            // A 0.2 mm pen; the line runs across the rect at its vertical centre.
            painter.setPen(QPen(Qt::black, 0.2 * dotsPerMm));
            painter.drawLine(
                QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
            continue;
        }
        QFont font(m_layout.fontFamily);
        font.setPointSizeF(element.fontSize);
        font.setBold(element.bold);
        painter.setFont(font);
        // The pen is reset because a rule drawn earlier may have left a wider one.
        painter.setPen(Qt::black);
        painter.drawText(rect, int(element.alignment), textOf(element, row, page));
    }
}

} // namespace velkora::reports
