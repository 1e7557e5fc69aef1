#include "printing/text_encoder.h"

#include "printing/code_page_tables.h"

#include <QList>
#include <QString>
#include <algorithm>

namespace velkora::printing {

namespace {

// Printable ASCII only: no control character, nothing above 7E.
bool isPlainAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

// C0 controls, DEL and the C1 controls: ESC, GS, BEL, CSI and the like drive
// printers and terminals.
bool isControl(char32_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

bool isMark(char32_t ch) {
    const auto category = QChar::category(ch);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Plain forms of signs that have no decomposition but an obvious ASCII look.
const char* plainFormOf(char32_t ch) {
    switch (ch) {
    case 0x2018: // quotation marks
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
        return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
        return "\"";
    case 0x2010: // hyphens and dashes
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
        return "-";
    case 0x2022: // bullets
    case 0x2219:
        return "*";
    case 0x20AC:
        return "EUR";
    default:
        return nullptr;
    }
}

} // namespace

TextEncoder::TextEncoder(CodePage page) : m_page(page) {
    const auto& upper = upperHalfOf(page);
    for (int i = 0; i < 128; ++i) {
        if (upper[i] != 0)
            m_sorted[m_count++] = {upper[i], static_cast<unsigned char>(0x80 + i)};
    }
    std::sort(m_sorted.begin(), m_sorted.begin() + m_count,
              [](const Entry& a, const Entry& b) { return a.ch < b.ch; });
}

QByteArray TextEncoder::encode(QStringView text) const {
    QByteArray out;
    append(out, text);
    return out;
}

unsigned char TextEncoder::byteOf(char16_t ch) const {
    if (ch < 0x80)
        return static_cast<unsigned char>(ch);
    const auto end = m_sorted.begin() + m_count;
    const auto it = std::lower_bound(m_sorted.begin(), end, ch,
                                     [](const Entry& e, char16_t c) { return e.ch < c; });
    return (it != end && it->ch == ch) ? it->byte : 0;
}

void TextEncoder::append(QByteArray& out, QStringView text) const {
    if (isPlainAscii(text)) {
        out.append(text.toLatin1());
        return;
    }
    // Composed form first, so a letter typed as base + accent finds its byte.
    const QString composed = text.toString().normalized(QString::NormalizationForm_C);
    out.reserve(out.size() + composed.size());
    const QList<uint> points = composed.toUcs4();
    for (const uint point : points) {
        const char32_t ch = point;
        if (isControl(ch)) {
            // Text never carries a printer command: a control character
            // stored in a name prints as a blank, which keeps the columns.
            out.append(' ');
            continue;
        }
        if (ch < 0x10000) {
            if (const unsigned char byte = byteOf(static_cast<char16_t>(ch)); byte != 0) {
                out.append(static_cast<char>(byte));
                continue;
            }
        }
        appendMissing(out, ch);
    }
}

// A character the page lacks: its letter without accents, its plain form,
// or "?". A lone accent (one that followed a letter it could not join) is
// dropped, leaving the letter.
void TextEncoder::appendMissing(QByteArray& out, char32_t ch) const {
    if (isMark(ch))
        return;
    if (const char* plain = plainFormOf(ch)) {
        out.append(plain);
        return;
    }
    const QString decomposed = QString::fromUcs4(&ch, 1).normalized(QString::NormalizationForm_KD);
    QByteArray bytes;
    for (const QChar part : decomposed) {
        if (isMark(part.unicode()))
            continue;
        const unsigned char byte = byteOf(part.unicode());
        if (byte == 0 || part.isSurrogate()) {
            bytes.clear();
            break;
        }
        bytes.append(static_cast<char>(byte));
    }
    out.append(bytes.isEmpty() ? QByteArray("?") : bytes);
}

} // namespace velkora::printing
