#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace velkora::backup {

// A consistent copy of an SQLite database taken inside one read transaction,
// so a backup made while Velkora runs holds every committed order (also
// those still in the write-ahead log) and nothing half-written.
class DatabaseSnapshot {
public:
    // Throws std::runtime_error with the reason when the copy fails.
    explicit DatabaseSnapshot(const QString& databaseFile);
    ~DatabaseSnapshot();
    DatabaseSnapshot(const DatabaseSnapshot&) = delete;
    DatabaseSnapshot& operator=(const DatabaseSnapshot&) = delete;

    QString source() const { return m_source; }
    QString copy() const { return m_copy; }

    // True when the file begins like an SQLite database.
    static bool isDatabase(const QString& path);
    // The files beside a database that belong to its journal.
    static bool isSideFile(const QString& databaseFile, const QString& path);
    // Removes the journal files of a database that was just replaced.
    static void removeSideFiles(const QString& databaseFile);

private:
    QString m_source;
    QTemporaryDir m_dir;
    QString m_copy;
};

} // namespace velkora::backup
