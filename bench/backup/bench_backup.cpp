// Backup and restore speed of the archive engine against pigz and gzip on
// the same data and cores. Prints medians, ratios and the backup's peak RSS.
//   bench_backup [--size-mb N] [--runs N] [--threads N] [--dir PATH] [--keep]
// The size can also come from VELKORA_BENCH_MB.
#include "bench_data.h"

#include "backup/engine/backup_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace velkora;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timed(int runs, const std::function<void()>& action) {
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        action();
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    return median(seconds);
}

bool shell(const QString& command) {
    return QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}) == 0;
}

qint64 sizeOf(const QString& path) {
    return QFileInfo(path).size();
}

QString quoted(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

bool runBackup(const QString& data, const QString& archive, int threads, qint32 maxSize = 0) {
    backup::TBackupFile engine;
    engine.setCompressionLevel(backup::clFastest);
    engine.setMaxSize(maxSize);
    engine.setThreadCount(threads);
    return engine.Backup({data + QStringLiteral("/*.*")}, archive);
}

bool runRestore(const QString& archive, const QString& folder, int threads) {
    backup::TBackupFile engine;
    engine.setThreadCount(threads);
    return engine.Restore(archive, folder);
}

// Runs one backup in a child process and returns its peak RSS in KiB.
long childPeakRss(const QString& data, const QString& archive, int threads) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/proc/self/exe", "bench_backup", "--child-backup", qPrintable(data),
              qPrintable(archive), qPrintable(QString::number(threads)), nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

void row(const char* what, double seconds, qint64 input, qint64 output) {
    std::printf("  %-40s %8.3f s %9.1f MB/s", what, seconds, double(input) / 1e6 / seconds);
    if (output > 0)
        std::printf("  %7.1f MB (%.1f%%)", double(output) / 1e6,
                    100.0 * double(output) / double(input));
    std::printf("\n");
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 5 && std::string(argv[1]) == "--child-backup") {
        QCoreApplication app(argc, argv);
        return runBackup(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         std::atoi(argv[4]))
                   ? 0
                   : 1;
    }
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int sizeMb = option(QStringLiteral("--size-mb"),
                              qEnvironmentVariable("VELKORA_BENCH_MB", QStringLiteral("200")))
                           .toInt();
    const int runs = std::max(1, option(QStringLiteral("--runs"), QStringLiteral("3")).toInt());
    const int threads =
        std::max(1, option(QStringLiteral("--threads"), QString::number(cores)).toInt());
    const QString work =
        option(QStringLiteral("--dir"), QDir::tempPath() + QStringLiteral("/velkora-bench-backup"));
    const bool keep = args.contains(QStringLiteral("--keep"));

    std::printf("bench_backup: %d cores, %d threads, %d MB of data, median of %d runs\n", cores,
                threads, sizeMb, runs);
    const QString data = work + QStringLiteral("/dados");
    QElapsedTimer timer;
    timer.start();
    const bench::DataFolder folder = bench::makeDataFolder(data, sizeMb);
    std::printf("data: %s, %.1f MB, %d orders in pedidos.db (%.1f MB), made in %.1f s\n",
                qPrintable(data), double(folder.bytes) / 1e6, folder.orders,
                double(sizeOf(data + QStringLiteral("/pedidos.db"))) / 1e6,
                double(timer.elapsed()) / 1000);

    QStringList files;
    QDirIterator it(data, QDir::Files);
    while (it.hasNext())
        files.append(quoted(it.next()));
    files.sort();
    const QString fileArgs = files.join(QLatin1Char(' '));
    const QString archiveN = work + QStringLiteral("/n.bck");
    const QString archive1 = work + QStringLiteral("/1.bck");
    const QString archiveVol = work + QStringLiteral("/vol/v.bck");
    const QString pigzOut = work + QStringLiteral("/pigz.gz");
    const QString gzipOut = work + QStringLiteral("/gzip.gz");
    QDir().mkpath(work + QStringLiteral("/vol"));

    std::printf("\nbackup (zlib level 1)\n");
    const double engineN = timed(runs, [&] { runBackup(data, archiveN, threads); });
    row(qPrintable(QStringLiteral("engine, %1 threads").arg(threads)), engineN, folder.bytes,
        sizeOf(archiveN));
    const double engineVol = timed(runs, [&] { runBackup(data, archiveVol, threads, 1400000); });
    row(qPrintable(QStringLiteral("engine, %1 threads, 1400000-byte volumes").arg(threads)),
        engineVol, folder.bytes, 0);
    const double engine1 = timed(runs, [&] { runBackup(data, archive1, 1); });
    row("engine, 1 thread", engine1, folder.bytes, sizeOf(archive1));
    const double pigz = timed(runs, [&] {
        shell(
            QStringLiteral("pigz -1 -p %1 -c %2 > %3").arg(threads).arg(fileArgs, quoted(pigzOut)));
    });
    row(qPrintable(QStringLiteral("pigz -1 -p %1").arg(threads)), pigz, folder.bytes,
        sizeOf(pigzOut));
    const double gzip1 = timed(
        runs, [&] { shell(QStringLiteral("gzip -1 -c %1 > %2").arg(fileArgs, quoted(gzipOut))); });
    row("gzip -1", gzip1, folder.bytes, sizeOf(gzipOut));
    const long rss = childPeakRss(data, archiveN, threads);

    std::printf("\nrestore\n");
    const QString restored = work + QStringLiteral("/restaurado");
    const double restoreN = timed(runs, [&] { runRestore(archiveN, restored, threads); });
    row(qPrintable(QStringLiteral("engine, %1 threads").arg(threads)), restoreN, folder.bytes, 0);
    const double restore1 = timed(runs, [&] { runRestore(archiveN, restored, 1); });
    row("engine, 1 thread", restore1, folder.bytes, 0);
    const QString gunzipOut = work + QStringLiteral("/gunzip.out");
    const double gunzip = timed(runs, [&] {
        shell(QStringLiteral("gzip -d -c %1 > %2").arg(quoted(gzipOut), quoted(gunzipOut)));
    });
    row("gzip -d", gunzip, folder.bytes, 0);

    bool same = true;
    QDirIterator check(data, QDir::Files);
    while (check.hasNext()) {
        const QFileInfo original(check.next());
        same = same && QFileInfo(restored + QLatin1Char('/') + original.fileName()).size() ==
                           original.size();
    }

    std::printf("\nratios\n");
    std::printf("  backup %d threads vs pigz -1 -p %d:    %.2fx faster\n", threads, threads,
                pigz / engineN);
    std::printf("  backup %d threads vs 1 thread:         %.2fx\n", threads, engine1 / engineN);
    std::printf("  backup %d threads vs gzip -1:          %.2fx\n", threads, gzip1 / engineN);
    std::printf("  restore %d threads vs gzip -d:         %.2fx\n", threads, gunzip / restoreN);
    std::printf("  peak RSS of a %d-thread backup:        %.1f MiB\n", threads, double(rss) / 1024);
    std::printf("  restored files complete:               %s\n", same ? "yes" : "NO");
    if (!keep)
        QDir(work).removeRecursively();
    return same ? 0 : 1;
}
