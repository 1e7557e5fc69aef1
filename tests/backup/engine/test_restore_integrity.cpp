// A restore replaces a file only with the file as archived: never with a
// piece of it or a mix of two files when the volume chain is damaged, never
// beside the journal of the database it replaced, never through a link, and
// it clears what a killed restore left behind.
#include "archive_bytes.h"
#include "restore_outcome.h"

#include "backup/engine/archive_format.h"
#include "backup/engine/backup_archive.h"
#include "backup/engine/dos_time.h"
#include "backup/engine/temporary_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace velkora::backup;
using namespace velkora::backup::test;

namespace {

// Checks what a BackupArchive restore leaves on disk. Each archive is either made by a real backup
// or built byte by byte with ArchiveBytes, then restored into a folder that already holds old
// files, stale journals or links, and the folder's final names and bytes are checked. Most
// restores go through restore() from restore_outcome.h, whose Outcome carries the result and the
// errors seen. One test forks a child that SIGKILLs itself mid-restore, then checks the leftovers
// and that a second restore completes the job. kDate is the fixed DOS date of every hand-built
// entry.
const qint32 kDate = toDosDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 30), Qt::LocalTime));

QStringList namesIn(const QString& folder) {
    // Hidden and system entries are included, so dot-named temporaries and lock files left in the
    // folder are seen.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class RestoreIntegrityTest : public QObject {
    Q_OBJECT

    // A data folder of two 40,000-byte files archived with volumes of about
    // 30 KB (each file spans volumes): x.bck, x.002, x.003 ...
    static QString spanningArchive(const QTemporaryDir& dir, bool fileIds) {
        // Two random 40,000-byte files under a 30,000-byte limit: neither fits in one volume, so
        // each crosses a volume change. An empty string means the backup failed.
        const QString data = dir.filePath(QStringLiteral("source"));
        QDir().mkpath(data);
        writeFile(data + QStringLiteral("/a.db"), randomBytes(40000, 7));
        writeFile(data + QStringLiteral("/b.db"), randomBytes(40000, 8));
        BackupArchive engine;
        engine.setMaxSize(30000);
        // Rows run with and without the file-ID list, so a broken chain must be caught either way.
        engine.setSaveFileId(fileIds);
        const QString archive = dir.filePath(QStringLiteral("x.bck"));
        if (!engine.backup({data + QStringLiteral("/*.*")}, archive))
            return {};
        return archive;
    }

private slots:
    // A volume chain that is damaged or out of order ends with an error and
    // leaves every earlier file as it was.
    void damagedVolumeChainKeepsTheOldFiles_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("fileIds");
        QTest::newRow("volume record's name damaged") << "record" << true;
        QTest::newRow("volume record's name damaged, no list") << "record" << false;
        QTest::newRow("second and third volumes swapped") << "swapped" << true;
    }

    void damagedVolumeChainKeepsTheOldFiles() {
        QFETCH(QString, damage);
        QFETCH(bool, fileIds);
        QTemporaryDir dir;
        const QString archive = spanningArchive(dir, fileIds);
        QVERIFY(!archive.isEmpty());
        // Volume names are derived from the archive name; the third is derived from the second's
        // name.
        const QString second = volumeFileName(archive, QStringLiteral("002"));
        const QString third = volumeFileName(second, QStringLiteral("003"));
        QVERIFY(QFileInfo::exists(third));
        if (damage == QLatin1String("record")) {
            QByteArray first = readFile(archive);
            // lastIndexOf picks the record at the end of the first volume, not bytes inside file
            // data.
            const qsizetype at = first.lastIndexOf("NEXT:DISK002");
            QVERIFY(at > 0);
            first[at + 7] = 'X'; // "NEXT:DIXK002": read as the name of a file
            writeFile(archive, first);
        } else {
            // Swapping the two files' contents leaves valid volumes under the wrong numbers.
            const QByteArray two = readFile(second);
            writeFile(second, readFile(third));
            writeFile(third, two);
        }
        const QString out = dir.filePath(QStringLiteral("dados"));
        QDir().mkpath(out);
        // Old contents that the failing restore must leave untouched.
        writeFile(out + QStringLiteral("/a.db"), "OLD A");
        writeFile(out + QStringLiteral("/b.db"), "OLD B");

        BackupArchive engine;
        const Outcome outcome = restore(engine, archive, out);
        QVERIFY(!outcome.result);
        // The failure must show up in the Outcome's error fields, not only as a false result.
        QVERIFY(outcome.raised != -1 || outcome.reported != 0);
        QCOMPARE(readFile(out + QStringLiteral("/a.db")), QByteArray("OLD A"));
        QCOMPARE(readFile(out + QStringLiteral("/b.db")), QByteArray("OLD B"));
        // No temporary file is left beside the old ones.
        QCOMPARE(namesIn(out), (QStringList{QStringLiteral("a.db"), QStringLiteral("b.db")}));
    }

    // The file-ID list holds each file's size: a file whose data reads
    // whole but shorter or longer is not put in place.
    void sizeMustMatchTheFileIdList_data() {
        QTest::addColumn<int>("listedSize"); // the data holds 20000 bytes
        QTest::newRow("data shorter than the list says") << 30000;
        QTest::newRow("data longer than the list says") << 10000;
    }

    void sizeMustMatchTheFileIdList() {
        QFETCH(int, listedSize);
        QTemporaryDir dir;
        const QByteArray data = textBytes(20000);
        // One list line: stored name, tab, date, '=', size and CRLF; the listed size is the only
        // thing that disagrees with the 20,000 bytes of data.
        const QByteArray list = "c:\\dados\\a.db\t" + QByteArray::number(kDate) + '=' +
                                QByteArray::number(listedSize) + "\r\n";
        ArchiveBytes bytes;
        // The header's second value follows the listed size, e.g. 30000 + list.size() in the first
        // row, not the real data length.
        bytes.header("Back-up", listedSize + list.size(), 1)
            .entry("FILE:LIST", kDate)
            .segment(list)
            .entry("c:\\dados\\a.db", kDate)
            .segment(data)
            .end();
        const QString archive = dir.filePath(QStringLiteral("s.bck"));
        writeFile(archive, bytes.bytes());
        const QString out = dir.filePath(QStringLiteral("dados"));
        QDir().mkpath(out);
        writeFile(out + QStringLiteral("/a.db"), "OLD");

        BackupArchive engine;
        const Outcome outcome = restore(engine, archive, out);
        QVERIFY(!outcome.result);
        // A size mismatch is reported as errCannotReadFile, and the old a.db stays with no
        // temporary beside it.
        QCOMPARE(outcome.reported, int(errCannotReadFile));
        QCOMPARE(readFile(out + QStringLiteral("/a.db")), QByteArray("OLD"));
        QCOMPARE(namesIn(out), QStringList{QStringLiteral("a.db")});
    }

    // A replaced database never meets the journal of the one before, also
    // when the restore stops at a later file.
    void replacedDatabaseLosesItsOldJournal_data() {
        QTest::addColumn<bool>("laterFileDamaged");
        QTest::newRow("restore completes") << false;
        QTest::newRow("restore stops at the next file") << true;
    }

    void replacedDatabaseLosesItsOldJournal() {
        QFETCH(bool, laterFileDamaged);
        QTemporaryDir dir;
        // A SQLite file header (16 bytes) plus 5000 text bytes, 5016 in all; the header's 5016 + 4
        // adds config.ini's four bytes.
        const QByteArray database = QByteArray("SQLite format 3\0", 16) + textBytes(5000);
        ArchiveBytes bytes;
        bytes.header("Back-up", 5016 + 4, 2)
            .entry("c:\\dados\\velkora.db", kDate)
            .segment(database)
            .entry("c:\\dados\\config.ini", kDate)
            .marker();
        // The second file's data is either a bad six-byte block or a valid one, so the run either
        // fails at config.ini or completes.
        if (laterFileDamaged)
            bytes.blockBytes(6, "broken").endSegment().end();
        else
            bytes.zblock("INI!").endSegment().end();
        const QString archive = dir.filePath(QStringLiteral("j.bck"));
        writeFile(archive, bytes.bytes());
        const QString out = dir.filePath(QStringLiteral("dados"));
        QDir().mkpath(out);
        // An old database with write-ahead log and shared-memory files that belong to it, not to
        // the database being restored.
        writeFile(out + QStringLiteral("/velkora.db"), "OLD DATABASE");
        writeFile(out + QStringLiteral("/velkora.db-wal"), "STALE WAL");
        writeFile(out + QStringLiteral("/velkora.db-shm"), "STALE SHM");

        BackupArchive engine;
        const Outcome outcome = restore(engine, archive, out);
        // In both rows the new database is in place and the stale -wal and -shm are gone, even
        // when the restore then fails at config.ini.
        QCOMPARE(outcome.result, !laterFileDamaged);
        QCOMPARE(readFile(out + QStringLiteral("/velkora.db")), database);
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/velkora.db-wal")));
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/velkora.db-shm")));
        QCOMPARE(namesIn(out).filter(QStringLiteral("velkora")),
                 QStringList{QStringLiteral("velkora.db")});
    }

    // Files a killed restore left behind are cleared by the next restore
    // into that folder, and are never taken into an archive.
    void leftoversOfAKilledRestoreAreCleared() {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("dados"));
        QDir().mkpath(out);
        // A temporary left by a killed restore and a lock file, both hidden by their leading dot.
        writeFile(out + QStringLiteral("/.velkora.db.restoring-abc123"), randomBytes(50000, 3));
        writeFile(out + QStringLiteral("/.velkora.lock"), {});
        writeFile(out + QStringLiteral("/config.ini"), "[EMPRESA]");

        BackupArchive engine;
        const QString archive = dir.filePath(QStringLiteral("l.bck"));
        QVERIFY(engine.backup({out + QStringLiteral("/*.*")}, archive));
        const ParsedArchive parsed = parseArchive(readVolumes(archive));
        // The backup leaves out both dot files: only the file-ID list and config.ini are stored.
        QCOMPARE(parsed.entries.size(), 2); // the file-ID list and config.ini
        QVERIFY(parsed.entries.last().name.endsWith("config.ini"));

        // Restoring into the same folder deletes the temporary but leaves .velkora.lock in place.
        QVERIFY(engine.restore(archive, out));
        QCOMPARE(namesIn(out),
                 (QStringList{QStringLiteral(".velkora.lock"), QStringLiteral("config.ini")}));
    }

    // A restore never writes through a folder link planted in its target
    // folder; a link in a file's place is replaced, not followed.
    void restoreNeverFollowsALink() {
        QTemporaryDir dir;
        const QString outside = dir.filePath(QStringLiteral("outside"));
        const QString out = dir.filePath(QStringLiteral("dados"));
        QDir().mkpath(outside);
        QDir().mkpath(out);
        writeFile(outside + QStringLiteral("/secret.txt"), "SECRET");
        QVERIFY(QFile::link(outside, out + QStringLiteral("/programa")));
        // A file link in config.ini's place, pointing at the file outside.
        QVERIFY(QFile::link(outside + QStringLiteral("/secret.txt"),
                            out + QStringLiteral("/config.ini")));
        ArchiveBytes bytes;
        // 8 equals the 4 + 4 data bytes of the two entries.
        bytes.header("Back-up", 8, 2)
            .entry("c:\\programa\\evil.txt", kDate)
            .segment("EVIL")
            .entry("c:\\config.ini", kDate)
            .segment("INI!")
            .end();
        const QString archive = dir.filePath(QStringLiteral("k.bck"));
        writeFile(archive, bytes.bytes());

        BackupArchive engine;
        // Full paths put c:\programa\evil.txt under out/programa, which is the link.
        engine.setRestoreFullPath(true);
        const Outcome outcome = restore(engine, archive, out);
        QVERIFY(!outcome.result);
        // The linked folder makes evil.txt fail with errCannotReadFile, and nothing is written
        // outside.
        QCOMPARE(outcome.reported, int(errCannotReadFile));
        QCOMPARE(namesIn(outside), QStringList{QStringLiteral("secret.txt")});
        QCOMPARE(readFile(outside + QStringLiteral("/secret.txt")), QByteArray("SECRET"));
        // config.ini becomes a regular file holding the archived bytes, while the link's old
        // target keeps SECRET.
        QVERIFY(!QFileInfo(out + QStringLiteral("/config.ini")).isSymLink());
        QCOMPARE(readFile(out + QStringLiteral("/config.ini")), QByteArray("INI!"));
    }

    // A restore killed (SIGKILL) at any moment leaves every file under its
    // real name either as it was or as archived, never a piece; what it
    // leaves besides are temporary names, which the next restore clears.
    void killedRestoreLeavesNoHalfFile_data() {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("killAtBlock");
        QTest::addColumn<bool>("targetsExist");
        // Twelve rows: 1 or 4 threads, new or existing targets, and a kill at progress call 1, 40
        // or 180.
        for (const int threads : {1, 4}) {
            for (const bool exist : {false, true}) {
                for (const int block : {1, 40, 180}) {
                    QTest::addRow("%d threads, %s, block %d", threads,
                                  exist ? "replacing files" : "new files", block)
                        << threads << block << exist;
                }
            }
        }
    }

    void killedRestoreLeavesNoHalfFile() {
        QFETCH(int, threads);
        QFETCH(int, killAtBlock);
        QFETCH(bool, targetsExist);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source"));
        QDir().mkpath(source);
        // Large files that span many blocks around 150 small ones (blocks 22 to 171).
        QHash<QString, QByteArray> archived;
        const auto put = [&](const QString& name, const QByteArray& bytes) {
            writeFile(source + QLatin1Char('/') + name, bytes);
            archived.insert(name, bytes);
        };
        // 21 blocks, blocks 1 to 21 by the numbering above, so kill point 1 falls inside this
        // file.
        put(QStringLiteral("a-grande.db"), randomBytes(20 * kBlockSize + 7, 1));
        for (int i = 0; i < 150; ++i)
            put(QStringLiteral("m%1.txt").arg(i, 3, 10, QLatin1Char('0')),
                textBytes(100 + i) + QByteArray::number(i));
        // 31 blocks after the small files, blocks 172 to 202, so kill point 180 falls inside it
        // and point 40 among the small files.
        put(QStringLiteral("z-grande.log"), textBytes(30 * kBlockSize + 11));
        BackupArchive engine;
        engine.setMaxSize(0);
        const QString archive = dir.filePath(QStringLiteral("k.bck"));
        QVERIFY(engine.backup({source + QStringLiteral("/*.*")}, archive));

        const QString out = dir.filePath(QStringLiteral("dados"));
        QDir().mkpath(out);
        if (targetsExist) {
            // Each existing target holds "OLD " plus its name, so a surviving old file can be told
            // from a restored one.
            for (auto it = archived.cbegin(); it != archived.cend(); ++it)
                writeFile(out + QLatin1Char('/') + it.key(), "OLD " + it.key().toUtf8());
        }

        // The restore runs in a child process so that SIGKILL ends it mid-write without ending the
        // test; the parent only inspects the folder afterwards.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            BackupArchive killed;
            killed.setThreadCount(threads);
            killed.setWorkPerThread(1);
            int blocks = 0;
            // Each progress call counts one block; at killAtBlock the child kills itself with no
            // chance to clean up.
            killed.onProgress = [&blocks, killAtBlock](const QString&, int, bool&) {
                if (++blocks == killAtBlock)
                    ::kill(::getpid(), SIGKILL);
            };
            // _exit skips the test framework's exit in the child; reaching it means the kill never
            // came, which the WIFSIGNALED check rejects.
            killed.restore(archive, out);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGKILL);

        for (const QString& name : namesIn(out)) {
            if (!archived.contains(name)) {
                // A name that was not archived must be a temporary name, never a partial copy
                // under some other name.
                QVERIFY2(isTemporaryName(name), qPrintable(name));
                continue;
            }
            const QByteArray bytes = readFile(out + QLatin1Char('/') + name);
            // A real name holds either the archived bytes or, for existing targets, its old bytes,
            // never anything in between.
            QVERIFY2(bytes == archived.value(name) ||
                         (targetsExist && bytes == "OLD " + name.toUtf8()),
                     qPrintable(name));
        }
        if (!targetsExist)
            QVERIFY(namesIn(out).size() < archived.size()); // it was killed mid-way

        BackupArchive again;
        again.setThreadCount(threads);
        again.setWorkPerThread(1);
        // The second restore must clear every temporary and finish, leaving exactly the archived
        // names and bytes.
        QVERIFY(again.restore(archive, out));
        QStringList expected = archived.keys();
        expected.sort();
        QCOMPARE(namesIn(out), expected);
        for (const QString& name : expected)
            QCOMPARE(readFile(out + QLatin1Char('/') + name), archived.value(name));
    }

    // A file that appears while the run writes a new one is replaced whole,
    // and a journal left beside a database that is gone never meets the
    // restored one.
    void newTargetsMeetWhatLiesThere_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("target created meanwhile") << "appears";
        QTest::newRow("stale journal, no database") << "journal";
    }

    void newTargetsMeetWhatLiesThere() {
        QFETCH(QString, situation);
        QTemporaryDir dir;
        const QByteArray database = QByteArray("SQLite format 3\0", 16) + textBytes(30000);
        ArchiveBytes bytes;
        bytes.header("Back-up", int(database.size()), 1)
            .entry("c:\\dados\\velkora.db", kDate)
            .segment(database)
            .end();
        const QString archive = dir.filePath(QStringLiteral("n.bck"));
        writeFile(archive, bytes.bytes());
        const QString out = dir.filePath(QStringLiteral("dados"));
        QDir().mkpath(out);
        const QString target = out + QStringLiteral("/velkora.db");

        BackupArchive engine;
        if (situation == QLatin1String("appears")) {
            // While the restore runs, the callback writes a file at the name it is handed, so a
            // file appears where the run found none.
            engine.onRestoreFile = [&](QString& name, int, bool&) {
                writeFile(name, "WRITTEN MEANWHILE");
            };
        } else {
            // Journals of a database that is no longer there.
            writeFile(target + QStringLiteral("-wal"), "STALE WAL");
            writeFile(target + QStringLiteral("-journal"), "STALE JOURNAL");
        }
        QVERIFY(restore(engine, archive, out).result);
        QCOMPARE(readFile(target), database);
        // The restored file also takes the archived date.
        QCOMPARE(fileDosDateTime(target), kDate);
        // Only the database is left: the file written meanwhile was replaced and both journals
        // were removed.
        QCOMPARE(namesIn(out), QStringList{QStringLiteral("velkora.db")});
    }

    // Into an empty folder, names that differ only in case still meet the
    // file the same run created, and thousands of files restore whole.
    void manyNewFilesAndNamesOfAnotherCase() {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source"));
        QDir().mkpath(source);
        // 3000 files, f0000 to f2999, each holding its own number.
        for (int i = 0; i < 3000; ++i)
            writeFile(source + QStringLiteral("/f%1.txt").arg(i, 4, 10, QLatin1Char('0')),
                      QByteArray::number(i));
        BackupArchive engine;
        engine.setMaxSize(0);
        const QString archive = dir.filePath(QStringLiteral("m.bck"));
        QVERIFY(engine.backup({source + QStringLiteral("/*.*")}, archive));
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        QVERIFY(engine.restore(archive, out));
        QCOMPARE(namesIn(out).size(), 3000);
        QCOMPARE(readFile(out + QStringLiteral("/f2999.txt")), QByteArray("2999"));

        ArchiveBytes twice;
        // Two entries whose names differ only in case; 6 equals their 3 + 3 data bytes.
        twice.header("Back-up", 6, 2)
            .entry("c:\\Novo.TXT", kDate)
            .segment("one")
            .entry("c:\\novo.txt", kDate)
            .segment("two")
            .end();
        const QString other = dir.filePath(QStringLiteral("t.bck"));
        writeFile(other, twice.bytes());
        const QString fresh = dir.filePath(QStringLiteral("fresh"));
        QDir().mkpath(fresh);
        QVERIFY(engine.restore(other, fresh));
        // The second entry lands in the file the first one created, which keeps the name Novo.TXT
        // and ends up holding "two".
        QCOMPARE(namesIn(fresh), QStringList{QStringLiteral("Novo.TXT")});
        QCOMPARE(readFile(fresh + QStringLiteral("/Novo.TXT")), QByteArray("two"));
    }
};

QTEST_GUILESS_MAIN(RestoreIntegrityTest)
#include "test_restore_integrity.moc"
