#pragma once

#include "base/data_folder_lock.h"
#include "base/instance_lock.h"
#include "shell/splash_window.h"

#include <QObject>
#include <memory>
#include <optional>

class QCoreApplication;

namespace velkora::shell {

class ProgramLauncher;
class MainWindow;

// The program's start-up, in order: one running copy per user session, the
// program's title, locale and date format, the splash (on screen before
// anything that may take time, its delay running meanwhile) with the private
// folder, the data folder held for the whole run, the database with its
// opening checks, and, when the splash's delay has passed, the main window.
class Startup : public QObject {
    Q_OBJECT

public:
    explicit Startup(ProgramLauncher& launcher, int splashDelayMs = SplashWindow::kStartDelayMs);
    ~Startup() override;

    enum class Outcome {
        Running,        // the splash is up; the main window follows
        AlreadyRunning, // another copy holds the lock; the user was told
        Failed,         // the database could not be opened; the user was told
    };

    // Runs the steps up to the splash. Anything but Running means the
    // program ends now. The single-instance lock and the data folder's lock
    // are kept while this object lives, and the database it opened is
    // closed when it goes.
    Outcome begin();

    SplashWindow* splash() const { return m_splash.get(); }
    MainWindow* mainWindow() const { return m_main.get(); }

signals:
    // The splash is on screen; the database is opened next.
    void databaseOpening();
    void mainWindowOpened();
    // The main window has closed; the program ends with this code.
    void finished(int exitCode);

private:
    bool openDatabase();
    void onDelayPassed();
    void onSplashClosed();
    void openMainWindow();

    ProgramLauncher& m_launcher;
    int m_splashDelayMs;
    InstanceLock m_lock;
    // Shared with every other program on this machine that uses the data
    // folder, so a restore can see that it is in use.
    std::optional<DataFolderLock> m_folderLock;
    bool m_ownsDatabase = false;
    bool m_databaseReady = false;
    bool m_delayPassed = false;
    bool m_closedEarly = false;
    std::unique_ptr<SplashWindow> m_splash;
    std::unique_ptr<MainWindow> m_main;
};

// The whole program: translations, start-up and the event loop.
int runVelkora(QCoreApplication& app);

} // namespace velkora::shell
