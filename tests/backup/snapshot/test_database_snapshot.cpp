/*
 * Tests the snapshot that the backup takes of a database. It tells SQLite database files apart
 * from other files and matches a database's -wal and -shm journal files to it. It also checks that
 * the constructor throws for a file that is not a database. Finally it runs the separate bck tool
 * on a data folder whose database is open mid-transaction, lists and extracts the archive, and
 * checks that only the database file comes back, holding just the committed rows.
 */
#include "backup/snapshot/database_snapshot.h"
#include "data/database.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace velkora;

class TestDatabaseSnapshot : public QObject {
    Q_OBJECT

    static QString bck(const QStringList& args) {
        // Runs the external bck program whose path is set at build time and returns its standard
        // output. A timeout of 60 seconds or a non-zero exit code yields "FAILED: " followed by
        // its standard error instead, so callers test success with startsWith.
        QProcess p;
        p.start(QStringLiteral(VELKORA_BCK_PATH), args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return QStringLiteral("FAILED: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

private slots:
    void recognisesDatabasesAndTheirJournal() {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("velkora.db"));
        data::AliasConfig c;
        c.sqlitePath = db;
        { data::Database open(c, QStringLiteral("make")); }
        QVERIFY(backup::DatabaseSnapshot::isDatabase(db));
        QFile text(dir.filePath(QStringLiteral("CONFIG.INI")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("[EMPRESA]\n");
        text.close();
        // A small text file that starts with an INI section must be rejected, not taken for a
        // database.
        QVERIFY(!backup::DatabaseSnapshot::isDatabase(text.fileName()));
        QVERIFY(backup::DatabaseSnapshot::isSideFile(db, db + QStringLiteral("-wal")));
        QVERIFY(backup::DatabaseSnapshot::isSideFile(db, db + QStringLiteral("-shm")));
        // A database path is not a side file of itself; only the journal suffixes match.
        QVERIFY(!backup::DatabaseSnapshot::isSideFile(db, db));
        // Building a snapshot from a file that is not a database throws std::runtime_error rather
        // than yielding an empty snapshot.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 backup::DatabaseSnapshot(text.fileName(), dir.path()));
    }

    // A scheduled archive of the data folder while a terminal is taking
    // orders holds every committed order and no journal.
    void commandLineArchiveOfADatabaseInUse() {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("DADOS"));
        data::AliasConfig c;
        c.sqlitePath = data + QStringLiteral("/velkora.db");
        data::Database terminal(c, QStringLiteral("terminal"));
        QSqlQuery q(terminal.sql());
        // With automatic checkpoints off, the 300 committed inserts stay in the write-ahead log
        // instead of reaching the main file, so the archive can hold them only by reading through
        // the log.
        QVERIFY(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
        for (int i = 1; i <= 300; ++i)
            QVERIFY(q.exec(QStringLiteral("INSERT INTO pedidos (codigo) VALUES (%1)").arg(i)));
        // The write lock and the uncommitted row 999 are held while the archive is made; the
        // expected count of 300 proves the row is left out.
        QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO pedidos (codigo) VALUES (999)")));
        QVERIFY(QFileInfo(c.sqlitePath + QStringLiteral("-wal")).size() > 0);

        const QString archive = dir.filePath(QStringLiteral("noite.bck"));
        QVERIFY(
            !bck({QStringLiteral("create"), archive, data}).startsWith(QLatin1String("FAILED")));
        // The rollback comes only after the archive is written, so row 999 never existed as
        // committed data at any point.
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        const QString listing = bck({QStringLiteral("list"), archive});
        QVERIFY(!listing.contains(QLatin1String("-wal")));
        QVERIFY(!listing.contains(QLatin1String("-shm")));

        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        QVERIFY(
            !bck({QStringLiteral("extract"), archive, out}).startsWith(QLatin1String("FAILED")));
        // Only the database file is extracted, with no -wal or -shm beside it, matching the
        // listing checks above.
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("velkora.db")});
        QCOMPARE(testing::orderCount(out + QStringLiteral("/velkora.db")), 300);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseSnapshot)
#include "test_database_snapshot.moc"
