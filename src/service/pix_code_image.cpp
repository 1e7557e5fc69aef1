/*
 * Renders a Pix payload as a QR picture for the screen, painting a black square of modulePixels
 * side for each dark module on a white field.
 */
#include "service/pix_code_image.h"

#include "pix/qr_matrix.h"

#include <QPainter>

namespace velkora::service {

QImage pixCodeImage(const QString& payload, int modulePixels) {
    const auto matrix = pix::QrMatrix::encode(payload.toLatin1());
    if (!matrix)
        return {};
    const int quiet = pix::QrMatrix::kQuietZone;
    // The side covers the matrix plus a quiet zone on each side, scaled by modulePixels; the quiet
    // zone stays white from the fill.
    const int side = (matrix->size() + 2 * quiet) * modulePixels;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < matrix->size(); ++y)
        for (int x = 0; x < matrix->size(); ++x)
            if (matrix->isDark(x, y))
                painter.fillRect((x + quiet) * modulePixels, (y + quiet) * modulePixels,
                                 modulePixels, modulePixels, Qt::black);
    return image;
}

} // namespace velkora::service
