#pragma once

#include "backup/engine/backup_archive.h"
#include "base/data_folder_lock.h"

#include <QString>
#include <optional>

namespace velkora::backup {

// Where the alias's data lives, looked up afresh for every operation.
struct DataLocation {
    QString folder;                      // with a trailing separator
    std::optional<QString> databaseFile; // the SQLite file, when there is one
    // The database server when the alias names one (its data is not in the
    // folder): "database on host".
    std::optional<QString> server;

    static DataLocation of(const QString& alias);
    // The entry handed to the engine: every file of the data folder.
    QString fileListEntry() const { return folder + QStringLiteral("*.*"); }
};

// What Back-Up does with the archive engine, for its window and for the
// updater's backup before an update: find the data folder from the alias,
// archive it with a consistent copy of the database, restore it without
// touching a database in use.
class BackupActions {
public:
    explicit BackupActions(BackupArchive& engine) : m_engine(engine) {}

    // True while Velkora runs in this user's session.
    static bool programRunning();
    // The data folder taken for a restore: empty, with the reason in *why,
    // while any program (of any user) holds it.
    static std::optional<DataFolderLock> takeForRestore(const DataLocation& data, QString* why);
    // The folder of the automatic archives, with its trailing separator:
    // beside the programs where this user may write there (an installation
    // of his own); otherwise the folder BACKUP in the data folder, which the
    // group of a shared installation can write (made when missing). Empty,
    // with the reason in *why, when neither can be written.
    static QString automaticFolder(const QString& programFolder, const DataLocation& data,
                                   QString* why);
    // Volume size of the archives: [BACKUP] TAMANHO_VOLUME of CONFIG.INI in
    // bytes, 0 for one file; 1400000 when missing or not a number.
    static qint32 volumeSize();

    // Archives the data folder into archive, replacing an earlier archive of
    // that name only once complete. The database file goes in as a
    // consistent copy taken now (beside the archive), under its own name and
    // date; its journal files stay out. Throws std::exception on a failure
    // the engine does not report itself.
    bool backup(const DataLocation& data, const QString& archive);
    // Restores archive into the data folder; the caller holds the folder
    // (takeForRestore). A replaced database's journal goes with it. Throws
    // on an unreadable archive.
    bool restore(const DataLocation& data, const QString& archive);
    // SQLite's quick check of the database just restored: what is wrong with
    // it, or nothing when it is sound or there is no SQLite database.
    static std::optional<QString> restoredDatabaseDamage(const DataLocation& data);

private:
    BackupArchive& m_engine;
};

} // namespace velkora::backup
