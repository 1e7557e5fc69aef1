/*
 * Implements the shared helpers of the archive format: Windows-1252 text conversion through a
 * 32-entry table for the bytes 0x80..0x9F, error and prompt texts, volume numbering and naming,
 * and a rounded percentage. toAnsi and fromAnsi undo each other for characters that have a code;
 * others become '?'.
 */
#include "backup/engine/archive_format.h"

#include <algorithm>
#include <array>

namespace velkora::backup {

namespace {

// Code points of the Windows-1252 bytes 0x80..0x9F; 0 marks an unused byte.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Characters below 0x80 and in 0xA0..0xFF keep their value as the byte; any other is searched for
// in the table, whose index plus 0x80 is the byte; no match gives '?'.
char encodeChar(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighTable.size(); ++i) {
        if (kHighTable[i] != 0 && kHighTable[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

QString errorText(int code) {
    switch (code) {
    case errCannotReadFile:
        return QStringLiteral("Cannot read file");
    case errOverwritingFailed:
        return QStringLiteral("Overwriting file failed");
    case errCannotReadArchive:
        return QStringLiteral("Cannot read archive");
    case errCannotWriteArchive:
        return QStringLiteral("Cannot write to archive");
    case errInvalidArchiveType:
        return QStringLiteral("Invalid archive type");
    case errCompression:
        return QStringLiteral("Compression error");
    case errTempFile:
        return QStringLiteral("Cannot create temporary file to save the file IDs");
    default:
        return {};
    }
}

QString insertDiskText(int volume) {
    return QStringLiteral("Please insert disk %1 and click OK to continue.").arg(volume);
}

// m_text keeps the QString as given, while what() holds its UTF-8 form from toStdString.
BackupError::BackupError(int code, const QString& text)
    : std::runtime_error(text.toStdString()), m_code(code), m_text(text) {}

QByteArray toAnsi(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text)
        out.append(encodeChar(c.unicode()));
    return out;
}

QString fromAnsi(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Unused table slots (0) fall back to the byte's own value, so every byte decodes to some
        // character.
        if (b >= 0x80 && b < 0xA0) {
            const char16_t mapped = kHighTable[b - 0x80];
            out.append(QChar(mapped != 0 ? mapped : char16_t(b)));
        } else {
            out.append(QChar(char16_t(b)));
        }
    }
    return out;
}

QString volumeDigits(int volume) {
    const QString text = QStringLiteral("00") + QString::number(volume);
    return text.right(3);
}

QByteArray nextDiskRecord(int volume) {
    return QByteArray(kNextDiskPrefix) + volumeDigits(volume).toLatin1();
}

// Both separators are considered, and a dot before the last separator belongs to a folder, not an
// extension: "C:\a.b\x" gives "C:\a.b\x.002".
QString volumeFileName(const QString& previous, const QString& digits) {
    const qsizetype slash =
        std::max(previous.lastIndexOf(QLatin1Char('/')), previous.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = previous.lastIndexOf(QLatin1Char('.'));
    const QString stem = (dot > slash) ? previous.left(dot) : previous;
    return stem + QLatin1Char('.') + digits;
}

// Uses integer arithmetic with ties to even: 1 of 8 gives 12 with rest 4, a tie with 12 even, so
// 12; 3 of 8 gives 37 with rest 4, odd, so 38.
int percentOf(qint64 value, qint64 total) {
    if (total <= 0)
        return 100;
    if (value <= 0)
        return 0;
    if (value >= total)
        return 100;
    const qint64 scaled = value * 100;
    qint64 result = scaled / total;
    const qint64 rest = scaled % total;
    if (2 * rest > total || (2 * rest == total && (result % 2) == 1))
        ++result;
    return static_cast<int>(std::min<qint64>(result, 100));
}

} // namespace velkora::backup
