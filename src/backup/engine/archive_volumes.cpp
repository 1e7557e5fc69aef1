/*
 * Names, counts, removes and recognises the volumes of an archive, and builds on them a backup
 * that replaces an archive only once the new one is complete. backupReplacing writes through
 * BackupArchive::backup under a partial name, then renames those volumes over the target's, the
 * first volume last, and removes target volumes the new archive no longer has.
 */
#include "backup/engine/archive_volumes.h"

#include "backup/engine/archive_format.h"
#include "backup/engine/backup_archive.h"
#include "backup/engine/temporary_names.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cstdio>
#include <stdexcept>

namespace velkora::backup {

// Each name is derived from the previous one, as changeVolume does from the closed volume: volume
// 3 applies volumeFileName for 2 and then for 3, and volume 1 or less gives archive unchanged.
QString volumeName(const QString& archive, int volume) {
    QString name = archive;
    for (int v = 2; v <= volume; ++v)
        name = volumeFileName(name, volumeDigits(v));
    return name;
}

// Stops at the first missing name: with volumes 1, 2 and 4 present the count is 2.
int volumeCount(const QString& archive) {
    int count = 0;
    while (count < kMaxVolume && QFileInfo::exists(volumeName(archive, count + 1)))
        ++count;
    return count;
}

// Removes from the highest number down, so a removal cut short still leaves volume 1 and a set
// that volumeCount can find.
void removeVolumes(const QString& archive) {
    for (int v = volumeCount(archive); v >= 1; --v)
        QFile::remove(volumeName(archive, v));
}

bool isVolumeOf(const QString& archive, const QString& path) {
    const QFileInfo a(archive);
    const QFileInfo p(path);
    if (a.absolutePath().compare(p.absolutePath(), Qt::CaseInsensitive) != 0 ||
        a.completeBaseName().compare(p.completeBaseName(), Qt::CaseInsensitive) != 0)
        return false;
    const QString suffix = p.suffix();
    if (suffix.compare(a.suffix(), Qt::CaseInsensitive) == 0)
        return true;
    return suffix.size() == 3 &&
           std::all_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isDigit(); });
}

bool backupReplacing(BackupArchive& engine, const QStringList& fileList, const QString& archive) {
    const QString target = QFileInfo(archive).absoluteFilePath();
    const QString partial = partialArchiveName(target);
    removeVolumes(partial);

    const auto previous = engine.excludeFile;
    engine.excludeFile = [previous, target](const QString& path) {
        return isVolumeOf(target, path) || (previous && previous(path));
    };
    const auto restoreHook = qScopeGuard([&engine, previous] { engine.excludeFile = previous; });
    // Both guards run on every exit, a throw included; after a success the partial volumes have
    // been renamed away, and volumeCount finds none to remove.
    const auto dropPartial = qScopeGuard([&partial] { removeVolumes(partial); });
    if (!engine.backup(fileList, partial))
        return false;

    // Moves the new volumes over the old, the first volume last, so the
    // archive's name leads to a complete archive at every moment it exists.
    const int fresh = volumeCount(partial);
    const int stale = volumeCount(target);
    for (int v = fresh; v >= 1; --v) {
        const QString from = volumeName(partial, v);
        const QString to = volumeName(target, v);
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) !=
            0)
            throw std::runtime_error(
                QStringLiteral("Não foi possível gravar o arquivo %1.").arg(to).toStdString());
    }
    for (int v = stale; v > fresh; --v)
        QFile::remove(volumeName(target, v));
    return true;
}

} // namespace velkora::backup
