// Listing and verifying archives: every rule of the format is checked, and
// the command-line tool reports what the examiner finds.
#include "archive_bytes.h"

#include "backup/engine/archive_checker.h"
#include "backup/engine/dos_time.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace velkora::backup;
using namespace velkora::backup::test;

namespace {

// The seconds are even, so the two-second DOS steps store this moment exactly.
const qint32 kDate = toDosDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 6), Qt::LocalTime));

struct File {
    QByteArray name;
    QByteArray data;
};

// One line per file: name, tab, date, '=', size, CRLF. For b.txt the size part is "=3".
QByteArray idText(const QList<File>& files) {
    QByteArray text;
    for (const File& file : files)
        text += file.name + '\t' + QByteArray::number(kDate) + '=' +
                QByteArray::number(file.data.size()) + "\r\n";
    return text;
}

// A valid one-volume archive with its ID list, up to the end record.
ArchiveBytes validBody(const QList<File>& files) {
    // The header total counts the ID-list text plus every file's bytes, while the count leaves out
    // the list itself.
    const QByteArray ids = idText(files);
    qint32 total = qint32(ids.size());
    for (const File& file : files)
        total += qint32(file.data.size());
    ArchiveBytes bytes;
    // The ID list goes first, under FILE:LIST, followed by each file in list order.
    bytes.header("Back-up", total, qint32(files.size())).entry("FILE:LIST", kDate).segment(ids);
    for (const File& file : files)
        bytes.entry(file.name, kDate).segment(file.data);
    return bytes;
}

struct BckRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the command-line tool from the path given at build time, waiting up to 60 seconds, and
// keeps its exit code and both output streams.
BckRun bck(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(VELKORA_BCK_PATH), args);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// The 40000-byte file spans three blocks (16384, 16384 and 7232); the 3-byte one is a single short
// block.
const QList<File> kFiles = {{"c:\\dados\\a.db", textBytes(40000)}, {"c:\\dados\\b.txt", "bee"}};

} // namespace

class ArchiveCheckerTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the volumes and a piece of text that the examiner's joined problems must
    // contain.
    void rules_data() {
        QTest::addColumn<QList<QByteArray>>("volumes");
        QTest::addColumn<QString>("problem"); // empty: the archive is valid

        QTest::newRow("valid") << QList<QByteArray>{validBody(kFiles).end().bytes()} << QString();

        const QByteArray a = textBytes(20000);
        const QList<File> one = {{"c:\\x.db", a}};
        const QByteArray ids = idText(one);
        // The first volume ends with the file's first segment and a volume record numbered by
        // digits. The second volume holds only the continuing segment and the end record, with no
        // header.
        const auto spanning = [&](const QByteArray& digits, const QByteArray& first,
                                  const QByteArray& second) {
            return QList<QByteArray>{ArchiveBytes()
                                         .header("Back-up", qint32(ids.size() + a.size()), 1)
                                         .entry("FILE:LIST", kDate)
                                         .segment(ids)
                                         .entry("c:\\x.db", kDate)
                                         .segment(first)
                                         .nextDisk(digits)
                                         .bytes(),
                                     ArchiveBytes().segment(second).end().bytes()};
        };
        QTest::newRow("valid over two volumes")
            << spanning("002", a.left(16384), a.mid(16384)) << QString();
        // The record names 003 where the next volume is v.002.
        QTest::newRow("wrong volume number")
            << spanning("003", a.left(16384), a.mid(16384)) << "esperado 002";
        // The second segment is empty, so the volume change came after the file's last byte.
        QTest::newRow("volume change after the last byte")
            << spanning("002", a.left(16384), QByteArray()) << "depois do último byte";
        // A 100-byte block comes before full ones, but only the last block of a segment may be
        // shorter than 16384.
        QTest::newRow("short block before another")
            << QList<QByteArray>{ArchiveBytes()
                                     .header("Back-up", qint32(ids.size() + a.size()), 1)
                                     .entry("FILE:LIST", kDate)
                                     .segment(ids)
                                     .entry("c:\\x.db", kDate)
                                     .marker()
                                     .zblock(a.left(100))
                                     .zblock(a.mid(100, 16384))
                                     .zblock(a.mid(16484))
                                     .endSegment()
                                     .end()
                                     .bytes()}
            << "só o último bloco";
        // Two stray bytes follow the end record.
        QTest::newRow("bytes after the end")
            << QList<QByteArray>{validBody(kFiles).end().raw("xx").bytes()}
            << "depois do registro final";
        // Both spanning calls build the same bytes; the first volume gets "zz" appended after its
        // volume record.
        QTest::newRow("bytes after a volume change")
            << QList<QByteArray>{spanning("002", a.left(16384), a.mid(16384))[0] + "zz",
                                 spanning("002", a.left(16384), a.mid(16384))[1]}
            << "depois da troca de volume";
        // validBody stops before the end record.
        QTest::newRow("no end record")
            << QList<QByteArray>{validBody(kFiles).bytes()} << "sem o registro final";
        // Only the first volume is written, so v.002 does not exist.
        QTest::newRow("missing volume")
            << QList<QByteArray>{spanning("002", a.left(16384), a.mid(16384))[0]}
            << "volume ausente";
        // One stream inflates to 16385 bytes, one more than a block may hold.
        QTest::newRow("block inflating past 16384")
            << QList<QByteArray>{ArchiveBytes()
                                     .header("Back-up", 0, 0)
                                     .entry("c:\\z", kDate)
                                     .marker()
                                     .zblock(QByteArray(16385, 'z'))
                                     .endSegment()
                                     .end()
                                     .bytes()}
            << "bloco compactado danificado";

        QByteArray wrongCount = validBody(kFiles).end().bytes();
        // The count field sits after the title length (4), "Back-up" (7) and the total (4); the
        // value 3 replaces the real count of 2.
        wrongCount.replace(4 + 7 + 4, 4, le32(3));
        QTest::newRow("header count") << QList<QByteArray>{wrongCount} << "cabeçalho: 3 arquivos";
        QByteArray wrongTotal = validBody(kFiles).end().bytes();
        // The total field is at offset 4 + 7.
        wrongTotal.replace(4 + 7, 4, le32(5));
        QTest::newRow("header total") << QList<QByteArray>{wrongTotal} << "tamanho total 5";

        // The ID list claims 4 bytes for b.txt while its segment holds the 3 bytes of "bee".
        QList<File> lying = kFiles;
        lying[1].data = "beee";
        QByteArray sizeLie = ArchiveBytes()
                                 .header("Back-up", 0, 2)
                                 .entry("FILE:LIST", kDate)
                                 .segment(idText(lying))
                                 .entry(kFiles[0].name, kDate)
                                 .segment(kFiles[0].data)
                                 .entry(kFiles[1].name, kDate)
                                 .segment(kFiles[1].data)
                                 .end()
                                 .bytes();
        QTest::newRow("ID list size")
            << QList<QByteArray>{sizeLie} << "o tamanho de c:\\dados\\b.txt é 4";
        // This entry comes after the listed files, and the ID list does not name it.
        QTest::newRow("entry missing from the ID list")
            << QList<QByteArray>{validBody(kFiles)
                                     .entry("c:\\extra", kDate)
                                     .segment("e")
                                     .end()
                                     .bytes()}
            << "c:\\extra ausente ou fora de ordem";
        // A file entry precedes FILE:LIST.
        QTest::newRow("ID list not first") << QList<QByteArray>{ArchiveBytes()
                                                                    .header("Back-up", 0, 0)
                                                                    .entry("c:\\a", kDate)
                                                                    .segment("")
                                                                    .entry("FILE:LIST", kDate)
                                                                    .segment("")
                                                                    .end()
                                                                    .bytes()}
                                           << "não é a primeira entrada";
        // A DOS date of 0 has month 0, which no valid date has.
        QTest::newRow("invalid date") << QList<QByteArray>{ArchiveBytes()
                                                               .header("Back-up", 0, 1)
                                                               .entry("c:\\a", 0)
                                                               .segment("")
                                                               .end()
                                                               .bytes()}
                                      << "data inválida";
        // "EC1\0" converts through the C-string constructor, which stops at the NUL, so only three
        // bytes are written before the end record.
        QTest::newRow("bad marker") << QList<QByteArray>{ArchiveBytes()
                                                             .header("Back-up", 0, 1)
                                                             .entry("c:\\a", kDate)
                                                             .raw("EC1\0")
                                                             .end()
                                                             .bytes()}
                                    << "marcador de segmento inválido";
    }

    // Volumes are written as v.bck, v.002 and so on. An empty problem requires a valid, complete
    // report; otherwise the joined problem lines must contain the text, and they are printed on
    // failure.
    void rules() {
        QFETCH(QList<QByteArray>, volumes);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("v.bck"));
        writeFile(first, volumes[0]);
        for (int i = 1; i < volumes.size(); ++i)
            writeFile(dir.filePath(QStringLiteral("v.%1").arg(i + 1, 3, 10, QLatin1Char('0'))),
                      volumes[i]);
        const ArchiveReport report = examineArchive(first);
        if (problem.isEmpty()) {
            QVERIFY2(report.ok(), qPrintable(report.problems.join(QLatin1Char('\n'))));
            QVERIFY(report.complete);
        } else {
            QVERIFY(!report.ok());
            QVERIFY2(report.problems.join(QLatin1Char('\n')).contains(problem),
                     qPrintable(report.problems.join(QLatin1Char('\n'))));
        }
    }

    void listsEntriesWithSizesAndVolumes() {
        QTemporaryDir dir;
        const QByteArray a = textBytes(20000);
        const QByteArray ids = idText({{"c:\\x.db", a}});
        writeFile(dir.filePath(QStringLiteral("l.bck")),
                  ArchiveBytes()
                      .header("Titulo", qint32(ids.size() + a.size()), 1)
                      .entry("FILE:LIST", kDate)
                      .segment(ids)
                      .entry("c:\\x.db", kDate)
                      .segment(a.left(16384))
                      .nextDisk("002")
                      .bytes());
        writeFile(dir.filePath(QStringLiteral("l.002")),
                  ArchiveBytes().segment(a.mid(16384)).end().bytes());
        const ArchiveReport report = examineArchive(dir.filePath(QStringLiteral("l.bck")));
        QVERIFY2(report.ok(), qPrintable(report.problems.join(QLatin1Char('\n'))));
        QCOMPARE(report.title, QStringLiteral("Titulo"));
        QCOMPARE(report.volumes.size(), 2);
        QCOMPARE(report.entries.size(), 2);
        // Entry 0 is the ID list, so the file is entry 1.
        const ExaminedEntry& entry = report.entries[1];
        QCOMPARE(entry.name, QStringLiteral("c:\\x.db"));
        QCOMPARE(entry.size, qint64(20000));
        // The 20000 bytes split into 16384 and 3616.
        QCOMPARE(entry.blocks, 2);
        // The examiner counts volumes from 1, unlike parseArchive's index from 0: the first block
        // is in l.bck, the second in l.002.
        QCOMPARE(entry.firstVolume, 1);
        QCOMPARE(entry.lastVolume, 2);
        QCOMPARE(entry.dosDateTime, kDate);
    }

    // Every zlib stream is checked by its Adler-32, the stored streams of
    // level 0 too; a block stored as it is has no checksum, and verify says
    // that damage there cannot be seen.
    void damagedStoredBlock_data() {
        QTest::addColumn<QString>("block"); // "stream" or "raw"
        QTest::newRow("stored zlib stream of level 0") << "stream";
        QTest::newRow("block stored as it is") << "raw";
    }
    void damagedStoredBlock() {
        QFETCH(QString, block);
        QTemporaryDir dir;
        const QByteArray data = textBytes(20000);
        const QList<File> files = {{"c:\\dados\\a.db", data}};
        const QByteArray ids = idText(files);
        // The level-0 stream wraps the second block's 3616 bytes in stored deflate blocks, still
        // ending in an Adler-32 trailer.
        const QByteArray stream = zlibStream(data.mid(16384), 0);
        QCOMPARE(inflateStream(stream), data.mid(16384)); // a level-0 stream
        ArchiveBytes bytes;
        bytes.header("Back-up", qint32(ids.size() + data.size()), 1)
            .entry("FILE:LIST", kDate)
            .segment(ids)
            .entry(files[0].name, kDate)
            .marker();
        // The raw block's payload starts after its 4-byte length field.
        const qsizetype rawAt = bytes.bytes().size() + 4;
        bytes.rawBlock(data.left(16384));
        // Likewise, the stream's payload starts after its own length field.
        const qsizetype streamAt = bytes.bytes().size() + 4;
        QByteArray archive =
            bytes.blockBytes(qint32(stream.size()), stream).endSegment().end().bytes();
        const QString path = dir.filePath(QStringLiteral("n.bck"));
        writeFile(path, archive);
        QVERIFY2(examineArchive(path).ok(), "the undamaged archive is valid");
        // The raw block is the only one without a checksum.
        QCOMPARE(examineArchive(path).entries[1].uncheckedBlocks, 1);

        // One flipped byte in the middle of the chosen block's file bytes.
        const qsizetype at = block == QLatin1String("raw") ? rawAt + 8000 : streamAt + 7 + 1000;
        // The raw choice lands 8000 bytes into the 16384 raw bytes. The stream choice skips 2
        // bytes of zlib header and 5 of stored-block header, then goes 1000 bytes further. XOR
        // with 0x20 changes one bit.
        archive[at] = char(archive[at] ^ 0x20);
        writeFile(path, archive);
        const BckRun verify = bck({QStringLiteral("verify"), path});
        const QString extracted = dir.filePath(QStringLiteral("saida"));
        const BckRun extract = bck({QStringLiteral("extract"), path, extracted});
        // A damaged stream fails its Adler-32, so verify and extract both exit with 1 and no a.db
        // is left. A damaged raw block passes verify with 0, which warns that 1 of the 2 blocks
        // cannot be checked.
        if (block == QLatin1String("stream")) {
            QCOMPARE(verify.exitCode, 1);
            QVERIFY2(verify.err.contains(QStringLiteral("bloco compactado danificado")),
                     qPrintable(verify.err));
            QCOMPARE(extract.exitCode, 1);
            QVERIFY(!QFileInfo::exists(extracted + QStringLiteral("/a.db")));
        } else {
            QCOMPARE(verify.exitCode, 0);
            QVERIFY2(verify.err.contains(QStringLiteral("c:\\dados\\a.db: 1 de 2 bloco(s)")) &&
                         verify.err.contains(QStringLiteral("não pode ser detectado")),
                     qPrintable(verify.err));
        }
    }

    // Names and titles are shown with their control characters escaped: an
    // archived name must not drive the terminal.
    void listEscapesControlCharacters() {
        QTemporaryDir dir;
        // The name holds escape and bell characters, and the title holds another escape.
        const QByteArray name = "c:\\dados\\\x1b]0;x\x07\x1b[2Jnome.txt";
        const QList<File> files = {{name, "abc"}};
        const QByteArray ids = idText(files);
        const QString path = dir.filePath(QStringLiteral("e.bck"));
        writeFile(path, ArchiveBytes()
                            .header("Back\x1b[5m", qint32(ids.size() + 3), 1)
                            .entry("FILE:LIST", kDate)
                            .segment(ids)
                            .entry(name, kDate)
                            .segment("abc")
                            .end()
                            .bytes());
        const BckRun list = bck({QStringLiteral("list"), path});
        QCOMPARE(list.exitCode, 0);
        const QString all = list.out + list.err;
        // No raw escape or bell character may reach either output stream.
        QVERIFY2(!all.contains(QChar(0x1b)) && !all.contains(QChar(0x07)), qPrintable(all));
        // In this literal, the doubled backslash after "dados" is the path separator followed by a
        // printed backslash, so the escape must appear as the text \x1b.
        QVERIFY2(list.out.contains(QStringLiteral("c:\\dados\\\\x1b]0;x\\x07\\x1b[2Jnome.txt")),
                 qPrintable(list.out));
        QVERIFY2(list.out.contains(QStringLiteral("título: Back\\x1b[5m")), qPrintable(list.out));
    }

    void commandLineTool() {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("dados"));
        QDir().mkpath(data);
        writeFile(data + QStringLiteral("/random.bin"), randomBytes(300000, 5));
        writeFile(data + QStringLiteral("/texto.txt"), textBytes(100000));
        const QString archive = dir.filePath(QStringLiteral("c.bck"));
        // When asked, run merges stdout and stderr into output.
        const auto run = [](const QStringList& args, QString* output = nullptr) {
            QProcess process;
            process.start(QStringLiteral(VELKORA_BCK_PATH), args);
            process.waitForFinished(60000);
            if (output)
                *output = QString::fromLocal8Bit(process.readAllStandardOutput() +
                                                 process.readAllStandardError());
            return process.exitCode();
        };
        // With --max-size 200000, the 300000 random bytes cannot fit in one volume, so c.002 must
        // exist.
        QCOMPARE(run({QStringLiteral("create"), archive, data, QStringLiteral("--max-size"),
                      QStringLiteral("200000"), QStringLiteral("--threads"), QStringLiteral("3")}),
                 0);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("c.002"))));
        QString output;
        QCOMPARE(run({QStringLiteral("list"), archive}, &output), 0);
        // The random file is listed as spanning volumes 1 and 2, under its lowercased native
        // folder path.
        QVERIFY2(output.contains(QStringLiteral("vol 1-2  ") +
                                 QDir::toNativeSeparators(data).toLower() +
                                 QStringLiteral("/random.bin")),
                 qPrintable(output));
        QVERIFY(output.contains(QStringLiteral("FILE:LIST")));
        QCOMPARE(run({QStringLiteral("verify"), archive}, &output), 0);
        QVERIFY2(output.contains(QStringLiteral("OK")), qPrintable(output));
        const QString out = dir.filePath(QStringLiteral("saida"));
        QCOMPARE(run({QStringLiteral("extract"), archive, out}), 0);
        QCOMPARE(readFile(out + QStringLiteral("/random.bin")),
                 readFile(data + QStringLiteral("/random.bin")));
        QCOMPARE(readFile(out + QStringLiteral("/texto.txt")),
                 readFile(data + QStringLiteral("/texto.txt")));

        // A damaged byte inside a zlib stream of the text file.
        QByteArray bytes = readFile(dir.filePath(QStringLiteral("c.002")));
        const qsizetype at = bytes.size() - 200;
        // XOR with 0x5A changes four bits of the byte 200 bytes before the end of c.002; verify
        // must then exit with 1 and report something invalid.
        bytes[at] = char(bytes[at] ^ 0x5A);
        writeFile(dir.filePath(QStringLiteral("c.002")), bytes);
        QCOMPARE(run({QStringLiteral("verify"), archive}, &output), 1);
        QVERIFY2(output.contains(QStringLiteral("inválido: ")), qPrintable(output));

        // Exit code 2 covers usage errors: a create without a folder, an unknown level name and an
        // unknown command.
        QCOMPARE(run({QStringLiteral("create"), archive}), 2);
        QCOMPARE(run({QStringLiteral("create"), archive, data, QStringLiteral("--level"),
                      QStringLiteral("turbo")}),
                 2);
        QCOMPARE(run({QStringLiteral("frobnicate")}), 2);
    }
};

QTEST_GUILESS_MAIN(ArchiveCheckerTest)
#include "test_archive_checker.moc"
