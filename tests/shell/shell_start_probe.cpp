// Runs the main program's start-up in a program folder given on the command
// line, with a scripted prompt, and reports on standard output what the user
// was told, how many windows exist and how the start-up ended:
//   MESSAGE<TAB>caption<TAB>text<TAB>icon
//   WINDOWS<TAB>count
//   OUTCOME<TAB>Running|AlreadyRunning|Failed
//   MAIN            (once the main window is up)
// A running start-up stays in its event loop until it is killed.
#include "recording_launcher.h"

#include "base/app_paths.h"
#include "shell/startup.h"
#include "ui/scripted_prompt.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <cstdio>

using namespace velkora;

namespace {
void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    AppPaths::setProgramDir(QString::fromLocal8Bit(argv[1]));
    QDir::setCurrent(AppPaths::programDir());
    ui::ScriptedPrompt prompt;
    ui::ScopedPrompt scoped(prompt);
    // The first window of the session stays open until the probe is killed.
    prompt.onModal([](QDialog& dialog) {
        dialog.show();
        QEventLoop().exec();
        return int(QDialog::Rejected);
    });
    RecordingLauncher launcher;
    shell::Startup startup(launcher, 0);
    QObject::connect(&startup, &shell::Startup::mainWindowOpened,
                     [] { say(QStringLiteral("MAIN")); });

    const auto outcome = startup.begin();
    for (const auto& r : prompt.records())
        say(QStringLiteral("MESSAGE\t%1\t%2\t%3").arg(r.caption, r.text).arg(int(r.icon)));
    say(QStringLiteral("WINDOWS\t%1").arg(QApplication::topLevelWidgets().size()));
    switch (outcome) {
    case shell::Startup::Outcome::Running:
        say(QStringLiteral("OUTCOME\tRunning"));
        return app.exec();
    case shell::Startup::Outcome::AlreadyRunning:
        say(QStringLiteral("OUTCOME\tAlreadyRunning"));
        return 0;
    case shell::Startup::Outcome::Failed:
        say(QStringLiteral("OUTCOME\tFailed"));
        return 1;
    }
    return 3;
}
