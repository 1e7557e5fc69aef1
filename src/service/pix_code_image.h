#pragma once

#include <QImage>
#include <QString>

namespace velkora::service {

// The QR code of a Pix payload as a picture for the screen: black modules
// of modulePixels square on white, with the quiet zone around them. A null
// image when the payload makes no QR code.
QImage pixCodeImage(const QString& payload, int modulePixels);

} // namespace velkora::service
