// velkora-bck as a scheduler and an administrator run it: a killed or
// failing create keeps the earlier archive, a restore never runs under a
// program that holds the data folder, and files that cannot go in as they
// are end the run with a warning.
#include "archive_bytes.h"

#include "base/data_folder_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace velkora;
using namespace velkora::backup::test;

namespace {

// The outcome of one velkora-bck run: the exit code, or -1 when it did not end normally, plus its
// output and error streams decoded as local text.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool and waits up to two minutes. With a shell prefix, /bin/sh applies settings such as
// ulimit first. exec then replaces the shell, so those limits and the exit status belong to the
// tool itself. Each argument is wrapped in single quotes so a path stays one argument.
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
    // A crashed or killed run yields -1, which can never match an expected code from 0 to 3.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// Lists the dot-named files in a folder, so a test can show that no hidden partial archive such as
// ".noite.parcial.bck" is left beside the archive.
QStringList hiddenFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

} // namespace

// All tests share one temporary folder. initTestCase archives a small data folder to m_archive,
// keeps those bytes as m_earlier, and then adds 64 MiB of data so later creates can be caught in
// the middle. Tests that overwrite m_archive put the earlier bytes back.
class CommandLineTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_data;
    QString m_archive;
    // The archive of the data folder with only config.ini. messages uses it as the good archive
    // and, shortened, as the cut one.
    QByteArray m_earlier;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_data = m_dir.filePath(QStringLiteral("DADOS"));
        QDir().mkpath(m_data);
        writeFile(m_data + QStringLiteral("/config.ini"), "[EMPRESA]\r\n");
        m_archive = m_dir.filePath(QStringLiteral("noite.bck"));
        // Made before grande.bin exists, so this archive stays small.
        QCOMPARE(bck({QStringLiteral("create"), m_archive, m_data}).exitCode, 0);
        m_earlier = readFile(m_archive);
        // Enough data that a run can be stopped in the middle.
        writeFile(m_data + QStringLiteral("/grande.bin"), randomBytes(64 * 1024 * 1024, 9));
    }

    // Killed in the middle, the run leaves the earlier archive as it was;
    // the next run clears what it left and completes.
    void killedCreateKeepsTheEarlierArchive() {
        QProcess process;
        // One thread at level max makes the 64 MiB take longer, so the wait below can catch the
        // run in the middle.
        process.start(QStringLiteral(VELKORA_BCK_PATH),
                      {QStringLiteral("create"), m_archive, m_data, QStringLiteral("--threads"),
                       QStringLiteral("1"), QStringLiteral("--level"), QStringLiteral("max")});
        QVERIFY(process.waitForStarted());
        // The run writes into this hidden file beside the archive, leaving noite.bck as it was
        // until it completes.
        const QString partial = m_dir.filePath(QStringLiteral(".noite.parcial.bck"));
        // Waits up to 60 s for 1 MiB to reach the partial file, or for the process to end. The
        // next check fails in the second case, since a run that finished proves nothing about
        // interruption.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return QFileInfo(partial).size() >= 1024 * 1024 ||
                       process.state() != QProcess::Running;
            },
            60000));
        QCOMPARE(process.state(), QProcess::Running);
        process.kill();
        process.waitForFinished();
        // The killed run left the earlier archive unchanged, byte for byte.
        QCOMPARE(readFile(m_archive), m_earlier);

        const Run again = bck({QStringLiteral("create"), m_archive, m_data});
        QCOMPARE(again.exitCode, 0);
        // Random bytes barely compress, so an archive above 64 MiB shows that grande.bin went in.
        QVERIFY(readFile(m_archive).size() > 64 * 1024 * 1024);
        // No dot-named file remains, so the partial file left by the killed run was cleared.
        QCOMPARE(hiddenFiles(m_dir.path()), QStringList());
        // Puts the earlier archive back for the tests that follow.
        QFile::remove(m_archive);
        writeFile(m_archive, m_earlier);
    }

    // A volume that cannot be written (here: a file size limit, as a full
    // disk would) ends the run with the folder and the size needed, and
    // the earlier archive stays.
    void failedWriteSaysWhereAndKeepsTheEarlierArchive() {
        // The shell ignores SIGXFSZ, so writing past the limit fails with an error instead of
        // killing the tool. ulimit -f 2048 caps each file at 2048 blocks, far below the 64 MiB to
        // be stored.
        const Run run = bck({QStringLiteral("create"), m_archive, m_data},
                            QStringLiteral("trap '' XFSZ; ulimit -f 2048;"));
        QCOMPARE(run.exitCode, 1);
        // The message must name the folder in its native form, as a user would type it.
        QVERIFY2(run.err.contains(QDir::toNativeSeparators(m_dir.path())), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("precisava de cerca de")), qPrintable(run.err));
        QCOMPARE(readFile(m_archive), m_earlier);
        // No partial file is left after the failed write either.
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
            // The shared lock stands in for a program using the folder; extract must be refused
            // while it is held.
            const auto held = DataFolderLock::tryAcquire(target, DataFolderLock::Mode::Shared);
            QVERIFY(held);
            const Run refused = bck({QStringLiteral("extract"), m_archive, target});
            QCOMPARE(refused.exitCode, 1);
            QVERIFY2(refused.err.contains(QLatin1String("em uso")), qPrintable(refused.err));
            // The refused run did not touch config.ini.
            QCOMPARE(readFile(target + QStringLiteral("/config.ini")), QByteArray("IN USE"));
        }
        // The lock was released at the end of the block above, so the same extract must now
        // succeed.
        const Run run = bck({QStringLiteral("extract"), m_archive, target});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(readFile(target + QStringLiteral("/config.ini")), QByteArray("[EMPRESA]\r\n"));
        // The restore removes the stale -wal file beside config.ini.
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/config.ini-wal")));
    }

    // Names that clash once folded are listed, and the run ends with its
    // own exit status.
    void filesLeftOutEndWithAWarning() {
        // A separate folder keeps the clashing names out of the shared data; the two files differ
        // only by letter case.
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("Clientes.db")), "A");
        writeFile(dir.filePath(QStringLiteral("clientes.db")), "B");
        const Run run =
            bck({QStringLiteral("create"), dir.filePath(QStringLiteral("x.bck")), dir.path()});
        // 3 is the "complete with warnings" status that the help row below lists.
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.contains(QLatin1String("aviso: ")) &&
                     run.err.contains(QStringLiteral("clientes.db não foi guardado"),
                                      Qt::CaseInsensitive),
                 qPrintable(run.err));
    }

    // What the program says, in Portuguese, for how it is called and for
    // archives it cannot use. In the arguments, @ARCHIVE is a good archive,
    // @MISSING one that is not there, @FOREIGN a file of another kind,
    // @CUT the good archive cut short and @OUT a new folder.
    void messages_data() {
        // Each row gives the arguments, the exit code, which stream must carry the text, and
        // fragments that must all appear there.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("onErrorOutput");
        QTest::addColumn<QStringList>("said");

        const QString usage = QStringLiteral("Uso: velkora-bck create ARQUIVO MÁSCARA...");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << false
                              << QStringList{usage, QStringLiteral("velkora-bck list ARQUIVO"),
                                             QStringLiteral("Código de saída: 0 feito, 1 falhou, "
                                                            "2 argumentos errados, 3 cópia "
                                                            "completa com avisos")};
        QTest::newRow("no command") << QStringList() << 2 << true << QStringList{usage};
        QTest::newRow("unknown command")
            << QStringList{QStringLiteral("frobnicate")} << 2 << true
            << QStringList{QStringLiteral("erro: comando desconhecido: frobnicate\n"), usage};
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("create"), QStringLiteral("@OUT/x.bck"),
                           QStringLiteral("@OUT"), QStringLiteral("--turbo")}
            << 2 << true
            << QStringList{QStringLiteral("erro: opção desconhecida ou sem valor: --turbo\n"),
                           usage};
        QTest::newRow("unknown level")
            << QStringList{QStringLiteral("create"), QStringLiteral("@OUT/x.bck"),
                           QStringLiteral("@OUT"), QStringLiteral("--level"),
                           QStringLiteral("turbo")}
            << 2 << true
            << QStringList{QStringLiteral("erro: valor inválido para --level: turbo\n")};
        QTest::newRow("threads out of range")
            << QStringList{QStringLiteral("extract"), QStringLiteral("@ARCHIVE"),
                           QStringLiteral("@OUT"), QStringLiteral("--threads"), QStringLiteral("0")}
            << 2 << true << QStringList{QStringLiteral("erro: valor inválido para --threads: 0\n")};
        QTest::newRow("create without a mask")
            << QStringList{QStringLiteral("create"), QStringLiteral("@OUT/x.bck")} << 2 << true
            << QStringList{QStringLiteral("erro: faltam argumentos\n")};
        QTest::newRow("verify with two archives")
            << QStringList{QStringLiteral("verify"), QStringLiteral("@ARCHIVE"),
                           QStringLiteral("@MISSING")}
            << 2 << true << QStringList{QStringLiteral("erro: argumentos a mais: @MISSING\n")};
        // Each command that reads an archive fails with 1 and the same message for a missing one.
        // extract also needs its output folder.
        for (const QString& command :
             {QStringLiteral("list"), QStringLiteral("verify"), QStringLiteral("extract")}) {
            QStringList args{command, QStringLiteral("@MISSING")};
            if (command == QLatin1String("extract"))
                args.append(QStringLiteral("@OUT"));
            QTest::addRow("%s of a missing archive", qPrintable(command))
                << args << 1 << true
                << QStringList{QStringLiteral("erro: o arquivo de back-up @MISSING não existe\n")};
        }
        QTest::newRow("verify of a cut archive")
            << QStringList{QStringLiteral("verify"), QStringLiteral("@CUT")} << 1 << true
            << QStringList{QStringLiteral("inválido: "), QStringLiteral("está cortado"),
                           QStringLiteral("problema(s); o arquivo de back-up está danificado\n")};
        QTest::newRow("extract of a cut archive")
            << QStringList{QStringLiteral("extract"), QStringLiteral("@CUT"),
                           QStringLiteral("@OUT")}
            << 1 << true
            << QStringList{QStringLiteral("erro 1: não foi possível ler ou gravar um arquivo\n"),
                           QStringLiteral("está cortado")};
        QTest::newRow("verify of another kind of file")
            << QStringList{QStringLiteral("verify"), QStringLiteral("@FOREIGN")} << 1 << true
            << QStringList{QStringLiteral("inválido: "),
                           QStringLiteral("o arquivo de back-up está danificado")};
        QTest::newRow("extract of another kind of file")
            << QStringList{QStringLiteral("extract"), QStringLiteral("@FOREIGN"),
                           QStringLiteral("@OUT")}
            << 1 << true
            << QStringList{QStringLiteral("erro: não foi possível ler o cabeçalho do arquivo de "
                                          "back-up: não é um back-up do Velkora ou está "
                                          "danificado\n")};
        QTest::newRow("verify of a good archive")
            << QStringList{QStringLiteral("verify"), QStringLiteral("@ARCHIVE")} << 0 << false
            << QStringList{QStringLiteral("@ARCHIVE: OK, 2 entrada(s), ")};
        QTest::newRow("extract of a good archive")
            << QStringList{QStringLiteral("extract"), QStringLiteral("@ARCHIVE"),
                           QStringLiteral("@OUT")}
            << 0 << false << QStringList{QStringLiteral("1 arquivo(s) restaurado(s) em @OUT\n")};
    }

    void messages() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(bool, onErrorOutput);
        QFETCH(QStringList, said);
        QTemporaryDir dir;
        // Each row gets fresh files, and the placeholders become these paths in the arguments and
        // in the expected text alike, so messages that quote a path can be matched.
        const QHash<QString, QString> paths = {
            {QStringLiteral("@ARCHIVE"), dir.filePath(QStringLiteral("bom.bck"))},
            {QStringLiteral("@MISSING"), dir.filePath(QStringLiteral("sumiu.bck"))},
            {QStringLiteral("@FOREIGN"), dir.filePath(QStringLiteral("foto.bck"))},
            {QStringLiteral("@CUT"), dir.filePath(QStringLiteral("cortado.bck"))},
            {QStringLiteral("@OUT"), dir.filePath(QStringLiteral("saida"))}};
        writeFile(paths[QStringLiteral("@ARCHIVE")], m_earlier);
        // Eight fixed bytes that the tool must reject as a backup.
        writeFile(paths[QStringLiteral("@FOREIGN")], QByteArray("\x89PNG\r\n\x1a\n", 8));
        // The good archive without its last 20 bytes.
        writeFile(paths[QStringLiteral("@CUT")], m_earlier.left(m_earlier.size() - 20));
        const auto placed = [&paths](QString text) {
            for (auto it = paths.cbegin(); it != paths.cend(); ++it)
                text.replace(it.key(), it.value());
            return text;
        };
        QStringList actual;
        for (const QString& arg : args)
            actual.append(placed(arg));

        const Run run = bck(actual);
        QCOMPARE(run.exitCode, exitCode);
        // Each fragment is looked for only in the stream the row names, while the failure message
        // shows both streams.
        const QString& shown = onErrorOutput ? run.err : run.out;
        for (const QString& text : said)
            QVERIFY2(shown.contains(placed(text)), qPrintable(run.out + run.err));
        // Refused arguments or a missing archive leave no folder behind.
        if (exitCode == 2 || args.contains(QStringLiteral("@MISSING")))
            QVERIFY(!QFileInfo::exists(paths[QStringLiteral("@OUT")]));
    }

    // The help names commands and options as scripts call them; every other
    // word is Portuguese.
    void helpIsInPortuguese() {
        const Run run = bck({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QString words = run.out;
        // Removes option names and the command and level words, which stay in English because
        // scripts call them; the rest is checked word by word.
        words.remove(QRegularExpression(QStringLiteral("--[a-z-]+")));
        words.remove(QRegularExpression(
            QStringLiteral("\\b(velkora-bck|create|list|verify|extract|fastest|none|default|"
                           "max|bck)\\b")));
        static const QSet<QString> english = {
            QStringLiteral("usage"),    QStringLiteral("archive"),  QStringLiteral("folder"),
            QStringLiteral("mask"),     QStringLiteral("file"),     QStringLiteral("files"),
            QStringLiteral("the"),      QStringLiteral("of"),       QStringLiteral("and"),
            QStringLiteral("is"),       QStringLiteral("are"),      QStringLiteral("its"),
            QStringLiteral("with"),     QStringLiteral("for"),      QStringLiteral("to"),
            QStringLiteral("in"),       QStringLiteral("or"),       QStringLiteral("that"),
            QStringLiteral("every"),    QStringLiteral("blocks"),   QStringLiteral("block"),
            QStringLiteral("exit"),     QStringLiteral("status"),   QStringLiteral("done"),
            QStringLiteral("failed"),   QStringLiteral("wrong"),    QStringLiteral("arguments"),
            QStringLiteral("warnings"), QStringLiteral("left"),     QStringLiteral("out"),
            QStringLiteral("stored"),   QStringLiteral("checksum"), QStringLiteral("size"),
            QStringLiteral("after"),    QStringLiteral("first"),    QStringLiteral("kept"),
            QStringLiteral("beside"),   QStringLiteral("takes"),    QStringLiteral("subfolders"),
            QStringLiteral("may"),      QStringLiteral("hold"),     QStringLiteral("name"),
            QStringLiteral("whose"),    QStringLiteral("path"),     QStringLiteral("error"),
            QStringLiteral("output"),   QStringLiteral("listed"),   QStringLiteral("renamed")};
        QStringList found;
        // Splits on any run of non-word characters and compares in lower case, so "Usage:" counts
        // as "usage".
        for (const QString& word :
             words.split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts))
            if (english.contains(word.toLower()))
                found.append(word);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char(' '))));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
