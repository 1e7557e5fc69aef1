/*
 * Shows one image centred on a transparent widget, shrinking it to fit while keeping its
 * proportions, and paints the program's emblem from simple shapes at any pixel size. setImage
 * stores the image and asks both the layout and the painter to refresh, sizeHint reports the
 * image's own size, and paintEvent works out the target rectangle again on each paint.
 */
#include "shell/picture_view.h"

#include "ui/company_colours.h"

#include <QPainter>
#include <QPainterPath>

namespace velkora::shell {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void PictureView::setImage(const QImage& image) {
    m_image = image;
    // The size hint follows the image, so the layout must be told it changed, not only the
    // painter.
    updateGeometry();
    update();
}

QSize PictureView::sizeHint() const {
    return m_image.isNull() ? QSize(0, 0) : m_image.size();
}

void PictureView::paintEvent(QPaintEvent*) {
    if (m_image.isNull())
        return;
    QSize size = m_image.size();
    // Images are only shrunk, never enlarged. Example: a 200x100 image in a 140x140 widget scales
    // to 140x70 and is drawn at (0, 35), since (140 - 140) / 2 = 0 and (140 - 70) / 2 = 35.
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}

QImage programEmblem(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on a 100x100 grid; for size 128 the factor is 1.28, so the 96-unit
    // disc spans about 123 pixels.
    p.scale(size / 100.0, size / 100.0);
    // A plate on a dark blue disc, with a fork and a knife.
    p.setPen(Qt::NoPen);
    p.setBrush(ui::kCompanyBlue);
    p.drawEllipse(QRectF(2, 2, 96, 96));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(24, 24, 52, 52));
    p.setBrush(QColor(0xE0, 0xE6, 0xEE));
    p.drawEllipse(QRectF(32, 32, 36, 36));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(12, 30, 5, 42), 2, 2);
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(10 + i * 3.5, 18, 2, 14));
    QPainterPath knife;
    knife.moveTo(84, 18);
    knife.quadTo(92, 34, 87, 50);
    knife.lineTo(87, 72);
    knife.lineTo(83, 72);
    knife.closeSubpath();
    p.drawPath(knife);
    return image;
}

} // namespace velkora::shell
