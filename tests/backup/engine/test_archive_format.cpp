// The archive layout byte by byte: header, entries, segments, blocks, the
// file-ID list, and the small rules behind them.
#include "archive_bytes.h"

#include "backup/engine/archive_format.h"
#include "backup/engine/backup_archive.h"
#include "backup/engine/dos_time.h"
#include "backup/engine/file_list.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velkora::backup;
using namespace velkora::backup::test;

class ArchiveFormatTest : public QObject {
    Q_OBJECT

private:
    // All slots share one temporary folder; archiveOf reuses data.bin and one.bck, so each call
    // overwrites the previous test's files.
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Backs up one file of the given bytes without ID list; returns the archive.
    QByteArray archiveOf(const QByteArray& data,
                         CompressionLevel level = CompressionLevel::Fastest) {
        writeFile(path(QStringLiteral("data.bin")), data);
        BackupArchive engine;
        // Without an ID list the archive holds only the file's entry, so parseArchive finds its
        // blocks at entry 0. An empty array means the backup failed.
        engine.setSaveFileId(false);
        engine.setMaxSize(0);
        engine.setCompressionLevel(level);
        if (!engine.backup({path(QStringLiteral("data.bin"))}, path(QStringLiteral("one.bck"))))
            return {};
        return readFile(path(QStringLiteral("one.bck")));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void emptyFileIsHeaderEntryEmptySegmentAndEnd() {
        // A mixed-case name, which must be stored lowercased.
        const QString file = path(QStringLiteral("Empty.DAT"));
        writeFile(file, {});
        BackupArchive engine;
        engine.setSaveFileId(false);
        QVERIFY(engine.backup({file}, path(QStringLiteral("empty.bck"))));

        const QByteArray stored = toAnsi(storedNameFor(file));
        QVERIFY(stored.endsWith("/empty.dat"));
        QCOMPARE(stored, stored.toLower());
        // An empty file still gets a marker and the 0 that ends its segment, with total 0 and
        // count 1.
        const QByteArray expected = ArchiveBytes()
                                        .header("Back-up", 0, 1)
                                        .entry(stored, fileDosDateTime(file))
                                        .marker()
                                        .endSegment()
                                        .end()
                                        .bytes();
        const QByteArray actual = readFile(path(QStringLiteral("empty.bck")));
        QCOMPARE(actual, expected);
        // Checks the tail a second time against a literal hex constant, independent of
        // ArchiveBytes.
        QVERIFY(actual.endsWith(QByteArray::fromHex("454332000000000000000000")));
    }

    void blocksFollowFileSize_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("blockSizes");
        QTest::newRow("one byte") << 1 << QList<int>{1};
        QTest::newRow("16384 is one block") << 16384 << QList<int>{16384};
        QTest::newRow("16385 is two") << 16385 << QList<int>{16384, 1};
        // Blocks are 16384 bytes with only the last one shorter: 3 * 16384 + 7 = 49159 gives three
        // full blocks and one of 7.
        QTest::newRow("three and a bit") << 3 * 16384 + 7 << QList<int>{16384, 16384, 16384, 7};
    }

    void blocksFollowFileSize() {
        QFETCH(int, size);
        QFETCH(QList<int>, blockSizes);
        const QByteArray data = textBytes(size);
        const ParsedArchive parsed = parseArchive({archiveOf(data)});
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QVERIFY(parsed.complete);
        QCOMPARE(parsed.total, size);
        QCOMPARE(parsed.entries.size(), 1);
        const ParsedEntry& entry = parsed.entries[0];
        QCOMPARE(entry.blocks.size(), blockSizes.size());
        QByteArray joined;
        for (int i = 0; i < blockSizes.size(); ++i) {
            QVERIFY(entry.blocks[i].n > 0); // text compresses
            QCOMPARE(entry.blocks[i].data.size(), blockSizes[i]);
            joined += entry.blocks[i].data;
        }
        // Joining the blocks' data in order must give the original bytes back.
        QCOMPARE(joined, data);
    }

    void incompressibleFullBlockIsStoredRaw() {
        // Random data does not shrink, so a full block is stored raw with n = -16384, at the
        // offset parseArchive records for its length field.
        const QByteArray data = randomBytes(16384, 7);
        const QByteArray archive = archiveOf(data);
        const ParsedArchive parsed = parseArchive({archive});
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        const ParsedBlock& block = parsed.entries[0].blocks[0];
        QCOMPARE(block.n, -16384);
        QCOMPARE(block.data, data);
        QCOMPARE(archive.mid(block.offset, 4), le32(-16384));
    }

    void shortIncompressibleBlockStaysZlib() {
        // A 100-byte random block stays a zlib stream even though the stream is longer than its
        // input, unlike the full block above.
        const QByteArray data = randomBytes(100, 11);
        const QByteArray archive = archiveOf(data);
        const ParsedArchive parsed = parseArchive({archive});
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        const ParsedBlock& block = parsed.entries[0].blocks[0];
        QVERIFY(block.n > 100); // longer than its input, and still a stream
        QCOMPARE(inflateStream(archive.mid(block.offset + 4, block.n)), data);
        QCOMPARE(block.data, data);
    }

    // Every level writes standard zlib streams that plain zlib inflates,
    // whichever library made them; the stored level is zlib's own bytes.
    void everyLevelRestoresWithPlainZlib_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("zlib");
        QTest::newRow("fastest") << int(CompressionLevel::Fastest) << 1;
        QTest::newRow("none") << int(CompressionLevel::None) << 0;
        QTest::newRow("default") << int(CompressionLevel::Default) << -1;
        QTest::newRow("max") << int(CompressionLevel::Max) << 9;
    }

    void everyLevelRestoresWithPlainZlib() {
        QFETCH(int, level);
        QFETCH(int, zlib);
        // The engine's level maps to zlib's number; Default maps to -1, zlib's own default level.
        QCOMPARE(zlibLevel(CompressionLevel(level)), zlib);
        // Text, noise and a short tail: compressed, raw and short blocks.
        const QByteArray data = textBytes(40000) + randomBytes(20000, 3) + textBytes(77);
        const ParsedArchive parsed = parseArchive({archiveOf(data, CompressionLevel(level))});
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        const QByteArray archive = readFile(path(QStringLiteral("one.bck")));
        QByteArray inflated;
        int streams = 0;
        for (const ParsedBlock& block : parsed.entries[0].blocks) {
            QVERIFY(block.n != 0);
            if (block.n < 0) {
                inflated += block.data;
                continue;
            }
            const QByteArray stream = archive.mid(block.offset + 4, block.n);
            QCOMPARE(quint8(stream[0]), quint8(0x78)); // deflate, 32 KiB window
            inflated += inflateStream(stream);         // zlib, as any other reader would
            ++streams;
        }
        QCOMPARE(inflated, data);
        QVERIFY(streams >= (zlib == 0 ? 1 : 3)); // stored full blocks do not fit: raw
        // At level 0 the tail stream must match zlib's own level-0 output byte for byte; the tail
        // starts at 60077 - 10925 = 49152.
        if (zlib == 0) {
            const ParsedBlock& tail = parsed.entries[0].blocks.last();
            QCOMPARE(archive.mid(tail.offset + 4, tail.n),
                     zlibStream(data.mid(data.size() - data.size() % 16384), 0));
        }
    }

    // With no files but the ID list on, the archive holds only an empty FILE:LIST entry, with
    // total 0 and count 0.
    void emptyListWithFileIdHoldsOnlyTheList() {
        BackupArchive engine;
        QVERIFY(engine.saveFileId());
        QVERIFY(engine.backup({}, path(QStringLiteral("nothing.bck"))));
        const QByteArray actual = readFile(path(QStringLiteral("nothing.bck")));
        // The list's date is that of its temporary file: take it from the bytes.
        const qint32 date = readLe32(actual, 4 + 7 + 8 + 4 + 9);
        QVERIFY(fromDosDateTime(date).has_value());
        const QByteArray expected = ArchiveBytes()
                                        .header("Back-up", 0, 0)
                                        .entry("FILE:LIST", date)
                                        .marker()
                                        .endSegment()
                                        .end()
                                        .bytes();
        QCOMPARE(actual, expected);
    }

    void fileIdListLinesAndHeaderTotals() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("a.txt")), "0123456789");
        writeFile(dir.filePath(QStringLiteral("B.txt")), {});
        BackupArchive engine;
        // The title has a non-ASCII letter, which is stored in the ANSI code page as the single
        // byte checked below.
        engine.setBackupTitle(QStringLiteral("Cópia"));
        const QString archive = path(QStringLiteral("ids.bck"));
        // The wildcard takes every file in the folder; the empty B.txt gives a line with size 0.
        QVERIFY(engine.backup({dir.path() + QStringLiteral("/*.*")}, archive));
        const ParsedArchive parsed = parseArchive({readFile(archive)});
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QCOMPARE(parsed.title, QByteArray("C\xf3pia"));
        QCOMPARE(parsed.entries.size(), 3);
        QCOMPARE(parsed.entries[0].name, QByteArray("FILE:LIST"));
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        const QString b = dir.filePath(QStringLiteral("B.txt"));
        const QByteArray ids =
            toAnsi(storedNameFor(a)) + '\t' + QByteArray::number(fileDosDateTime(a)) + "=10\r\n" +
            toAnsi(storedNameFor(b)) + '\t' + QByteArray::number(fileDosDateTime(b)) + "=0\r\n";
        QCOMPARE(parsed.entries[0].blocks.size(), 1);
        QCOMPARE(parsed.entries[0].blocks[0].data, ids);
        // The total is the 10 bytes of a.txt plus the list text; the count leaves the list out.
        QCOMPARE(parsed.total, qint32(10 + ids.size()));
        QCOMPARE(parsed.count, 2);
        QCOMPARE(parsed.entries[1].name, toAnsi(storedNameFor(a)));
        QCOMPARE(parsed.entries[1].date, fileDosDateTime(a));
        // The empty file's segment holds no block at all.
        QCOMPARE(parsed.entries[2].blocks.size(), 0);
    }

    void volumeNames_data() {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<int>("volume");
        QTest::addColumn<QString>("expected");
        // The extension becomes three digits, and 1000 keeps only its last three, 000. A name
        // without an extension gets one appended, and a dot in a folder name is left alone.
        QTest::newRow("bck") << "/b/x.bck" << 2 << "/b/x.002";
        QTest::newRow("chain") << "/b/x.002" << 3 << "/b/x.003";
        QTest::newRow("twelve") << "x.011" << 12 << "x.012";
        QTest::newRow("thousand wraps") << "x.999" << 1000 << "x.000";
        QTest::newRow("no extension") << "/b.d/x" << 2 << "/b.d/x.002";
        QTest::newRow("windows") << "c:\\a.b\\x.bck" << 2 << "c:\\a.b\\x.002";
    }

    void volumeNames() {
        QFETCH(QString, previous);
        QFETCH(int, volume);
        QFETCH(QString, expected);
        QCOMPARE(volumeFileName(previous, volumeDigits(volume)), expected);
        // The volume record carries the same three digits as the file name.
        QCOMPARE(nextDiskRecord(volume), "NEXT:DISK" + expected.right(3).toLatin1());
    }

    void percentRoundsHalvesToEven_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        // Exact halves go to the even neighbour. A value above the total is capped at 100, and 0
        // of 0 counts as done.
        QTest::newRow("half down to even") << qint64(5) << qint64(200) << 2; // 2.5
        QTest::newRow("half up to even") << qint64(7) << qint64(200) << 4;   // 3.5
        QTest::newRow("below half") << qint64(1) << qint64(3) << 33;
        QTest::newRow("above half") << qint64(2) << qint64(3) << 67;
        QTest::newRow("all") << qint64(10) << qint64(10) << 100;
        QTest::newRow("more than total") << qint64(11) << qint64(10) << 100;
        QTest::newRow("nothing to do") << qint64(0) << qint64(0) << 100;
    }

    void percentRoundsHalvesToEven() {
        QFETCH(qint64, value);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        QCOMPARE(percentOf(value, total), percent);
    }

    void dosDateTimes() {
        const QDateTime moment(QDate(2024, 3, 15), QTime(13, 45, 31), Qt::LocalTime);
        const qint32 dos = toDosDateTime(moment);
        // In the date word, years since 1980 sit from bit 9, the month in bits 5 to 8 and the day
        // in bits 0 to 4: here (44 << 9) | (3 << 5) | 15.
        QCOMPARE(quint32(dos) >> 16, quint32(((2024 - 1980) << 9) | (3 << 5) | 15));
        // The time word stores hour, minute and seconds halved, so 31 seconds is stored as 15 and
        // comes back as 30.
        QCOMPARE(quint32(dos) & 0xFFFF, quint32((13 << 11) | (45 << 5) | 15));
        QCOMPARE(fromDosDateTime(dos).value(), moment.addSecs(-1)); // two-second steps
        // Moments before 1980 come back as 1980-01-01.
        QCOMPARE(fromDosDateTime(toDosDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0))))
                     .value()
                     .date(),
                 QDate(1980, 1, 1));
        QVERIFY(!fromDosDateTime(0).has_value()); // month 0
    }

    void ansiText() {
        const QString text = QStringLiteral("ção €ŠŽ");
        // Accented letters, the euro sign and caron letters map to single Windows-1252 bytes.
        QCOMPARE(toAnsi(text), QByteArray("\xe7\xe3o \x80\x8a\x8e"));
        QCOMPARE(fromAnsi(toAnsi(text)), text);
        // A character with no byte in that code page becomes '?'.
        QCOMPARE(toAnsi(QStringLiteral("日")), QByteArray("?"));
    }

    void errorTexts() {
        // Codes 1 to 7 map to fixed English texts.
        QCOMPARE(errorText(1), QStringLiteral("Cannot read file"));
        QCOMPARE(errorText(2), QStringLiteral("Overwriting file failed"));
        QCOMPARE(errorText(3), QStringLiteral("Cannot read archive"));
        QCOMPARE(errorText(4), QStringLiteral("Cannot write to archive"));
        QCOMPARE(errorText(5), QStringLiteral("Invalid archive type"));
        QCOMPARE(errorText(6), QStringLiteral("Compression error"));
        QCOMPARE(errorText(7), QStringLiteral("Cannot create temporary file to save the file IDs"));
        QCOMPARE(insertDiskText(2),
                 QStringLiteral("Please insert disk 2 and click OK to continue."));
    }

    void properties() {
        BackupArchive engine;
        // The version is fixed, and setVersion leaves it at 5.10.
        QCOMPARE(engine.version(), QStringLiteral("5.10"));
        engine.setVersion(QStringLiteral("9.99"));
        QCOMPARE(engine.version(), QStringLiteral("5.10"));
        QCOMPARE(engine.backupTitle(), QStringLiteral("Back-up"));
        QCOMPARE(engine.maxSize(), 1400000);
        QVERIFY(engine.saveFileId());
        QVERIFY(!engine.clearArchiveFlag());
        QVERIFY(!engine.restoreFullPath());
        QCOMPARE(engine.compressionLevel(), CompressionLevel::Fastest);
        QCOMPARE(engine.restoreMode(), RestoreMode::All);
        QCOMPARE(engine.backupMode(), BackupMode::All);
        // Choosing incremental mode turns clearing of the archive flag on.
        engine.setBackupMode(BackupMode::Incremental);
        QVERIFY(engine.clearArchiveFlag());
        QVERIFY(engine.threadCount() >= 1);
    }
};

QTEST_GUILESS_MAIN(ArchiveFormatTest)
#include "test_archive_format.moc"
