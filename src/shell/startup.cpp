#include "shell/startup.h"

#include "data/config_keys.h"
#include "data/data_error.h"
#include "data/database.h"
#include "data/profile_file.h"
#include "data/store_check.h"
#include "shell/close_request_listener.h"
#include "shell/main_window.h"
#include "shell/picture_view.h"
#include "shell/program_launcher.h"
#include "shell/status_texts.h"
#include "ui/prompt.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <exception>
#include <memory>
#include <thread>

namespace velkora::shell {

namespace {

// Holds the folder of the database (or of the settings, for a server) shared
// while the program runs. The folder is made here only where the database may
// be created; elsewhere opening the database says what is missing.
std::optional<DataFolderLock> holdDataFolder(const data::AliasConfig& config) {
    const QString folder = config.dataDirectory();
    const bool server = config.driver == data::AliasConfig::Driver::Postgres;
    if (!QFileInfo(folder).isDir()) {
        if (!server && !config.createWhenMissing)
            return std::nullopt;
        if (!QDir().mkpath(folder))
            throw data::DataError(QStringLiteral("Não foi possível criar a pasta de dados %1. "
                                                 "Verifique se este usuário pode gravar nela.")
                                      .arg(QDir::toNativeSeparators(folder)));
    }
    QString why;
    std::optional<DataFolderLock> lock =
        DataFolderLock::tryAcquire(folder, DataFolderLock::Mode::Shared, &why);
    if (!lock)
        throw data::DataError(
            QStringLiteral("A pasta de dados %1 está sendo restaurada pelo Back-up, ou este "
                           "usuário não pode usá-la.\n\nSe o Back-up estiver restaurando os "
                           "dados, espere a restauração terminar e abra o programa de novo; "
                           "senão, verifique as permissões da pasta.")
                .arg(QDir::toNativeSeparators(folder)),
            why);
    return lock;
}

// SQLite's quick check of an existing database file, on a thread of its own
// while the splash goes on blinking; throws the refusal of a damaged one.
// Nothing has been changed in the file before it passes.
void checkPagesMeanwhile(const data::AliasConfig& config) {
    if (config.driver != data::AliasConfig::Driver::Sqlite ||
        !QFileInfo(config.sqlitePath).isFile())
        return;
    std::exception_ptr failure;
    QEventLoop waiting;
    std::thread checker([&] {
        try {
            data::StoreCheck::requireSoundPages(config);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
    });
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    checker.join();
    if (failure)
        std::rethrow_exception(failure);
}

// A new installation uses the cash drawer; a shop that already had data
// keeps working as before until someone writes [CAIXA] USAR=SIM. Written
// only when the key is missing, so a choice made by hand stands.
void useDrawerInNewInstallation() {
    try {
        data::ProfileFile config = data::ProfileFile::config();
        if (!data::config::kDrawerInUse.isIn(config.read()))
            data::config::kDrawerInUse.write(config, QStringLiteral("SIM"));
    } catch (const data::DataError&) {
        // The drawer stays off; the settings file's trouble shows when the
        // main window reads it.
    }
}

} // namespace

Startup::Startup(ProgramLauncher& launcher, int splashDelayMs)
    : m_launcher(launcher), m_splashDelayMs(splashDelayMs), m_lock(kProgramName) {}

Startup::~Startup() {
    m_main.reset();
    m_splash.reset();
    if (m_ownsDatabase)
        data::Database::closeMain();
}

Startup::Outcome Startup::begin() {
    if (!m_lock.tryLock()) {
        ui::Prompt::info(nullptr, QStringLiteral("Atenção"),
                         QStringLiteral("Atenção o programa já está aberto!."));
        return Outcome::AlreadyRunning;
    }

    QCoreApplication::setApplicationName(kProgramName);
    QLocale::setDefault(brazilianLocale());
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(programEmblem(64))));

    m_splash = std::make_unique<SplashWindow>(m_splashDelayMs);
    connect(m_splash.get(), &SplashWindow::startRequested, this, &Startup::onDelayPassed);
    connect(m_splash.get(), &SplashWindow::closedByUser, this, &Startup::onSplashClosed);
    // On screen first, its delay running: checking and opening the database
    // take that time, or longer for a large file or a server far away, and
    // the user sees that the program is starting.
    m_splash->start();
    m_splash->preparePrivateDir();

    emit databaseOpening();
    if (!openDatabase()) {
        m_splash->finish();
        return Outcome::Failed;
    }
    // What happened to the splash while the database was being opened
    // takes effect now, from the event loop.
    m_databaseReady = true;
    if (m_closedEarly)
        QTimer::singleShot(0, this, [this] { emit finished(0); });
    else if (m_delayPassed)
        QTimer::singleShot(0, this, &Startup::openMainWindow);
    return Outcome::Running;
}

bool Startup::openDatabase() {
    try {
        const data::AliasConfig config = data::AliasConfig::resolve();
        m_folderLock = holdDataFolder(config);
        m_ownsDatabase = !data::Database::hasMain();
        if (m_ownsDatabase) {
            checkPagesMeanwhile(config);
            const bool created = config.driver == data::AliasConfig::Driver::Sqlite &&
                                 !QFileInfo::exists(config.sqlitePath);
            data::Database::openMain(config, data::Database::Pages::Trust);
            if (created)
                useDrawerInNewInstallation();
        }
        return true;
    } catch (const data::DataError& e) {
        m_ownsDatabase = false;
        ui::Prompt::error(m_splash.get(), kProgramName, e.message(), e.detail());
    } catch (const std::exception& e) {
        m_ownsDatabase = false;
        ui::Prompt::error(m_splash.get(), kProgramName,
                          QStringLiteral("Não foi possível abrir o banco de dados."),
                          QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void Startup::onSplashClosed() {
    if (!m_databaseReady) {
        m_closedEarly = true;
        return;
    }
    emit finished(0);
}

void Startup::onDelayPassed() {
    if (!m_databaseReady) {
        m_delayPassed = true;
        return;
    }
    openMainWindow();
}

void Startup::openMainWindow() {
    if (m_main)
        return;
    m_main = std::make_unique<MainWindow>(m_launcher);
    connect(m_main.get(), &MainWindow::programEnded, this, [this] { emit finished(0); });
    new CloseRequestListener(m_main.get()); // Atualizar asks the window to close here
    m_main->showMaximized();
    m_splash->finish();
    if (const QString& why = m_main->settings().unreadable; !why.isEmpty())
        ui::Prompt::current().message(
            m_main.get(),
            {kProgramName,
             why + QStringLiteral("\n\nO programa usa por enquanto os dados padrão da empresa e "
                                  "das impressoras. Corrija o arquivo (ou as permissões dele) "
                                  "e abra o programa de novo."),
             ui::Icon::Warning, ui::Buttons::Ok});
    emit mainWindowOpened();
    // Once the window is up: business date and login over it.
    QTimer::singleShot(0, m_main.get(), &MainWindow::startSession);
}

int runVelkora(QCoreApplication& app) {
    installBrazilianPortuguese(app);
    // The program ends when the main window closes, not when some other
    // window happens to be the last one.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    ProcessLauncher launcher;
    Startup startup(launcher);
    switch (startup.begin()) {
    case Startup::Outcome::AlreadyRunning:
        return 0;
    case Startup::Outcome::Failed:
        return 1;
    case Startup::Outcome::Running:
        break;
    }
    QObject::connect(&startup, &Startup::finished, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    return app.exec();
}

} // namespace velkora::shell
