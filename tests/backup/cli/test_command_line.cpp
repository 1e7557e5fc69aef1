// velkora-bck as a scheduler and an administrator run it: a killed or
// failing create keeps the earlier archive, a restore never runs under a
// program that holds the data folder, and files that cannot go in as they
// are end the run with a warning.
#include "archive_bytes.h"

#include "base/data_folder_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace velkora;
using namespace velkora::backup::test;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run bck(const QStringList& args, const QString& shellPrefix = QString()) {
    QProcess process;
    if (shellPrefix.isEmpty()) {
        process.start(QStringLiteral(VELKORA_BCK_PATH), args);
    } else {
        QStringList quoted;
        for (const QString& arg : args)
            quoted.append(QLatin1Char('\'') + arg + QLatin1Char('\''));
        process.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), shellPrefix + QStringLiteral(" exec '") +
                                                 QStringLiteral(VELKORA_BCK_PATH) +
                                                 QStringLiteral("' ") + quoted.join(' ')});
    }
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

QStringList hiddenFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_data;
    QString m_archive;
    QByteArray m_earlier;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_data = m_dir.filePath(QStringLiteral("DADOS"));
        QDir().mkpath(m_data);
        writeFile(m_data + QStringLiteral("/config.ini"), "[EMPRESA]\r\n");
        m_archive = m_dir.filePath(QStringLiteral("noite.bck"));
        QCOMPARE(bck({QStringLiteral("create"), m_archive, m_data}).exitCode, 0);
        m_earlier = readFile(m_archive);
        // Enough data that a run can be stopped in the middle.
        writeFile(m_data + QStringLiteral("/grande.bin"), randomBytes(64 * 1024 * 1024, 9));
    }

    // Killed in the middle, the run leaves the earlier archive as it was;
    // the next run clears what it left and completes.
    void killedCreateKeepsTheEarlierArchive() {
        QProcess process;
        process.start(QStringLiteral(VELKORA_BCK_PATH),
                      {QStringLiteral("create"), m_archive, m_data, QStringLiteral("--threads"),
                       QStringLiteral("1"), QStringLiteral("--level"), QStringLiteral("max")});
        QVERIFY(process.waitForStarted());
        const QString partial = m_dir.filePath(QStringLiteral(".noite.parcial.bck"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return QFileInfo(partial).size() >= 1024 * 1024 ||
                       process.state() != QProcess::Running;
            },
            60000));
        QCOMPARE(process.state(), QProcess::Running);
        process.kill();
        process.waitForFinished();
        QCOMPARE(readFile(m_archive), m_earlier);

        const Run again = bck({QStringLiteral("create"), m_archive, m_data});
        QCOMPARE(again.exitCode, 0);
        QVERIFY(readFile(m_archive).size() > 64 * 1024 * 1024);
        QCOMPARE(hiddenFiles(m_dir.path()), QStringList());
        QFile::remove(m_archive);
        writeFile(m_archive, m_earlier);
    }

    // A volume that cannot be written (here: a file size limit, as a full
    // disk would) ends the run with the folder and the size needed, and
    // the earlier archive stays.
    void failedWriteSaysWhereAndKeepsTheEarlierArchive() {
        const Run run = bck({QStringLiteral("create"), m_archive, m_data},
                            QStringLiteral("trap '' XFSZ; ulimit -f 2048;"));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QDir::toNativeSeparators(m_dir.path())), qPrintable(run.err));
        QVERIFY2(run.err.contains(QLatin1String("more bytes needed")), qPrintable(run.err));
        QCOMPARE(readFile(m_archive), m_earlier);
        QCOMPARE(hiddenFiles(m_dir.path()), QStringList());
    }

    // While a program holds the data folder, extract refuses and changes
    // nothing; once free, it restores and leaves no stale journal.
    void extractTakesTheDataFolder() {
        const QString target = m_dir.filePath(QStringLiteral("restaurar"));
        QDir().mkpath(target);
        writeFile(target + QStringLiteral("/config.ini"), "IN USE");
        writeFile(target + QStringLiteral("/config.ini-wal"), "STALE");
        {
            const auto held = DataFolderLock::tryAcquire(target, DataFolderLock::Mode::Shared);
            QVERIFY(held);
            const Run refused = bck({QStringLiteral("extract"), m_archive, target});
            QCOMPARE(refused.exitCode, 1);
            QVERIFY2(refused.err.contains(QLatin1String("in use")), qPrintable(refused.err));
            QCOMPARE(readFile(target + QStringLiteral("/config.ini")), QByteArray("IN USE"));
        }
        const Run run = bck({QStringLiteral("extract"), m_archive, target});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(readFile(target + QStringLiteral("/config.ini")), QByteArray("[EMPRESA]\r\n"));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/config.ini-wal")));
    }

    // Names that clash once folded are listed, and the run ends with its
    // own exit status.
    void filesLeftOutEndWithAWarning() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("Clientes.db")), "A");
        writeFile(dir.filePath(QStringLiteral("clientes.db")), "B");
        const Run run =
            bck({QStringLiteral("create"), dir.filePath(QStringLiteral("x.bck")), dir.path()});
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.contains(QLatin1String("warning: ")) &&
                     run.err.contains(QLatin1String("clientes.db: left out"), Qt::CaseInsensitive),
                 qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
