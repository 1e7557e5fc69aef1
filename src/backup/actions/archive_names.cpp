/*
 * Builds the daily automatic archive paths: a folder with one trailing slash, then the
 * day-month-year date and ".bck".
 */
#include "backup/actions/archive_names.h"

#include <QDir>

namespace velkora::backup {

QString ArchiveNames::dateText(const QDate& date) {
    return date.toString(QStringLiteral("dd-MM-yyyy"));
}

QString ArchiveNames::automatic(const QString& programFolder, const QDate& date) {
    return withSeparator(programFolder) + dateText(date) + QStringLiteral(".bck");
}

QString ArchiveNames::withSeparator(const QString& folder) {
    // cleanPath turns "/opt/app//" into "/opt/app", and one slash is then added. The root "/"
    // keeps its single slash.
    QString out = QDir::cleanPath(folder);
    if (!out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    return out;
}

} // namespace velkora::backup
