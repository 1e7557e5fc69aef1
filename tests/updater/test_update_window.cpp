/*
 * Tests the update window end to end against a LocalHttpServer on this machine. Before each test,
 * init makes a temporary program folder with all four programs installed as an old shell script.
 * The server serves their new builds plus a VERSAO description signed with the test key.
 * openWindow writes the settings file beside them, and the clock is fixed so the archive name is
 * known in advance. A good run must replace every program, archive the data first and send a close
 * request over the local channel. A failed one must leave the old programs and only the settings
 * file.
 */
#include "../support/file_permissions_obeyed.h"
#include "local_http_server.h"
#include "test_files.h"

#include "backup/engine/backup_archive.h"
#include "base/app_paths.h"
#include "base/clock.h"
#include "base/close_request_channel.h"
#include "ui/scripted_prompt.h"
#include "updater/release_manifest.h"
#include "updater/signing.h"
#include "updater/update_run.h"
#include "updater/update_settings.h"
#include "updater/update_texts.h"
#include "updater/update_window.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>
#include <memory>
#include <optional>

using namespace velkora;
using namespace velkora::updater;
using Behaviour = LocalHttpServer::Behaviour;

namespace {

// Velkora's build size. With the three other programs of kOtherBuildBytes each, one download
// totals 2,500,000 + 3 × 100,000 = 2,800,000 bytes, the total the progress texts must show.
constexpr qint64 kBuildBytes = 2'500'000;
constexpr qint64 kOtherBuildBytes = 100'000; // each of the three other programs
const QByteArray kOldProgram = "#!/bin/sh\necho antigo\n";
const Version kNewVersion{99, 0, 0, 0};
const QByteArray kSettings = "[EMPRESA]\nNOME=Pizzaria Bella\n";
// Carries the day set by Clock::setFixed in init; the second archive of that day gets "-2" before
// the extension.
const QString kArchive = QStringLiteral("antes-da-atualizacao-17-12-2026.bck");

// A runnable new build of exactly kBuildBytes: a script that leaves a mark
// beside itself when started, followed by bytes it never reads.
QByteArray newBuild() {
    // The script writes a file named "iniciado" next to itself when run. The seeded generator
    // gives the same filler bytes on every run, so the size and digest are fixed.
    QByteArray build = "#!/bin/sh\necho novo > \"$(dirname \"$0\")/iniciado\"\nexit 0\n";
    QRandomGenerator random(20261217);
    while (build.size() < kBuildBytes)
        build.append(char(random.bounded(256)));
    return build;
}

// The new build of one of the release's other programs.
QByteArray otherBuild(const QString& name) {
    // Padded to exactly kOtherBuildBytes; the script line itself must stay shorter than that.
    QByteArray build = "#!/bin/sh\necho " + name.toUtf8() + " novo\n";
    build.append(QByteArray(kOtherBuildBytes - build.size(), 'x'));
    return build;
}

// A local channel where Velkora would listen, standing in for it: keeps what
// it is sent.
struct RunningVelkora {
    // Listens on the close request channel in Velkora's place. removeServer first clears any
    // leftover of that name so listen can succeed. Any connection sets connected, and every byte
    // read is appended to received.
    QLocalServer server;
    QByteArray received;
    bool connected = false;

    RunningVelkora() {
        QLocalServer::removeServer(CloseRequestChannel::serverName());
        server.listen(CloseRequestChannel::serverName());
        QObject::connect(&server, &QLocalServer::newConnection, &server, [this] {
            connected = true;
            QLocalSocket* s = server.nextPendingConnection();
            QObject::connect(s, &QLocalSocket::readyRead, &server,
                             [this, s] { received += s->readAll(); });
        });
    }
};

} // namespace

class TestUpdateWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_scope.reset(); }
    void init();
    void cleanup();

    void validSignatureInstallsAndOpens();
    void failuresLeaveTheProgram_data();
    void failuresLeaveTheProgram();
    void noConnection_data();
    void noConnection();
    void unconfigured();
    void noRightsToTheFolder();
    void closingMidDownloadKeepsTheProgram();
    void killedUpdatesLeaveNothingBehind();
    void failedBackupKeepsTheProgram();
    void packageInstallationIsLeftToApt();
    void secondUpdateOfTheDayKeepsTheFirstArchive();
    void programThatCannotBeReplacedPutsTheOthersBack();

private:
    // Writes Atualizar.ini for the server and key and opens the window.
    std::unique_ptr<UpdateWindow>
    openWindow(const QUrl& address, const QByteArray& publicKey,
               const std::function<void(UpdateSettings&)>& adjust = nullptr);
    // Serves the signed description of a release of the builds on the server.
    void publish(const Version& version, const QString& program = QStringLiteral("Velkora"),
                 const QByteArray& secretKey = {});
    // Address of the release description on the current test's server.
    QUrl releaseUrl() const { return m_server->url(QStringLiteral("/VERSAO")); }
    QStringList folderEntries() const;

    // Finds a window child by object name; null if the window has none by that name.
    template <typename T> T* child(UpdateWindow& w, const char* name) {
        return w.findChild<T*>(QLatin1String(name));
    }

    QByteArray m_build;
    // Keyed by program name; publish and the server's routes both read from it.
    QHash<QString, QByteArray> m_builds; // every program of the release
    Signing::KeyPair m_keys;
    ui::ScriptedPrompt m_prompt;
    std::optional<ui::ScopedPrompt> m_scope;
    QTemporaryFile m_aliases;
    // Recreated in init and released in cleanup, so every test gets a fresh folder and server.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalHttpServer> m_server;
    QString m_target;
};

// Builds and keys are made once and shared by every test; only folders and servers are per test.
void TestUpdateWindow::initTestCase() {
    // The data folder is the default one beside the program, whatever this
    // machine's alias file says.
    QVERIFY(m_aliases.open());
    qputenv("VELKORA_ALIASES", QFile::encodeName(m_aliases.fileName()));
    m_build = newBuild();
    m_builds.insert(QStringLiteral("Velkora"), m_build);
    for (const QString& name : ReleaseManifest::programNames())
        if (name != QLatin1String("Velkora"))
            m_builds.insert(name, otherBuild(name));
    m_keys = Signing::generateKeyPair();
    m_scope.emplace(m_prompt);
}

// Order matters here. The program folder is set before configIniPath is used, and every program
// route is set before publish, whose manifest lists all four. Installed files get owner read,
// write and execute, which the tests check survives a failure.
void TestUpdateWindow::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_target = m_dir->filePath(QStringLiteral("Velkora"));
    AppPaths::setProgramDir(m_dir->path());
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    writeFile(AppPaths::configIniPath(), kSettings);
    m_server = std::make_unique<LocalHttpServer>();
    for (const QString& name : ReleaseManifest::programNames()) {
        const QString installed = m_dir->filePath(name);
        writeFile(installed, kOldProgram);
        QVERIFY(QFile::setPermissions(installed,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_server->setRoute(QLatin1Char('/') + name, {200, m_builds.value(name)});
    }
    publish(kNewVersion);
    m_prompt.clear();
}

// Write permission is given back first: noRightsToTheFolder removes it, and without it the
// folder's files could not be deleted when m_dir is reset.
void TestUpdateWindow::cleanup() {
    if (m_dir)
        QFile::setPermissions(m_dir->path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_server.reset();
    m_dir.reset();
    AppPaths::resetProgramDir();
    Clock::reset();
}

// Digests come from m_builds, not from the routes. A route changed afterwards no longer matches
// its signed description. The signature uses the test key unless another secret key is given.
void TestUpdateWindow::publish(const Version& version, const QString& program,
                               const QByteArray& secretKey) {
    ReleaseManifest release{program, version, {}};
    for (const QString& name : ReleaseManifest::programNames()) {
        const QByteArray& build = m_builds.value(name);
        release.files.append({name, build.size(), ReleaseManifest::sha256(build)});
    }
    const QByteArray text = release.text();
    m_server->setRoute(QStringLiteral("/VERSAO"), {200, text});
    m_server->setRoute(
        QStringLiteral("/VERSAO.sig"),
        {200, Signing::sign(text, secretKey.isEmpty() ? m_keys.secretKey : secretKey)});
}

std::unique_ptr<UpdateWindow>
TestUpdateWindow::openWindow(const QUrl& address, const QByteArray& publicKey,
                             const std::function<void(UpdateSettings&)>& adjust) {
    // TEMPO_LIMITE=1 makes one second of silence fatal, which the timeout rows rely on.
    // PERMITIR_HTTP=SIM lets the plain http test server through.
    const QString ini = m_dir->filePath(UpdateSettings::fileName());
    // Plain http: the server is on this machine.
    writeFile(ini, "[ATUALIZACAO]\nENDERECO=" + address.toEncoded() +
                       "\nCHAVE=" + publicKey.toBase64() + "\nTEMPO_LIMITE=1\nPERMITIR_HTTP=SIM\n");
    UpdateSettings settings = UpdateSettings::load(ini);
    settings.installedVersion = Version{1, 0, 0, 1};
    // No package manager owns the test's folder, whatever this machine has.
    settings.packageListDir = m_dir->filePath(QStringLiteral("sem-pacotes"));
    if (adjust)
        adjust(settings);
    auto window = std::make_unique<UpdateWindow>(settings, m_target);
    window->show();
    return window;
}

// Lists files only, hidden ones included so staged files starting with a dot show up, sorted by
// name; folders are never listed.
QStringList TestUpdateWindow::folderEntries() const {
    return QDir(m_dir->path())
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void TestUpdateWindow::validSignatureInstallsAndOpens() {
    RunningVelkora velkora;
    auto w = openWindow(releaseUrl(), m_keys.publicKey);
    QCOMPARE(w->windowTitle(), QStringLiteral(" Dravenholts Atualização 3.0"));
    auto* update = child<QPushButton>(*w, "btatualizar");
    auto* open = child<QPushButton>(*w, "SpeedButton2");
    auto* progress = child<QLabel>(*w, "lblProgresso");
    QCOMPARE(progress->text(), QStringLiteral("0 bytes"));
    QTRY_VERIFY(update->isVisible());
    QCOMPARE(update->text(), QStringLiteral("Atualizar Agora"));
    QCOMPARE(update->toolTip(), QStringLiteral("Clique para atualizar!"));
    QVERIFY(!open->isVisible());

    // Every text the progress label shows along the way.
    QStringList shown;
    // Copies the label's text each time the run reports progress, so every text shown during the
    // download can be checked.
    connect(w->run(), &UpdateRun::progress, this, [&] { shown.append(progress->text()); });
    QSignalSpy installed(w->run(), &UpdateRun::installed);
    QTest::mouseClick(update, Qt::LeftButton);
    // The button is disabled at once on the click, before any download finishes.
    QVERIFY(!update->isEnabled());
    QVERIFY(installed.wait(20'000));

    // The four programs, counted as one download.
    QVERIFY(shown.size() >= 3);
    // Matches dot-grouped counts against the total of all four builds; the received count may
    // never go down from one text to the next.
    static const QRegularExpression pattern(
        QStringLiteral("^Baixando: (\\d{1,3}(?:\\.\\d{3})*) de 2\\.800\\.000 total de bytes$"));
    qint64 previous = -1;
    for (const QString& text : shown) {
        const auto match = pattern.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        const qint64 received = match.captured(1).remove(QLatin1Char('.')).toLongLong();
        QVERIFY(received >= previous);
        previous = received;
    }
    QVERIFY(shown.first() != shown.last()); // counted up while the build came in
    QCOMPARE(shown.last(), QStringLiteral("Baixando: 2.800.000 de 2.800.000 total de bytes"));

    QCOMPARE(progress->text(), QStringLiteral("Atualização concluída"));
    QVERIFY(!update->isVisible());
    QVERIFY(open->isVisible());
    QCOMPARE(open->text(), QStringLiteral("Abrir Agora"));
    // Every program of the release replaced, each runnable.
    for (const QString& name : ReleaseManifest::programNames()) {
        QCOMPARE(readFile(m_dir->filePath(name)), m_builds.value(name));
        QVERIFY(QFileInfo(m_dir->filePath(name)).isExecutable());
    }
    // After success the folder holds the four programs, the settings file and the data archive; no
    // staged or downloaded files remain.
    QCOMPARE(folderEntries(),
             QStringList({QStringLiteral("Atualizar"), QStringLiteral("Atualizar.ini"),
                          QStringLiteral("Back-Up"), QStringLiteral("Velkora"), kArchive,
                          QStringLiteral("velkora-bck")}));
    // The data as it was before the new build came in.
    QTemporaryDir restored;
    // The archive restores to exactly the config.ini written in init, so it was made before any
    // program was replaced.
    backup::BackupArchive engine;
    QVERIFY(engine.restore(m_dir->filePath(kArchive), restored.path()));
    QCOMPARE(QDir(restored.path()).entryList(QDir::Files),
             QStringList{QStringLiteral("config.ini")});
    QCOMPARE(readFile(restored.filePath(QStringLiteral("config.ini"))), kSettings);
    // The listener in Velkora's place must have received exactly one close request.
    QTRY_COMPARE(velkora.received, CloseRequestChannel::closeRequest());

    // Clicking "Abrir Agora" closes the window once and starts the new Velkora, which leaves its
    // "iniciado" file.
    QSignalSpy closed(w.get(), &UpdateWindow::closed);
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(closed.size(), 1);
    QVERIFY(!w->isVisible());
    QTRY_VERIFY(QFile::exists(m_dir->filePath(QStringLiteral("iniciado"))));
    QVERIFY(m_prompt.records().isEmpty());
}

// Each row names one thing the server or settings get wrong, and the exact reason the run must
// report for it.
void TestUpdateWindow::failuresLeaveTheProgram_data() {
    QTest::addColumn<QString>("broken"); // what the server or settings get wrong
    QTest::addColumn<QString>("reason");

    const QString badSignature =
        QStringLiteral("a assinatura digital da nova versão não confere com a chave configurada.");
    const QString timedOut =
        QStringLiteral("o servidor de atualização ficou mais de 1 segundo sem responder.");
    QTest::newRow("tampered byte")
        << "tampered"
        << QStringLiteral("o arquivo Velkora baixado não confere com a descrição assinada da "
                          "nova versão; o arquivo baixado foi apagado.");
    QTest::newRow("wrong key") << "wrong key" << badSignature;
    QTest::newRow("description changed after signing") << "changed description" << badSignature;
    QTest::newRow("truncated download")
        << "truncated"
        << QStringLiteral("o download ficou incompleto (1.250.000 de 2.500.000 "
                          "bytes).");
    QTest::newRow("missing signature")
        << "no signature"
        << QStringLiteral("a assinatura da nova versão não foi encontrada no servidor (HTTP "
                          "404).");
    // Ten bytes served where the run expects 64.
    QTest::newRow("signature of another size")
        << "short signature"
        << QStringLiteral("a assinatura da nova versão é inválida (10 bytes em vez de 64).");
    // The huge signature body must be cut off by the run; the reason carries the network error
    // code it gets.
    QTest::newRow("signature that never ends")
        << "huge signature"
        << QStringLiteral("a assinatura da nova versão não chegou por inteiro (erro de rede 5).");
    QTest::newRow("server error")
        << "server error"
        << QStringLiteral("o servidor respondeu com o erro HTTP 500 ao pedir a nova versão.");
    QTest::newRow("silent server") << "silent" << timedOut;
    QTest::newRow("server stops halfway") << "stalled" << timedOut;
    // Versions: only a newer release of this program is installed.
    QTest::newRow("older release, signed")
        << "older"
        << QStringLiteral("a versão oferecida (1.0.0.0) não é mais nova que a "
                          "instalada (1.0.0.1).");
    QTest::newRow("the installed release again")
        << "same"
        << QStringLiteral("a versão oferecida (1.0.0.1) não é mais nova que a "
                          "instalada (1.0.0.1).");
    QTest::newRow("release of another program")
        << "other program" << QStringLiteral("a nova versão é de outro programa (Caixa).");
    // Downloads bounded while they stream.
    QTest::newRow("larger than announced in the description")
        << "announced larger"
        << QStringLiteral("o servidor anunciou 2.600.000 bytes para um arquivo de 2.500.000 "
                          "bytes.");
    QTest::newRow("endless body")
        << "endless" << QStringLiteral("o servidor mandou mais que os 2.500.000 bytes de Velkora.");
    // 4 * 1024 * 1024 bytes per second is reported as 4.096 KB per second.
    QTest::newRow("one byte at a time")
        << "trickle"
        << QStringLiteral("o download da nova versão demorou demais: o servidor de atualização "
                          "mandou menos de 4.096 KB por segundo.");
}

void TestUpdateWindow::failuresLeaveTheProgram() {
    QFETCH(QString, broken);
    QFETCH(QString, reason);
    const QString program = QStringLiteral("/Velkora");
    const QString signature = QStringLiteral("/VERSAO.sig");
    QByteArray key = m_keys.publicKey;
    std::function<void(UpdateSettings&)> adjust;
    if (broken == QLatin1String("tampered")) {
        QByteArray tampered = m_build;
        // Flips bit 0 of one byte without changing the size, so only the digest check can catch
        // it.
        tampered[1'800'000] = char(tampered[1'800'000] ^ 0x01);
        m_server->setRoute(program, {200, tampered});
    } else if (broken == QLatin1String("wrong key")) {
        key = Signing::generateKeyPair().publicKey;
    } else if (broken == QLatin1String("changed description")) {
        // A description signed for an old release, served with a new number.
        publish(Version{1, 0, 0, 0});
        // The signature is made over the description of 1.0.0.0. The description served is then
        // replaced with one for kNewVersion listing no files, so it no longer matches what was
        // signed.
        m_server->setRoute(
            QStringLiteral("/VERSAO"),
            {200, ReleaseManifest{QStringLiteral("Velkora"), kNewVersion, {}}.text()});
    } else if (broken == QLatin1String("truncated")) {
        m_server->setRoute(program, {200, m_build, Behaviour::Truncated});
    } else if (broken == QLatin1String("stalled")) {
        m_server->setRoute(program, {200, m_build, Behaviour::Stalled});
    } else if (broken == QLatin1String("no signature")) {
        m_server->removeRoute(signature);
    } else if (broken == QLatin1String("short signature")) {
        m_server->setRoute(signature, {200, "0123456789"});
    } else if (broken == QLatin1String("huge signature")) {
        m_server->setRoute(signature, {200, QByteArray(1'000'000, 's')});
    } else if (broken == QLatin1String("server error")) {
        m_server->setRoute(program, {500, "erro interno"});
    } else if (broken == QLatin1String("silent")) {
        // The signature route answers nothing at all, so the one-second silence limit ends the
        // run.
        m_server->setRoute(signature, {200, QByteArray(), Behaviour::Silent});
    } else if (broken == QLatin1String("older")) {
        publish(Version{1, 0, 0, 0});
    } else if (broken == QLatin1String("same")) {
        publish(Version{1, 0, 0, 1});
    } else if (broken == QLatin1String("other program")) {
        publish(kNewVersion, QStringLiteral("Caixa"));
    } else if (broken == QLatin1String("announced larger")) {
        m_server->setRoute(program, {200, m_build + QByteArray(100'000, 'a')});
    } else if (broken == QLatin1String("endless")) {
        m_server->setRoute(program, {200, m_build, Behaviour::Endless});
    } else if (broken == QLatin1String("trickle")) {
        // A byte every 20 ms keeps the 1 s silence limit from ever running
        // out; the size's time at 4 MiB/s (0.6 s) plus that second does.
        m_server->setRoute(program, {200, m_build, Behaviour::Trickle});
        adjust = [](UpdateSettings& s) { s.minBytesPerSecond = 4 * 1024 * 1024; };
    }

    // adjust is empty for every row but trickle, and openWindow skips an empty adjust.
    auto w = openWindow(releaseUrl(), key, adjust);
    auto* update = child<QPushButton>(*w, "btatualizar");
    QTRY_VERIFY(update->isVisible());
    QSignalSpy failed(w->run(), &UpdateRun::failed);
    QTest::mouseClick(update, Qt::LeftButton);
    QVERIFY(failed.wait(20'000));

    // The signal's reason must appear in the label between a fixed prefix and the sentence saying
    // the program was not changed.
    QCOMPARE(failed.first().first().toString(), reason);
    QCOMPARE(child<QLabel>(*w, "lblProgresso")->text(),
             QStringLiteral("Falha na atualização: ") + reason +
                 QStringLiteral(" O programa instalado não foi alterado."));
    for (const QString& name : ReleaseManifest::programNames()) {
        QCOMPARE(readFile(m_dir->filePath(name)), kOldProgram);
        QVERIFY(QFileInfo(m_dir->filePath(name)).isExecutable());
    }
    // The downloaded files are gone; nothing else was left behind.
    QStringList expected = ReleaseManifest::programNames();
    expected << QStringLiteral("Atualizar.ini");
    expected.sort();
    QCOMPARE(folderEntries(), expected);
    QVERIFY(!child<QPushButton>(*w, "SpeedButton2")->isVisible());
    // One failed attempt per window: the button stays disabled.
    QVERIFY(!update->isEnabled()); // no second attempt within one run
    QVERIFY(m_prompt.records().isEmpty());
}

void TestUpdateWindow::noConnection_data() {
    QTest::addColumn<bool>("listening");
    QTest::newRow("nothing listens") << false;
    QTest::newRow("server never answers") << true;
}

// The two rows are a port where nothing listens, and a server that accepts the connection but
// never answers the description request.
void TestUpdateWindow::noConnection() {
    QFETCH(bool, listening);
    QUrl address = releaseUrl();
    if (listening) {
        m_server->setRoute(QStringLiteral("/VERSAO"), {200, {}, Behaviour::Silent});
    } else {
        // A port just released.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        address = QUrl(QStringLiteral("http://127.0.0.1:%1/VERSAO").arg(closed.serverPort()));
    }
    // One OK answer is scripted for the single box the window must show.
    m_prompt.answer(ui::Answer::Ok);
    auto w = openWindow(address, m_keys.publicKey);
    auto* message = child<QLabel>(*w, "lbl_Message");
    QTRY_COMPARE(message->text(),
                 QStringLiteral("Sem Conexão com a internet corrija e tente novamente!"));
    QCOMPARE(m_prompt.texts(),
             QStringList{QStringLiteral("Não há conexão com a Internet Verifique!")});
    QVERIFY(!m_prompt.hasUnexpected());
    QVERIFY(!child<QPushButton>(*w, "btatualizar")->isVisible());
    QVERIFY(!child<QPushButton>(*w, "SpeedButton2")->isVisible());
    // Nothing was downloaded, so the counter still shows its starting text.
    QCOMPARE(child<QLabel>(*w, "lblProgresso")->text(), QStringLiteral("0 bytes"));
}

void TestUpdateWindow::unconfigured() {
    // A fresh installation: no settings file, nothing to download from, and
    // no box to click away.
    auto w = std::make_unique<UpdateWindow>(
        UpdateSettings::load(m_dir->filePath(UpdateSettings::fileName())), m_target);
    w->show();
    QTRY_COMPARE(child<QLabel>(*w, "lbl_Message")->text(),
                 QStringLiteral("Endereço de atualização não configurado (ENDERECO) em "
                                "Atualizar.ini."));
    QVERIFY(!child<QPushButton>(*w, "btatualizar")->isVisible());
    QVERIFY(m_prompt.records().isEmpty());
    // An unconfigured window must not contact the server at all.
    QVERIFY(m_server->requests().isEmpty());
}

void TestUpdateWindow::noRightsToTheFolder() {
    const FilePermissionsObeyed obeyed;
    RunningVelkora velkora;
    auto w = openWindow(releaseUrl(), m_keys.publicKey);
    auto* update = child<QPushButton>(*w, "btatualizar");
    QTRY_VERIFY(update->isVisible());
    // Write permission on the folder is taken away only after the window has checked the release,
    // so the check passes and the click hits the missing right.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    QSignalSpy failed(w->run(), &UpdateRun::failed);
    QTest::mouseClick(update, Qt::LeftButton);
    // Compared without waiting: the failure is reported inside the click, before any download or
    // close request.
    QCOMPARE(failed.size(), 1); // refused at once, before anything else
    QVERIFY2(failed.first().first().toString().startsWith(
                 QStringLiteral("sem permissão para alterar a pasta do programa (") +
                 QDir::toNativeSeparators(m_dir->path()) + QStringLiteral(").")),
             qPrintable(failed.first().first().toString()));
    QCOMPARE(readFile(m_target), kOldProgram);
    // Nothing was downloaded, and the cashier's Velkora was not asked to close.
    QCOMPARE(m_server->requests(), QStringList{QStringLiteral("HEAD /VERSAO")});
    // (A local connection is made at once: it would be waiting already.)
    QVERIFY(!velkora.server.waitForNewConnection(0));
    QVERIFY(!velkora.connected);
}

void TestUpdateWindow::packageInstallationIsLeftToApt() {
    // dpkg's list of the package's files names this folder's Velkora.
    const QString lists = m_dir->filePath(QStringLiteral("dpkg-info"));
    // The list names m_target among other paths. The click must fail at once as in
    // noRightsToTheFolder: only the HEAD request, no close request, and the old program untouched.
    writeFile(lists + QStringLiteral("/velkora.list"),
              "/.\n/opt\n" + QFile::encodeName(m_target) + "\n/usr/share/doc/velkora\n");
    RunningVelkora velkora;
    auto w = openWindow(releaseUrl(), m_keys.publicKey,
                        [&](UpdateSettings& s) { s.packageListDir = lists; });
    auto* update = child<QPushButton>(*w, "btatualizar");
    QTRY_VERIFY(update->isVisible());
    QSignalSpy failed(w->run(), &UpdateRun::failed);
    QTest::mouseClick(update, Qt::LeftButton);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(),
             QStringLiteral("esta instalação pertence ao pacote \"velkora\" do sistema e é "
                            "atualizada pelo gerenciador de pacotes (sudo apt update && sudo "
                            "apt upgrade)."));
    QCOMPARE(m_server->requests(), QStringList{QStringLiteral("HEAD /VERSAO")});
    QVERIFY(!velkora.server.waitForNewConnection(0));
    QVERIFY(!velkora.connected);
    QCOMPARE(readFile(m_target), kOldProgram);
}

void TestUpdateWindow::closingMidDownloadKeepsTheProgram() {
    // The Velkora download stalls, so the window can be destroyed while that download is still in
    // progress.
    m_server->setRoute(QStringLiteral("/Velkora"), {200, m_build, Behaviour::Stalled});
    auto w = openWindow(releaseUrl(), m_keys.publicKey);
    auto* update = child<QPushButton>(*w, "btatualizar");
    QTRY_VERIFY(update->isVisible());
    QSignalSpy progress(w->run(), &UpdateRun::progress);
    QTest::mouseClick(update, Qt::LeftButton);
    QTRY_VERIFY(!progress.isEmpty());
    // Destroying the window mid-download must remove its staged file, leaving only the programs
    // and the settings file.
    w.reset();
    QCOMPARE(readFile(m_target), kOldProgram);
    QStringList expected = ReleaseManifest::programNames();
    expected << QStringLiteral("Atualizar.ini");
    expected.sort();
    QCOMPARE(folderEntries(), expected);
}

void TestUpdateWindow::killedUpdatesLeaveNothingBehind() {
    // Staged builds of updaters killed yesterday and a minute ago (that one
    // may still be running).
    const QString old = m_dir->filePath(QStringLiteral(".Velkora.Ab12Cd.novo"));
    const QString recent = m_dir->filePath(QStringLiteral(".Velkora.Ef34Gh.novo"));
    writeFile(old, "parte de uma versão");
    writeFile(recent, "parte de outra versão");
    QFile oldFile(old);
    QVERIFY(oldFile.open(QIODevice::ReadWrite));
    // The older staged file is dated two days back. After a successful install only that one is
    // removed; the recent one may belong to a running updater and is kept.
    QVERIFY(oldFile.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                QFileDevice::FileModificationTime));
    oldFile.close();

    auto w = openWindow(releaseUrl(), m_keys.publicKey);
    auto* update = child<QPushButton>(*w, "btatualizar");
    QTRY_VERIFY(update->isVisible());
    QSignalSpy installed(w->run(), &UpdateRun::installed);
    QTest::mouseClick(update, Qt::LeftButton);
    QVERIFY(installed.wait(20'000));
    QVERIFY(!QFile::exists(old));
    QVERIFY(QFile::exists(recent));
}

void TestUpdateWindow::failedBackupKeepsTheProgram() {
    // The database's place is taken by a folder: no copy of it can be made.
    QVERIFY(QDir().mkpath(AppPaths::dataDir() + QStringLiteral("/velkora.db/x")));
    auto w = openWindow(releaseUrl(), m_keys.publicKey);
    auto* update = child<QPushButton>(*w, "btatualizar");
    QTRY_VERIFY(update->isVisible());
    QSignalSpy failed(w->run(), &UpdateRun::failed);
    QTest::mouseClick(update, Qt::LeftButton);
    QVERIFY(failed.wait(20'000));
    QVERIFY2(failed.first().first().toString().startsWith(
                 QStringLiteral("não foi possível fazer a cópia de segurança dos dados antes de "
                                "substituir o programa")),
             qPrintable(failed.first().first().toString()));
    for (const QString& name : ReleaseManifest::programNames())
        QCOMPARE(readFile(m_dir->filePath(name)), kOldProgram);
    // The downloaded builds are gone.
    QCOMPARE(folderEntries().filter(QStringLiteral(".novo")), QStringList());
}

void TestUpdateWindow::secondUpdateOfTheDayKeepsTheFirstArchive() {
    // The archive of this morning's update: the data before the first one.
    const QByteArray morning = "dados de antes da primeira atualização";
    // An archive already exists under today's name. The second update must not overwrite it, and
    // writes its own with the "-2" suffix.
    writeFile(m_dir->filePath(kArchive), morning);
    auto w = openWindow(releaseUrl(), m_keys.publicKey);
    auto* update = child<QPushButton>(*w, "btatualizar");
    QTRY_VERIFY(update->isVisible());
    QSignalSpy installed(w->run(), &UpdateRun::installed);
    QTest::mouseClick(update, Qt::LeftButton);
    QVERIFY(installed.wait(20'000));
    QCOMPARE(readFile(m_dir->filePath(kArchive)), morning);
    const QString second = m_dir->filePath(QStringLiteral("antes-da-atualizacao-17-12-2026-2.bck"));
    QTemporaryDir restored;
    backup::BackupArchive engine;
    QVERIFY(engine.restore(second, restored.path()));
    QCOMPARE(readFile(restored.filePath(QStringLiteral("config.ini"))), kSettings);
}

void TestUpdateWindow::programThatCannotBeReplacedPutsTheOthersBack() {
    // The last program of the release cannot be renamed over (a folder with
    // files has its name): the three before it are put back.
    const QString last = m_dir->filePath(QStringLiteral("velkora-bck"));
    // velkora-bck becomes a folder with a file in it, so renaming the new build over it fails
    // after the other three were already replaced.
    QVERIFY(QFile::remove(last));
    writeFile(last + QStringLiteral("/dentro"), "x");
    auto w = openWindow(releaseUrl(), m_keys.publicKey);
    auto* update = child<QPushButton>(*w, "btatualizar");
    QTRY_VERIFY(update->isVisible());
    QSignalSpy failed(w->run(), &UpdateRun::failed);
    QTest::mouseClick(update, Qt::LeftButton);
    QVERIFY(failed.wait(20'000));
    QVERIFY2(failed.first().first().toString().startsWith(
                 QStringLiteral("não foi possível substituir o programa")),
             qPrintable(failed.first().first().toString()));
    // The three programs replaced before the failure are put back as the old script, still
    // executable.
    for (const QString& name :
         {QStringLiteral("Velkora"), QStringLiteral("Back-Up"), QStringLiteral("Atualizar")}) {
        QCOMPARE(readFile(m_dir->filePath(name)), kOldProgram);
        QVERIFY(QFileInfo(m_dir->filePath(name)).isExecutable());
    }
    // The archive stays, since the backup was made before any replacement. The velkora-bck folder
    // is absent only because folderEntries lists files alone.
    QCOMPARE(folderEntries(),
             QStringList({QStringLiteral("Atualizar"), QStringLiteral("Atualizar.ini"),
                          QStringLiteral("Back-Up"), QStringLiteral("Velkora"), kArchive}));
}

QTEST_MAIN(TestUpdateWindow)
#include "test_update_window.moc"
