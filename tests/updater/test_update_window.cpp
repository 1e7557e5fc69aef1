#include "local_http_server.h"
#include "test_files.h"

#include "backup/engine/backup_archive.h"
#include "base/app_paths.h"
#include "base/clock.h"
#include "base/close_request_channel.h"
#include "ui/scripted_prompt.h"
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

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace velkora;
using namespace velkora::updater;
using Behaviour = LocalHttpServer::Behaviour;

namespace {

constexpr qint64 kBuildBytes = 2'500'000;
const QByteArray kOldProgram = "#!/bin/sh\necho antigo\n";
const QByteArray kSettings = "[EMPRESA]\nNOME=Pizzaria Bella\n";
const QString kArchive = QStringLiteral("antes-da-atualizacao-17-12-2026.bck");

// A runnable new build of exactly kBuildBytes: a script that leaves a mark
// beside itself when started, followed by bytes it never reads.
QByteArray newBuild() {
    QByteArray build = "#!/bin/sh\necho novo > \"$(dirname \"$0\")/iniciado\"\nexit 0\n";
    QRandomGenerator random(20261217);
    while (build.size() < kBuildBytes)
        build.append(char(random.bounded(256)));
    return build;
}

// Makes this thread obey file permissions even when it runs as the
// superuser (as in CI): drops the capability that overrides them for the
// lifetime of the object.
class FilePermissionsObeyed {
public:
    FilePermissionsObeyed() {
#ifdef Q_OS_LINUX
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
#endif
    }
    ~FilePermissionsObeyed() {
#ifdef Q_OS_LINUX
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
#endif
    }
    FilePermissionsObeyed(const FilePermissionsObeyed&) = delete;
    FilePermissionsObeyed& operator=(const FilePermissionsObeyed&) = delete;

private:
#ifdef Q_OS_LINUX
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
#endif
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

private:
    // Writes Atualizar.ini for the server and key and opens the window.
    std::unique_ptr<UpdateWindow> openWindow(const QUrl& address, const QByteArray& publicKey);
    QStringList folderEntries() const;

    template <typename T> T* child(UpdateWindow& w, const char* name) {
        return w.findChild<T*>(QLatin1String(name));
    }

    QByteArray m_build;
    Signing::KeyPair m_keys;
    ui::ScriptedPrompt m_prompt;
    std::optional<ui::ScopedPrompt> m_scope;
    QTemporaryFile m_aliases;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalHttpServer> m_server;
    QString m_target;
};

void TestUpdateWindow::initTestCase() {
    // The data folder is the default one beside the program, whatever this
    // machine's alias file says.
    QVERIFY(m_aliases.open());
    qputenv("VELKORA_ALIASES", QFile::encodeName(m_aliases.fileName()));
    m_build = newBuild();
    m_keys = Signing::generateKeyPair();
    m_scope.emplace(m_prompt);
}

void TestUpdateWindow::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_target = m_dir->filePath(QStringLiteral("Velkora"));
    AppPaths::setProgramDir(m_dir->path());
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    writeFile(AppPaths::configIniPath(), kSettings);
    writeFile(m_target, kOldProgram);
    QVERIFY(
        QFile::setPermissions(m_target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_server = std::make_unique<LocalHttpServer>();
    m_server->setRoute(QStringLiteral("/Velkora"), {200, m_build});
    m_server->setRoute(QStringLiteral("/Velkora.sig"),
                       {200, Signing::sign(m_build, m_keys.secretKey)});
    m_prompt.clear();
}

void TestUpdateWindow::cleanup() {
    if (m_dir)
        QFile::setPermissions(m_dir->path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_server.reset();
    m_dir.reset();
    AppPaths::resetProgramDir();
    Clock::reset();
}

std::unique_ptr<UpdateWindow> TestUpdateWindow::openWindow(const QUrl& address,
                                                           const QByteArray& publicKey) {
    const QString ini = m_dir->filePath(UpdateSettings::fileName());
    writeFile(ini, "[ATUALIZACAO]\nENDERECO=" + address.toEncoded() +
                       "\nCHAVE=" + publicKey.toBase64() + "\nTEMPO_LIMITE=1\n");
    auto window = std::make_unique<UpdateWindow>(UpdateSettings::load(ini), m_target);
    window->show();
    return window;
}

QStringList TestUpdateWindow::folderEntries() const {
    return QDir(m_dir->path())
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void TestUpdateWindow::validSignatureInstallsAndOpens() {
    // A running Velkora, standing in as a listener on its channel.
    QLocalServer velkora;
    QLocalServer::removeServer(CloseRequestChannel::serverName());
    QVERIFY(velkora.listen(CloseRequestChannel::serverName()));
    QByteArray closeRequest;
    connect(&velkora, &QLocalServer::newConnection, this, [&] {
        QLocalSocket* s = velkora.nextPendingConnection();
        connect(s, &QLocalSocket::readyRead, this, [&, s] { closeRequest += s->readAll(); });
    });

    auto w = openWindow(m_server->url(QStringLiteral("/Velkora")), m_keys.publicKey);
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
    connect(w->run(), &UpdateRun::progress, this, [&] { shown.append(progress->text()); });
    QSignalSpy installed(w->run(), &UpdateRun::installed);
    QTest::mouseClick(update, Qt::LeftButton);
    QVERIFY(!update->isEnabled());
    QVERIFY(installed.wait(20'000));

    QVERIFY(shown.size() >= 3);
    static const QRegularExpression pattern(
        QStringLiteral("^Baixando: (\\d{1,3}(?:\\.\\d{3})*) de 2\\.500\\.000 total de bytes$"));
    qint64 previous = -1;
    for (const QString& text : shown) {
        const auto match = pattern.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        const qint64 received = match.captured(1).remove(QLatin1Char('.')).toLongLong();
        QVERIFY(received >= previous);
        previous = received;
    }
    QVERIFY(shown.first() != shown.last()); // counted up while the build came in
    QCOMPARE(shown.last(), QStringLiteral("Baixando: 2.500.000 de 2.500.000 total de bytes"));

    QCOMPARE(progress->text(), QStringLiteral("Atualização concluída"));
    QVERIFY(!update->isVisible());
    QVERIFY(open->isVisible());
    QCOMPARE(open->text(), QStringLiteral("Abrir Agora"));
    QCOMPARE(readFile(m_target), m_build);
    QVERIFY(QFileInfo(m_target).isExecutable());
    QCOMPARE(folderEntries(),
             QStringList({QStringLiteral("Atualizar.ini"), QStringLiteral("Velkora"), kArchive}));
    // The data as it was before the new build came in.
    QTemporaryDir restored;
    backup::BackupArchive engine;
    QVERIFY(engine.restore(m_dir->filePath(kArchive), restored.path()));
    QCOMPARE(QDir(restored.path()).entryList(QDir::Files),
             QStringList{QStringLiteral("config.ini")});
    QCOMPARE(readFile(restored.filePath(QStringLiteral("config.ini"))), kSettings);
    QTRY_COMPARE(closeRequest, CloseRequestChannel::closeRequest());

    QSignalSpy closed(w.get(), &UpdateWindow::closed);
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(closed.size(), 1);
    QVERIFY(!w->isVisible());
    QTRY_VERIFY(QFile::exists(m_dir->filePath(QStringLiteral("iniciado"))));
    QVERIFY(m_prompt.records().isEmpty());
}

void TestUpdateWindow::failuresLeaveTheProgram_data() {
    QTest::addColumn<QString>("broken"); // what the server or settings get wrong
    QTest::addColumn<QString>("reason");

    const QString badSignature = QStringLiteral(
        "a assinatura digital da nova versão não confere com a chave configurada; o arquivo "
        "baixado foi apagado.");
    const QString timedOut =
        QStringLiteral("o servidor de atualização ficou mais de 1 segundo sem responder.");
    QTest::newRow("tampered byte") << "tampered" << badSignature;
    QTest::newRow("wrong key") << "wrong key" << badSignature;
    QTest::newRow("truncated download")
        << "truncated"
        << QStringLiteral("o download ficou incompleto (1.250.000 de 2.500.000 "
                          "bytes).");
    QTest::newRow("missing signature")
        << "no signature"
        << QStringLiteral("a assinatura da nova versão não foi encontrada no servidor (HTTP "
                          "404).");
    QTest::newRow("signature of another size")
        << "short signature"
        << QStringLiteral("a assinatura da nova versão é inválida (10 bytes em vez de 64).");
    QTest::newRow("signature that never ends")
        << "huge signature"
        << QStringLiteral("a assinatura da nova versão não chegou por inteiro (erro de rede 5).");
    QTest::newRow("server error")
        << "server error"
        << QStringLiteral("o servidor respondeu com o erro HTTP 500 ao pedir a nova versão.");
    QTest::newRow("silent server") << "silent" << timedOut;
    QTest::newRow("server stops halfway") << "stalled" << timedOut;
}

void TestUpdateWindow::failuresLeaveTheProgram() {
    QFETCH(QString, broken);
    QFETCH(QString, reason);
    const QString program = QStringLiteral("/Velkora");
    const QString signature = QStringLiteral("/Velkora.sig");
    QByteArray key = m_keys.publicKey;
    if (broken == QLatin1String("tampered")) {
        QByteArray tampered = m_build;
        tampered[1'800'000] = char(tampered[1'800'000] ^ 0x01);
        m_server->setRoute(program, {200, tampered});
    } else if (broken == QLatin1String("wrong key")) {
        key = Signing::generateKeyPair().publicKey;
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
        m_server->setRoute(signature, {200, QByteArray(), Behaviour::Silent});
    }

    auto w = openWindow(m_server->url(program), key);
    auto* update = child<QPushButton>(*w, "btatualizar");
    QTRY_VERIFY(update->isVisible());
    QSignalSpy failed(w->run(), &UpdateRun::failed);
    QTest::mouseClick(update, Qt::LeftButton);
    QVERIFY(failed.wait(20'000));

    QCOMPARE(failed.first().first().toString(), reason);
    QCOMPARE(child<QLabel>(*w, "lblProgresso")->text(),
             QStringLiteral("Falha na atualização: ") + reason +
                 QStringLiteral(" O programa instalado não foi alterado."));
    QCOMPARE(readFile(m_target), kOldProgram);
    QVERIFY(QFileInfo(m_target).isExecutable());
    // The downloaded file is gone; nothing else was left behind.
    QCOMPARE(folderEntries(),
             QStringList({QStringLiteral("Atualizar.ini"), QStringLiteral("Velkora")}));
    QVERIFY(!child<QPushButton>(*w, "SpeedButton2")->isVisible());
    QVERIFY(!update->isEnabled()); // no second attempt within one run
    QVERIFY(m_prompt.records().isEmpty());
}

void TestUpdateWindow::noConnection_data() {
    QTest::addColumn<bool>("listening");
    QTest::newRow("nothing listens") << false;
    QTest::newRow("server never answers") << true;
}

void TestUpdateWindow::noConnection() {
    QFETCH(bool, listening);
    QUrl address = m_server->url(QStringLiteral("/Velkora"));
    if (listening) {
        m_server->setRoute(QStringLiteral("/Velkora"), {200, m_build, Behaviour::Silent});
    } else {
        // A port just released.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        address = QUrl(QStringLiteral("http://127.0.0.1:%1/Velkora").arg(closed.serverPort()));
    }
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
    QVERIFY(m_server->requests().isEmpty());
}

void TestUpdateWindow::noRightsToTheFolder() {
    const FilePermissionsObeyed obeyed;
    auto w = openWindow(m_server->url(QStringLiteral("/Velkora")), m_keys.publicKey);
    auto* update = child<QPushButton>(*w, "btatualizar");
    QTRY_VERIFY(update->isVisible());
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    QSignalSpy failed(w->run(), &UpdateRun::failed);
    QTest::mouseClick(update, Qt::LeftButton);
    QVERIFY(!failed.isEmpty() || failed.wait(5000)); // refused before any download
    QVERIFY2(failed.first().first().toString().startsWith(
                 QStringLiteral("sem permissão para alterar a pasta do programa (") +
                 QDir::toNativeSeparators(m_dir->path()) + QStringLiteral(").")),
             qPrintable(failed.first().first().toString()));
    QCOMPARE(readFile(m_target), kOldProgram);
    // Nothing was downloaded.
    QVERIFY(!m_server->requests().contains(QStringLiteral("GET /Velkora")));
}

void TestUpdateWindow::closingMidDownloadKeepsTheProgram() {
    m_server->setRoute(QStringLiteral("/Velkora"), {200, m_build, Behaviour::Stalled});
    auto w = openWindow(m_server->url(QStringLiteral("/Velkora")), m_keys.publicKey);
    auto* update = child<QPushButton>(*w, "btatualizar");
    QTRY_VERIFY(update->isVisible());
    QSignalSpy progress(w->run(), &UpdateRun::progress);
    QTest::mouseClick(update, Qt::LeftButton);
    QTRY_VERIFY(!progress.isEmpty());
    w.reset();
    QCOMPARE(readFile(m_target), kOldProgram);
    QCOMPARE(folderEntries(),
             QStringList({QStringLiteral("Atualizar.ini"), QStringLiteral("Velkora")}));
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
    QVERIFY(oldFile.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                QFileDevice::FileModificationTime));
    oldFile.close();

    auto w = openWindow(m_server->url(QStringLiteral("/Velkora")), m_keys.publicKey);
    auto* update = child<QPushButton>(*w, "btatualizar");
    QTRY_VERIFY(update->isVisible());
    QSignalSpy installed(w->run(), &UpdateRun::installed);
    QTest::mouseClick(update, Qt::LeftButton);
    QVERIFY(installed.wait(20'000));
    QVERIFY(!QFile::exists(old));
    QVERIFY(QFile::exists(recent));
}

void TestUpdateWindow::failedBackupKeepsTheProgram() {
    // The archive's name is taken by a folder: the backup cannot be written.
    QVERIFY(QDir(m_dir->path()).mkdir(kArchive));
    auto w = openWindow(m_server->url(QStringLiteral("/Velkora")), m_keys.publicKey);
    auto* update = child<QPushButton>(*w, "btatualizar");
    QTRY_VERIFY(update->isVisible());
    QSignalSpy failed(w->run(), &UpdateRun::failed);
    QTest::mouseClick(update, Qt::LeftButton);
    QVERIFY(failed.wait(20'000));
    QVERIFY2(failed.first().first().toString().startsWith(
                 QStringLiteral("não foi possível fazer a cópia de segurança dos dados antes de "
                                "substituir o programa")),
             qPrintable(failed.first().first().toString()));
    QCOMPARE(readFile(m_target), kOldProgram);
    // The downloaded build is gone.
    QCOMPARE(folderEntries().filter(QStringLiteral("Velkora")),
             QStringList{QStringLiteral("Velkora")});
}

QTEST_MAIN(TestUpdateWindow)
#include "test_update_window.moc"
