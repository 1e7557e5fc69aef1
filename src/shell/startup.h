#pragma once

#include "base/instance_lock.h"
#include "shell/splash_window.h"

#include <QObject>
#include <memory>

class QCoreApplication;

namespace velkora::shell {

class ProgramLauncher;
class MainWindow;

// The program's start-up, in order: one running copy only, the program's
// title, locale and date format, the splash with the private folder, the
// database, and, when the splash's delay has passed, the main window.
class Startup : public QObject {
    Q_OBJECT

public:
    // Name of the lock that keeps a second copy from running.

    explicit Startup(ProgramLauncher& launcher, int splashDelayMs = SplashWindow::kStartDelayMs);
    ~Startup() override;

    enum class Outcome {
        Running,        // the splash is up; the main window follows
        AlreadyRunning, // another copy holds the lock; the user was told
        Failed,         // the database could not be opened; the user was told
    };

    // Runs the steps up to the splash. Anything but Running means the
    // program ends now. The single-instance lock is kept while this object
    // lives, and the database it opened is closed when it goes.
    Outcome begin();

    SplashWindow* splash() const { return m_splash.get(); }
    MainWindow* mainWindow() const { return m_main.get(); }

signals:
    void mainWindowOpened();
    // The main window has closed; the program ends with this code.
    void finished(int exitCode);

private:
    void openMainWindow();

    ProgramLauncher& m_launcher;
    int m_splashDelayMs;
    InstanceLock m_lock;
    bool m_ownsDatabase = false;
    std::unique_ptr<SplashWindow> m_splash;
    std::unique_ptr<MainWindow> m_main;
};

// The whole program: translations, start-up and the event loop.
int runVelkora(QCoreApplication& app);

} // namespace velkora::shell
