// The close request of Atualizar reaching a running main window.
#include "../session/session_drivers.h"
#include "../shell/recording_launcher.h"
#include "test_files.h"

#include "base/app_paths.h"
#include "base/close_request_channel.h"
#include "data/database.h"
#include "shell/close_request_listener.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "ui/scripted_prompt.h"
#include "updater/close_request.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using namespace velkora;
using velkora::shell::CloseRequestListener;
using velkora::shell::MainWindow;
using velkora::shell::Startup;
using velkora::ui::Answer;
using velkora::ui::ScriptedPrompt;

// Drives one close request through the whole program: a real Startup brings up the main window
// through its login dialogs, then updater::sendCloseRequest must end the run with exit code 0, one
// backup question and, only on Yes, the Back-Up program started. The other tests talk to a
// CloseRequestListener's local channel directly.
class TestCloseRequest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every test. The order matters: the alias variable and program folder are
    // set before anything asks AppPaths for a path, and the config file is written under that
    // folder before the scoped prompt is installed for the rest of the run.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The database beside the program, whatever this machine's alias file says.
        m_aliases = m_dir.filePath(QStringLiteral("aliases.ini"));
        // An empty alias file, which VELKORA_ALIASES is pointed at on the next line.
        writeFile(m_aliases, {});
        qputenv("VELKORA_ALIASES", QFile::encodeName(m_aliases));
        AppPaths::setProgramDir(m_dir.path());
        // Relative paths now resolve inside the temporary folder; staleSocketIsReplaced relies on
        // this when it creates a file named after the server.
        QDir::setCurrent(m_dir.path());
        // No company picture: the window opens without asking anything.
        writeFile(AppPaths::configIniPath(), "[EMPRESA]\nIMAGEM=\n");
        // m_scope is an optional so the ScopedPrompt can be built here, after m_prompt exists, and
        // destroyed in cleanupTestCase before the program folder is reset.
        m_scope.emplace(m_prompt);
    }
    void cleanupTestCase() {
        // The main database is closed before the prompt scope and program folder it was opened
        // under go away.
        data::Database::closeMain();
        m_scope.reset();
        AppPaths::resetProgramDir();
    }
    void init() {
        // Each test starts with no open main database, an empty prompt script and no recorded
        // launches, so the Startup in closesLikeTheCloseBox opens its own database.
        data::Database::closeMain();
        m_prompt.clear();
        m_launcher.started.clear();
    }

    void closesLikeTheCloseBox_data();
    void closesLikeTheCloseBox();
    void otherTalkIsIgnored();
    void staleSocketIsReplaced();

private:
    // Program folder and current directory for the whole run; it is removed when the test object
    // is destroyed.
    QTemporaryDir m_dir;
    QString m_aliases;
    ScriptedPrompt m_prompt;
    std::optional<ui::ScopedPrompt> m_scope;
    // Records the names of programs the window asks to start instead of starting them; compared
    // with the "started" column.
    RecordingLauncher m_launcher;
};

// Yes to the backup question must start exactly the Back-Up program; No must start nothing.
void TestCloseRequest::closesLikeTheCloseBox_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("started");
    QTest::newRow("backup first") << Answer::Yes << QStringList{QStringLiteral("Back-Up")};
    QTest::newRow("no backup") << Answer::No << QStringList();
}

void TestCloseRequest::closesLikeTheCloseBox() {
    QFETCH(Answer, answer);
    QFETCH(QStringList, started);
    // Velkora as it starts: the splash, the database, then the main window.
    Startup startup(m_launcher, 20);
    // The first argument of the first finished signal is the exit code, checked for 0 once the
    // request is handled.
    QSignalSpy finished(&startup, &Startup::finished);
    QCOMPARE(startup.begin(), Startup::Outcome::Running);
    // Someone logs in (the first administrator on the first run) and
    // confirms the business date.
    bool loggedIn = false;
    bool dated = false;
    // Answers each modal dialog by its object name. TfrmUsuario creates the first administrator
    // and TFLogin logs in and sets loggedIn. Any other dialog is taken as the business date, and
    // its driver gets a check that login came first.
    const auto sessionStep = [&](QDialog& d) {
        if (d.objectName() == QLatin1String("TfrmUsuario"))
            return session_drivers::firstAdministrator(
                d, QStringLiteral("Dona Rosa"), QStringLiteral("rosa"), QStringLiteral("segredo"));
        if (d.objectName() == QLatin1String("TFLogin")) {
            loggedIn = true;
            return session_drivers::logIn(d, QStringLiteral("rosa"), QStringLiteral("segredo"));
        }
        const int result = session_drivers::businessDate(
            d, [&] { return loggedIn; }, QString(), "btnConfirma");
        dated = true;
        return result;
    };
    // Queues the same step three times, once for each dialog the first run is expected to show.
    for (int i = 0; i < 3; ++i)
        m_prompt.onModal(sessionStep);
    // QTRY keeps the event loop running, so the queued dialogs are answered while this waits.
    QTRY_VERIFY(startup.mainWindow());
    QTRY_VERIFY(dated);
    QVERIFY(startup.mainWindow()->isVisible());
    // The login answers are dropped, so the only prompt recorded below is the one the close
    // request raises.
    m_prompt.clear();

    // The row's answer must be scripted before the request is sent, because the backup question
    // comes while the request is being handled.
    m_prompt.answer(answer);
    updater::sendCloseRequest(this);
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.constFirst().constFirst().toInt(), 0);
    QVERIFY(!startup.mainWindow()->isVisible());
    // Exactly one prompt, the backup question; hasUnexpected catches any dialog the script did not
    // plan for.
    QCOMPARE(m_prompt.records().size(), 1);
    QCOMPARE(m_prompt.records().first().text,
             QStringLiteral("Deseja Fazer Backup da Base de Dados?"));
    QVERIFY(!m_prompt.hasUnexpected());
    QCOMPARE(m_launcher.started, started);
}

// Uses a bare MainWindow with its own listener and no Startup, so only how the channel handles
// foreign input is exercised.
void TestCloseRequest::otherTalkIsIgnored() {
    MainWindow window(m_launcher);
    // Parented to the window, so it is deleted with it when the test returns.
    auto* listener = new CloseRequestListener(&window);
    window.show();
    QSignalSpy requested(listener, &CloseRequestListener::closeRequested);

    // Talk the channel does not know is read and the client dropped at once
    // (well before the idle client's timeout), with no request raised.
    for (const QByteArray& talk :
         {QByteArray("FECHAR\n"), QByteArray("CLOSE NOW\n"), QByteArray(100'000, 'x')}) {
        QLocalSocket socket;
        socket.connectToServer(CloseRequestChannel::serverName());
        QVERIFY(socket.waitForConnected(2000));
        socket.write(talk);
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, 2000);
        QVERIFY(requested.isEmpty());
    }

    // A request cut short is held, unread, until the rest comes; leaving
    // then raises nothing either.
    auto* server = listener->findChild<QLocalServer*>();
    QVERIFY(server);
    // Sums the bytes waiting unread on every accepted socket. A total of 5 after writing "CLOSE"
    // shows the partial line was left in the buffer, not consumed.
    const auto heldBytes = [server] {
        qint64 held = 0;
        for (const QLocalSocket* s : server->findChildren<QLocalSocket*>())
            held += s->bytesAvailable();
        return held;
    };
    QLocalSocket partial;
    partial.connectToServer(CloseRequestChannel::serverName());
    QVERIFY(partial.waitForConnected(2000));
    partial.write("CLOSE");
    QTRY_COMPARE(heldBytes(), qint64(5));
    QCOMPARE(partial.state(), QLocalSocket::ConnectedState);
    partial.disconnectFromServer();
    // The accepted socket is gone once the client leaves, so the held partial request was dropped
    // without being handled.
    QTRY_VERIFY(server->findChildren<QLocalSocket*>().isEmpty());

    // After all this talk there is no request signal, the window is still shown, and no prompt was
    // raised.
    QVERIFY(requested.isEmpty());
    QVERIFY(window.isVisible());
    QVERIFY(m_prompt.records().isEmpty());
}

void TestCloseRequest::staleSocketIsReplaced() {
    // A copy killed earlier left its socket file behind.
    {
        QLocalServer dead;
        QVERIFY(dead.listen(CloseRequestChannel::serverName()));
    }
    // If destroying the server removed its file, a plain file of that name is created in the
    // current directory, so a file of that name is present either way.
    QFile leftover(CloseRequestChannel::serverName());
    if (!leftover.exists())
        QVERIFY(leftover.open(QIODevice::WriteOnly));
    MainWindow window(m_launcher);
    auto* listener = new CloseRequestListener(&window);
    // The listener must still get the name and listen, despite the file already there.
    QVERIFY(listener->isListening());
}

QTEST_MAIN(TestCloseRequest)
#include "test_close_request.moc"
