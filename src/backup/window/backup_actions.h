#pragma once

#include "backup/engine/backup_file.h"

#include <QString>
#include <optional>

namespace velkora::backup {

// Where the alias's data lives, looked up afresh for every operation.
struct DataLocation {
    QString folder;                      // with a trailing separator
    std::optional<QString> databaseFile; // the SQLite file, when there is one

    static DataLocation of(const QString& alias);
    // The entry handed to the engine: every file of the data folder.
    QString fileListEntry() const { return folder + QStringLiteral("*.*"); }
};

// What the Back-Up window does with the archive engine, without the window:
// find the data folder from the alias, archive it with a consistent copy of
// the database, restore it without touching a database in use.
class BackupActions {
public:
    explicit BackupActions(TBackupFile& engine) : m_engine(engine) {}

    // True while Velkora runs on this computer.
    static bool programRunning();

    // Archives the data folder into archive. The database file goes
    // in as a consistent copy taken now, under its own name and date; its
    // journal files stay out. Throws std::exception on a failure the engine
    // does not report itself.
    bool backup(const DataLocation& data, const QString& archive);
    // Restores archive into the data folder and drops the journal
    // files of a database it replaced. Throws on an unreadable archive.
    bool restore(const DataLocation& data, const QString& archive);

private:
    TBackupFile& m_engine;
};

} // namespace velkora::backup
