#include "backup/window/backup_actions.h"

#include "backup/engine/archive_format.h"
#include "backup/snapshot/database_snapshot.h"
#include "backup/window/archive_names.h"
#include "base/instance_lock.h"
#include "base/program_identity.h"
#include "data/alias_config.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace velkora::backup {

namespace {
// The archive is written under this name and takes the chosen one only
// when it is complete, so a failed or stopped backup never costs the
// archive made earlier under that name.
QString partialName(const QString& archive) {
    const QFileInfo info(archive);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.absolutePath() + QStringLiteral("/.") + info.completeBaseName() +
           QStringLiteral(".parcial") + suffix;
}

// The names of an archive's volumes: the archive itself, then .002, .003 ...
QString volumeName(const QString& archive, int volume) {
    QString name = archive;
    for (int v = 2; v <= volume; ++v)
        name = volumeFileName(name, volumeDigits(v));
    return name;
}

int volumeCount(const QString& archive) {
    int count = 0;
    while (count < 999 && QFileInfo::exists(volumeName(archive, count + 1)))
        ++count;
    return count;
}

void removeVolumes(const QString& archive) {
    for (int v = volumeCount(archive); v >= 1; --v)
        QFile::remove(volumeName(archive, v));
}

// Moves a complete archive over the chosen name, the first volume last, and
// drops further volumes of the earlier archive.
void replaceVolumes(const QString& partial, const QString& target) {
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
}

} // namespace

DataLocation DataLocation::of(const QString& alias) {
    const data::AliasConfig config = data::AliasConfig::resolve(alias);
    DataLocation where{ArchiveNames::withSeparator(config.dataDirectory()), std::nullopt};
    if (config.driver == data::AliasConfig::Driver::Sqlite)
        where.databaseFile = QFileInfo(config.sqlitePath).absoluteFilePath();
    return where;
}

bool BackupActions::programRunning() {
    // Velkora starts Back-Up as it ends: give it a moment to let go.
    return InstanceLock::heldElsewhere(kProgramName, 2000);
}

bool BackupActions::backup(const DataLocation& data, const QString& archive) {
    const QString target = QFileInfo(archive).absoluteFilePath();
    const QString partial = partialName(target);
    removeVolumes(partial);

    const auto& db = data.databaseFile;
    std::unique_ptr<DatabaseSnapshot> snapshot;
    if (db && QFileInfo::exists(*db)) {
        snapshot = std::make_unique<DatabaseSnapshot>(*db);
        m_engine.sourceOverrides.insert(db->toLower(), snapshot->copy());
    }
    // Leave out the database's journal (its data is in the copy) and an
    // earlier archive of the same name kept in the data folder.
    m_engine.excludeFile = [db, target](const QString& path) {
        return (db && DatabaseSnapshot::isSideFile(*db, path)) ||
               QFileInfo(path).absoluteFilePath().compare(target, Qt::CaseInsensitive) == 0;
    };
    const auto forget = qScopeGuard([this] {
        m_engine.sourceOverrides.clear();
        m_engine.excludeFile = nullptr;
    });
    bool ok = false;
    try {
        ok = m_engine.Backup({data.fileListEntry()}, partial);
    } catch (...) {
        removeVolumes(partial);
        throw;
    }
    if (!ok) {
        // The archive of the same name made earlier stays as it was.
        removeVolumes(partial);
        return false;
    }
    replaceVolumes(partial, target);
    return true;
}

bool BackupActions::restore(const DataLocation& data, const QString& archive) {
    const auto& db = data.databaseFile;
    // A database put in place by the restore must not meet the journal of
    // the one it replaced, also when the restore stops later on.
    const auto dropStaleJournal = qScopeGuard([&] {
        if (!db)
            return;
        for (const QString& restored : m_engine.restoredFiles())
            if (QFileInfo(restored).absoluteFilePath() == *db)
                DatabaseSnapshot::removeSideFiles(*db);
    });
    return m_engine.Restore(archive, data.folder);
}

} // namespace velkora::backup
