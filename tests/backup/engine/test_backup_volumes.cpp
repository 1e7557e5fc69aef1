// Archives that span volumes at maxSize(), the volume rule, the disk
// question, and the same bytes whatever the thread count.
#include "archive_bytes.h"

#include "backup/engine/archive_format.h"
#include "backup/engine/backup_archive.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace velkora::backup;
using namespace velkora::backup::test;

// Backs up a folder of four files (two random, one text, one empty) with BackupArchive and checks
// where volumes are cut under setMaxSize(), which disks onNeedDisk and askDisk are asked for on
// backup and restore, and that restores return identical files. The data folder is written once in
// initTestCase and read by every later slot, each of which builds its own BackupArchive. Archives
// are read back as raw volumes with readVolumes and checked with parseArchive. Comparing bytes
// across thread counts first needs the file-ID list's date zeroed.
class BackupVolumesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Folder of source files, filled once by initTestCase and backed up by every slot that uses
    // dataList().
    QString m_data;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // A single "*.*" mask, which takes every file of the data folder, the empty one included.
    QStringList dataList() const { return {m_data + QStringLiteral("/*.*")}; }

    // Compares the sorted name lists first, so a missing or extra file fails before any contents
    // are read; then each file's bytes, naming the file on a mismatch.
    static void compareFolders(const QString& original, const QString& restored) {
        const QStringList names = QDir(original).entryList(QDir::Files, QDir::Name);
        QCOMPARE(QDir(restored).entryList(QDir::Files, QDir::Name), names);
        for (const QString& name : names)
            QVERIFY2(readFile(original + QLatin1Char('/') + name) ==
                         readFile(restored + QLatin1Char('/') + name),
                     qPrintable(name));
    }

    // Zeroes the file-ID list's date, which is that of a temporary file.
    static QByteArray withoutListDate(QByteArray first) {
        const qint32 titleLength = readLe32(first, 0);
        // The date's offset moves with the title's length, read as a little-endian 32-bit value at
        // offset 0; for a 7-byte title it is 4 + 7 + 8 + 4 + 9 = 32.
        const qsizetype at = 4 + titleLength + 8 + 4 + 9;
        first.replace(at, 4, QByteArray(4, '\0'));
        return first;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_data = path(QStringLiteral("dados"));
        QDir().mkpath(m_data);
        // Random data hardly compresses, so the two random files (3,200,001 bytes together) force
        // several volumes under a 1,400,000-byte limit; the empty file checks that a zero-length
        // file still counts and restores.
        writeFile(m_data + QStringLiteral("/a_random.bin"), randomBytes(2'000'000, 1));
        writeFile(m_data + QStringLiteral("/b_text.txt"), textBytes(1'500'000));
        writeFile(m_data + QStringLiteral("/c_random.bin"), randomBytes(1'200'001, 2));
        writeFile(m_data + QStringLiteral("/d_empty.db"), {});
    }

    void spansVolumesAtMaxSize() {
        BackupArchive engine;
        // With about 3.2 MB of random data this limit must give exactly three volumes: span.bck,
        // span.002 and span.003.
        engine.setMaxSize(1400000);
        QList<int> disks;
        // The callback is asked only for the disks after the first; setting cont to true lets the
        // backup go on into the next volume.
        engine.onNeedDisk = [&](quint16 disk, bool& cont) {
            disks.append(disk);
            cont = true;
        };
        const QString archive = path(QStringLiteral("span.bck"));
        QVERIFY(engine.backup(dataList(), archive));
        // Four data files, the empty one included; the file-ID list entry is not part of this
        // count.
        QCOMPARE(engine.fileCount(), 4);
        QVERIFY(QFileInfo::exists(path(QStringLiteral("span.002"))));
        QVERIFY(QFileInfo::exists(path(QStringLiteral("span.003"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("span.004"))));
        QCOMPARE(disks, (QList<int>{2, 3}));

        const QList<QByteArray> volumes = readVolumes(archive);
        QCOMPARE(volumes.size(), 3);
        const ParsedArchive parsed = parseArchive(volumes);
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QVERIFY(parsed.complete);
        // Each volume except the last ends with a record that names the next disk.
        QCOMPARE(parsed.volumeRecords, (QList<QByteArray>{"NEXT:DISK002", "NEXT:DISK003"}));
        // No block starts at or past maxSize() - 16484 = 1383516, and a volume
        // is only left once that point was reached.
        for (const ParsedEntry& entry : parsed.entries) {
            for (const ParsedBlock& block : entry.blocks)
                QVERIFY2(block.offset < 1383516, qPrintable(QString::number(block.offset)));
        }
        for (int v = 0; v + 1 < volumes.size(); ++v) {
            // Every volume but the last reaches the cutoff and then adds a 20-byte trailer: four
            // zero bytes, the length 12 and the 12-character disk name.
            QVERIFY(volumes[v].size() >= 1383516 + 20);
            QVERIFY(volumes[v].size() < 1400000);
            QVERIFY(volumes[v].endsWith(QByteArray(QByteArray(4, '\0') + le32(12) + "NEXT:DISK00" +
                                                   QByteArray::number(v + 2))));
            // Each following volume starts with the same 4-byte signature.
            QCOMPARE(volumes[v + 1].left(4), QByteArray("EC2\0", 4));
        }

        BackupArchive reader;
        QList<int> asked;
        // Restoring asks for disks 2 and 3 in that order, and never for disk 1, which is the file
        // handed to restore().
        reader.onNeedDisk = [&](quint16 disk, bool& cont) {
            asked.append(disk);
            cont = true;
        };
        const QString out = path(QStringLiteral("span-out"));
        QVERIFY(reader.restore(archive, out));
        QCOMPARE(asked, (QList<int>{2, 3}));
        compareFolders(m_data, out);
    }

    void noLimitNeverSpans() {
        BackupArchive engine;
        // Zero means no size limit: one file, no disk callback, no volume record.
        engine.setMaxSize(0);
        bool asked = false;
        engine.onNeedDisk = [&](quint16, bool&) { asked = true; };
        const QString archive = path(QStringLiteral("whole.bck"));
        QVERIFY(engine.backup(dataList(), archive));
        QVERIFY(!asked);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("whole.002"))));
        const ParsedArchive parsed = parseArchive({readFile(archive)});
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QVERIFY(parsed.volumeRecords.isEmpty());
        QVERIFY(QFileInfo(archive).size() > 3'200'000); // the random files alone
    }

    void threadCountsWriteTheSameBytes_data() {
        QTest::addColumn<int>("maxSize");
        QTest::addColumn<int>("level");
        // Rows cover three volumes, many small volumes at the highest level, and one uncompressed
        // volume, so volume cuts and compression must land on the same bytes whatever the thread
        // count.
        QTest::newRow("volumes, fastest") << 1400000 << int(CompressionLevel::Fastest);
        QTest::newRow("small volumes, max") << 300000 << int(CompressionLevel::Max);
        QTest::newRow("one volume, none") << 0 << int(CompressionLevel::None);
    }

    void threadCountsWriteTheSameBytes() {
        QFETCH(int, maxSize);
        QFETCH(int, level);
        QList<QList<QByteArray>> results;
        // Each run gets its own folder but the same archive name, so only the thread count differs
        // between runs.
        for (const int threads : {1, 3, 8}) {
            QTemporaryDir out;
            BackupArchive engine;
            engine.setMaxSize(maxSize);
            engine.setCompressionLevel(CompressionLevel(level));
            engine.setThreadCount(threads);
            engine.setWorkPerThread(1); // every thread, however small the data
            const QString archive = out.filePath(QStringLiteral("t.bck"));
            QVERIFY(engine.backup(dataList(), archive));
            QList<QByteArray> volumes = readVolumes(archive);
            // Only the first volume holds the file-ID list and its date, so only that volume is
            // patched.
            volumes[0] = withoutListDate(volumes[0]);
            results.append(volumes);
        }
        QVERIFY(results[0].size() >= 1);
        // Runs with 3 and with 8 threads are each compared with the single-thread run; any change
        // in block order or volume cut fails here.
        QCOMPARE(results[1], results[0]);
        QCOMPARE(results[2], results[0]);
    }

    void restoreThreadCountsGiveTheSameFiles() {
        BackupArchive engine;
        // 500,000-byte volumes make the archive span several volumes, so each restore below also
        // crosses volume changes.
        engine.setMaxSize(500000);
        const QString archive = path(QStringLiteral("r.bck"));
        QVERIFY(engine.backup(dataList(), archive));
        for (const int threads : {1, 2, 8}) {
            BackupArchive reader;
            reader.setThreadCount(threads);
            reader.setWorkPerThread(1);
            const QString out = path(QStringLiteral("r-out-%1").arg(threads));
            QVERIFY(reader.restore(archive, out));
            compareFolders(m_data, out);
        }
    }

    void cancelledDiskQuestionStopsWithoutError() {
        BackupArchive engine;
        engine.setMaxSize(1400000);
        int errors = 0;
        engine.onError = [&](int, const QString&) { ++errors; };
        // Answers false, a cancel, only to the question for disk 2, so the backup stops at its
        // first volume change.
        engine.askDisk = [](const QString& text) {
            return text != QLatin1String("Please insert disk 2 and click OK to continue.");
        };
        const QString archive = path(QStringLiteral("cancel.bck"));
        // A cancel makes backup() return false yet counts as no error: onError never runs and
        // lastError() stays 0.
        QVERIFY(!engine.backup(dataList(), archive));
        QCOMPARE(errors, 0);
        QCOMPARE(engine.lastError(), 0);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("cancel.002"))));
        QVERIFY(readFile(archive).endsWith("NEXT:DISK002")); // no end record

        // Reading it back: the disk question for volume 2 is cancelled too.
        BackupArchive reader;
        QStringList questions;
        // Every disk question is cancelled, so the restore must ask exactly once, for disk 2, and
        // then stop.
        reader.askDisk = [&](const QString& text) {
            questions.append(text);
            return false;
        };
        reader.onError = [&](int, const QString&) { ++errors; };
        QVERIFY(!reader.restore(archive, path(QStringLiteral("cancel-out"))));
        QCOMPARE(questions,
                 QStringList{QStringLiteral("Please insert disk 2 and click OK to continue.")});
        QCOMPARE(errors, 0);
        // The file interrupted by the volume change is not left behind.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("cancel-out/a_random.bin"))));
    }

    void tinyLimitStillMakesProgress() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("x.bin")), randomBytes(50'000, 3));
        BackupArchive engine;
        // A 100-byte limit is below the size of any block, so each volume still has to take at
        // least one item rather than fail or loop.
        engine.setMaxSize(100);
        const QString archive = dir.filePath(QStringLiteral("tiny.bck"));
        QVERIFY(engine.backup({dir.filePath(QStringLiteral("x.bin"))}, archive));
        const QList<QByteArray> volumes = readVolumes(archive);
        // Volume 1: header and the ID list's entry, no block. Volume 2: the ID
        // list's block and the entry of x.bin. Then x.bin's 4 blocks, one each.
        QCOMPARE(volumes.size(), 6);
        BackupArchive reader;
        // The restore walks all six volumes with no disk callback set, and the file must come back
        // byte for byte.
        QVERIFY(reader.restore(archive, dir.filePath(QStringLiteral("out"))));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("out/x.bin"))),
                 readFile(dir.filePath(QStringLiteral("x.bin"))));
    }
};

QTEST_GUILESS_MAIN(BackupVolumesTest)
#include "test_backup_volumes.moc"
