#include "backup/window/backup_actions.h"

#include "backup/window/archive_names.h"
#include "backup/window/database_snapshot.h"
#include "base/instance_lock.h"
#include "data/alias_config.h"

#include <QFileInfo>
#include <memory>

namespace velkora::backup {

namespace {
// The database file behind an alias, when it lives in a file.
std::optional<QString> databaseFile(const QString& alias) {
    const data::AliasConfig config = data::AliasConfig::resolve(alias);
    if (config.driver != data::AliasConfig::Driver::Sqlite)
        return std::nullopt;
    return QFileInfo(config.sqlitePath).absoluteFilePath();
}
} // namespace

QString BackupActions::dataDirectory(const QString& alias) {
    return ArchiveNames::withSeparator(data::AliasConfig::resolve(alias).dataDirectory());
}

QString BackupActions::fileListEntry(const QString& dataDirectory) {
    return dataDirectory + QStringLiteral("*.*");
}

bool BackupActions::programRunning() {
    // Velkora starts Back-Up as it ends: give it a moment to let go.
    return InstanceLock::heldElsewhere(QStringLiteral("Velkora"), 2000);
}

bool BackupActions::backup(const QString& alias, const QString& archive) {
    const QString entry = fileListEntry(dataDirectory(alias));
    std::unique_ptr<DatabaseSnapshot> snapshot;
    const auto db = databaseFile(alias);
    m_engine.sourceOverrides.clear();
    m_engine.excludeFile = nullptr;
    if (db && QFileInfo::exists(*db)) {
        snapshot = std::make_unique<DatabaseSnapshot>(*db);
        m_engine.sourceOverrides.insert(db->toLower(), snapshot->copy());
        const QString dbPath = *db;
        m_engine.excludeFile = [dbPath](const QString& path) {
            return DatabaseSnapshot::isSideFile(dbPath, path);
        };
    }
    const bool ok = m_engine.Backup({entry}, archive);
    m_engine.sourceOverrides.clear();
    m_engine.excludeFile = nullptr;
    return ok;
}

bool BackupActions::restore(const QString& alias, const QString& archive) {
    const QString folder = dataDirectory(alias);
    const auto db = databaseFile(alias);
    // A database put in place by the restore must not meet the journal of
    // the one it replaced, also when the restore stops later on.
    const auto dropStaleJournal = [&] {
        if (!db)
            return;
        for (const QString& restored : m_engine.restoredFiles())
            if (QFileInfo(restored).absoluteFilePath() == *db)
                DatabaseSnapshot::removeSideFiles(*db);
    };
    try {
        const bool ok = m_engine.Restore(archive, folder);
        dropStaleJournal();
        return ok;
    } catch (...) {
        dropStaleJournal();
        throw;
    }
}

} // namespace velkora::backup
