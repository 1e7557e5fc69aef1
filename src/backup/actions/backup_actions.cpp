#include "backup/actions/backup_actions.h"

#include "backup/actions/archive_names.h"
#include "backup/engine/archive_volumes.h"
#include "backup/snapshot/database_snapshot.h"
#include "base/instance_lock.h"
#include "base/program_identity.h"
#include "base/shared_data_folder.h"
#include "data/alias_config.h"
#include "data/config_keys.h"
#include "data/data_error.h"
#include "data/profile_file.h"
#include "data/store_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <memory>

namespace velkora::backup {

DataLocation DataLocation::of(const QString& alias) {
    const data::AliasConfig config = data::AliasConfig::resolve(alias);
    DataLocation where{ArchiveNames::withSeparator(config.dataDirectory()), std::nullopt};
    if (config.driver == data::AliasConfig::Driver::Sqlite)
        where.databaseFile = QFileInfo(config.sqlitePath).absoluteFilePath();
    else
        where.server = QStringLiteral("%1 em %2")
                           .arg(config.database,
                                config.host.isEmpty() ? QStringLiteral("localhost") : config.host);
    return where;
}

std::optional<DataFolderLock> BackupActions::takeForRestore(const DataLocation& data,
                                                            QString* why) {
    return DataFolderLock::tryAcquire(data.folder, DataFolderLock::Mode::Exclusive, why);
}

namespace {
// Whether this process may make files in folder, told by trying (the
// superuser's rights included).
bool canWriteIn(const QString& folder) {
    QTemporaryFile probe(ArchiveNames::withSeparator(folder) +
                         QStringLiteral(".velkora-prova-XXXXXX"));
    return probe.open();
}
} // namespace

QString BackupActions::automaticFolder(const QString& programFolder, const DataLocation& data,
                                       QString* why) {
    if (canWriteIn(programFolder))
        return ArchiveNames::withSeparator(programFolder);
    const QString folder = ArchiveNames::withSeparator(data.folder) + QStringLiteral("BACKUP");
    // Made in a shared data folder, it is the group's too (set-group-ID
    // folders pass their group and the bit on).
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        *why = QStringLiteral("Não foi possível criar a pasta das cópias automáticas %1. "
                              "Verifique se este usuário pode gravar em %2.")
                   .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(data.folder));
        return {};
    }
    if (!canWriteIn(folder)) {
        *why = QStringLiteral("Este usuário não pode gravar na pasta das cópias automáticas %1.")
                   .arg(QDir::toNativeSeparators(folder));
        return {};
    }
    return ArchiveNames::withSeparator(folder);
}

qint32 BackupActions::volumeSize() {
    const auto& key = data::config::kBackupVolumeSize;
    const qint32 kDefault = key.defaultValue.toInt();
    const QString text = key.read(data::ProfileFile::config().read());
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < 0 || value > 0x7FFFFFFF)
        return kDefault;
    return static_cast<qint32>(value);
}

bool BackupActions::programRunning() {
    // Velkora starts Back-Up as it ends: give it a moment to let go.
    return InstanceLock::heldElsewhere(kProgramName, 2000);
}

bool BackupActions::backup(const DataLocation& data, const QString& archive) {
    const QString target = QFileInfo(archive).absoluteFilePath();
    const auto& db = data.databaseFile;
    std::unique_ptr<DatabaseSnapshot> snapshot;
    if (db && QFileInfo::exists(*db)) {
        snapshot = std::make_unique<DatabaseSnapshot>(*db, QFileInfo(target).absolutePath());
        m_engine.sourceOverrides.insert(db->toLower(), snapshot->copy());
    }
    // Leave out the database's journal: its data is in the copy.
    m_engine.excludeFile = [db](const QString& path) {
        return db && DatabaseSnapshot::isSideFile(*db, path);
    };
    const auto forget = qScopeGuard([this] {
        m_engine.sourceOverrides.clear();
        m_engine.excludeFile = nullptr;
    });
    return backupReplacing(m_engine, {data.fileListEntry()}, target);
}

bool BackupActions::restore(const DataLocation& data, const QString& archive) {
    const bool restored = m_engine.restore(archive, data.folder);
    // The restored files are this user's: in a shared folder they become
    // the group's, like the ones they replaced.
    SharedDataFolder::shareOwnFiles(data.folder);
    return restored;
}

std::optional<QString> BackupActions::restoredDatabaseDamage(const DataLocation& data) {
    if (!data.databaseFile || !QFileInfo::exists(*data.databaseFile))
        return std::nullopt;
    // The check opens the database read-only, which leaves an empty log and
    // its index beside a database in log mode. The restore has just cleared
    // them and nobody else holds the folder, so what the check created goes.
    const QString wal = *data.databaseFile + QStringLiteral("-wal");
    const QString shm = *data.databaseFile + QStringLiteral("-shm");
    const bool hadWal = QFileInfo::exists(wal);
    const bool hadShm = QFileInfo::exists(shm);
    const auto removeCreated = qScopeGuard([&] {
        if (!hadWal && QFileInfo(wal).size() == 0)
            QFile::remove(wal);
        if (!hadShm && !QFileInfo::exists(wal))
            QFile::remove(shm);
    });
    try {
        return data::StoreCheck::damageIn(*data.databaseFile);
    } catch (const data::DataError& e) {
        return e.detail().isEmpty() ? e.message() : e.detail();
    }
}

} // namespace velkora::backup
