#include "pix/qr_matrix.h"

#include <memory>
#include <qrencode.h>

namespace velkora::pix {

std::optional<QrMatrix> QrMatrix::encode(const QByteArray& text) {
    // The bytes as they are (8-bit mode), the version chosen by length (0).
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(text.size()),
                          reinterpret_cast<const unsigned char*>(text.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0)
        return std::nullopt;
    const int size = code->width;
    QByteArray modules(qsizetype(size) * size, 0);
    for (qsizetype i = 0; i < modules.size(); ++i)
        modules[i] = char(code->data[i] & 1); // bit 0: dark module
    return QrMatrix(size, std::move(modules));
}

} // namespace velkora::pix
