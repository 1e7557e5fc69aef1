// An archive is the same byte for byte whatever the thread count, and the
// same as the archives this engine has always written: every level, with and
// without volumes, over a folder of large, incompressible, empty and many
// small files. The digests pin the bytes of each archive (names taken
// relative to the folder, so the temporary folder's path does not matter).
#include "archive_bytes.h"

#include "backup/engine/archive_format.h"
#include "backup/engine/backup_archive.h"
#include "backup/engine/file_list.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velkora::backup;
using namespace velkora::backup::test;

namespace {

// The fixed folder: sizes around the block size, several megabytes that span
// many blocks, incompressible and mixed data, an empty file, small files.
void writeFixedFolder(const QString& folder) {
    const auto put = [&folder](const QString& name, const QByteArray& bytes) {
        const QString path = folder + QLatin1Char('/') + name;
        writeFile(path, bytes);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 10)),
                                 QFileDevice::FileModificationTime));
    };
    put(QStringLiteral("texto.txt"), textBytes(3 * 1024 * 1024 + 123));
    put(QStringLiteral("aleatorio.bin"), randomBytes(1536 * 1024 + 5, 7));
    put(QStringLiteral("misto.dat"),
        textBytes(40000) + randomBytes(20000, 9) + textBytes(kBlockSize));
    put(QStringLiteral("vazio.txt"), QByteArray());
    put(QStringLiteral("um.txt"), "x");
    put(QStringLiteral("bloco.txt"), textBytes(kBlockSize));
    put(QStringLiteral("bloco1.bin"), randomBytes(kBlockSize + 1, 11));
    for (int i = 0; i < 60; ++i)
        put(QStringLiteral("p%1.txt").arg(i, 3, 10, QLatin1Char('0')),
            textBytes(i * 137 % 5000 + 1) + randomBytes(i % 3 == 0 ? 300 : 0, quint32(i)));
}

// The bytes of every volume, with the folder's stored name cut from each
// entry name so that the digest does not depend on where the folder is.
QByteArray digestOf(const QString& archive, const QString& folder) {
    const QList<QByteArray> volumes = readVolumes(archive);
    const ParsedArchive parsed = parseArchive(volumes);
    if (!parsed.complete || !parsed.error.isEmpty())
        return "unreadable: " + parsed.error.toUtf8();
    const QByteArray prefix = toAnsi(storedNameFor(folder));
    QByteArray canonical = parsed.title + le32(parsed.total) + le32(parsed.count);
    for (const ParsedEntry& entry : parsed.entries) {
        QByteArray name = entry.name;
        if (name.startsWith(prefix))
            name = name.mid(prefix.size());
        canonical += le32(qint32(name.size())) + name + le32(entry.date);
        canonical += le32(qint32(entry.volumes.size()));
        for (int volume : entry.volumes)
            canonical += le32(volume);
        for (const ParsedBlock& block : entry.blocks)
            canonical += le32(qint32(block.offset)) + le32(block.n);
    }
    for (const QByteArray& record : parsed.volumeRecords)
        canonical += record;
    // Every volume's bytes apart from the names, whose lengths and places
    // the parsed structure above already pins.
    for (const QByteArray& volume : volumes) {
        QByteArray bytes = volume;
        bytes.replace(prefix, QByteArray());
        canonical += le32(qint32(bytes.size())) + bytes;
    }
    return QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex();
}

QByteArray allVolumes(const QString& archive) {
    QByteArray bytes;
    for (const QByteArray& volume : readVolumes(archive))
        bytes += le32(qint32(volume.size())) + volume;
    return bytes;
}

} // namespace

class ArchiveIdentityTest : public QObject {
    Q_OBJECT

private slots:
    void sameBytesAtEveryThreadCount_data() {
        QTest::addColumn<CompressionLevel>("level");
        QTest::addColumn<qint32>("maxSize");
        QTest::addColumn<QByteArray>("golden");
        // Digests of the archives as written before the engine was tuned (the
        // fastest level's since its blocks come from libdeflate level 1).
        QTest::newRow("fastest")
            << CompressionLevel::Fastest << qint32(0)
            << QByteArray("cf50bbb7dd85d730ab829fe4db735967ca555a447a8643dfd436de57beb1dc6f");
        QTest::newRow("none")
            << CompressionLevel::None << qint32(0)
            << QByteArray("ab947f15a6da6e48ccab57a3fa8078b908fc187531748deea4df101ed2d4dec6");
        QTest::newRow("default")
            << CompressionLevel::Default << qint32(0)
            << QByteArray("b835e3ec1516923ef76b9090666d0345d82f044d51d0a4a5cb72ad1889807ff3");
        QTest::newRow("max")
            << CompressionLevel::Max << qint32(0)
            << QByteArray("2a821e16731922284da400169df5df99572d94fa05aaac4e45bb5dab512843a2");
        QTest::newRow("fastest, volumes")
            << CompressionLevel::Fastest << qint32(300000)
            << QByteArray("e0493d61714d27e87feb81aae66826d099a4d72d24f3b5814583800463014088");
        QTest::newRow("none, volumes")
            << CompressionLevel::None << qint32(300000)
            << QByteArray("7ae925ee54bbfa624fa86c2f9208feb55a3d8bb6956e85abd53378f5c9036b76");
        QTest::newRow("default, volumes")
            << CompressionLevel::Default << qint32(300000)
            << QByteArray("7fc9ba55fc24557dd365583f8abc2753ffe7c995dacab18aa78c0b84ba5edc5d");
        QTest::newRow("max, volumes")
            << CompressionLevel::Max << qint32(300000)
            << QByteArray("e4c584252616a35f24aafc41f0c06a05fb6ccc056bba59904dec22977d6a6ff2");
    }

    void sameBytesAtEveryThreadCount() {
        QFETCH(CompressionLevel, level);
        QFETCH(qint32, maxSize);
        QFETCH(QByteArray, golden);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("dados"));
        QVERIFY(QDir().mkpath(folder));
        writeFixedFolder(folder);

        QByteArray single;
        for (const int threads : {1, 2, 3, 8}) {
            const QString out = dir.filePath(QStringLiteral("t%1").arg(threads));
            QVERIFY(QDir().mkpath(out));
            const QString archive = out + QStringLiteral("/copia.bck");
            BackupArchive engine;
            engine.setCompressionLevel(level);
            engine.setMaxSize(maxSize);
            engine.setSaveFileId(false);
            engine.setThreadCount(threads);
            engine.setWorkPerThread(1); // every thread, however small the data
            QVERIFY(engine.backup({folder + QStringLiteral("/*.*")}, archive));
            const QByteArray bytes = allVolumes(archive);
            if (threads == 1) {
                single = bytes;
                const QByteArray digest = digestOf(archive, folder);
                if (digest != golden)
                    qWarning("digest %s", digest.constData());
                QCOMPARE(digest, golden);
            } else {
                QVERIFY2(bytes == single, qPrintable(QStringLiteral("%1 threads").arg(threads)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(ArchiveIdentityTest)
#include "test_archive_identity.moc"
