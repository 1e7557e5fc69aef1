// First start of Velkora on a new installation, in the program's own start-up
// code on the offscreen platform: the time from the start of the process to
// the first administrator's form and to the login window, splash included.
// Each run is a fresh process in a scratch program folder; the report gives
// the medians.
#include "../../tests/session/session_drivers.h"
#include "base/app_paths.h"
#include "shell/program_launcher.h"
#include "shell/startup.h"
#include "ui/scripted_prompt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace velkora;

namespace {

// start always fails, so Startup cannot launch other programs during the measured start.
class NoLauncher final : public shell::ProgramLauncher {
public:
    bool start(const QString&, const QStringList&) override { return false; }
};

// One first start; prints "<ms to the first administrator> <ms to the login>".
int runOnce(QApplication& app, const QElapsedTimer& clock) {
    QTemporaryDir dir;
    // The scratch folder holds only the copied logo, so the alias file this names does not exist.
    qputenv("VELKORA_ALIASES", QFile::encodeName(dir.filePath(QStringLiteral("none.ini"))));
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/LOGO.PNG"),
                dir.filePath(QStringLiteral("LOGO.PNG")));
    // Both the program folder and the working folder point at the scratch folder, so nothing from
    // the real installation is read.
    AppPaths::setProgramDir(dir.path());
    QDir::setCurrent(dir.path());

    qint64 toForm = -1;
    qint64 toLogin = -1;
    ui::ScriptedPrompt prompt;
    ui::ScopedPrompt scope(prompt);
    // Handlers for the modal dialogs in the order they appear: the first-administrator form (which
    // stamps toForm), the business date, then the login.
    prompt.onModal([&](QDialog& d) {
        toForm = clock.elapsed();
        return session_drivers::firstAdministrator(
            d, QStringLiteral("Dona"), QStringLiteral("dona"), QStringLiteral("segredo"));
    });
    prompt.onModal([&](QDialog& d) {
        return session_drivers::businessDate(
            d, [&] { return toLogin >= 0; }, QString(), "btnConfirma");
    });
    prompt.onModal([&](QDialog& d) {
        // Shown before the stamp, so the login time includes showing the window.
        d.show();
        toLogin = clock.elapsed();
        return session_drivers::logIn(d, QStringLiteral("dona"), QStringLiteral("segredo"));
    });

    NoLauncher launcher;
    shell::Startup startup(launcher);
    // Any outcome other than Running exits with 1, which the parent process counts as a failed
    // run.
    if (startup.begin() != shell::Startup::Outcome::Running)
        return 1;
    // Deferred with a zero timer so the quit happens after the main-window signal returns, and
    // only if the login was reached.
    QObject::connect(&startup, &shell::Startup::mainWindowOpened, &app, [&] {
        QTimer::singleShot(0, &app, [&] {
            if (toLogin >= 0)
                app.quit();
        });
    });
    QTimer poll;
    // Polls every 20 ms as well, so the run ends once the login is stamped even without the
    // main-window signal.
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (toLogin >= 0)
            app.quit();
    });
    poll.start(20);
    // A 30-second cap. If the login was never reached, toLogin stays -1 and the run returns 1.
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    app.exec();
    // Written to stdout as two numbers, which main reads back from the child process.
    std::printf("%lld %lld\n", static_cast<long long>(toForm), static_cast<long long>(toLogin));
    return toLogin >= 0 ? 0 : 1;
}

// Sorts a copy and takes the upper middle value; an empty list gives -1.
qint64 median(QList<qint64> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char** argv) {
    // Started before anything else, so the times include building QApplication.
    QElapsedTimer clock;
    clock.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The runtime folder is set before QApplication, so each process gets its own folder for the
    // lock.
    QTemporaryDir runtime; // a private runtime folder (0700) for the lock
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--once")))
        return runOnce(app, clock);

    // With 5 runs, the median is the third-sorted value.
    const int runs = 5;
    QList<qint64> forms;
    QList<qint64> logins;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once")});
        // Any run that times out after 60 s or exits non-zero aborts the whole benchmark.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            return 1;
        }
        const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
        // A missing field reads as 0, because value() returns an empty array.
        forms.append(parts.value(0).toLongLong());
        logins.append(parts.value(1).toLongLong());
    }
    std::printf("cores: %d, runs: %d\n", QThread::idealThreadCount(), runs);
    std::printf("first start to the first administrator's form: median %lld ms\n",
                static_cast<long long>(median(forms)));
    std::printf("first start to the login window (splash 3.5 s, form and its password hash "
                "included): median %lld ms (target <= 5000 ms)\n",
                static_cast<long long>(median(logins)));
    return 0;
}
