#pragma once

#include <QByteArray>
#include <optional>

namespace velkora::pix {

// The modules of a QR code, as libqrencode makes them (error correction
// level M, the smallest version that holds the text, byte mode). No quiet
// zone: whoever draws the code leaves kQuietZone light modules around it.
class QrMatrix {
public:
    static constexpr int kQuietZone = 4;

    // The code of the text; nothing when the text does not fit a QR code
    // (or the encoder has no memory).
    static std::optional<QrMatrix> encode(const QByteArray& text);

    // Modules per side.
    int size() const { return m_size; }
    bool isDark(int x, int y) const { return m_modules.at(y * m_size + x) != 0; }

private:
    QrMatrix(int size, QByteArray modules) : m_size(size), m_modules(std::move(modules)) {}

    int m_size = 0;
    QByteArray m_modules; // one byte per module, row by row; non-zero is dark
};

} // namespace velkora::pix
