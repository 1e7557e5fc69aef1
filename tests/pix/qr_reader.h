#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Reads QR codes the way a phone would, with a real decoder: zbarimg of
// Debian's zbar-tools, which scripts/install-deps.sh installs.
namespace qr_reader {

// The text of the one QR code in the image; empty when none was read. The
// error, when there is one, goes to *error.
QString decode(const QImage& image, QString* error = nullptr);

// The picture of every GS v 0 raster image in printer bytes, stacked in
// the order printed (dots set black); a null image when there is none.
QImage rasterImage(const QByteArray& bytes);

} // namespace qr_reader
