/*
 * Builds every program path from one base folder. That base is normally the running program's own
 * folder, but setProgramDir can replace it until resetProgramDir is called.
 */
#include "base/app_paths.h"

#include <QCoreApplication>
#include <QDir>

namespace velkora {

namespace {
// The override is a function-local static, so it exists before its first use; an empty string
// means no override is set.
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
    // Archives keep names in lower case; a settings file restored as
    // "config.ini" is still the settings file.
    const QString expected = QStringLiteral("CONFIG.INI");
    const QDir dir(dataDir());
    // If no exact CONFIG.INI exists, the first case-insensitive match in the listing wins. If
    // there is no match either, the upper-case path is returned even though that file does not
    // exist.
    if (!dir.exists(expected)) {
        for (const QString& name : dir.entryList(QDir::Files))
            if (name.compare(expected, Qt::CaseInsensitive) == 0)
                return dir.filePath(name);
    }
    return dataDir() + QLatin1Char('/') + expected;
}

QString AppPaths::privDir() {
    return programDir() + QStringLiteral("/PRIV");
}

QString AppPaths::programFile() {
    return QCoreApplication::applicationFilePath();
}

} // namespace velkora
