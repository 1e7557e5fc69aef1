#pragma once

#include <QString>
#include <optional>

namespace velkora {

// A data folder that the users of one group share: on a machine-wide
// installation the package makes it set-group-ID and owned by the group
// "velkora", with no access for other users. Every file the programs make
// there (the database, its -wal and -shm, the settings, restored files) must
// then be readable and writable by the whole group and by nobody else, or
// the second cashier finds a database he may only read.
class SharedDataFolder {
public:
    // True when folder is set-group-ID: it was prepared for a group.
    static bool isShared(const QString& folder);

    // Prepares this process for the data in folder, before it opens
    // anything there. For a shared folder: whatever the process creates from
    // now on is read-write for its owner and group and closed to others
    // (umask 007), and the files this user owns there are given the folder's
    // group and that mode (a database made by an earlier build, a restored
    // file). Nothing changes for a folder that is not shared.
    static void prepare(const QString& folder);

    // SQLite makes a new database readable by the group only (0644 less the
    // umask), and its -wal and -shm take the database's mode: in a shared
    // folder, a database that is about to be created is made here first,
    // empty and read-write for the group (an empty file is an empty
    // database). Nothing happens elsewhere or when the file exists.
    static void prepareDatabase(const QString& file);

    // Gives the files this user owns directly in a shared folder the
    // folder's group and mode 0660 (read-write for owner and group only).
    static void shareOwnFiles(const QString& folder);

    // Why this user cannot use folder, in Portuguese for a message box
    // (naming the group he must be added to); empty when he can, or when the
    // folder does not exist yet.
    static std::optional<QString> accessProblem(const QString& folder);
};

} // namespace velkora
