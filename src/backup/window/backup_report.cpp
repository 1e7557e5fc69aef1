/*
 * Builds the warning shown after a completed backup: a note when the database sits on a server,
 * then a heading with one bullet per left-out file, at most 20, and a count of the rest.
 */
#include "backup/window/backup_report.h"

#include "backup/actions/backup_actions.h"
#include "backup/engine/report_texts.h"
#include "backup/window/backup_texts.h"

namespace velkora::backup {

namespace {

constexpr int kListedAtMost = 20;

} // namespace

QString BackupReport::notes(const DataLocation& data, const QList<LeftOutFile>& leftOut) {
    QStringList parts;
    if (data.server)
        parts.append(texts::serverNotArchived.arg(*data.server));
    if (!leftOut.isEmpty()) {
        QStringList lines{texts::leftOutHeading};
        for (qsizetype i = 0; i < leftOut.size() && i < kListedAtMost; ++i)
            lines.append(QStringLiteral("• ") + report::leftOut(leftOut[i]));
        // With 25 files left out, 20 bullets are listed and the last line reads that 5 more were
        // left out.
        if (leftOut.size() > kListedAtMost)
            lines.append(texts::leftOutMore.arg(leftOut.size() - kListedAtMost));
        parts.append(lines.join(QLatin1Char('\n')));
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString BackupReport::writeFailure(const BackupArchive::WriteFailure& failure) {
    return report::writeFailure(failure);
}

} // namespace velkora::backup
