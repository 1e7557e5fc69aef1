#include "reports/report_renderer.h"

#include "base/program_identity.h"

#include <QDate>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

namespace velkora::reports {

QString formatValue(const QVariant& value, ValueFormat format) {
    if (!value.isValid() || value.isNull())
        return QString();
    const QLocale locale = brazilianLocale();
    switch (format) {
    case ValueFormat::General:
        return locale.toString(value.toDouble(), 'g', 15);
    case ValueFormat::Money:
        return locale.toString(value.toDouble(), 'f', 2);
    case ValueFormat::Date:
        if (value.canConvert<QDate>() && value.toDate().isValid())
            return value.toDate().toString(kDateFormat);
        break;
    case ValueFormat::Text:
        break;
    }
    return value.toString();
}

namespace {

QFont fontOf(const ReportLayout& layout, const ReportElement& element) {
    QFont font(layout.fontFamily);
    font.setPointSizeF(element.fontSize);
    font.setBold(element.bold);
    return font;
}

// The height in millimetres that text takes when wrapped to width
// millimetres, measured at a printer's resolution. A little width is held
// back so that no device, whatever its resolution, needs more lines than
// were measured.
double wrappedHeight(const QFont& font, const QString& text, double width) {
    constexpr double kDotsPerMm = 1200 / 25.4;
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(qRound(kDotsPerMm * 1000));
        image.setDotsPerMeterY(qRound(kDotsPerMm * 1000));
        return image;
    }();
    const QFontMetricsF metrics(font, &device);
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, width * 0.97 * kDotsPerMm, 1e6), Qt::TextWordWrap, text);
    return bounds.height() / kDotsPerMm;
}

} // namespace

ReportRenderer::ReportRenderer(ReportLayout layout, ReportData data)
    : m_layout(std::move(layout)), m_data(std::move(data)) {
    paginate();
}

void ReportRenderer::paginate() {
    const double printable =
        m_layout.pageSize.height() - m_layout.margins.top() - m_layout.margins.bottom();
    const double limit = printable - m_layout.pageFooter.height;
    double y = 0;
    bool detailOnPage = false;

    const auto place = [&](const ReportBand& band, int row, double height) {
        if (height > 0)
            m_pages.last().append({&band, row, y, height});
        y += height;
    };
    const auto openPage = [&] {
        m_pages.append(QList<Placement>());
        y = 0;
        detailOnPage = false;
        if (m_pages.size() == 1)
            place(m_layout.title, -1, m_layout.title.height);
        place(m_layout.columnHeader, -1, m_layout.columnHeader.height);
    };
    const auto closePage = [&] {
        y = printable - m_layout.pageFooter.height;
        place(m_layout.pageFooter, -1, m_layout.pageFooter.height);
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
        const double height = rowHeight(row);
        makeRoom(height);
        place(m_layout.detail, row, height);
        detailOnPage = true;
    }
    makeRoom(m_layout.summary.height);
    place(m_layout.summary, -1, m_layout.summary.height);
    closePage();
}

double ReportRenderer::rowHeight(int row) const {
    const ReportBand& band = m_layout.detail;
    double height = band.height;
    for (const ReportElement& e : band.elements) {
        if (!e.wordWrap)
            continue;
        const QString text = textOf(e, &m_data.rows.at(row), 0);
        const double below = band.height - e.rect.bottom();
        const double needed = wrappedHeight(fontOf(m_layout, e), text, e.rect.width());
        height = std::max(height, e.rect.top() + std::max(needed, e.rect.height()) + below);
    }
    return height;
}

QString ReportRenderer::textOf(const ReportElement& element, const QVariantMap* row,
                               int page) const {
    switch (element.kind) {
    case ElementKind::Label:
        return element.text;
    case ElementKind::PageNumber: {
        // A pattern may show the page alone ("Página: %1"): the placeholders
        // are filled where present, never by QString::arg, which warns on
        // every page about the count it has no place for.
        QString text = element.text;
        text.replace(QLatin1String("%1"), QString::number(page));
        text.replace(QLatin1String("%2"), QString::number(pageCount()));
        return text;
    }
    case ElementKind::Field: {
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
    device.setPageLayout(QPageLayout(QPageSize(m_layout.pageSize, QPageSize::Millimeter),
                                     QPageLayout::Portrait, m_layout.margins,
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    for (int page = 0; page < m_pages.size(); ++page) {
        if (page > 0)
            device.newPage();
        for (const Placement& placement : m_pages.at(page))
            paintBand(painter, placement, page + 1, dotsPerMm);
    }
    return painter.end();
}

void ReportRenderer::paintBand(QPainter& painter, const Placement& placement, int page,
                               double dotsPerMm) const {
    const QVariantMap* row = placement.row >= 0 ? &m_data.rows.at(placement.row) : nullptr;
    for (const ReportElement& element : placement.band->elements) {
        QRectF mm = element.rect.translated(0, placement.top);
        int flags = int(element.alignment);
        if (element.wordWrap) {
            // down to the bottom of the grown row
            mm.setHeight(element.rect.height() + placement.height - placement.band->height);
            flags |= Qt::TextWordWrap;
        }
        const QRectF rect(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm,
                          mm.height() * dotsPerMm);
        if (element.kind == ElementKind::Rule) {
            painter.setPen(QPen(Qt::black, 0.2 * dotsPerMm));
            painter.drawLine(
                QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
            continue;
        }
        painter.setFont(fontOf(m_layout, element));
        painter.setPen(Qt::black);
        painter.drawText(rect, flags, textOf(element, row, page));
    }
}

} // namespace velkora::reports
