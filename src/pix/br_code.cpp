/*
 * Builds the text of a static Pix code. Each field becomes an id, a two-digit length and the
 * value, and the fields are appended in a fixed order. The CRC id and length "6304" are appended
 * before the checksum is taken, so the CRC covers them too. receiverText and txidForOrder prepare
 * the name, city and transaction id before brCodePayload writes them as given.
 */
#include "pix/br_code.h"

#include <array>
#include <cmath>

namespace velkora::pix {

namespace {

// One data object: id, length in two digits, value. Every value here is
// ASCII and at most 99 characters long (the fields are cut before).
QString object(const char* id, const QString& value) {
    // The length has room for two digits only; for example object("00", "01") gives "000201".
    Q_ASSERT(value.size() <= 99);
    return QLatin1String(id) + QStringLiteral("%1").arg(value.size(), 2, 10, QLatin1Char('0')) +
           value;
}

// Each entry is the CRC of one byte value placed in the high byte and run through eight
// shift-and-xor steps with 0x1021, built once at compile time.
constexpr std::array<quint16, 256> crcTable() {
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint16 crc = quint16(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
        table[std::size_t(i)] = crc;
    }
    return table;
}

} // namespace

quint16 crc16Ccitt(QByteArrayView bytes) {
    static constexpr std::array<quint16, 256> table = crcTable();
    quint16 crc = 0xFFFF;
    // The high byte of the running CRC, xored with the next byte, picks the table entry, so each
    // byte costs one lookup instead of eight steps.
    for (const char byte : bytes)
        crc = quint16((crc << 8) ^ table[((crc >> 8) ^ quint8(byte)) & 0xFF]);
    return crc;
}

QString amountText(numbers::Money amount) {
    const qint64 cents = amount.cents();
    return QString::number(cents / 100) + u'.' +
           QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString receiverText(const QString& text, int maxLength) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD).toUpper();
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.isSpace()) {
            if (!out.isEmpty() && !out.endsWith(u' '))
                out += u' ';
        } else if (c.unicode() >= 0x21 && c.unicode() <= 0x7E) {
            out += c;
        }
    }
    return out.trimmed().left(maxLength).trimmed();
}

QString txidForOrder(std::optional<double> order) {
    // The negated comparison also refuses NaN, and above 2^53 a double no longer holds every whole
    // number; a fraction such as 12.5 is refused by the floor test.
    if (!order || !(*order >= 1) || *order > 9007199254740992.0 || std::floor(*order) != *order)
        return QStringLiteral("***");
    return QStringLiteral("PEDIDO") + QString::number(qint64(*order));
}

QString brCodePayload(const BrCodeFields& fields) {
    QString payload =
        object("00", QStringLiteral("01")) +
        object("26", object("00", QStringLiteral("br.gov.bcb.pix")) + object("01", fields.key)) +
        object("52", QStringLiteral("0000")) + object("53", QStringLiteral("986"));
    if (fields.amount && fields.amount->cents() > 0)
        payload += object("54", amountText(*fields.amount));
    payload += object("58", QStringLiteral("BR")) + object("59", fields.name) +
               object("60", fields.city) + object("62", object("05", fields.txid)) +
               QStringLiteral("6304");
    const quint16 crc = crc16Ccitt(payload.toLatin1());
    // Four upper-case hex digits, zero-padded: a CRC of 0xAB is written "00AB".
    return payload + QStringLiteral("%1").arg(crc, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace velkora::pix
