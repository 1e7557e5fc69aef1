// Seeded damage to a multi-volume archive: flipped bytes, cut volumes,
// odd lengths, missing and swapped volumes. Every case must end with the
// format's errors, leave no partial file behind and write nowhere else; an
// archive that the examiner finds valid must restore.
#include "archive_bytes.h"

#include "backup/engine/archive_checker.h"
#include "backup/engine/archive_format.h"
#include "backup/engine/backup_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

using namespace velkora::backup;
using namespace velkora::backup::test;

// Checks that a damaged multi-volume archive makes restore fail cleanly. `initTestCase` archives a
// small folder once, into volumes of at most 30000 bytes, and keeps their bytes in `m_volumes`.
// For each of 600 seeds, `damagedArchivesFailCleanly` copies those bytes, applies one seeded
// change through `damage` and writes the result into a fresh folder under the names from
// `volumeName`. It then restores into `out` and checks four things: which errors arose, that
// nothing half-written or misplaced was left, and that restore succeeded whenever `examineArchive`
// accepts the damaged set.
class BackupCorruptionTest : public QObject {
    Q_OBJECT

private:
    // Holds the data folder and reference archive for the whole test case.
    QTemporaryDir m_dir;
    // The reference volumes in order, the first being the `.bck` file.
    QList<QByteArray> m_volumes;

    // Index 0 gives `a.bck`, index 1 gives `a.002` and index 2 gives `a.003`, from index + 1
    // padded to three digits.
    static QString volumeName(int index) {
        return index == 0 ? QStringLiteral("a.bck")
                          : QStringLiteral("a.%1").arg(index + 1, 3, 10, QLatin1Char('0'));
    }

    // Picks the volume and position before the kind of damage, and returns a description that goes
    // into every failure message for that seed.
    static QString damage(QList<QByteArray>& volumes, QRandomGenerator& random) {
        const int v = int(random.bounded(volumes.size()));
        QByteArray& bytes = volumes[v];
        const int at = bytes.isEmpty() ? 0 : int(random.bounded(bytes.size()));
        switch (random.bounded(6)) {
        case 0: {
            const int flips = 1 + int(random.bounded(8));
            for (int i = 0; i < flips && !bytes.isEmpty(); ++i) {
                const int where = int(random.bounded(bytes.size()));
                // The mask is 1 to 255 and never zero, so each flip changes the byte.
                bytes[where] = char(bytes[where] ^ (1 + random.bounded(255)));
            }
            return QStringLiteral("flipped bytes in volume %1").arg(v);
        }
        case 1:
            bytes.truncate(at);
            return QStringLiteral("volume %1 cut at %2").arg(v).arg(at);
        case 2: {
            static const qint32 odd[] = {0,
                                         -1,
                                         12,
                                         16384,
                                         16385,
                                         -16385,
                                         1 << 30,
                                         std::numeric_limits<qint32>::min(),
                                         std::numeric_limits<qint32>::max()};
            const qint32 value = odd[random.bounded(int(std::size(odd)))];
            // Only a position with four bytes after it takes the value; nearer the end, the volume
            // stays as it was.
            if (at + 4 <= bytes.size())
                bytes.replace(at, 4, le32(value));
            return QStringLiteral("volume %1: %2 at %3").arg(v).arg(value).arg(at);
        }
        case 3:
            // Inserts 1 to 40 bytes, seeded from this generator, so the seed alone reproduces
            // them.
            bytes.insert(at, randomBytes(1 + random.bounded(40), random.generate()));
            return QStringLiteral("bytes inserted into volume %1 at %2").arg(v).arg(at);
        case 4:
            if (volumes.size() > 1) {
                // The first volume is never removed, and later volumes are then written one name
                // earlier.
                volumes.removeAt(1 + int(random.bounded(volumes.size() - 1)));
                return QStringLiteral("a volume missing");
            }
            return QStringLiteral("unchanged");
        default:
            if (volumes.size() > 2) {
                volumes.swapItemsAt(1, 2);
                return QStringLiteral("volumes 2 and 3 swapped");
            }
            // The count is clamped to the bytes left, so size 5 with position 3 removes 2.
            bytes.remove(at, std::min<int>(10, int(bytes.size()) - at));
            return QStringLiteral("bytes removed from volume %1 at %2").arg(v).arg(at);
        }
    }

    static QStringList filesUnder(const QString& root) {
        QStringList files;
        // Includes hidden files and subfolders, so dot-named temporaries and files under `out` are
        // both seen.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(root).relativeFilePath(it.next()));
        return files;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const QString data = m_dir.filePath(QStringLiteral("dados"));
        QDir().mkpath(data);
        writeFile(data + QStringLiteral("/aleatorio.bin"), randomBytes(40000, 9));
        writeFile(data + QStringLiteral("/pedidos.txt"), textBytes(90000));
        writeFile(data + QStringLiteral("/vazio.db"), {});
        writeFile(data + QStringLiteral("/config.ini"), "[geral]\r\nimpressora=1\r\n");
        BackupArchive engine;
        // A 30000-byte limit splits about 130000 bytes of data into the at least three volumes
        // checked below.
        engine.setMaxSize(30000);
        const QString archive = m_dir.filePath(QStringLiteral("ref.bck"));
        QVERIFY(engine.backup({data + QStringLiteral("/*.*")}, archive));
        m_volumes = readVolumes(archive);
        QVERIFY(m_volumes.size() >= 3);
        QVERIFY(examineArchive(archive).ok());
    }

    void damagedArchivesFailCleanly() {
        for (quint32 seed = 1; seed <= 600; ++seed) {
            // One generator per seed makes each case repeatable from the seed shown in its
            // message.
            QRandomGenerator random(seed);
            QList<QByteArray> volumes = m_volumes;
            const QString what = damage(volumes, random);
            const QString context = QStringLiteral("seed %1: %2").arg(seed).arg(what);

            QTemporaryDir dir;
            for (int i = 0; i < volumes.size(); ++i)
                writeFile(dir.filePath(volumeName(i)), volumes[i]);
            const QString out = dir.filePath(QStringLiteral("out"));
            BackupArchive engine;
            // Odd seeds restore with one thread and even seeds with three; every third seed
            // restores full paths.
            engine.setThreadCount(seed % 2 ? 1 : 3);
            engine.setWorkPerThread(1);
            engine.setRestoreFullPath(seed % 3 == 0);
            int reported = 0;
            engine.onError = [&](int code, const QString&) { reported = code; };
            bool restored = false;
            int raised = 0;
            try {
                restored = engine.restore(dir.filePath(volumeName(0)), out);
            } catch (const BackupError& error) {
                raised = error.code();
            }
            // A thrown error must be one of these two codes.
            QVERIFY2(raised == 0 || raised == errCannotReadArchive ||
                         raised == errInvalidArchiveType,
                     qPrintable(context));
            // A failure that raised nothing must still have reported a code from 1 to 7.
            if (!restored && raised == 0)
                QVERIFY2(reported >= 1 && reported <= 7, qPrintable(context));

            // Nothing half-written, nothing beside the restore folder.
            const QStringList written = filesUnder(dir.path());
            for (const QString& file : written) {
                QVERIFY2(!file.contains(QLatin1String(".restoring-")), qPrintable(context));
                // Only the restore folder and the volume files written above may exist.
                QVERIFY2(file.startsWith(QLatin1String("out/")) ||
                             file.startsWith(QLatin1String("a.")),
                         qPrintable(context + QStringLiteral(": ") + file));
            }

            const ArchiveReport report = examineArchive(dir.filePath(volumeName(0)));
            // An accepted archive, such as one whose flips cancelled out, must have restored.
            if (report.ok())
                QVERIFY2(restored, qPrintable(context));
        }
    }
};

QTEST_GUILESS_MAIN(BackupCorruptionTest)
#include "test_backup_corruption.moc"
