// Restoring: target paths, dates, restore modes, events and the failures
// raised to the caller.
#include "archive_bytes.h"

#include "backup/engine/archive_format.h"
#include "backup/engine/backup_archive.h"
#include "backup/engine/dos_time.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace velkora::backup;
using namespace velkora::backup::test;

namespace {

// Every hand-built entry carries this date, and the restore-mode cases set target files 30 days
// before or after it. Its seconds are even, so it keeps its value through the two-second steps of
// a DOS date-time.
const QDateTime kArchived(QDate(2022, 1, 10), QTime(12, 0, 0), Qt::LocalTime);

// An archive of one entry holding data, built by hand.
QByteArray oneEntry(const QByteArray& name, const QByteArray& data,
                    qint32 date = toDosDateTime(kArchived)) {
    // The parts come in the order the restore reads them: a header with the total data size and a
    // file count of one, then the entry name with its DOS date, its data, and the end record.
    return ArchiveBytes()
        .header("Back-up", qint32(data.size()), 1)
        .entry(name, date)
        .segment(data)
        .end()
        .bytes();
}

// The file is opened read-write only so that setFileTime has an open handle. A failing QVERIFY
// here returns from this helper, not from the calling test, but the test fails either way.
void setDate(const QString& path, const QDateTime& moment) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(moment, QFileDevice::FileModificationTime));
}

} // namespace

// Restores archives, some built by hand and some written by backup(). It checks where files land,
// which dates they get, what each restore mode writes, which callbacks fire in which order, and
// whether a failure is thrown or reported.
class BackupRestoreTest : public QObject {
    Q_OBJECT

private slots:
    // The stored name is the raw byte string in the archive, and the expected path is relative to
    // the temporary folder. Without the full path, only the last part is kept
    // ("c:\programa\dados\clientes.db" gives "dados/clientes.db"). With it, the drive is dropped
    // and the folders are kept below the target ("dados/programa/dados/clientes.db"). A trailing
    // separator on the folder changes nothing.
    void targetPaths_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("folder"); // below the test folder
        QTest::addColumn<bool>("fullPath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("windows name, folder without separator")
            << QByteArray("c:\\programa\\dados\\clientes.db") << "dados" << false
            << "dados/clientes.db";
        QTest::newRow("windows name, folder with separator")
            << QByteArray("c:\\programa\\dados\\clientes.db") << "dados/" << false
            << "dados/clientes.db";
        QTest::newRow("windows name, full path")
            << QByteArray("c:\\programa\\dados\\clientes.db") << "dados" << true
            << "dados/programa/dados/clientes.db";
        QTest::newRow("linux name") << QByteArray("/srv/velkora/dados/clientes.db") << "dados"
                                    << false << "dados/clientes.db";
        QTest::newRow("linux name, full path")
            << QByteArray("/srv/velkora/dados/clientes.db") << "dados" << true
            << "dados/srv/velkora/dados/clientes.db";
        // The two high bytes are taken as Latin-1, which the expected name with its accented
        // letters bears out.
        QTest::newRow("latin-1 name") << QByteArray("c:\\dados\\cota\xe7\xe3o.txt") << "d" << false
                                      << QStringLiteral("d/cotação.txt");
    }

    // The restore must write the one file at the expected place, list it in restoredFiles and
    // count it in fileCount.
    void targetPaths() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, folder);
        QFETCH(bool, fullPath);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("a.bck"));
        // The content is a byte literal that is only compared byte for byte, so the source
        // encoding does not change the result.
        writeFile(archive, oneEntry(stored, "conteúdo"));
        BackupArchive engine;
        engine.setRestoreFullPath(fullPath);
        QVERIFY(engine.restore(archive, dir.filePath(folder)));
        const QString target = dir.filePath(expected);
        QCOMPARE(readFile(target), QByteArray("conteúdo"));
        QCOMPARE(engine.restoredFiles().size(), 1);
        // Both sides go through absoluteFilePath, so a relative form or a doubled separator on
        // either side does not fail the match.
        QCOMPARE(QFileInfo(engine.restoredFiles()[0]).absoluteFilePath(),
                 QFileInfo(target).absoluteFilePath());
        QCOMPARE(engine.fileCount(), 1);
    }

    // Here the archive is made by backup() itself, then the source is changed and partly deleted.
    // The restore goes back to the stored paths because no folder is given. The 40000-byte file
    // spans several data blocks.
    void emptyFolderRestoresToStoredPaths() {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("Dados"));
        QDir().mkpath(data);
        writeFile(data + QStringLiteral("/Clientes.DB"), "clientes");
        writeFile(data + QStringLiteral("/pedidos.db"), textBytes(40000));
        const QString archive = dir.filePath(QStringLiteral("b.bck"));
        BackupArchive engine;
        // The "*.*" pattern picks up both files in the folder.
        QVERIFY(engine.backup({data + QStringLiteral("/*.*")}, archive));
        writeFile(data + QStringLiteral("/Clientes.DB"), "changed");
        QFile::remove(data + QStringLiteral("/pedidos.db"));
        // An empty folder means each file goes back to the path stored in the archive.
        QVERIFY(engine.restore(archive, QString()));
        // The stored names are in lower case: existing folders and files of
        // another case are found.
        QCOMPARE(readFile(data + QStringLiteral("/Clientes.DB")), QByteArray("clientes"));
        QCOMPARE(readFile(data + QStringLiteral("/pedidos.db")), textBytes(40000));
        // Exactly two files: the stored lower-case "clientes.db" went into the existing
        // "Clientes.DB" and did not create a second file beside it.
        QCOMPARE(QDir(data).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // Writing a file sets its modification time to now, so the restored date can only match if the
    // archived date is applied after the data is written.
    void archivedDatesAreRestored() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("dated.txt"));
        writeFile(file, "x");
        const QDateTime moment(QDate(2020, 5, 17), QTime(10, 20, 30), Qt::LocalTime);
        setDate(file, moment);
        BackupArchive engine;
        const QString archive = dir.filePath(QStringLiteral("d.bck"));
        QVERIFY(engine.backup({file}, archive));
        QVERIFY(engine.restore(archive, dir.filePath(QStringLiteral("out"))));
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("out/dated.txt"))).lastModified(), moment);
    }

    // One row for each mode and target state. A restore mode decides by whether the target exists
    // and how its date compares with the archived date. For example, Newer writes when the target
    // is absent or older, and ExistingNewer writes only over an older target.
    void restoreModes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("target"); // absent, older, newer, same
        QTest::addColumn<bool>("restored");
        const QList<std::pair<RestoreMode, QList<bool>>> table = {
            // absent, older, newer, same
            {RestoreMode::All, {true, true, true, true}},
            {RestoreMode::NoOverwrite, {true, false, false, false}},
            {RestoreMode::Newer, {true, true, false, false}},
            {RestoreMode::Existing, {false, true, true, true}},
            {RestoreMode::ExistingNewer, {false, true, false, false}},
        };
        const QStringList targets = {QStringLiteral("absent"), QStringLiteral("older"),
                                     QStringLiteral("newer"), QStringLiteral("same")};
        // Five modes times four target states give 20 rows, each named by the mode's integer
        // value.
        for (const auto& [mode, results] : table) {
            for (int i = 0; i < targets.size(); ++i)
                QTest::addRow("mode %d, %s", int(mode), qPrintable(targets[i]))
                    << int(mode) << targets[i] << results[i];
        }
    }

    void restoreModes() {
        QFETCH(int, mode);
        QFETCH(QString, target);
        QFETCH(bool, restored);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("m.bck"));
        writeFile(archive, oneEntry("c:\\dados\\tabela.db", "archived"));
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        const QString file = out + QStringLiteral("/tabela.db");
        // Any target that is not absent is created with content that differs from the archive, so
        // an overwrite can be seen. Its date is set relative to kArchived, which gives the "same"
        // case an exactly equal date.
        if (target != QLatin1String("absent")) {
            writeFile(file, "current");
            setDate(file, target == QLatin1String("older")   ? kArchived.addDays(-30)
                          : target == QLatin1String("newer") ? kArchived.addDays(30)
                                                             : kArchived);
        }
        BackupArchive engine;
        engine.setRestoreMode(RestoreMode(mode));
        QVERIFY(engine.restore(archive, out));
        // A file that is skipped must keep its old content, or stay absent if it was never there.
        if (restored)
            QCOMPARE(readFile(file), QByteArray("archived"));
        else if (target == QLatin1String("absent"))
            QVERIFY(!QFileInfo::exists(file));
        else
            QCOMPARE(readFile(file), QByteArray("current"));
        // fileCount counts only the files actually written, not the entries read.
        QCOMPARE(engine.fileCount(), restored ? 1 : 0);
    }

    void eventsOfARestore() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("e.bck"));
        const QByteArray big = textBytes(100000);
        // The header size covers only the big file and the four renamed bytes. Three entries
        // follow; only the last one is refused.
        writeFile(archive, ArchiveBytes()
                               .header("Back-up", qint32(big.size() + 4), 3)
                               .entry("c:\\d\\big.txt", toDosDateTime(kArchived))
                               .segment(big)
                               .entry("c:\\d\\renamed.txt", toDosDateTime(kArchived))
                               .segment("ren!")
                               .entry("c:\\d\\refused.txt", toDosDateTime(kArchived))
                               .segment("nope")
                               .end()
                               .bytes());
        const QString out = dir.filePath(QStringLiteral("out"));
        BackupArchive engine;
        QList<std::pair<QString, int>> progress;
        // The continue flag is left as it is, so the run goes on.
        engine.onProgress = [&](const QString& name, int percent, bool&) {
            progress.append({name, percent});
        };
        QList<int> dates;
        // The name arrives by reference, so assigning it changes where the file is written. Here
        // that is a subfolder that does not exist yet, which the restore must create. The second
        // argument is the entry's DOS date.
        engine.onRestoreFile = [&](QString& name, int fa, bool& doRestore) {
            dates.append(fa);
            if (name.endsWith(QLatin1String("renamed.txt")))
                name = out + QStringLiteral("/other/name.txt");
            if (name.endsWith(QLatin1String("refused.txt")))
                doRestore = false;
        };
        QList<std::pair<QString, qint64>> restored;
        // The stream is still open when this is called, so its size equals the bytes just written.
        engine.onFileRestored = [&](QString& name, QFile& stream) {
            QVERIFY(stream.isOpen());
            restored.append({name, stream.size()});
        };
        QVERIFY(engine.restore(archive, out));
        // onRestoreFile runs for all three entries, including the refused one, because the
        // decision is taken inside it.
        QCOMPARE(dates, (QList<int>(3, toDosDateTime(kArchived))));
        QCOMPARE(restored.size(), 2);
        QCOMPARE(restored[0],
                 std::make_pair(QString(out + QStringLiteral("/big.txt")), qint64(big.size())));
        QCOMPARE(restored[1],
                 std::make_pair(QString(out + QStringLiteral("/other/name.txt")), qint64(4)));
        QCOMPARE(readFile(out + QStringLiteral("/other/name.txt")), QByteArray("ren!"));
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/refused.txt")));
        QCOMPARE(engine.restoredFiles(), (QStringList{out + QStringLiteral("/big.txt"),
                                                      out + QStringLiteral("/other/name.txt")}));
        // One report per block of a restored file, growing, then ("", 100).
        QCOMPARE(progress.size(), 7 + 1 + 1);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(progress[i].first, out + QStringLiteral("/big.txt"));
        // Percentages never fall between reports, across files as well.
        for (int i = 1; i < progress.size(); ++i)
            QVERIFY(progress[i].second >= progress[i - 1].second);
        QCOMPARE(progress[6].second, 100); // 100000 of 100004 bytes
        QCOMPARE(progress.last(), std::make_pair(QString(), 100));
    }

    // 50000 bytes read in 16384-byte blocks take four blocks (16384, 32768, 49152, 50000). Each
    // block reports its share rounded: 16384/50000 is 32.8 and gives 33, 32768 gives 66 and 49152
    // gives 98. A start report and a final report bracket the file's reports.
    void progressOfABackupStartsAtZeroAndEndsAtHundred() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("f.txt")), textBytes(50000));
        BackupArchive engine;
        // File IDs are turned off so that f.txt is the only thing whose blocks drive progress and
        // processEvents.
        engine.setSaveFileId(false);
        QList<std::pair<QString, int>> progress;
        engine.onProgress = [&](const QString& name, int percent, bool&) {
            progress.append({name, percent});
        };
        int pumped = 0;
        engine.processEvents = [&] { ++pumped; };
        QVERIFY(engine.backup({dir.filePath(QStringLiteral("f.txt"))},
                              dir.filePath(QStringLiteral("p.bck"))));
        const QList<std::pair<QString, int>> expected = {
            {QString(), 0},
            {dir.filePath(QStringLiteral("f.txt")), 33}, // 16384 / 50000
            {dir.filePath(QStringLiteral("f.txt")), 66},
            {dir.filePath(QStringLiteral("f.txt")), 98},
            {dir.filePath(QStringLiteral("f.txt")), 100},
            {QString(), 100}};
        QCOMPARE(progress, expected);
        // processEvents runs once per data block, four times here.
        QCOMPARE(pumped, 4);
    }

    // Any named report above 40 percent stops the run. g.txt alone reports 100 and f.txt reaches
    // 49 at its third block, so the stop happens whichever file comes first.
    void stoppingFromProgressEndsTheRun() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("f.txt")), textBytes(100000));
        writeFile(dir.filePath(QStringLiteral("g.txt")), "g");
        BackupArchive engine;
        engine.setSaveFileId(false);
        int errors = 0;
        engine.onError = [&](int, const QString&) { ++errors; };
        engine.onProgress = [](const QString& name, int percent, bool& cont) {
            if (!name.isEmpty() && percent > 40)
                cont = false;
        };
        const QString archive = dir.filePath(QStringLiteral("s.bck"));
        QVERIFY(!engine.backup({dir.filePath(QStringLiteral("*.txt"))}, archive));
        // A stop requested by the caller is not reported as an error; backup() just returns false.
        QCOMPARE(errors, 0);
        const ParsedArchive parsed = parseArchive({readFile(archive)});
        QVERIFY(!parsed.complete); // no end record
        QVERIFY(!parsed.error.isEmpty());

        // The archive breaks off after the stopped file's segment: the
        // restore raises it, and the stopped file is not written.
        BackupArchive reader;
        const QString out = dir.filePath(QStringLiteral("out"));
        try {
            // The archive is cut off, so the restore throws instead of reporting through onError.
            reader.restore(archive, out);
            QFAIL("expected a BackupError");
        } catch (const BackupError& error) {
            QCOMPARE(error.code(), int(errCannotReadArchive));
            QCOMPARE(error.text(), QStringLiteral("Cannot read archive"));
        }
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/f.txt")));
        // No file at all is left in the output folder, not even a partly written one.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    // A bad marker on an entry the restore only skips is thrown as a format error.
    void invalidMarkerOfASkippedEntryIsRaised() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("i.bck"));
        writeFile(archive, ArchiveBytes()
                               .header("Back-up", 3, 0)
                               .entry("FILE:LIST", toDosDateTime(kArchived))
                               .raw(QByteArray("EC3\0", 4))
                               .endSegment()
                               .end()
                               .bytes());
        BackupArchive engine;
        try {
            engine.restore(archive, dir.filePath(QStringLiteral("out")));
            QFAIL("expected a BackupError");
        } catch (const BackupError& error) {
            QCOMPARE(error.code(), int(errInvalidArchiveType));
            QCOMPARE(error.text(), QStringLiteral("Invalid archive type"));
        }
    }

    // A bad marker on a file's data is different: it is reported through onError with code 1,
    // restore returns false, nothing is thrown and no file is created.
    void invalidMarkerOfARestoredFileIsError1() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("i.bck"));
        writeFile(archive, ArchiveBytes()
                               .header("Back-up", 3, 1)
                               .entry("c:\\x.txt", toDosDateTime(kArchived))
                               .raw("XXXX")
                               .end()
                               .bytes());
        BackupArchive engine;
        QList<std::pair<int, QString>> errors;
        engine.onError = [&](int code, const QString& text) { errors.append({code, text}); };
        QVERIFY(!engine.restore(archive, dir.filePath(QStringLiteral("out"))));
        QCOMPARE(errors, (QList<std::pair<int, QString>>{{1, QStringLiteral("Cannot read file")}}));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out/x.txt"))));
    }

    // Each row cuts or breaks the header: no bytes at all, fewer bytes than one 32-bit integer, a
    // title length of 7 followed by only three bytes, a zero-length title with the count missing,
    // and a negative title length.
    void unreadableHeaderIsRaised_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("two bytes") << QByteArray("\x07\x00", 2);
        QTest::newRow("title cut") << QByteArray(ArchiveBytes().int32(7).raw("Bac").bytes());
        QTest::newRow("count missing") << QByteArray(ArchiveBytes().int32(0).int32(5).bytes());
        QTest::newRow("negative title") << QByteArray(ArchiveBytes().int32(-1).bytes());
    }

    void unreadableHeaderIsRaised() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("h.bck"));
        writeFile(archive, bytes);
        BackupArchive engine;
        try {
            engine.restore(archive, dir.filePath(QStringLiteral("out")));
            QFAIL("expected a BackupError");
        } catch (const BackupError& error) {
            QCOMPARE(error.code(), int(errCannotReadArchive));
            QCOMPARE(error.text(), QStringLiteral("Cannot read archive"));
        }
    }

    // A missing archive makes restore return false without calling onError or onProgress.
    void missingArchiveFailsSilently() {
        QTemporaryDir dir;
        BackupArchive engine;
        bool reported = false;
        engine.onError = [&](int, const QString&) { reported = true; };
        engine.onProgress = [&](const QString&, int, bool&) { reported = true; };
        QVERIFY(!engine.restore(dir.filePath(QStringLiteral("none.bck")), dir.path()));
        QVERIFY(!reported);
    }

    // With no onError set, the error text goes to showError, and lastError keeps the code. Six
    // bytes that do not form a compressed stream give the compression error, code 6.
    void errorsWithoutHandlerGoToTheErrorSeam() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("z.bck"));
        writeFile(archive, ArchiveBytes()
                               .header("Back-up", 3, 1)
                               .entry("c:\\z.txt", toDosDateTime(kArchived))
                               .marker()
                               .blockBytes(6, "broken")
                               .endSegment()
                               .end()
                               .bytes());
        BackupArchive engine;
        QStringList shown;
        engine.showError = [&](const QString& text) { shown.append(text); };
        QVERIFY(!engine.restore(archive, dir.filePath(QStringLiteral("out"))));
        QCOMPARE(shown, QStringList{QStringLiteral("Compression error")});
        QCOMPARE(engine.lastError(), 6);
    }
};

// Runs with a core application object and no GUI.
QTEST_GUILESS_MAIN(BackupRestoreTest)
#include "test_backup_restore.moc"
