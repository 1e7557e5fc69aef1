#include "shell/startup.h"

#include "data/data_error.h"
#include "data/database.h"
#include "shell/close_request_listener.h"
#include "shell/main_window.h"
#include "shell/picture_view.h"
#include "shell/program_launcher.h"
#include "shell/status_texts.h"
#include "ui/prompt.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <memory>

namespace velkora::shell {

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
    m_splash->preparePrivateDir();

    try {
        m_ownsDatabase = !data::Database::hasMain();
        data::Database::main();
    } catch (const data::DataError& e) {
        m_ownsDatabase = false;
        ui::Prompt::error(nullptr, kProgramName, e.message());
        return Outcome::Failed;
    } catch (const std::exception& e) {
        m_ownsDatabase = false;
        ui::Prompt::error(nullptr, kProgramName, QString::fromLocal8Bit(e.what()));
        return Outcome::Failed;
    }

    connect(m_splash.get(), &SplashWindow::startRequested, this, &Startup::openMainWindow);
    connect(m_splash.get(), &SplashWindow::closedByUser, this, [this] { emit finished(0); });
    m_splash->start();
    return Outcome::Running;
}

void Startup::openMainWindow() {
    if (m_main)
        return;
    m_main = std::make_unique<MainWindow>(m_launcher);
    connect(m_main.get(), &MainWindow::programEnded, this, [this] { emit finished(0); });
    // Until users log in, whoever starts the program works as administrator.
    m_main->setAccessLevel(QStringLiteral("S"));
    m_main->applyAccessRights();
    new CloseRequestListener(m_main.get()); // Atualizar asks the window to close here
    m_main->showMaximized();
    m_splash->finish();
    emit mainWindowOpened();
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
