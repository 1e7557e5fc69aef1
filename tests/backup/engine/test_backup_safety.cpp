// What a restore must never do, whatever the archive holds: leave a half
// written file in place of a good one, write outside its folder, create a
// second file beside one that differs only in case, crash, hang or allocate
// without bound on damaged bytes. Also the hooks for a consistent database
// copy, and the backup's own error codes.
#include "archive_bytes.h"
#include "restore_outcome.h"

#include "backup/engine/archive_format.h"
#include "backup/engine/backup_archive.h"
#include "backup/engine/dos_time.h"
#include "backup/engine/file_list.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

using namespace velkora::backup;
using namespace velkora::backup::test;

namespace {

// A date with even seconds, so it survives the two-second DOS resolution.
const qint32 kDate = toDosDateTime(QDateTime(QDate(2023, 6, 1), QTime(8, 0), Qt::LocalTime));

// Lists every file under root, hidden ones included and searching all subfolders, as sorted
// relative paths. The tests compare it against an exact list, so a leftover temporary file, a case
// twin or a file that escaped its folder makes the check fail.
QStringList allFiles(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

class BackupSafetyTest : public QObject {
    Q_OBJECT

private slots:
    // (a) A file is replaced only when all its data has been read.
    void brokenRestoreKeepsTheOldFile_data() {
        // Each row breaks the data of the one file in a different way after its first block.
        QTest::addColumn<QString>("how");
        QTest::newRow("damaged second block") << "damaged";
        QTest::newRow("stopped from progress") << "stopped";
        QTest::newRow("archive cut in a block") << "cut";
        QTest::newRow("second volume missing") << "missing volume";
        QTest::newRow("no end record after the file") << "no end";
    }

    void brokenRestoreKeepsTheOldFile() {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("dados"));
        QDir().mkpath(out);
        writeFile(out + QStringLiteral("/clientes.db"), "OLD");
        const QByteArray data = textBytes(40000); // blocks of 16384, 16384 and 7232
        ArchiveBytes bytes;
        // The header promises 40000 bytes, and the marker opens the file's data. The first block
        // is always valid, so the failure comes after some data has already been read.
        bytes.header("Back-up", 40000, 1).entry("c:\\dados\\clientes.db", kDate).marker();
        bytes.zblock(data.left(16384));
        if (how == QLatin1String("damaged")) {
            // Ten bytes that do not form a compressed stream, reported with code 6.
            bytes.blockBytes(10, "0123456789");
        } else if (how == QLatin1String("cut")) {
            // The block claims 900 bytes but the archive ends after 16.
            bytes.int32(900).raw("only a few bytes");
        } else if (how == QLatin1String("missing volume")) {
            // The archive points to volume "002", but no such file exists.
            bytes.endSegment().nextDisk("002");
        } else if (how == QLatin1String("no end")) {
            // All the data is present and valid; only the end record is missing. Even so, the
            // complete file must not replace the old one, and the restore throws.
            bytes.zblock(data.mid(16384, 16384)).zblock(data.mid(32768)).endSegment();
        } else {
            // The archive is whole in this case; the break comes from the progress handler below.
            bytes.zblock(data.mid(16384, 16384)).zblock(data.mid(32768)).endSegment().end();
        }
        const QString archive = dir.filePath(QStringLiteral("a.bck"));
        writeFile(archive, bytes.bytes());

        BackupArchive engine;
        if (how == QLatin1String("stopped")) {
            // Any report that names a file stops the restore at the first block.
            engine.onProgress = [](const QString& name, int, bool& cont) { cont = name.isEmpty(); };
        }
        // The helper collects the result, the code thrown (-1 for none) and the code reported
        // through onError.
        const Outcome outcome = restore(engine, archive, out);
        QVERIFY(!outcome.result);
        QCOMPARE(readFile(out + QStringLiteral("/clientes.db")), QByteArray("OLD"));
        // Only the original file remains: no temporary or partial file is left beside it.
        QCOMPARE(allFiles(out), QStringList{QStringLiteral("clientes.db")});
        QCOMPARE(engine.restoredFiles(), QStringList());
        if (how == QLatin1String("damaged"))
            QCOMPARE(outcome.reported, 6);
        if (how == QLatin1String("cut") || how == QLatin1String("missing volume"))
            QCOMPARE(outcome.reported, 1);
        if (how == QLatin1String("no end"))
            QCOMPARE(outcome.raised, int(errCannotReadArchive));
    }

    // (b) Names that lead outside the restore folder are left out.
    void namesOutsideTheFolderAreRefused_data() {
        // An empty folder makes the restore use the stored path as it is, instead of joining it to
        // out.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("fullPath");
        QTest::addColumn<bool>("emptyFolder");
        // Under the full path these climb from out up into root.
        QTest::newRow("dotdot, full path") << QByteArray("c:\\..\\..\\evil.txt") << true << false;
        QTest::newRow("linux dotdot, full path")
            << QByteArray("/x/../../../evil.txt") << true << false;
        QTest::newRow("mixed separators") << QByteArray("c:\\a/..\\../evil.txt") << true << false;
        // The entry names no file, only a folder or the parent reference.
        QTest::newRow("name is dotdot") << QByteArray("c:\\dados\\..") << false << false;
        QTest::newRow("no file name") << QByteArray("c:\\dados\\") << false << false;
        QTest::newRow("only a drive, full path") << QByteArray("c:\\") << true << false;
        QTest::newRow("nul in name") << QByteArray("c:\\a\0b", 6) << false << false;
        // 3000 nested folders make a path too long to create.
        QTest::newRow("thousands of folders, full path")
            << QByteArray("c:\\" + QByteArray("a\\").repeated(3000) + "x.txt") << true << false;
        QTest::newRow("part longer than a file name")
            << QByteArray("c:\\" + QByteArray(300, 'n')) << false << false;
        // The stored path resolves to "/evil.txt", outside any place the archive may write.
        QTest::newRow("no folder, dotdot")
            << QByteArray("/tmp/../tmp/x/../../evil.txt") << false << true;
        // A drive-letter path is not usable as an absolute path on Linux.
        QTest::newRow("no folder, windows name on linux")
            << QByteArray("c:\\dados\\evil.txt") << false << true;
    }

    // Each archive has one bad entry followed by one good one. The bad entry must be reported once
    // with code 1 and skipped, and the restore must go on to write the good file.
    void namesOutsideTheFolderAreRefused() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, fullPath);
        QFETCH(bool, emptyFolder);
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("root"));
        // The output folder sits three levels below root, so climbing names land inside root, and
        // allFiles(root) sees them if they are written. "c:\..\..\evil.txt" would give
        // root/a/evil.txt.
        const QString out = root + QStringLiteral("/a/b/out");
        QDir().mkpath(out);
        const QString archive = dir.filePath(QStringLiteral("evil.bck"));
        const QString good = out + QStringLiteral("/good.txt");
        writeFile(
            archive,
            ArchiveBytes()
                .header("Back-up", 8, 2)
                .entry(stored, kDate)
                .segment("evil")
                .entry(emptyFolder ? QFile::encodeName(good) : QByteArray("c:\\good.txt"), kDate)
                .segment("good")
                .end()
                .bytes());
        BackupArchive engine;
        engine.setRestoreFullPath(fullPath);
        const Outcome outcome = restore(engine, archive, emptyFolder ? QString() : out);
        QVERIFY(!outcome.result);
        QCOMPARE(outcome.raised, -1);
        QCOMPARE(outcome.reported, 1);
        QCOMPARE(allFiles(root), QStringList{QStringLiteral("a/b/out/good.txt")});
        QCOMPARE(readFile(good), QByteArray("good"));
        // details() carries the message for the refused entry.
        QVERIFY(!engine.details().isEmpty());
    }

    // (c) A stored lower-case name replaces the file of another case.
    void existingFileOfAnotherCaseIsReplaced_data() {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("fullPath");
        // The second row needs the full path, so that the existing folders "Programa" and "DADOS"
        // must also be found by a case-blind match.
        QTest::newRow("file name") << "CONFIG.INI" << QByteArray("c:\\dados\\config.ini") << false;
        QTest::newRow("folders and file") << "Programa/DADOS/Clientes.DB"
                                          << QByteArray("c:\\programa\\dados\\clientes.db") << true;
    }

    void existingFileOfAnotherCaseIsReplaced() {
        QFETCH(QString, existing);
        QFETCH(QByteArray, stored);
        QFETCH(bool, fullPath);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        const QString target = out + QLatin1Char('/') + existing;
        QDir().mkpath(QFileInfo(target).absolutePath());
        writeFile(target, "old");
        const QString archive = dir.filePath(QStringLiteral("c.bck"));
        writeFile(archive, ArchiveBytes()
                               .header("Back-up", 3, 1)
                               .entry(stored, kDate)
                               .segment("new")
                               .end()
                               .bytes());
        BackupArchive engine;
        engine.setRestoreFullPath(fullPath);
        QVERIFY(engine.restore(archive, out));
        QCOMPARE(readFile(target), QByteArray("new"));
        // The only file is the one with the original case: nothing was written beside it in lower
        // case.
        QCOMPARE(allFiles(out), QStringList{existing});
    }

    // (d) Damaged archives end with the format's errors.
    void malformedArchives_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second"); // the .002 volume, if any
        // Exactly one of these two columns is used in each row: a format error is thrown and
        // nothing is reported, or the error is reported and nothing is thrown.
        QTest::addColumn<int>("raised");        // BackupError code or -1
        QTest::addColumn<int>("reported");      // onError code
        // The header promises 100 bytes and one file, and every row continues from it.
        const QByteArray head = ArchiveBytes().header("Back-up", 100, 1).bytes();
        const auto entry = [&](const QByteArray& name) {
            return ArchiveBytes().raw(head).entry(name, kDate);
        };
        const QByteArray none;
        QTest::newRow("negative name length")
            << ArchiveBytes().raw(head).int32(-5).bytes() << none << 5 << 0;
        QTest::newRow("huge name length")
            << ArchiveBytes().raw(head).int32(std::numeric_limits<qint32>::max()).bytes() << none
            << 5 << 0;
        QTest::newRow("name cut short")
            << ArchiveBytes().raw(head).int32(30).raw("c:\\short").bytes() << none << 3 << 0;
        QTest::newRow("date missing")
            << ArchiveBytes().raw(head).int32(4).raw("c:\\x").bytes() << none << 3 << 0;
        // Compressed blocks may hold at most 16384 bytes, and so may raw blocks, which carry a
        // negative length.
        QTest::newRow("block longer than 16384")
            << entry("c:\\x").marker().blockBytes(16385, QByteArray(16385, 'a')).bytes() << none
            << -1 << 1;
        QTest::newRow("raw block longer than 16384")
            << entry("c:\\x").marker().int32(-16385).raw(QByteArray(16385, 'a')).bytes() << none
            << -1 << 1;
        // The smallest 32-bit integer has no positive counterpart, so treating it as a raw length
        // must be refused.
        QTest::newRow("smallest integer as length")
            << entry("c:\\x").marker().int32(std::numeric_limits<qint32>::min()).bytes() << none
            << -1 << 1;
        // A valid stream that would inflate to 20000 bytes, more than one block, is reported with
        // code 6.
        QTest::newRow("inflates past 16384")
            << entry("c:\\x").marker().zblock(QByteArray(20000, 'z')).endSegment().end().bytes()
            << none << -1 << 6;
        QTest::newRow("corrupt zlib stream")
            << entry("c:\\x").marker().blockBytes(8, "\x78\x01garbg").endSegment().end().bytes()
            << none << -1 << 6;
        // Bytes left after the end of the stream count as a compression error too.
        QTest::newRow("stream with bytes left over")
            << entry("c:\\x")
                   .marker()
                   .blockBytes(qint32(zlibStream("abc").size() + 2), zlibStream("abc") + "!!")
                   .endSegment()
                   .end()
                   .bytes()
            << none << -1 << 6;
        // An entry that is only skipped must still have its length checked.
        QTest::newRow("skipped entry with bad length")
            << entry("FILE:LIST").marker().int32(99999).bytes() << none << 5 << 0;
        QTest::newRow("skipped entry cut short")
            << entry("FILE:LIST").marker().int32(500).raw("abc").bytes() << none << 3 << 0;
        // The next-volume record must be all digits with the fixed width of "002".
        QTest::newRow("volume record with letters")
            << entry("c:\\x").segment("a").nextDisk("0x2").bytes() << none << 5 << 0;
        QTest::newRow("volume record too long")
            << entry("c:\\x").segment("a").nextDisk("002-extra").bytes() << none << 5 << 0;
        QTest::newRow("missing volume")
            << entry("c:\\x").segment("a").nextDisk("002").bytes() << none << -1 << 1;
        // The second volume exists but does not start with a valid marker.
        QTest::newRow("bad marker after a volume change")
            << entry("c:\\x").segment("a").nextDisk("002").bytes() << QByteArray("BAD!\0\0\0\0", 8)
            << 5 << 0;
        // A volume that points to itself, or one that skips a number, is refused, so volumes
        // cannot loop or be reached out of order.
        QTest::newRow("volume naming itself again")
            << entry("c:\\x").segment("a").nextDisk("002").bytes()
            << ArchiveBytes().segment("b").nextDisk("002").bytes() << 5 << 0;
        QTest::newRow("volume number skipped")
            << entry("c:\\x").segment("a").nextDisk("003").bytes()
            << ArchiveBytes().segment("b").end().bytes() << 5 << 0;
        // The continuation volume ends in the middle of its first length.
        QTest::newRow("continuation volume cut")
            << entry("c:\\x").segment("a").nextDisk("002").bytes() << QByteArray("EC2\0\x05", 5)
            << -1 << 1;
    }

    void malformedArchives() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(int, raised);
        QFETCH(int, reported);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("m.bck"));
        writeFile(archive, first);
        if (!second.isEmpty())
            writeFile(dir.filePath(QStringLiteral("m.002")), second);
        // Every case must give the same outcome with one thread and with four.
        for (const int threads : {1, 4}) {
            BackupArchive engine;
            engine.setThreadCount(threads);
            engine.setWorkPerThread(1); // every thread, however small the data
            const QString out = dir.filePath(QStringLiteral("out%1").arg(threads));
            const Outcome outcome = restore(engine, archive, out);
            QVERIFY(!outcome.result);
            QCOMPARE(outcome.raised, raised);
            QCOMPARE(outcome.reported, reported);
            // allFiles also returns an empty list when out was never created.
            QCOMPARE(allFiles(out), QStringList());
        }
    }

    // The handler always says to keep trying, yet the volume is asked for exactly 50 times and
    // then reported with code 1, so the restore cannot loop forever.
    void missingVolumeIsAskedForABoundedNumberOfTimes() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("v.bck"));
        writeFile(archive, ArchiveBytes()
                               .header("Back-up", 1, 1)
                               .entry("c:\\x", kDate)
                               .segment("a")
                               .nextDisk("002")
                               .bytes());
        BackupArchive engine;
        int asked = 0;
        engine.onNeedDisk = [&](quint16 disk, bool& cont) {
            QCOMPARE(disk, quint16(2));
            ++asked;
            cont = true;
        };
        const Outcome outcome = restore(engine, archive, dir.filePath(QStringLiteral("out")));
        QVERIFY(!outcome.result);
        QCOMPARE(outcome.reported, 1);
        QCOMPARE(asked, 50);
    }

    // (e) The window's consistent copy of a database and its side files.
    void sourceOverridesAndExcludedFiles() {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("DADOS"));
        QDir().mkpath(data);
        const QString db = data + QStringLiteral("/Velkora.db");
        writeFile(db, "LIVE DATABASE, PAGES IN FLUX");
        const QDateTime moment(QDate(2024, 2, 2), QTime(14, 0, 0), Qt::LocalTime);
        {
            QFile file(db);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(moment, QFileDevice::FileModificationTime));
        }
        writeFile(data + QStringLiteral("/Velkora.db-wal"), "wal");
        writeFile(data + QStringLiteral("/Velkora.db-shm"), "shm");
        writeFile(data + QStringLiteral("/Velkora.db-journal"), "journal");
        writeFile(data + QStringLiteral("/config.ini"), "[x]");
        const QString snapshot = dir.filePath(QStringLiteral("snapshot.tmp"));
        writeFile(snapshot, "CONSISTENT SNAPSHOT");

        BackupArchive engine;
        // The data is read from the snapshot, while the name and date come from the database file.
        engine.sourceOverrides.insert(db.toUpper(), snapshot); // keys match in lower case
        // The side files are excluded, so the folder gives only the database and config.ini.
        engine.excludeFile = [](const QString& path) {
            return path.endsWith(QLatin1String("-wal")) || path.endsWith(QLatin1String("-shm")) ||
                   path.endsWith(QLatin1String("-journal"));
        };
        const QString archive = dir.filePath(QStringLiteral("o.bck"));
        QVERIFY(engine.backup({data + QStringLiteral("/*.*")}, archive));
        const ParsedArchive parsed = parseArchive({readFile(archive)});
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        // Three entries but a file count of two: the extra entry, entries[0], holds the file-ID
        // list.
        QCOMPARE(parsed.entries.size(), 3);
        QCOMPARE(parsed.count, 2);
        const ParsedEntry& entry = parsed.entries[2];
        QCOMPARE(entry.name, toAnsi(storedNameFor(db)));
        QCOMPARE(entry.date, toDosDateTime(moment));
        QCOMPARE(entry.blocks[0].data, QByteArray("CONSISTENT SNAPSHOT"));
        // Each ID line is the stored name, a tab, the DOS date and "=" followed by a size. Here
        // that is 19, the length of "CONSISTENT SNAPSHOT", so the size comes from the snapshot,
        // not from the live file.
        const QByteArray idLine = toAnsi(storedNameFor(db)) + '\t' +
                                  QByteArray::number(toDosDateTime(moment)) + "=19\r\n";
        QVERIFY(parsed.entries[0].blocks[0].data.contains(idLine));

        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(engine.restore(archive, out));
        // Stored names are lower case, so a fresh folder gets "velkora.db".
        QCOMPARE(readFile(out + QStringLiteral("/velkora.db")), QByteArray("CONSISTENT SNAPSHOT"));
        QCOMPARE(allFiles(out),
                 (QStringList{QStringLiteral("config.ini"), QStringLiteral("velkora.db")}));
    }

    void backupErrorCodes() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("f.txt")), "f");
        BackupArchive engine;
        QList<std::pair<int, QString>> errors;
        engine.onError = [&](int code, const QString& text) { errors.append({code, text}); };
        // A target folder that does not exist gives code 4.
        QVERIFY(!engine.backup({dir.filePath(QStringLiteral("f.txt"))},
                               dir.filePath(QStringLiteral("no/such/folder/a.bck"))));
        QCOMPARE(errors,
                 (QList<std::pair<int, QString>>{{4, QStringLiteral("Cannot write to archive")}}));

        errors.clear();
        const QByteArray tmp = qgetenv("TMPDIR");
        // With TMPDIR pointing to a missing folder, the temporary file for the file IDs cannot be
        // created, which gives code 7.
        qputenv("TMPDIR", QFile::encodeName(dir.filePath(QStringLiteral("missing-tmp"))));
        const bool ok = engine.backup({dir.filePath(QStringLiteral("f.txt"))},
                                      dir.filePath(QStringLiteral("b.bck")));
        // The environment is restored before QVERIFY, which would return early and leave the
        // change in place for later tests.
        if (tmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmp);
        QVERIFY(!ok);
        QCOMPARE(errors,
                 (QList<std::pair<int, QString>>{
                     {7, QStringLiteral("Cannot create temporary file to save the file IDs")}}));
    }
};

QTEST_GUILESS_MAIN(BackupSafetyTest)
#include "test_backup_safety.moc"
