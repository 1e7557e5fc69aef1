/*
 * Makes a temporary copy of an SQLite database that is removed with the object. The constructor
 * clears leftovers in the copy folder, checks the source's header, creates the copy under a new
 * snapshot name, locks it as in use and fills it through SQLite's online backup; any failure
 * throws with the reason and leaves no copy. isSideFile tells whether a path is the database's
 * -wal, -shm or -journal file.
 */
#include "backup/snapshot/database_snapshot.h"

#include "backup/engine/temporary_names.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <sqlite3.h>
#include <stdexcept>

namespace velkora::backup {

namespace {

const QStringList kSideSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                   QStringLiteral("-journal")};

// Closes its handle on every return path of copyDatabase, also when opening failed.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
    QString error() const { return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"); }
};

// Copies every page of source into destination in one step, so the copy is
// the database as one read transaction saw it. A writer holding the
// database for a moment is waited for.
QString copyDatabase(const QString& source, const QString& destination) {
    Connection from;
    Connection to;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &from.db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK)
        return from.error();
    // Source locks are waited on for up to 15000 ms by SQLite itself.
    sqlite3_busy_timeout(from.db, 15000);
    // The destination is the empty snapshot file just created, which SQLite takes as a new
    // database.
    if (sqlite3_open_v2(QFile::encodeName(destination).constData(), &to.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return to.error();
    // The copy is read once and dropped: no journal, no waiting for the disk.
    sqlite3_exec(to.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr,
                 nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup)
        return to.error();
    int rc = SQLITE_OK;
    // A page count of -1 copies the whole database in one step; busy or locked results are retried
    // every 50 ms, up to 300 times (15 s of sleeping).
    for (int attempt = 0; attempt < 300; ++attempt) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        QThread::msleep(50);
    }
    // Finish runs whatever the result, releasing the backup object; the last step's code alone
    // decides success.
    sqlite3_backup_finish(backup);
    // Any code but SQLITE_DONE, a source still busy after the retries included, becomes the error
    // text; an empty string means success.
    if (rc != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errstr(rc));
    return QString();
}

} // namespace

DatabaseSnapshot::DatabaseSnapshot(const QString& databaseFile, const QString& copyFolder)
    : m_source(databaseFile) {
    // Runs first, so copies left by killed runs do not pile up in the folder.
    removeLeftovers(copyFolder);
    if (!isDatabase(databaseFile))
        throw std::runtime_error(QStringLiteral("O arquivo %1 não é um banco de dados SQLite.")
                                     .arg(QDir::toNativeSeparators(databaseFile))
                                     .toStdString());
    m_holder.setFileName(snapshotName(copyFolder, databaseFile));
    // NewOnly fails when the name already exists, so no existing file is overwritten.
    if (!m_holder.open(QIODevice::ReadWrite | QIODevice::NewOnly))
        throw std::runtime_error(
            QStringLiteral("Não foi possível criar a cópia do banco de dados em %1: %2")
                .arg(QDir::toNativeSeparators(copyFolder), m_holder.errorString())
                .toStdString());
    // The lock is held before copying, so a removeLeftovers running meanwhile in the same folder
    // leaves this copy alone.
    holdExclusively(m_holder.handle());
    const QString failure = copyDatabase(databaseFile, m_holder.fileName());
    if (!failure.isEmpty()) {
        // A throwing constructor gets no destructor call, so the copy is removed here.
        m_holder.remove();
        throw std::runtime_error(QStringLiteral("Não foi possível copiar o banco de dados %1: %2")
                                     .arg(QDir::toNativeSeparators(databaseFile), failure)
                                     .toStdString());
    }
}

DatabaseSnapshot::~DatabaseSnapshot() {
    m_holder.remove();
}

bool DatabaseSnapshot::isDatabase(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The first 16 bytes must match exactly, the closing NUL included; a shorter file reads fewer
    // bytes and is not a database.
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

bool DatabaseSnapshot::isSideFile(const QString& databaseFile, const QString& path) {
    // Both paths are made absolute and compared without regard to case, so "/d/app.db" and
    // "/d/APP.db-WAL" match.
    const QString base = QFileInfo(databaseFile).absoluteFilePath();
    const QString candidate = QFileInfo(path).absoluteFilePath();
    for (const QString& suffix : kSideSuffixes)
        if (candidate.compare(base + suffix, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace velkora::backup
