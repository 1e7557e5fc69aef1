#include "backup/window/backup_report.h"

#include "backup/actions/backup_actions.h"
#include "backup/window/backup_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace velkora::backup {

namespace {

constexpr int kListedAtMost = 20;

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString line(const LeftOutFile& file) {
    switch (file.reason) {
    case LeftOutFile::Reason::SameArchivedName:
        return texts::leftOutSameName.arg(shown(file.path), shown(file.other));
    case LeftOutFile::Reason::SymbolicLink:
        return texts::leftOutLink.arg(shown(file.path));
    case LeftOutFile::Reason::NameChanged:
        return texts::leftOutRenamed.arg(shown(file.path), QFileInfo(file.other).fileName());
    case LeftOutFile::Reason::ChangedWhileArchived:
        return texts::leftOutChanged.arg(shown(file.path));
    }
    return shown(file.path);
}

} // namespace

QString BackupReport::notes(const DataLocation& data, const QList<LeftOutFile>& leftOut) {
    QStringList parts;
    if (data.server)
        parts.append(texts::serverNotArchived.arg(*data.server));
    if (!leftOut.isEmpty()) {
        QStringList lines{texts::leftOutHeading};
        for (qsizetype i = 0; i < leftOut.size() && i < kListedAtMost; ++i)
            lines.append(QStringLiteral("• ") + line(leftOut[i]));
        if (leftOut.size() > kListedAtMost)
            lines.append(texts::leftOutMore.arg(leftOut.size() - kListedAtMost));
        parts.append(lines.join(QLatin1Char('\n')));
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString BackupReport::writeFailure(const BackupArchive::WriteFailure& failure) {
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return texts::diskFull.arg(shown(failure.folder), locale.formattedDataSize(failure.freeBytes),
                               locale.formattedDataSize(failure.neededBytes));
}

} // namespace velkora::backup
