#pragma once

#include "printing/code_page.h"

#include <QByteArray>
#include <QStringView>
#include <array>

namespace velkora::printing {

// Turns text into the bytes of one single-byte code page. Printable ASCII
// passes unchanged; every control character (C0, DEL, C1: ESC, GS, BEL...)
// becomes a blank, so text can never send a printer command: a printout's own
// commands are written as control bytes apart from its text (see
// ReceiptText::control, DeviceOutput::writeControl). A character the page lacks becomes
// its unaccented letter ("ő" → "o", "Ŕ" → "R"), a few typographic signs
// become their plain form (curly quotes, dashes, the ellipsis), and anything
// else becomes "?": never a wrong letter and never nothing.
class TextEncoder {
public:
    explicit TextEncoder(CodePage page = kDefaultCodePage);

    CodePage codePage() const { return m_page; }

    QByteArray encode(QStringView text) const;
    // Appends the encoded text to out.
    void append(QByteArray& out, QStringView text) const;

private:
    // Byte of one character; 0 when the page has no byte for it.
    unsigned char byteOf(char16_t ch) const;
    void appendMissing(QByteArray& out, char32_t ch) const;

    CodePage m_page;
    // The page's upper half (0x80..0xFF) sorted by character, for lookups.
    struct Entry {
        char16_t ch;
        unsigned char byte;
    };
    std::array<Entry, 128> m_sorted{};
    int m_count = 0;
};

} // namespace velkora::printing
