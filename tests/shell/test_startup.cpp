/*
 * Drives the program's start-up end to end under QtTest. Each test row gets a fresh numbered
 * program folder, a scripted prompt that records every message and modal window instead of showing
 * it, and a recording launcher; it then runs a Startup and checks its Outcome, the finished
 * signal, the windows shown and the files left on disk. Cases that need a separate process, such
 * as a second copy or another user's session, run the shell_start_probe helper through Probe and
 * read the tagged lines it prints. The runtime-folder and alias-file variables are set once in
 * initTestCase. The alias variable is put back after each test, because several tests point it at
 * a file of their own.
 */
#include "../session/session_drivers.h"
#include "recording_launcher.h"

#include "base/app_paths.h"
#include "base/data_folder_lock.h"
#include "base/program_identity.h"
#include "data/alias_config.h"
#include "data/config_keys.h"
#include "data/database.h"
#include "data/profile_file.h"
#include "session/user_store.h"
#include "shell/main_window.h"
#include "shell/splash_window.h"
#include "shell/startup.h"
#include "support/test_files.h"
#include "ui/scripted_prompt.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <optional>

using namespace velkora;
using velkora::shell::SplashWindow;
using velkora::shell::Startup;
using velkora::testing::writeFile;
using velkora::ui::ScriptedPrompt;

namespace {

// One run of the start-up probe in its own process.
class Probe {
public:
    // Starts the probe executable found beside the test binary, with the program folder as its
    // only argument. Stderr is forwarded to the test log, while stdout stays captured for lines().
    Probe(const QString& programDir, const QProcessEnvironment& env) {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/shell_start_probe"),
                        {programDir});
    }
    // Kills a probe that is still running when it goes out of scope, then waits for it, so no
    // child outlives its test. secondCopyEndsWithoutWindows relies on this to make the first copy
    // vanish abruptly.
    ~Probe() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Appends whatever stdout is available now to the buffer kept across calls, then splits all of
    // it. Repeated polls inside QTRY_ macros therefore see every line printed so far, not just the
    // newest chunk.
    QStringList lines() {
        m_output += m_process.readAllStandardOutput();
        return QString::fromUtf8(m_output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    // Everything read from stdout so far; it only grows.
    QByteArray m_output;
};

} // namespace

// Slots with a _data companion run once per row, with init and cleanup around each row.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_scope.reset(); }
    void init();
    void cleanup();

    void splashWindow();
    void privateFolder_data();
    void privateFolder();
    void startsWithMainWindow();
    void cancelledLoginEnds();
    void databaseFailureEnds();
    void refusedDatabaseEnds_data();
    void refusedDatabaseEnds();
    void silentServerEnds();
    void unreadableSettingsAreReported();
    void dataFolderHeldWhileRunning();
    void restoreInProgressEnds();
    void closingTheSplashEnds_data();
    void closingTheSplashEnds();
    void secondCopyEndsWithoutWindows();
    void standardButtonsInPortuguese();
    void drawerOnlyForANewInstallation_data();
    void drawerOnlyForANewInstallation();

private:
    // Holds the shared alias file and one numbered program folder per test row.
    QTemporaryDir m_dir;
    // Passed as XDG_RUNTIME_DIR, so the instance lock lives here and not in the user's real
    // runtime folder.
    QTemporaryDir m_runtime;
    QString m_program;
    QString m_aliases;
    // Records messages and answers modal windows in the order handlers were queued with onModal;
    // cleared in init.
    ScriptedPrompt m_prompt;
    // Keeps m_prompt installed as the active prompt from initTestCase until cleanupTestCase resets
    // it.
    std::optional<ui::ScopedPrompt> m_scope;
    RecordingLauncher m_launcher;
    // Counts rows so each one gets folder 1, 2, 3 and so on, keeping one row's files away from the
    // next.
    int m_case = 0;
};

void TestStartup::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(m_runtime.isValid());
    // A lock folder of our own, so a Velkora running on this machine does not
    // interfere; and an empty alias file, so the database is the default one
    // beside the program.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    m_aliases = m_dir.filePath(QStringLiteral("aliases.ini"));
    writeFile(m_aliases, "");
    qputenv("VELKORA_ALIASES", QFile::encodeName(m_aliases));
    // Emplaced last, after the environment is set, so every test's messages go to the scripted
    // prompt.
    m_scope.emplace(m_prompt);
}

void TestStartup::init() {
    // Pre-increment, so the first row uses folder 1. AppPaths and the current directory both point
    // here, and the expected messages below show relative alias paths resolved under this folder.
    m_program = m_dir.filePath(QString::number(++m_case));
    QVERIFY(QDir().mkpath(m_program));
    AppPaths::setProgramDir(m_program);
    QDir::setCurrent(m_program);
    // Each program folder gets a valid LOGO.PNG image before the test body runs.
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QVERIFY(logo.save(m_program + QStringLiteral("/LOGO.PNG")));
    m_prompt.clear();
}

// Closes the main database so the next row opens its own. It also restores the alias variable,
// which databaseFailureEnds, refusedDatabaseEnds and silentServerEnds redirect to a per-folder
// file.
void TestStartup::cleanup() {
    data::Database::closeMain();
    AppPaths::resetProgramDir();
    qputenv("VELKORA_ALIASES", QFile::encodeName(m_aliases));
}

// Checks the splash's fixed form: its name, size, frameless flag, label text and two timers, one a
// single-shot start delay and one a repeating blink.
void TestStartup::splashWindow() {
    SplashWindow splash;
    QCOMPARE(splash.objectName(), QStringLiteral("TFormInicial"));
    QCOMPARE(splash.size(), QSize(388, 178));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    auto* label = splash.findChild<QLabel*>(QStringLiteral("Label1"));
    QCOMPARE(label->text(), QStringLiteral("AGUARDE CARREGANDO..."));
    auto* startTimer = splash.findChild<QTimer*>(QStringLiteral("Timer1"));
    auto* blinkTimer = splash.findChild<QTimer*>(QStringLiteral("Timer2"));
    QCOMPARE(startTimer->interval(), 3500);
    QVERIFY(startTimer->isSingleShot());
    QCOMPARE(blinkTimer->interval(), 500);

    splash.start();
    QVERIFY(splash.isVisible());
    QVERIFY(startTimer->isActive());
    // Waits for the blink timer to hide the label and then show it again, proving that it toggles
    // rather than hiding once.
    QTRY_VERIFY(label->isHidden()); // blinking
    QTRY_VERIFY(!label->isHidden());
    // finish must stop both timers and hide the window; the splash on its own raises no message.
    splash.finish();
    QVERIFY(!splash.isVisible());
    QVERIFY(!startTimer->isActive());
    QVERIFY(!blinkTimer->isActive());
    QVERIFY(m_prompt.records().isEmpty());
}

// Three states of the PRIV path before preparePrivateDir runs: absent, already a folder, or a
// plain file with that name.
void TestStartup::privateFolder_data() {
    QTest::addColumn<QString>("before"); // "", "folder" or "file"
    QTest::addColumn<bool>("ok");
    QTest::newRow("created when missing") << "" << true;
    QTest::newRow("already there") << "folder" << true;
    QTest::newRow("a file in the way") << "file" << false;
}

void TestStartup::privateFolder() {
    QFETCH(QString, before);
    QFETCH(bool, ok);
    if (before == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(AppPaths::privDir()));
    else if (before == QLatin1String("file"))
        writeFile(AppPaths::privDir(), "x");

    SplashWindow splash;
    // A plain file in the way makes preparation return false, and PRIV is then not a folder.
    QCOMPARE(splash.preparePrivateDir(), ok);
    QCOMPARE(QFileInfo(m_program + QStringLiteral("/PRIV")).isDir(), ok);
    if (ok) {
        QVERIFY(m_prompt.records().isEmpty());
    } else {
        // On failure exactly one message is recorded, with this fixed text.
        QCOMPARE(m_prompt.texts(),
                 QStringList{QStringLiteral("Não foi possível criar o sub-diretório MeuSubDir.")});
    }
}

void TestStartup::startsWithMainWindow() {
    // A new installation: the first administrator, then the business date
    // with the login on top of it.
    bool loginShown = false;
    // Handlers are queued in order: first administrator, business date, then login. The date
    // driver receives a check on loginShown, which only the third handler sets.
    m_prompt.onModal([](QDialog& d) {
        return session_drivers::firstAdministrator(
            d, QStringLiteral("Dona Rosa"), QStringLiteral("rosa"), QStringLiteral("segredo"));
    });
    m_prompt.onModal([&](QDialog& d) {
        return session_drivers::businessDate(
            d, [&] { return loginShown; }, QStringLiteral("16122026"), "btnConfirma");
    });
    m_prompt.onModal([&](QDialog& d) {
        loginShown = true;
        return session_drivers::logIn(d, QStringLiteral("rosa"), QStringLiteral("segredo"));
    });

    // The second argument is the splash delay used before the session windows; 20 keeps this test
    // quick.
    Startup startup(m_launcher, 20);
    QSignalSpy finished(&startup, &Startup::finished);
    // begin returns Running with the splash still up. By then the application name, date format,
    // PRIV folder and default database under DADOS are in place, but there is no main window yet.
    QCOMPARE(startup.begin(), Startup::Outcome::Running);
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Velkora"));
    QCOMPARE(QLocale().dateFormat(QLocale::ShortFormat), QStringLiteral("dd/MM/yyyy"));
    QVERIFY(QFileInfo(m_program + QStringLiteral("/PRIV")).isDir());
    QVERIFY(data::Database::hasMain());
    QVERIFY(QFile::exists(m_program + QStringLiteral("/DADOS/velkora.db")));
    QVERIFY(startup.splash()->isVisible());
    QVERIFY(!startup.mainWindow());

    // The main window appears only after the delay and the queued session windows have run.
    QTRY_VERIFY(startup.mainWindow());
    shell::MainWindow* main = startup.mainWindow();
    QVERIFY(main->isVisible());
    QVERIFY(main->windowState() & Qt::WindowMaximized);
    QVERIFY(!startup.splash()->isVisible());
    auto* dateLabel = main->findChild<QLabel*>(QStringLiteral("Label52"));
    // QTRY_ is used because the date label can be filled after the window is already visible.
    QTRY_COMPARE(dateLabel->text(), QStringLiteral("16/12/2026"));

    QStringList windows;
    for (const auto& r : m_prompt.records())
        windows.append(r.caption);
    // The login, opened on top of the date window, returns before it does.
    QCOMPARE(windows, (QStringList{QStringLiteral("TfrmUsuario"), QStringLiteral("TFLogin"),
                                   QStringLiteral("TfrmData")})); // recorded as each returns
    QVERIFY(!m_prompt.hasUnexpected());
    // The administrator created here gets access level S, and SBcaixa is visible on this new
    // installation.
    QCOMPARE(main->accessLevel(), QStringLiteral("S"));
    QVERIFY(!main->findChild<QToolButton*>(QStringLiteral("SBcaixa"))->isHidden());
    // The logoff action shows the login name in upper case.
    QCOMPARE(main->findChild<QAction*>(QStringLiteral("Logoffde1"))->text(),
             QStringLiteral("Logoff de: ROSA"));
    QFile ini(m_program + QStringLiteral("/DADOS/CONFIG.INI"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The chosen business date is written to CONFIG.INI under DADOS.
    QVERIFY(ini.readAll().contains("DATA=16/12/2026"));

    // Answers No to the question raised on closing. Close then ends the session synchronously:
    // finished fires once with code 0, and nothing was handed to the launcher.
    m_prompt.answer(ui::Answer::No);
    main->close();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.constFirst().constFirst().toInt(), 0);
    QVERIFY(m_launcher.started.isEmpty());
}

void TestStartup::cancelledLoginEnds() {
    {
        // Scoped so the store is gone before closeMain; the account makes Startup skip the
        // first-administrator window.
        session::UserStore users(data::Database::main());
        QVERIFY(!users.addAccount(QStringLiteral("Dona Rosa"), QStringLiteral("ROSA"),
                                  QStringLiteral("a"), QStringLiteral("a"), true));
    }
    // Closed again so that Startup opens the database itself, as on a real start.
    data::Database::closeMain();
    bool cancelled = false;
    // The date driver gets the cancelled flag, so it reacts only after the login on top of it was
    // cancelled.
    m_prompt.onModal([&](QDialog& d) {
        return session_drivers::businessDate(
            d, [&] { return cancelled; }, QString(), "btnConfirma");
    });
    // Shows the login window, clicks its Cancel button and passes the dialog's resulting code back
    // as the modal result.
    m_prompt.onModal([&](QDialog& d) {
        d.show();
        session_drivers::click(d, "btnCancelar");
        cancelled = true;
        return d.result();
    });
    Startup startup(m_launcher, 0);
    QSignalSpy finished(&startup, &Startup::finished);
    QCOMPARE(startup.begin(), Startup::Outcome::Running);
    QTRY_COMPARE(finished.count(), 1);
    // mainWindow exists here but was never shown.
    QVERIFY(!startup.mainWindow()->isVisible());
    // Nothing asked about a backup, nothing started, no date written.
    QCOMPARE(m_prompt.texts(), QStringList());
    QVERIFY(m_launcher.started.isEmpty());
    // The absence of CONFIG.INI proves the date was never saved.
    QVERIFY(!QFile::exists(m_program + QStringLiteral("/DADOS/CONFIG.INI")));
}

void TestStartup::closingTheSplashEnds_data() {
    QTest::addColumn<bool>("whileOpening");
    QTest::newRow("once the database is open") << false;
    QTest::newRow("while the database is being opened") << true;
}

void TestStartup::closingTheSplashEnds() {
    QFETCH(bool, whileOpening);
    // With whileOpening, the splash is closed from the databaseOpening handler, inside begin.
    // Otherwise it is closed after begin returns, well within the 60000 delay.
    Startup startup(m_launcher, whileOpening ? 0 : 60000);
    QSignalSpy finished(&startup, &Startup::finished);
    if (whileOpening)
        connect(&startup, &Startup::databaseOpening, this,
                [&] { QVERIFY(startup.splash()->close()); });
    QCOMPARE(startup.begin(), Startup::Outcome::Running);
    if (!whileOpening)
        QVERIFY(startup.splash()->close());
    // Either way, finished arrives once with code 0 and the start timer is stopped.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.constFirst().constFirst().toInt(), 0);
    QVERIFY(!startup.splash()->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
    // The main window never follows: with the splash's delay stopped, only
    // work already posted could still open it, so run all of it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(!startup.mainWindow());
}

void TestStartup::databaseFailureEnds() {
    // The database would have to live below a plain file.
    writeFile(m_program + QStringLiteral("/blocker"), "x");
    const QString aliases = m_program + QStringLiteral("/aliases.ini");
    // The relative path puts DADOS beneath blocker, a plain file, so the folder cannot be created
    // and opening fails.
    writeFile(aliases, "[Velkora]\ndriver=sqlite\npath=blocker/DADOS/velkora.db\n");
    qputenv("VELKORA_ALIASES", QFile::encodeName(aliases));

    Startup startup(m_launcher, 20);
    // Failed comes straight back from begin. It leaves one error message captioned with the
    // program name, a hidden splash with its start timer stopped, and no main window.
    QCOMPARE(startup.begin(), Startup::Outcome::Failed);
    QCOMPARE(m_prompt.records().size(), 1);
    const auto& r = m_prompt.records().constFirst();
    QCOMPARE(r.caption, QStringLiteral("Velkora"));
    QCOMPARE(r.icon, ui::Icon::Error);
    QVERIFY(!r.text.isEmpty());
    QVERIFY(!startup.splash()->isVisible());
    QVERIFY(!startup.splash()->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
    QVERIFY(!startup.mainWindow());
}

// Each row names a setup and the start of the expected error. {program} is replaced with that
// row's program folder.
void TestStartup::refusedDatabaseEnds_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // how the message starts
    QTest::newRow("alias naming a missing file")
        << "wrong alias"
        << "O banco de dados não foi encontrado:\n{program}/loja/velkora.db";
    QTest::newRow("another program's database")
        << "foreign"
        << "O arquivo {program}/DADOS/velkora.db não é um banco de dados do Velkora";
    QTest::newRow("damaged database")
        << "damaged"
        << "O banco de dados está danificado. Restaure o último Back-up (Ferramentas ▸ Backup).";
}

void TestStartup::refusedDatabaseEnds() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    message.replace(QStringLiteral("{program}"), m_program);
    const QString dados = m_program + QStringLiteral("/DADOS");
    const QString file = dados + QStringLiteral("/velkora.db");
    // The alias names loja/velkora.db in a folder that exists but holds no file; the start must
    // not create that file.
    if (kind == QLatin1String("wrong alias")) {
        const QString aliases = m_program + QStringLiteral("/aliases.ini");
        writeFile(aliases, "[Velkora]\npath=loja/velkora.db\n");
        QVERIFY(QDir().mkpath(m_program + QStringLiteral("/loja")));
        qputenv("VELKORA_ALIASES", QFile::encodeName(aliases));
    } else {
        // The other rows build a real database at the default path through a separate connection
        // named maker, scoped so it is closed before Startup runs.
        data::AliasConfig config;
        config.sqlitePath = file;
        {
            data::Database db(config, QStringLiteral("maker"));
            QSqlQuery q(db.sql());
            // Fills pedidos with 20000 rows through a recursive CTE, making the file large enough
            // that overwriting its middle damages stored pages.
            QVERIFY(q.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                "INSERT INTO pedidos (codigo, nome, tipo, fechado) SELECT i, 'CLIENTE ' || i, "
                "'BALCAO', 'SIM' FROM n")));
            // Dropping velkora_schema leaves a valid SQLite file that the start must still refuse
            // as not its own.
            if (kind == QLatin1String("foreign"))
                QVERIFY(q.exec(QStringLiteral("DROP TABLE velkora_schema")));
        }
        // Overwrites 4096 bytes at the middle of the file, after the connection is closed.
        if (kind == QLatin1String("damaged")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(f.size() / 2));
            QVERIFY(f.write(QByteArray(4096, '\x5A')) == 4096);
        }
    }
    // SHA-256 of the file's bytes, or an empty array when it cannot be opened, so a missing file
    // hashes the same before and after.
    const auto hashOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                   : QByteArray();
    };
    // The database's files but its journal: reading a database kept in
    // write-ahead-log mode makes the (empty) journal files.
    const auto filesIn = [&] {
        QStringList files = QDir(dados).entryList(QDir::Files);
        files.removeAll(QStringLiteral("velkora.db-wal"));
        files.removeAll(QStringLiteral("velkora.db-shm"));
        // The folder lock file is left out too, since the start may create it in DADOS.
        files.removeAll(DataFolderLock::lockFileName());
        return files;
    };
    // Taken before begin, so any write, truncation or new file left by a refused start shows up.
    const QByteArray before = hashOf(file);
    const QStringList filesBefore = filesIn();

    Startup startup(m_launcher, 20);
    QCOMPARE(startup.begin(), Startup::Outcome::Failed);
    QCOMPARE(m_prompt.records().size(), 1);
    const auto& r = m_prompt.records().constFirst();
    QCOMPARE(r.icon, ui::Icon::Error);
    // startsWith, because the message may continue with details; the full text is printed on
    // failure.
    QVERIFY2(r.text.startsWith(message), qPrintable(r.text));
    QVERIFY(!startup.splash()->isVisible());
    QVERIFY(!startup.mainWindow());
    // No main connection is left open after a refusal.
    QVERIFY(!data::Database::hasMain());
    // Nothing was created, changed or removed.
    QCOMPARE(hashOf(file), before);
    QVERIFY(!QFileInfo::exists(m_program + QStringLiteral("/loja/velkora.db")));
    QCOMPARE(filesIn(), filesBefore);
}

void TestStartup::silentServerEnds() {
    // A server that takes the connection and never answers.
    QTcpServer silent;
    // Listens on a free local port. Connections complete in the listen backlog, but nothing is
    // ever written back.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString aliases = m_program + QStringLiteral("/aliases.ini");
    // A PostgreSQL alias for that port, so opening can only end by giving up on the silent server.
    writeFile(aliases, QStringLiteral("[Velkora]\ndriver=postgres\nhost=127.0.0.1\nport=%1\n"
                                      "database=velkora\nuser=caixa\n")
                           .arg(silent.serverPort())
                           .toUtf8());
    qputenv("VELKORA_ALIASES", QFile::encodeName(aliases));

    Startup startup(m_launcher, 20);
    std::optional<bool> splashUp;
    // Records whether the splash was visible when opening began; it must be, so the user sees the
    // splash while the start waits.
    connect(&startup, &Startup::databaseOpening, this,
            [&] { splashUp = startup.splash() && startup.splash()->isVisible(); });
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(startup.begin(), Startup::Outcome::Failed);
    // The whole start, including the wait on the server, must fail within 30 seconds.
    QVERIFY2(waited.elapsed() < 30000, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(splashUp, std::optional<bool>(true));
    QCOMPARE(m_prompt.records().size(), 1);
    const auto& r = m_prompt.records().constFirst();
    QVERIFY2(r.text.startsWith(
                 QStringLiteral(
                     "Não foi possível conectar ao servidor de banco de dados 127.0.0.1 (porta %1")
                     .arg(silent.serverPort())),
             qPrintable(r.text));
    // The message names the alias file and carries a non-empty detail part.
    QVERIFY(r.text.contains(aliases));
    QVERIFY(!r.detail.isEmpty());
    QVERIFY(!startup.splash()->isVisible());
    QVERIFY(!startup.mainWindow());
}

void TestStartup::unreadableSettingsAreReported() {
    // A settings "file" that cannot be read: here a folder in its place.
    const QString ini = m_program + QStringLiteral("/DADOS/CONFIG.INI");
    QVERIFY(QDir().mkpath(ini));
    Startup startup(m_launcher, 20);
    // A settings file that cannot be read is not fatal: begin still returns Running and the main
    // window follows.
    QCOMPARE(startup.begin(), Startup::Outcome::Running);
    QTRY_VERIFY(startup.mainWindow());
    // One message, before the session's windows.
    QCOMPARE(m_prompt.texts().size(), 1);
    const auto& r = m_prompt.records().constFirst();
    QCOMPARE(r.icon, ui::Icon::Warning);
    QVERIFY2(r.text.startsWith(QStringLiteral("Não foi possível ler o arquivo de configurações "
                                              "%1: é uma pasta, não um arquivo.")
                                   .arg(ini)),
             qPrintable(r.text));
    QVERIFY(r.text.contains(QStringLiteral("dados padrão")));
    // The defaults stand in, and the folder is still there, untouched.
    QCOMPARE(startup.mainWindow()->settings().PortaBalcao, QStringLiteral("LPT1"));
    QVERIFY(QFileInfo(ini).isDir());
    // Answers the closing question with No and closes, so the session ends inside the test.
    m_prompt.answer(ui::Answer::No);
    startup.mainWindow()->close();
}

void TestStartup::dataFolderHeldWhileRunning() {
    const QString dados = m_program + QStringLiteral("/DADOS");
    {
        // Scoped because destroying the Startup must release the data folder lock, which is
        // checked after the block.
        Startup startup(m_launcher, 60000);
        QCOMPARE(startup.begin(), Startup::Outcome::Running);
        // Any process of any user on this machine sees the folder in use.
        QVERIFY(DataFolderLock::inUse(dados));
        QVERIFY(!DataFolderLock::tryAcquire(dados, DataFolderLock::Mode::Exclusive));
        // Another reader (a backup) still may share it.
        QVERIFY(DataFolderLock::tryAcquire(dados, DataFolderLock::Mode::Shared));
    }
    // Released once the Startup is destroyed.
    QVERIFY(!DataFolderLock::inUse(dados));

    // A second session (another user, its own runtime folder) on the same
    // data folder: its own lock does not see this one, the folder's does.
    QTemporaryDir otherSession;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A separate runtime folder gives the probe an instance lock of its own, so only the data
    // folder lock can show that both sessions use the same data.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherSession.path());
    env.insert(QStringLiteral("VELKORA_ALIASES"), m_aliases);
    Probe other(m_program, env);
    // Waits up to 30 seconds for the probe's MAIN line.
    QTRY_VERIFY_WITH_TIMEOUT(other.lines().contains(QStringLiteral("MAIN")), 30000);
    // This process's instance lock sees no other copy, yet the data folder is in use by the probe.
    QVERIFY(!InstanceLock::heldElsewhere(kProgramName));
    QVERIFY(DataFolderLock::inUse(dados));
}

void TestStartup::restoreInProgressEnds() {
    const QString dados = m_program + QStringLiteral("/DADOS");
    QVERIFY(QDir().mkpath(dados));
    // An exclusive hold on DADOS, kept for the whole test, stands in the way of the start.
    const auto restore = DataFolderLock::tryAcquire(dados, DataFolderLock::Mode::Exclusive);
    QVERIFY(restore);
    Startup startup(m_launcher, 20);
    // The start fails with one message naming the folder.
    QCOMPARE(startup.begin(), Startup::Outcome::Failed);
    QCOMPARE(m_prompt.records().size(), 1);
    QVERIFY2(
        m_prompt.records().constFirst().text.startsWith(
            QStringLiteral("A pasta de dados %1 está sendo restaurada pelo Back-up").arg(dados)),
        qPrintable(m_prompt.records().constFirst().text));
    // It did not touch the folder being restored.
    QVERIFY(!QFileInfo::exists(dados + QStringLiteral("/velkora.db")));
    QVERIFY(!data::Database::hasMain());
}

void TestStartup::secondCopyEndsWithoutWindows() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Both probes share this test's runtime folder, and so share the instance lock, while their
    // program folders differ.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QStringLiteral("VELKORA_ALIASES"), m_aliases);
    const QString firstDir = m_program + QStringLiteral("/first");
    const QString secondDir = m_program + QStringLiteral("/second");
    QVERIFY(QDir().mkpath(firstDir));
    QVERIFY(QDir().mkpath(secondDir));

    // Held by unique_ptr so it can be destroyed, and so killed, at a chosen point.
    auto first = std::make_unique<Probe>(firstDir, env);
    QTRY_VERIFY_WITH_TIMEOUT(first->lines().contains(QStringLiteral("MAIN")), 30000);

    {
        Probe second(secondDir, env);
        // The second copy must exit on its own, normally and with code 0.
        QVERIFY(second.process().waitForFinished(30000));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        // This is its whole output: one MESSAGE line with caption, text and the icon as a number,
        // separated by tabs, then zero windows, then the AlreadyRunning outcome.
        QCOMPARE(
            second.lines(),
            (QStringList{QStringLiteral("MESSAGE\tAtenção\tAtenção o programa já está "
                                        "aberto!.\t%1")
                             .arg(int(ui::Icon::Information)),
                         QStringLiteral("WINDOWS\t0"), QStringLiteral("OUTCOME\tAlreadyRunning")}));
        // It did not even create its folders.
        QVERIFY(!QFileInfo::exists(secondDir + QStringLiteral("/PRIV")));
        QVERIFY(!QFileInfo::exists(secondDir + QStringLiteral("/DADOS")));
    }

    // Once the first copy is gone (even killed), the program starts again.
    first.reset();
    Probe third(secondDir, env);
    QTRY_VERIFY_WITH_TIMEOUT(third.lines().contains(QStringLiteral("MAIN")), 30000);
    // lines() is called again; because output accumulates, the OUTCOME line is found alongside
    // MAIN.
    QVERIFY(third.lines().contains(QStringLiteral("OUTCOME\tRunning")));
}

void TestStartup::standardButtonsInPortuguese() {
    // The translation is installed on the whole application, so later standard buttons in this
    // process use these texts.
    QVERIFY(velkora::installBrazilianPortuguese(*QCoreApplication::instance()));
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Sim"));
    QCOMPARE(box.button(QDialogButtonBox::No)->text(), QStringLiteral("&Não"));
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
}

void TestStartup::drawerOnlyForANewInstallation_data() {
    QTest::addColumn<bool>("databaseBefore");
    QTest::addColumn<QByteArray>("settingsBefore");
    QTest::addColumn<QString>("usedAfter"); // [CAIXA] USAR; null: still missing
    // A database created by this start sets USAR to SIM unless the settings file already says NAO;
    // an existing database leaves USAR absent.
    QTest::newRow("new installation") << false << QByteArray() << QStringLiteral("SIM");
    QTest::newRow("new database, settings kept")
        << false << QByteArray("[EMPRESA]\nNOME=Cantina\n") << QStringLiteral("SIM");
    QTest::newRow("turned off by hand before the first start")
        << false << QByteArray("[CAIXA]\nUSAR=NAO\n") << QStringLiteral("NAO");
    QTest::newRow("existing data") << true << QByteArray("[EMPRESA]\nNOME=Cantina\n") << QString();
    QTest::newRow("existing data, no settings file") << true << QByteArray() << QString();
}

// The start that creates the database turns the cash drawer on; a database
// that was already there keeps the drawer off until someone turns it on.
void TestStartup::drawerOnlyForANewInstallation() {
    QFETCH(bool, databaseBefore);
    QFETCH(QByteArray, settingsBefore);
    QFETCH(QString, usedAfter);
    if (databaseBefore) {
        // Opening and closing through the same alias resolution creates the database before
        // Startup, so the start finds existing data.
        data::Database::openMain(data::AliasConfig::resolve());
        data::Database::closeMain();
    }
    // An empty array means no settings file is written at all.
    if (!settingsBefore.isEmpty())
        writeFile(AppPaths::configIniPath(), settingsBefore);
    {
        // The long delay keeps the session windows away, so only begin's own work is checked; the
        // block destroys the Startup before the file is read.
        Startup startup(m_launcher, 60000);
        QCOMPARE(startup.begin(), Startup::Outcome::Running);
        QVERIFY(data::Database::hasMain());
    }
    const data::ProfileFile::Values ini = data::ProfileFile::config().read();
    QCOMPARE(data::config::kDrawerInUse.isIn(ini), !usedAfter.isNull());
    if (!usedAfter.isNull())
        QCOMPARE(data::config::kDrawerInUse.read(ini), usedAfter);
    // Settings already in the file survive the start's write.
    if (settingsBefore.contains("NOME"))
        QCOMPARE(data::config::kCompanyName.read(ini), QStringLiteral("Cantina"));
    // None of these starts raises a message.
    QVERIFY(m_prompt.records().isEmpty());
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
