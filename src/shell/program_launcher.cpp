/*
 * Finds a companion program beside the running one or on the search path and starts it detached,
 * returning false when it cannot be found or started.
 */
#include "shell/program_launcher.h"

#include "base/app_paths.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace velkora::shell {

QString ProcessLauncher::locate(const QString& program) {
#ifdef Q_OS_WIN
    // On Windows the file name gets ".exe" appended before either lookup.
    const QString file = program + QStringLiteral(".exe");
#else
    const QString file = program;
#endif
    const QFileInfo beside(AppPaths::programDir() + QLatin1Char('/') + file);
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(file);
}

bool ProcessLauncher::start(const QString& program, const QStringList& arguments) {
    const QString path = locate(program);
    if (path.isEmpty())
        return false;
    // The working directory is the folder holding the program file, not the caller's current
    // directory.
    return QProcess::startDetached(path, arguments, QFileInfo(path).absolutePath());
}

} // namespace velkora::shell
