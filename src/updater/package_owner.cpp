/*
 * Finds the owning package by scanning dpkg's per-package file lists for a line equal to the
 * file's absolute path; the first list that holds it names the package.
 */
#include "updater/package_owner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velkora::updater {

std::optional<QString> packageOwning(const QString& file, const QString& listDir) {
    const QString path = QFileInfo(file).absoluteFilePath();
    // dpkg lists paths as bytes, so the path is compared in the file system's encoding.
    const QByteArray wanted = QFile::encodeName(path);
    // Only our own packages' lists: there are thousands of others.
    const QFileInfoList lists =
        QDir(listDir).entryInfoList({QStringLiteral("velkora*.list")}, QDir::Files);
    for (const QFileInfo& list : lists) {
        QFile in(list.absoluteFilePath());
        if (!in.open(QIODevice::ReadOnly))
            continue;
        while (!in.atEnd()) {
            if (in.readLine().trimmed() == wanted)
                return list.completeBaseName().section(QLatin1Char(':'), 0, 0);
        }
    }
    return std::nullopt;
}

} // namespace velkora::updater
