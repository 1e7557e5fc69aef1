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
#include <QLibraryInfo>
#include <QPixmap>
#include <QTranslator>
#include <memory>

namespace velkora::shell {

Startup::Startup(ProgramLauncher& launcher, int splashDelayMs)
    : m_launcher(launcher), m_splashDelayMs(splashDelayMs), m_lock(kInstanceName) {}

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

    QCoreApplication::setApplicationName(QStringLiteral("Velkora"));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(programEmblem(64))));
    // Brazilian Portuguese everywhere; its short date format is dd/MM/yyyy.
    QLocale::setDefault(brazilianLocale());

    m_splash = std::make_unique<TFormInicial>(m_splashDelayMs);
    m_splash->preparePrivateDir();

    try {
        m_ownsDatabase = !data::Database::hasMain();
        data::Database::main();
    } catch (const data::DataError& e) {
        m_ownsDatabase = false;
        ui::Prompt::error(nullptr, QStringLiteral("Velkora"), e.message());
        return Outcome::Failed;
    } catch (const std::exception& e) {
        m_ownsDatabase = false;
        ui::Prompt::error(nullptr, QStringLiteral("Velkora"), QString::fromLocal8Bit(e.what()));
        return Outcome::Failed;
    }

    connect(m_splash.get(), &TFormInicial::startRequested, this, &Startup::openMainWindow);
    connect(m_splash.get(), &TFormInicial::closedByUser, this, [this] { emit finished(0); });
    m_splash->start();
    return Outcome::Running;
}

void Startup::openMainWindow() {
    if (m_main)
        return;
    m_main = std::make_unique<TfrmPrincipal>(m_launcher);
    connect(m_main.get(), &TfrmPrincipal::programEnded, this, [this] { emit finished(0); });
    // Until users log in, whoever starts the program works as administrator.
    m_main->setLabAcesso(QStringLiteral("S"));
    m_main->VerificaAdmin();
    new CloseRequestListener(m_main.get()); // Atualizar asks the window to close here
    m_main->showMaximized();
    m_splash->finish();
    emit mainWindowOpened();
}

bool installTranslations(QCoreApplication& app) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(brazilianLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    translator.release()->setParent(&app);
    return true;
}

int runVelkora(QCoreApplication& app) {
    installTranslations(app);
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
