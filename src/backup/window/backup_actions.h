#pragma once

#include "backup/engine/backup_file.h"

#include <QString>

namespace velkora::backup {

// What the Back-Up window does with the archive engine, without the window:
// find the data folder from the alias, archive it with a consistent copy of
// the database, restore it without touching a database in use.
class BackupActions {
public:
    explicit BackupActions(TBackupFile& engine) : m_engine(engine) {}

    // The folder holding the alias's tables, with a trailing separator,
    // looked up afresh on every call.
    static QString dataDirectory(const QString& alias);
    // The entry handed to the engine: every file of the data folder.
    static QString fileListEntry(const QString& dataDirectory);
    // True while Velkora runs on this computer.
    static bool programRunning();

    // Archives the data folder of alias into archive. The database file goes
    // in as a consistent copy taken now, under its own name and date; its
    // journal files stay out. Throws std::exception on a failure the engine
    // does not report itself.
    bool backup(const QString& alias, const QString& archive);
    // Restores archive into the data folder of alias and drops the journal
    // files of a database it replaced. Throws on an unreadable archive.
    bool restore(const QString& alias, const QString& archive);

private:
    TBackupFile& m_engine;
};

} // namespace velkora::backup
