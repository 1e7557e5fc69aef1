#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

class QFile;

// MS-DOS date and time values as archives store them: the date in the high
// 16 bits (years since 1980, month, day), the time in the low 16 bits (hour,
// minute, seconds / 2), in local time.
namespace velkora::backup {

// Local moments before 1980 or after 2107 are clamped to the range.
qint32 toDosDateTime(const QDateTime& moment);
// std::nullopt when the value names no valid moment (month 0, hour 25 ...).
std::optional<QDateTime> fromDosDateTime(qint32 value);

// The last-write date and time of a file, or 0 when it cannot be read.
qint32 fileDosDateTime(const QString& path);
// Sets the last-write date and time of an open file; false when the value is
// invalid or the system refuses.
bool setFileDosDateTime(QFile& file, qint32 value);

} // namespace velkora::backup
