#pragma once

#include <QFile>
#include <QString>

namespace velkora::backup {

// A consistent copy of an SQLite database, taken by SQLite's online backup
// in one read transaction, so a backup made while Velkora runs holds every
// committed order (also those still in the write-ahead log) and nothing
// half-written. The copy lives in a folder the caller chooses (the
// archive's, so it costs no slower disk than the archive itself) under a
// temporary name that is never archived; it goes when the object goes, and
// a copy left by a killed run is cleared by the next one.
class DatabaseSnapshot {
public:
    // Throws std::runtime_error with the reason when the copy fails.
    DatabaseSnapshot(const QString& databaseFile, const QString& copyFolder);
    ~DatabaseSnapshot();
    DatabaseSnapshot(const DatabaseSnapshot&) = delete;
    DatabaseSnapshot& operator=(const DatabaseSnapshot&) = delete;

    QString source() const { return m_source; }
    QString copy() const { return m_holder.fileName(); }

    // True when the file begins like an SQLite database.
    static bool isDatabase(const QString& path);
    // The files beside a database that belong to its journal.
    static bool isSideFile(const QString& databaseFile, const QString& path);

private:
    QString m_source;
    // Keeps the copy marked as in use (see temporary_names.h) while it lives.
    QFile m_holder;
};

} // namespace velkora::backup
