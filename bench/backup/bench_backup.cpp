// Speed of Back-Up's archive engine against pigz and zstd on the same data
// and cores, in one run: create with a live SQLite database (the consistent
// copy included), create without a database, extract, thousands of small
// files, peak memory and archive size. Prints medians and ratios.
//   bench_backup [--size-mb N] [--runs N] [--threads N] [--dir PATH] [--keep]
// The size can also come from VELKORA_BENCH_MB.
#include "bench_data.h"

#include "backup/engine/archive_volumes.h"
#include "backup/engine/backup_archive.h"
#include "backup/snapshot/database_snapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace velkora;

namespace {

// For an even count this is the upper middle value: {1, 2, 3, 4} gives 3. Every caller passes at
// least one value, because runs is never below 1.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// prepare runs before each timer starts, so its cost stays out of the measurement.
double timed(int runs, const std::function<void()>& action,
             const std::function<void()>& prepare = {}) {
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        action();
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    return median(seconds);
}

// Two actions taking turns run by run (the same machine state for both):
// the median time of each.
std::pair<double, double> timedPair(int runs, const std::function<void()>& first,
                                    const std::function<void()>& second,
                                    const std::function<void()>& prepare = {}) {
    // Each run times first, then second, with prepare before each of them and outside the timer.
    std::vector<double> a;
    std::vector<double> b;
    for (int i = 0; i < runs; ++i) {
        for (auto* action : {&first, &second}) {
            if (prepare)
                prepare();
            QElapsedTimer timer;
            timer.start();
            (*action)();
            (action == &first ? a : b).push_back(double(timer.nsecsElapsed()) / 1e9);
        }
    }
    return {median(a), median(b)};
}

bool shell(const QString& command) {
    // True only for exit status 0; QProcess::execute gives negative values when the shell cannot
    // start or crashes.
    return QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}) == 0;
}

bool have(const char* tool) {
    // command -v exits with status 0 only when the tool is found on the PATH.
    return shell(QStringLiteral("command -v %1 >/dev/null").arg(QLatin1String(tool)));
}

qint64 sizeOf(const QString& path) {
    // QFileInfo gives 0 for a file that does not exist, such as an absent -wal file.
    return QFileInfo(path).size();
}

// Single-quote escaping for /bin/sh. Example: it's becomes 'it'\''s'.
QString quoted(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// Top-level files only, sorted, so every run passes the peers the same files in the same order.
QString filesOf(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext())
        files.append(quoted(it.next()));
    files.sort();
    return files.join(QLatin1Char(' '));
}

// What Back-Up and velkora-bck do: a consistent copy of each SQLite
// database beside the archive, the folder archived under a partial name and
// moved into place.
bool create(const QString& folder, const QString& archive, int threads) {
    backup::BackupArchive engine;
    engine.setMaxSize(0);
    engine.setThreadCount(threads);
    // The copies stay alive until backupReplacing has returned, since sourceOverrides points at
    // them; only top-level files are looked at, which matches the mask without " /s".
    std::vector<std::unique_ptr<backup::DatabaseSnapshot>> copies;
    QStringList databases;
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!backup::DatabaseSnapshot::isDatabase(path))
            continue;
        copies.push_back(
            std::make_unique<backup::DatabaseSnapshot>(path, QFileInfo(archive).absolutePath()));
        // The same lower-cased key that velkora-bck's create uses.
        engine.sourceOverrides.insert(path.toLower(), copies.back()->copy());
        databases.append(path);
    }
    // Captured by value, so the lambda does not depend on the local list after create returns.
    engine.excludeFile = [databases](const QString& path) {
        return std::any_of(databases.begin(), databases.end(), [&](const QString& db) {
            return backup::DatabaseSnapshot::isSideFile(db, path);
        });
    };
    return backup::backupReplacing(engine, {folder + QStringLiteral("/*.*")}, archive);
}

bool extract(const QString& archive, const QString& folder, int threads) {
    backup::BackupArchive engine;
    engine.setThreadCount(threads);
    return engine.restore(archive, folder);
}

// Runs one create in a child process and returns its peak RSS in KiB.
long childPeakRss(const QString& data, const QString& archive, int threads) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/proc/self/exe", "bench_backup", "--child-create", qPrintable(data),
              qPrintable(archive), qPrintable(QString::number(threads)), nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

// Example: 200,000,000 input bytes in 0.5 s show 400.0 MB/s. The size and the percentage of the
// input appear only when output is above zero.
void row(const QString& what, double seconds, qint64 input, qint64 output = 0) {
    std::printf("  %-44s %8.3f s %9.1f MB/s", qPrintable(what), seconds,
                double(input) / 1e6 / seconds);
    if (output > 0)
        std::printf("  %7.1f MB (%.1f%%)", double(output) / 1e6,
                    100.0 * double(output) / double(input));
    std::printf("\n");
}

void ratio(const char* what, double engine, double peer) {
    // A peer time of zero means the tool was absent, so no line is printed.
    if (peer <= 0)
        return;
    std::printf("  %-44s %.2fx the peer's time (%s)\n", what, engine / peer,
                engine <= peer ? "at or under" : "OVER");
}

// A writer keeps the database open in write-ahead-log mode, with committed
// orders still in the log, as Velkora does while it takes orders.
sqlite3* openLive(const QString& database) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(database).constData(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; BEGIN;"
                 "INSERT INTO pedidos SELECT codigo + 10000000, mesa, nome, data, total, garcom, "
                 "obs FROM pedidos LIMIT 2000; COMMIT;",
                 nullptr, nullptr, nullptr);
    return db;
}

// 8,000 files of 200 bytes archived, then extracted into an empty folder at
// each thread count of counts, the counts taking turns run by run: the
// median time of each count's extracts.
std::vector<double> smallFiles(const QString& work, const std::vector<int>& counts, int runs) {
    const QString small = work + QStringLiteral("/pequenos");
    if (!QFileInfo(small).isDir()) {
        QDir().mkpath(small);
        for (int i = 0; i < 8000; ++i) {
            // Names from nota00000.txt to nota07999.txt, zero-padded to five digits; each file
            // repeats one letter, cycling through a to z.
            QFile file(small + QStringLiteral("/nota%1.txt").arg(i, 5, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(200, char('a' + i % 26)));
        }
    }
    const QString archiveSmall = work + QStringLiteral("/pequenos.bck");
    if (!QFileInfo::exists(archiveSmall))
        create(small, archiveSmall, counts.front());
    const QString restored = work + QStringLiteral("/restaurado-pequenos");
    std::vector<std::vector<double>> seconds(counts.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < counts.size(); ++i) {
            QDir(restored).removeRecursively();
            QDir().mkpath(restored);
            QElapsedTimer timer;
            timer.start();
            extract(archiveSmall, restored, counts[i]);
            seconds[i].push_back(double(timer.nsecsElapsed()) / 1e9);
        }
    }
    std::vector<double> medians;
    for (const auto& values : seconds)
        medians.push_back(median(values));
    return medians;
}

} // namespace

int main(int argc, char* argv[]) {
    // The child mode of childPeakRss; it prints nothing and reports success only through its exit
    // code.
    if (argc == 5 && std::string(argv[1]) == "--child-create") {
        QCoreApplication app(argc, argv);
        return create(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                      std::atoi(argv[4]))
                   ? 0
                   : 1;
    }
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::printf("bench_backup [--size-mb N] [--runs N] [--threads N] [--compare-threads N] "
                    "[--dir PATH] [--keep] [--small-files-only]\n"
                    "  --threads: the engine's thread count (default: the cores)\n"
                    "  --compare-threads: a second count measured beside it (default 2)\n"
                    "  --small-files-only: only the extract of 8,000 small files\n");
        return 0;
    }
    // Gives the word after name; a name that is missing or last gives fallback.
    const auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    // hardware_concurrency may return 0, so at least 1 core is assumed.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // The option wins over VELKORA_BENCH_MB, which wins over 200.
    const int sizeMb = option(QStringLiteral("--size-mb"),
                              qEnvironmentVariable("VELKORA_BENCH_MB", QStringLiteral("200")))
                           .toInt();
    // Kept at least 1 so that median always gets a value.
    const int runs = std::max(1, option(QStringLiteral("--runs"), QStringLiteral("5")).toInt());
    const int threads =
        std::max(1, option(QStringLiteral("--threads"), QString::number(cores)).toInt());
    const int other =
        std::max(1, option(QStringLiteral("--compare-threads"), QStringLiteral("2")).toInt());
    const QString work =
        option(QStringLiteral("--dir"), QDir::tempPath() + QStringLiteral("/velkora-bench-backup"));
    const bool keep = args.contains(QStringLiteral("--keep"));
    if (args.contains(QStringLiteral("--small-files-only"))) {
        // The work folder is removed first, so the small files and their archive are made fresh.
        QDir(work).removeRecursively();
        const std::vector<double> seconds = smallFiles(work, {threads, other}, runs);
        for (const int i : {0, 1})
            std::printf("8000 files of 200 bytes, %d threads: %.3f s (target at most 0.400 s)\n",
                        i == 0 ? threads : other, seconds[std::size_t(i)]);
        if (!keep)
            QDir(work).removeRecursively();
        return 0;
    }
    // A missing tool leaves its rows out, and its time stays 0, which suppresses its ratios.
    const bool zstd = have("zstd");
    const bool pigz = have("pigz");

    std::printf("bench_backup: %d cores, %d threads, %d MB of data, median of %d runs\n", cores,
                threads, sizeMb, runs);
    const QString live = work + QStringLiteral("/dados");
    QElapsedTimer timer;
    timer.start();
    const bench::DataFolder folder = bench::makeDataFolder(live, sizeMb);
    const QString database = live + QStringLiteral("/pedidos.db");
    std::printf("data: %s, %.1f MB, %d orders in pedidos.db (%.1f MB), made in %.1f s\n",
                qPrintable(live), double(folder.bytes) / 1e6, folder.orders,
                double(sizeOf(database)) / 1e6, double(timer.elapsed()) / 1000);
    // The same folder without its database (hard links: no copy).
    const QString plain = work + QStringLiteral("/sem-banco");
    QDir().mkpath(plain);
    qint64 plainBytes = 0;
    {
        QDirIterator it(live, QDir::Files);
        while (it.hasNext()) {
            const QFileInfo file(it.next());
            if (file.fileName() == QLatin1String("pedidos.db"))
                continue;
            ::link(QFile::encodeName(file.absoluteFilePath()).constData(),
                   QFile::encodeName(plain + QLatin1Char('/') + file.fileName()).constData());
            plainBytes += file.size();
        }
    }
    // The hard links are made before the writer opens the database, so the log files it creates
    // are not in the plain folder.
    sqlite3* writer = openLive(database);
    // The input counted for the live create includes the write-ahead log held by the writer.
    const qint64 liveBytes = folder.bytes + sizeOf(database + QStringLiteral("-wal"));

    const QString archiveLive = work + QStringLiteral("/live.bck");
    const QString archivePlain = work + QStringLiteral("/plain.bck");
    const QString pigzOut = work + QStringLiteral("/peer.gz");
    const QString zstdOut = work + QStringLiteral("/peer.zst");
    const QString pigzPlain = work + QStringLiteral("/peer-plain.gz");
    const QString zstdPlain = work + QStringLiteral("/peer-plain.zst");
    const QString restored = work + QStringLiteral("/restaurado");
    const QString peerOut = work + QStringLiteral("/peer.out");
    // Passed as prepare to the extract pair, so each timed extract starts from an empty folder.
    const auto emptyRestoreFolder = [&] {
        QDir(restored).removeRecursively();
        QDir().mkpath(restored);
    };

    std::printf("\ncreate, folder with a live SQLite database (%.1f MB)\n", liveBytes / 1e6);
    // Both actions write the same archive, so sizeOf below reads the one left by the last run,
    // which is the second action's.
    const auto [createLive, createLiveOther] = timedPair(
        runs, [&] { create(live, archiveLive, threads); },
        [&] { create(live, archiveLive, other); });
    row(QStringLiteral("Back-Up engine, %1 threads").arg(threads), createLive, liveBytes,
        sizeOf(archiveLive));
    row(QStringLiteral("Back-Up engine, %1 threads").arg(other), createLiveOther, liveBytes);
    // The peers on the same files: pigz -1 -p 8 and zstd -1 -T0.
    struct Peers {
        double pigz = 0;
        double zstd = 0;
    };
    // Each peer compresses the folder's files into one stream: pigz with a fixed 8 threads, zstd
    // with -T0 for all cores.
    const auto peersOn = [&](const QString& source, qint64 bytes, const QString& gz,
                             const QString& zst) {
        Peers peers;
        const QString files = filesOf(source);
        if (pigz) {
            peers.pigz = timed(runs, [&] {
                shell(QStringLiteral("pigz -1 -p 8 -c %1 > %2").arg(files, quoted(gz)));
            });
            row(QStringLiteral("pigz -1 -p 8"), peers.pigz, bytes, sizeOf(gz));
        }
        if (zstd) {
            peers.zstd = timed(runs, [&] {
                shell(QStringLiteral("zstd -q -1 -T0 -c %1 > %2").arg(files, quoted(zst)));
            });
            row(QStringLiteral("zstd -1 -T0"), peers.zstd, bytes, sizeOf(zst));
        }
        return peers;
    };
    const Peers livePeers = peersOn(live, liveBytes, pigzOut, zstdOut);

    std::printf("\ncreate, the same folder without a database (%.1f MB)\n", plainBytes / 1e6);
    const auto [createPlain, createPlainOther] = timedPair(
        runs, [&] { create(plain, archivePlain, threads); },
        [&] { create(plain, archivePlain, other); });
    row(QStringLiteral("Back-Up engine, %1 threads").arg(threads), createPlain, plainBytes,
        sizeOf(archivePlain));
    row(QStringLiteral("Back-Up engine, %1 threads").arg(other), createPlainOther, plainBytes);
    const Peers plainPeers = peersOn(plain, plainBytes, pigzPlain, zstdPlain);

    std::printf("\nextract the live folder's archive into an empty folder\n");
    const auto [extractLive, extractLiveOther] = timedPair(
        runs, [&] { extract(archiveLive, restored, threads); },
        [&] { extract(archiveLive, restored, other); }, emptyRestoreFolder);
    row(QStringLiteral("Back-Up engine, %1 threads").arg(threads), extractLive, liveBytes);
    row(QStringLiteral("Back-Up engine, %1 threads").arg(other), extractLiveOther, liveBytes);
    double zstdD = 0;
    double pigzD = 0;
    if (zstd) {
        zstdD = timed(runs, [&] {
            // Both peers decompress into the same peer.out, which is overwritten on each run.
            shell(QStringLiteral("zstd -q -d -c %1 > %2").arg(quoted(zstdOut), quoted(peerOut)));
        });
        row(QStringLiteral("zstd -d"), zstdD, liveBytes);
    }
    if (pigz) {
        pigzD = timed(runs, [&] {
            shell(QStringLiteral("pigz -d -c %1 > %2").arg(quoted(pigzOut), quoted(peerOut)));
        });
        row(QStringLiteral("pigz -d"), pigzD, liveBytes);
    }
    // Checks the restore left by the last extract against the live folder. The -wal and -shm files
    // are skipped. pedidos.db only has to exist, since the archive holds its snapshot copy and its
    // size can differ from the live file; every other file must match in size.
    bool same = true;
    {
        QDirIterator check(live, QDir::Files);
        while (check.hasNext()) {
            const QFileInfo original(check.next());
            if (original.fileName().endsWith(QLatin1String("-wal")) ||
                original.fileName().endsWith(QLatin1String("-shm")))
                continue;
            const QFileInfo copy(restored + QLatin1Char('/') + original.fileName());
            same = same && copy.exists() &&
                   (original.fileName() == QLatin1String("pedidos.db") ||
                    copy.size() == original.size());
        }
    }

    std::printf("\nmany small files: 8000 files of 200 bytes, extracted into an empty folder\n");
    // The small files and their archive are reused when an earlier run left them in work.
    const std::vector<double> small = smallFiles(work, {threads, other}, runs);
    const double extractSmall = small[0];
    row(QStringLiteral("Back-Up engine, 8000 files, %1 threads").arg(threads), extractSmall,
        8000 * 200);
    row(QStringLiteral("Back-Up engine, 8000 files, %1 threads").arg(other), small[1], 8000 * 200);

    // The writer is closed before the memory run, so the child archives the database with no live
    // connection.
    sqlite3_close(writer);
    const long rss = childPeakRss(live, archiveLive, threads);

    std::printf("\nratios (Back-Up's time / the peer's time; at most 1.00 is the target)\n");
    ratio("create with the live database / pigz -1 -p 8", createLive, livePeers.pigz);
    ratio("create with the live database / zstd -1 -T0", createLive, livePeers.zstd);
    ratio("create without a database / zstd -1 -T0", createPlain, plainPeers.zstd);
    ratio("create without a database / pigz -1 -p 8", createPlain, plainPeers.pigz);
    ratio("extract / zstd -d", extractLive, zstdD);
    ratio("extract / pigz -d", extractLive, pigzD);
    // Example: 1.2 s at the higher count against 1.5 s at the other gives 0.80x, met.
    const auto threadRatio = [&](const char* what, double many, double few) {
        std::printf("  %-44s %.2fx (%d threads / %d; target at most 1.00: %s)\n", what, many / few,
                    threads, other, many <= few ? "met" : "OVER");
    };
    threadRatio("create with the live database", createLive, createLiveOther);
    threadRatio("create without a database", createPlain, createPlainOther);
    threadRatio("extract", extractLive, extractLiveOther);
    std::printf("  %-44s %.3f s (target at most 0.400 s: %s)\n", "extract 8000 small files",
                extractSmall, extractSmall <= 0.4 ? "met" : "OVER");
    if (pigz)
        std::printf("  %-44s %+.1f%% (target at most +5%%)\n", "archive size vs pigz -1's output",
                    100.0 * (double(sizeOf(archiveLive)) / double(sizeOf(pigzOut)) - 1));
    // ru_maxrss in KiB divided by 1024 gives MiB.
    std::printf("  %-44s %.1f MiB (target at most 32 MiB)\n", "peak memory of a create",
                double(rss) / 1024);
    std::printf("  %-44s %s\n", "restored files complete", same ? "yes" : "NO");
    if (!keep)
        QDir(work).removeRecursively();
    // Only the completeness check sets the exit code; a missed target only prints OVER.
    return same ? 0 : 1;
}
