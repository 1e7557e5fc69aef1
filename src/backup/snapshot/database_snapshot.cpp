#include "backup/snapshot/database_snapshot.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <stdexcept>

namespace velkora::backup {

namespace {
const QStringList kSideSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                   QStringLiteral("-journal")};
}

DatabaseSnapshot::DatabaseSnapshot(const QString& databaseFile) : m_source(databaseFile) {
    if (!m_dir.isValid())
        throw std::runtime_error("Não foi possível criar uma pasta temporária para a cópia do "
                                 "banco de dados.");
    m_copy = m_dir.filePath(QFileInfo(databaseFile).fileName());
    const QString name = QStringLiteral("snapshot-") + QUuid::createUuid().toString(QUuid::Id128);
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databaseFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            // VACUUM INTO reads the whole database in one read transaction.
            QSqlQuery q(db);
            q.prepare(QStringLiteral("VACUUM INTO ?"));
            q.addBindValue(m_copy);
            if (!q.exec())
                failure = q.lastError().text();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        throw std::runtime_error(QStringLiteral("Não foi possível copiar o banco de dados %1: %2")
                                     .arg(databaseFile, failure)
                                     .toStdString());
}

DatabaseSnapshot::~DatabaseSnapshot() = default;

bool DatabaseSnapshot::isDatabase(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

bool DatabaseSnapshot::isSideFile(const QString& databaseFile, const QString& path) {
    const QString base = QFileInfo(databaseFile).absoluteFilePath();
    const QString candidate = QFileInfo(path).absoluteFilePath();
    for (const QString& suffix : kSideSuffixes)
        if (candidate.compare(base + suffix, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void DatabaseSnapshot::removeSideFiles(const QString& databaseFile) {
    for (const QString& suffix : kSideSuffixes)
        QFile::remove(databaseFile + suffix);
}

} // namespace velkora::backup
