#include "backup/engine/dos_time.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace velkora::backup {

qint32 toDosDateTime(const QDateTime& moment) {
    QDateTime local = moment.toLocalTime();
    QDate date = local.date();
    QTime time = local.time();
    // Clamping keeps the years since 1980 inside the 7-bit field of 0..127; for example, 1975
    // becomes 1980-01-01 00:00:00.
    if (date.year() < 1980) {
        date = QDate(1980, 1, 1);
        time = QTime(0, 0, 0);
    } else if (date.year() > 2107) {
        date = QDate(2107, 12, 31);
        time = QTime(23, 59, 58);
    }
    const quint32 dosDate =
        (quint32(date.year() - 1980) << 9) | (quint32(date.month()) << 5) | quint32(date.day());
    const quint32 dosTime =
        (quint32(time.hour()) << 11) | (quint32(time.minute()) << 5) | quint32(time.second() / 2);
    return static_cast<qint32>((dosDate << 16) | dosTime);
}

std::optional<QDateTime> fromDosDateTime(qint32 value) {
    const auto u = static_cast<quint32>(value);
    const int year = int((u >> 25) & 0x7F) + 1980;
    const int month = int((u >> 21) & 0x0F);
    const int day = int((u >> 16) & 0x1F);
    const int hour = int((u >> 11) & 0x1F);
    const int minute = int((u >> 5) & 0x3F);
    const int second = int(u & 0x1F) * 2;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    QDateTime moment(date, time, Qt::LocalTime);
    // Fields that are each valid can still combine into a local moment Qt rejects, which is
    // refused here too.
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

qint32 fileDosDateTime(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    return toDosDateTime(info.lastModified());
}

bool setFileDosDateTime(QFile& file, qint32 value) {
    // Converting local time reads the zone every time; the files of an
    // archive share few dates, so each thread keeps the moments it met, in UTC.
    thread_local QHash<qint32, QDateTime> known;
    auto found = known.constFind(value);
    if (found == known.cend()) {
        const auto moment = fromDosDateTime(value);
        if (!moment)
            return false;
        // Clearing the whole cache once it holds 4096 entries keeps each thread's memory bounded.
        if (known.size() >= 4096)
            known.clear();
        // Storing the moment in UTC lets later hits skip the local-zone conversion.
        found = known.insert(value, moment->toUTC());
    }
    return file.setFileTime(*found, QFileDevice::FileModificationTime);
}

} // namespace velkora::backup
