#include "base/app_paths.h"

#include <QCoreApplication>
#include <QDir>

namespace velkora {

namespace {
QString& overrideDir() {
    static QString dir;
    return dir;
}
} // namespace

QString AppPaths::programDir() {
    if (!overrideDir().isEmpty())
        return overrideDir();
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

void AppPaths::setProgramDir(const QString& dir) {
    overrideDir() = QDir::cleanPath(dir);
}

void AppPaths::resetProgramDir() {
    overrideDir().clear();
}

QString AppPaths::dataDir() {
    return programDir() + QStringLiteral("/DADOS");
}

QString AppPaths::configIniPath() {
    return dataDir() + QStringLiteral("/CONFIG.INI");
}

QString AppPaths::privDir() {
    return programDir() + QStringLiteral("/PRIV");
}

QString AppPaths::programFile() {
    return QCoreApplication::applicationFilePath();
}

} // namespace velkora
