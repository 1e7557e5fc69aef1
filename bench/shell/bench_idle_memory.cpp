// Starts Velkora on the offscreen platform in a scratch program folder, lets
// it reach its main window and sit idle, and reports the peak resident
// memory the kernel recorded for it (VmHWM).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {
long statusKb(qint64 pid, const char* key) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString velkora = QCoreApplication::applicationDirPath() + QStringLiteral("/Velkora");
    const int idleSeconds = argc > 1 ? QByteArray(argv[1]).toInt() : 8;
    if (!QFile::exists(velkora)) {
        std::fprintf(stderr, "Velkora not found beside this program\n");
        return 2;
    }
    // Run a copy from a scratch folder so its DADOS is created fresh there.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("Velkora"));
    QFile::copy(velkora, copy);
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/LOGO.PNG"),
                dir.filePath(QStringLiteral("LOGO.PNG")));
    QTemporaryDir runtime;
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("VELKORA_ALIASES"), dir.filePath(QStringLiteral("none.ini")));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(copy, {});
    if (!p.waitForStarted())
        return 1;
    QThread::sleep(idleSeconds); // splash (3.5 s) then the main window, idle
    const long hwm = statusKb(p.processId(), "VmHWM:");
    const long rss = statusKb(p.processId(), "VmRSS:");
    p.kill();
    p.waitForFinished();
    std::printf("cores: %d\n", QThread::idealThreadCount());
    std::printf("Velkora idle with its main window (%d s): peak RSS %.1f MB, current RSS %.1f MB "
                "(target <= 150 MB)\n",
                idleSeconds, hwm / 1024.0, rss / 1024.0);
    return hwm > 0 ? 0 : 1;
}
