// What a backup takes from a folder: never itself or its earlier volumes,
// never a temporary file of ours, never what a link points at; files that
// cannot go in as they are (names that clash once folded, links) are named
// with the reason. A backup to a name replaces the earlier archive only when
// complete.
#include "archive_bytes.h"

#include "backup/engine/archive_checker.h"
#include "backup/engine/archive_format.h"
#include "backup/engine/archive_volumes.h"
#include "backup/engine/backup_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace velkora::backup;
using namespace velkora::backup::test;

namespace {

QStringList archivedNames(const QString& archive) {
    QStringList names;
    for (const ParsedEntry& entry : parseArchive(readVolumes(archive)).entries)
        if (entry.name != "FILE:LIST")
            names.append(
                QFileInfo(fromAnsi(entry.name).replace(QLatin1Char('\\'), QLatin1Char('/')))
                    .fileName());
    names.sort();
    return names;
}

} // namespace

class BackupContentsTest : public QObject {
    Q_OBJECT

private slots:
    // Written into the folder it archives, next to its own volumes of an
    // earlier run, the archive never takes in any of them and verifies.
    void archiveInItsOwnFolderNeverHoldsItself() {
        QTemporaryDir dir;
        const QString data = dir.path();
        writeFile(data + QStringLiteral("/dados.bin"), randomBytes(90000, 4));
        writeFile(data + QStringLiteral("/config.ini"), "[EMPRESA]");
        const QString archive = data + QStringLiteral("/copia.bck");
        BackupArchive engine;
        engine.setMaxSize(40000);
        QVERIFY(backupReplacing(engine, {data + QStringLiteral("/*.*")}, archive));
        QVERIFY(QFileInfo::exists(data + QStringLiteral("/copia.003")));
        // The second run finds the first run's volumes beside the data.
        QVERIFY(backupReplacing(engine, {data + QStringLiteral("/*.*")}, archive));
        QCOMPARE(archivedNames(archive),
                 (QStringList{QStringLiteral("config.ini"), QStringLiteral("dados.bin")}));
        QVERIFY(examineArchive(archive).ok());
        QVERIFY(engine.leftOut().isEmpty());
        // Nothing of the run stays behind under a temporary name.
        QCOMPARE(QDir(data).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // Names that the archive cannot tell apart, and links, are named with
    // the reason; the rest is archived.
    void filesThatCannotGoInAsTheyAreAreNamed() {
        QTemporaryDir dir;
        const QString data = dir.path();
        writeFile(data + QStringLiteral("/Clientes.db"), "upper");
        writeFile(data + QStringLiteral("/clientes.db"), "lower");
        writeFile(data + QStringLiteral("/pedido_\u4e00.txt"), "one");
        writeFile(data + QStringLiteral("/pedido_\u4e8c.txt"), "two");
        const QString secret =
            dir.filePath(QStringLiteral("../velkora-secret-") + QFileInfo(data).fileName());
        writeFile(secret, "SECRET");
        QVERIFY(QFile::link(secret, data + QStringLiteral("/atalho.txt")));
        const QString archive = dir.filePath(QStringLiteral("a.bck"));
        BackupArchive engine;
        const bool ok = engine.backup({data + QStringLiteral("/*.*")}, archive);
        QFile::remove(secret);
        QVERIFY(ok);

        QHash<QString, LeftOutFile::Reason> reasons;
        for (const LeftOutFile& file : engine.leftOut())
            reasons.insert(QFileInfo(file.path).fileName(), file.reason);
        QCOMPARE(reasons.value(QStringLiteral("clientes.db")),
                 LeftOutFile::Reason::SameArchivedName);
        QCOMPARE(reasons.value(QStringLiteral("pedido_\u4e00.txt")),
                 LeftOutFile::Reason::NameChanged);
        QCOMPARE(reasons.value(QStringLiteral("pedido_\u4e8c.txt")),
                 LeftOutFile::Reason::SameArchivedName);
        QCOMPARE(reasons.value(QStringLiteral("atalho.txt")), LeftOutFile::Reason::SymbolicLink);
        QCOMPARE(reasons.size(), 4);
        QCOMPARE(archivedNames(archive),
                 (QStringList{QStringLiteral("clientes.db"), QStringLiteral("pedido_?.txt")}));
        for (const ParsedEntry& entry : parseArchive(readVolumes(archive)).entries) {
            for (const ParsedBlock& block : entry.blocks)
                QVERIFY(!block.data.contains("SECRET"));
        }
    }

    // A backup that fails or is stopped keeps the archive made earlier
    // under that name, volumes and all.
    void failedBackupKeepsTheEarlierArchive() {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("dados"));
        QDir().mkpath(data);
        writeFile(data + QStringLiteral("/a.bin"), randomBytes(100000, 5));
        const QString archive = dir.filePath(QStringLiteral("b.bck"));
        BackupArchive engine;
        engine.setMaxSize(40000);
        QVERIFY(backupReplacing(engine, {data + QStringLiteral("/*.*")}, archive));
        const QList<QByteArray> before = readVolumes(archive);
        QVERIFY(before.size() > 1);

        writeFile(data + QStringLiteral("/a.bin"), randomBytes(100000, 6));
        engine.onProgress = [](const QString& name, int percent, bool& cont) {
            cont = name.isEmpty() || percent < 50;
        };
        QVERIFY(!backupReplacing(engine, {data + QStringLiteral("/*.*")}, archive));
        QCOMPARE(readVolumes(archive), before);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // Files change while earlier ones are archived (the run reads ahead of
    // what it writes): each entry holds its own file's bytes, whole as
    // listed or cut short and named, and a file gone before it was opened
    // gets no entry.
    void filesChangingWhileEarlierOnesAreArchived_data() {
        QTest::addColumn<int>("threads");
        QTest::addColumn<QString>("change");
        for (const int threads : {1, 4}) {
            for (const char* change : {"shrinks", "vanishes"})
                QTest::addRow("%d threads, a later file %s", threads, change)
                    << threads << QString::fromLatin1(change);
        }
    }

    void filesChangingWhileEarlierOnesAreArchived() {
        QFETCH(int, threads);
        QFETCH(QString, change);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("dados"));
        QDir().mkpath(data);
        QList<std::pair<QString, QByteArray>> files;
        for (int i = 0; i < 12; ++i) {
            const QString name = QStringLiteral("f%1.bin").arg(i, 2, 10, QLatin1Char('0'));
            // Sizes around the batch of 32 blocks and the block, some empty.
            const qsizetype size = i % 4 == 3 ? 0 : (i * 7 + 1) * kBlockSize / 3;
            files.append({name, randomBytes(size, quint32(i + 1))});
            writeFile(data + QLatin1Char('/') + name, files.last().second);
        }
        BackupArchive engine;
        engine.setMaxSize(0);
        engine.setThreadCount(threads);
        engine.setWorkPerThread(1);
        // At the first block written, every file after the first changes.
        bool changed = false;
        engine.onProgress = [&](const QString& name, int, bool&) {
            if (changed || name.isEmpty())
                return;
            changed = true;
            for (qsizetype i = 1; i < files.size(); ++i) {
                const QString path = data + QLatin1Char('/') + files[i].first;
                if (change == QLatin1String("vanishes"))
                    QFile::remove(path);
                else
                    QFile::resize(path, files[i].second.size() / 2);
            }
        };
        const QString archive = dir.filePath(QStringLiteral("c.bck"));
        QVERIFY(engine.backup({data + QStringLiteral("/*.*")}, archive));
        QVERIFY(changed);

        const ParsedArchive parsed = parseArchive(readVolumes(archive));
        QVERIFY2(parsed.complete && parsed.error.isEmpty(), qPrintable(parsed.error));
        QStringList shortened;
        for (const LeftOutFile& file : engine.leftOut()) {
            QCOMPARE(file.reason, LeftOutFile::Reason::ChangedWhileArchived);
            shortened.append(QFileInfo(file.path).fileName());
        }
        qsizetype next = 0;
        for (const ParsedEntry& entry : parsed.entries) {
            if (entry.name == "FILE:LIST")
                continue;
            const QString name = QFileInfo(fromAnsi(entry.name)).fileName();
            while (next < files.size() && files[next].first != name)
                ++next; // no entry: it was gone before it was opened
            QVERIFY2(next < files.size(), qPrintable(name));
            QByteArray bytes;
            for (const ParsedBlock& block : entry.blocks)
                bytes += block.data;
            const QByteArray& original = files[next].second;
            if (shortened.contains(name)) {
                QVERIFY(bytes.size() < original.size());
                QCOMPARE(bytes, original.left(bytes.size()));
            } else {
                QCOMPARE(bytes, original);
            }
            ++next;
        }
        QVERIFY(parsed.entries.size() >= 2); // the list and the first file at least
    }
};

QTEST_GUILESS_MAIN(BackupContentsTest)
#include "test_backup_contents.moc"
