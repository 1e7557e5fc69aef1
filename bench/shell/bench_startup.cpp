// Time from the start of Velkora's start-up to its main window, in process,
// on the offscreen platform and without the splash's fixed 3.5 s delay:
// the single-instance lock, the splash, the private folder, the database
// with its opening checks, the settings file and the main window.
//
//   bench_startup [--runs N] [--database FILE] [--splash-delay MS]
//
// With --splash-delay 3500 the figures are what a user sees: the main window
// appears when both the splash's delay has passed and the database is open.
// Each case is a median of N runs: a first start (no database), a start on
// the small database that first start left, a start whose settings file has
// grown to 50 MB, and, with --database, a start on a copy of FILE (for
// example the 1,000,000-order database bench_data seeds in
// build/bench-data/orders-1m-v2.db).
#include "base/app_paths.h"
#include "data/database.h"
#include "shell/program_launcher.h"
#include "shell/startup.h"
#include "ui/scripted_prompt.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velkora;

namespace {

class NoLauncher final : public shell::ProgramLauncher {
public:
    bool start(const QString&, const QStringList&) override { return true; }
};

struct Times {
    double begin = 0;      // ms until the splash is up and the database open
    double mainWindow = 0; // ms until the main window is shown
};

// What a healthy installation has beside the program: the company picture
// and the settings file.
void furnish(const QString& programDir) {
    QDir().mkpath(programDir + QStringLiteral("/DADOS"));
    QImage logo(64, 64, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    if (!logo.save(programDir + QStringLiteral("/LOGO.PNG")))
        std::fprintf(stderr, "cannot write LOGO.PNG in %s\n", qPrintable(programDir));
    QFile ini(programDir + QStringLiteral("/DADOS/CONFIG.INI"));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[EMPRESA]\r\nNOME=PIZZARIA BELLA\r\nENDERECO=RUA DAS FLORES, 10\r\n"
                  "BAIRRO=CENTRO\r\nCIDADE=SAO PAULO\r\nTELEFONE=(11)3333-4444\r\n"
                  "IMAGEM=LOGO.PNG\r\n[IMPRESSORAS]\r\nBALCAO=/dev/null\r\n"
                  "COZINHA=/dev/null\r\n[MOVIMENTO]\r\nDATA=17/12/2026\r\n");
}

// Puts 50 MB of other lines before the settings the main window reads.
void inflateSettings(const QString& programDir) {
    const QString path = programDir + QStringLiteral("/DADOS/CONFIG.INI");
    QFile ini(path);
    if (!ini.open(QIODevice::ReadOnly))
        return;
    const QByteArray settings = ini.readAll();
    ini.close();
    QByteArray big("[HISTORICO]\r\n");
    big.reserve(51 * 1024 * 1024);
    for (int i = 0; big.size() < 50 * 1024 * 1024; ++i)
        big += "PEDIDO" + QByteArray::number(i) +
               "=CAIXA 01 FECHADO EM 17/12/2026 23:59 TOTAL 1.234,56\r\n";
    if (ini.open(QIODevice::WriteOnly))
        ini.write(big + settings);
}

// One start-up in programDir; nullopt when it did not reach the main window.
std::optional<Times> startOnce(const QString& programDir, int splashDelayMs) {
    AppPaths::setProgramDir(programDir);
    QDir::setCurrent(programDir);
    ui::ScriptedPrompt prompt;
    ui::ScopedPrompt scoped(prompt);
    NoLauncher launcher;
    std::optional<Times> result;
    {
        QElapsedTimer clock;
        clock.start();
        shell::Startup startup(launcher, splashDelayMs);
        bool opened = false;
        QObject::connect(&startup, &shell::Startup::mainWindowOpened, [&] { opened = true; });
        Times t;
        if (startup.begin() == shell::Startup::Outcome::Running) {
            t.begin = double(clock.nsecsElapsed()) / 1e6;
            QElapsedTimer limit;
            limit.start();
            while (!opened && limit.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            t.mainWindow = double(clock.nsecsElapsed()) / 1e6;
            if (opened)
                result = t;
        }
        for (const auto& r : prompt.records())
            std::fprintf(stderr, "  message: %s\n", qPrintable(r.text));
    }
    data::Database::closeMain();
    AppPaths::resetProgramDir();
    return result;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void report(const char* what, const std::vector<Times>& runs) {
    std::vector<double> begin;
    std::vector<double> main;
    for (const Times& t : runs) {
        begin.push_back(t.begin);
        main.push_back(t.mainWindow);
    }
    std::printf("%-44s splash and database %8.2f ms, main window %8.2f ms (median of %zu)\n", what,
                median(begin), median(main), runs.size());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QCommandLineParser args;
    args.addOption({QStringLiteral("runs"), QStringLiteral("Timed runs per case."),
                    QStringLiteral("n"), QStringLiteral("21")});
    args.addOption({QStringLiteral("splash-delay"),
                    QStringLiteral("The splash's delay before the main window."),
                    QStringLiteral("ms"), QStringLiteral("0")});
    args.addOption({QStringLiteral("database"),
                    QStringLiteral("A database file to start on (copied)."),
                    QStringLiteral("file")});
    args.addHelpOption();
    args.process(app);
    const int runs = std::max(1, args.value(QStringLiteral("runs")).toInt());
    const int delay = std::max(0, args.value(QStringLiteral("splash-delay")).toInt());
    // Taken as given from where the benchmark started: each start-up below
    // changes the current folder.
    const QString database =
        args.isSet(QStringLiteral("database"))
            ? QFileInfo(args.value(QStringLiteral("database"))).absoluteFilePath()
            : QString();

    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QTemporaryDir work;
    qputenv("VELKORA_ALIASES", QFile::encodeName(work.filePath(QStringLiteral("none.ini"))));
    std::printf("cores: %d; splash delay %d ms\n", QThread::idealThreadCount(), delay);

    std::vector<Times> first;
    std::vector<Times> again;
    for (int i = 0; i < runs; ++i) {
        const QString dir = work.filePath(QStringLiteral("small-%1").arg(i));
        QDir().mkpath(dir);
        furnish(dir);
        if (auto t = startOnce(dir, delay))
            first.push_back(*t);
        if (auto t = startOnce(dir, delay))
            again.push_back(*t);
    }
    report("first start (creates the database)", first);
    report("start on the database of the first start", again);

    {
        const QString dir = work.filePath(QStringLiteral("big-settings"));
        furnish(dir);
        inflateSettings(dir);
        std::vector<Times> big;
        for (int i = 0; i < std::min(runs, 5); ++i)
            if (auto t = startOnce(dir, delay))
                big.push_back(*t);
        report("start with a 50 MB settings file", big);
    }

    if (!database.isEmpty()) {
        QTemporaryDir big(QFileInfo(database).absolutePath() + QStringLiteral("/start-XXXXXX"));
        furnish(big.path());
        if (!QFile::copy(database, big.filePath(QStringLiteral("DADOS/velkora.db")))) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(database));
            return 1;
        }
        std::vector<Times> large;
        for (int i = 0; i < runs; ++i)
            if (auto t = startOnce(big.path(), delay))
                large.push_back(*t);
        report(qPrintable(QStringLiteral("start on %1").arg(QFileInfo(database).fileName())),
               large);
    }
    return first.size() == size_t(runs) ? 0 : 1;
}
