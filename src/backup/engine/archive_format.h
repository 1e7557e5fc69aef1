#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <stdexcept>

// The byte layout of a backup archive, shared by the writer, the restore and
// the examiner. All integers are 32-bit signed little-endian; texts are
// Windows-1252 bytes behind a length prefix.
namespace velkora::backup {

// Each block carries at most this many bytes of a file.
inline constexpr int kBlockSize = 16384;
// No block is started once a volume has reached maxSize() minus this much: a
// block with its length takes 16388 bytes, and closing a volume 20 more.
inline constexpr int kVolumeReserve = 16484;
// The four bytes that open every data segment: "EC2" and a zero byte.
inline constexpr char kSegmentMarker[4] = {'E', 'C', '2', '\0'};
// Stored names and titles longer than this are refused as damaged.
inline constexpr int kMaxNameLength = 32 * 1024;
// Volume numbers have three digits; the writer never goes past this one.
inline constexpr int kMaxVolume = 999;

inline constexpr char kFileListName[] = "FILE:LIST";
inline constexpr char kNextDiskPrefix[] = "NEXT:DISK";
inline constexpr int kNextDiskRecordLength = 12; // "NEXT:DISK" + 3 digits

// Error codes of a run, as passed to onError.
enum ErrorCode : int {
    errNone = 0,
    errCannotReadFile = 1,
    errOverwritingFailed = 2, // reserved, never reported
    errCannotReadArchive = 3,
    errCannotWriteArchive = 4,
    errInvalidArchiveType = 5,
    errCompression = 6,
    errTempFile = 7,
};

// The text of an error code ("Cannot read file" ...); empty for unknown codes.
QString errorText(int code);

// "Please insert disk %s and click OK to continue." with the disk number.
QString insertDiskText(int volume);

// A failure raised to the caller instead of being reported through onError:
// an unreadable archive header or record ("Cannot read archive"), a damaged
// archive structure ("Invalid archive type") and, with code errNone, a file
// of the backup list that exists but cannot be opened.
class BackupError : public std::runtime_error {
public:
    BackupError(int code, const QString& text);
    int code() const { return m_code; }
    QString text() const { return m_text; }

private:
    int m_code;
    QString m_text;
};

// Windows-1252 conversion; characters without a code become '?'.
QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);

// The three digits of a volume number: the last three of "00" + number,
// so 2 -> "002", 12 -> "012", 1000 -> "000".
QString volumeDigits(int volume);
// The volume-change record text, "NEXT:DISK002".
QByteArray nextDiskRecord(int volume);
// The name of a following volume: previous name with its extension replaced
// by "." and the digits (x.bck -> x.002, x.002 -> x.003; no extension: x.002).
QString volumeFileName(const QString& previous, const QString& digits);

// Round(value * 100 / total) with halves to even, kept within 0..100; a
// total of 0 counts as done.
int percentOf(qint64 value, qint64 total);

inline void putInt32(char* at, qint32 value) {
    const auto u = static_cast<quint32>(value);
    at[0] = static_cast<char>(u & 0xFF);
    at[1] = static_cast<char>((u >> 8) & 0xFF);
    at[2] = static_cast<char>((u >> 16) & 0xFF);
    at[3] = static_cast<char>((u >> 24) & 0xFF);
}

inline qint32 getInt32(const char* at) {
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    const quint32 u =
        quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
    return static_cast<qint32>(u);
}

inline QByteArray int32Bytes(qint32 value) {
    QByteArray bytes(4, '\0');
    putInt32(bytes.data(), value);
    return bytes;
}

} // namespace velkora::backup
