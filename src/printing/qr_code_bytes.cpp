/*
 * Produces printer bytes for a QR code, either as a bitmap the printer prints dot by dot or, for
 * the Epson model, as the printer's own QR function fed with the text. Both paths size a module
 * from the paper width in dots and from the matrix with its quiet zone.
 */
#include "printing/qr_code_bytes.h"

#include "pix/qr_matrix.h"

#include <algorithm>

namespace velkora::printing {

namespace {
constexpr int kMostModuleDots = 8;
constexpr int kBandRows = 256;

// GS ( k with its two-byte parameter length, cn 49 (QR code), fn and data.
QByteArray qrFunction(char fn, const QByteArray& data) {
    const int length = int(data.size()) + 2;
    QByteArray bytes("\x1D\x28\x6B", 3);
    // The length counts the data plus the two bytes cn and fn, written low byte first.
    bytes.append(char(length & 0xFF)).append(char((length >> 8) & 0xFF));
    bytes.append('\x31').append(fn).append(data);
    return bytes;
}
} // namespace

int paperDots(int paperMm) {
    return paperMm == 58 ? 384 : 576;
}

int qrModuleDots(const pix::QrMatrix& matrix, int paperMm) {
    const int modules = matrix.size() + 2 * pix::QrMatrix::kQuietZone;
    // Example: if matrix and quiet zones came to 41 modules, 576 / 41 = 14 is clamped down to 8
    // dots; a matrix wider than the paper still gets 1.
    return std::clamp(paperDots(paperMm) / modules, 1, kMostModuleDots);
}

QByteArray rasterQrBytes(const pix::QrMatrix& matrix, int paperMm) {
    const int dots = qrModuleDots(matrix, paperMm);
    const int rowBytes = paperDots(paperMm) / 8;
    const int quiet = pix::QrMatrix::kQuietZone * dots;
    const int codeDots = matrix.size() * dots;
    // The code is centred across the row; the quiet zone is added only as light rows above and
    // below.
    const int left = (rowBytes * 8 - codeDots) / 2;
    const int height = codeDots + 2 * quiet;

    // Every dot row of the image, light where nothing is set.
    QByteArray image(qsizetype(rowBytes) * height, 0);
    for (int y = 0; y < codeDots; ++y) {
        char* row = image.data() + qsizetype(quiet + y) * rowBytes;
        for (int x = 0; x < codeDots; ++x) {
            if (matrix.isDark(x / dots, y / dots)) {
                const int dot = left + x;
                // Bits run from the most significant: dot 13 sets bit 0x04 of byte 1.
                row[dot / 8] = char(quint8(row[dot / 8]) | (0x80 >> (dot % 8)));
            }
        }
    }

    QByteArray bytes;
    for (int top = 0; top < height; top += kBandRows) {
        // The image goes out in bands of at most 256 rows, each with its own header carrying the
        // width in bytes and the row count, low byte first.
        const int rows = std::min(kBandRows, height - top);
        bytes.append("\x1D\x76\x30\x00", 4);
        bytes.append(char(rowBytes & 0xFF)).append(char(rowBytes >> 8));
        bytes.append(char(rows & 0xFF)).append(char(rows >> 8));
        bytes.append(image.mid(qsizetype(top) * rowBytes, qsizetype(rows) * rowBytes));
    }
    return bytes;
}

QByteArray nativeQrBytes(const QByteArray& text, int moduleDots) {
    QByteArray bytes("\x1B\x61\x01", 3);                         // centre
    bytes.append(qrFunction('\x41', QByteArray("\x32\x00", 2))); // model 2
    bytes.append(qrFunction('\x43', QByteArray(1, char(moduleDots))));
    bytes.append(qrFunction('\x45', QByteArray(1, '\x31'))); // error correction M
    bytes.append(qrFunction('\x50', '\x30' + text));         // store the text
    bytes.append(qrFunction('\x51', QByteArray(1, '\x30'))); // print it
    bytes.append("\x1B\x61\x00\r\n", 5);                     // back to the left
    return bytes;
}

QByteArray qrCodeBytes(PrinterModel model, const QByteArray& text, const pix::QrMatrix& matrix,
                       int paperMm) {
    if (model == PrinterModel::Epson)
        return nativeQrBytes(text, qrModuleDots(matrix, paperMm));
    return rasterQrBytes(matrix, paperMm);
}

} // namespace velkora::printing
