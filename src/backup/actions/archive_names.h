#pragma once

#include <QDate>
#include <QString>

namespace velkora::backup {

// Names of the automatic archives: one a day, beside the program.
struct ArchiveNames {
    // "DD-MM-YYYY"
    static QString dateText(const QDate& date);
    // programFolder (with its trailing separator) + "DD-MM-YYYY.bck"
    static QString automatic(const QString& programFolder, const QDate& date);
    // A folder with exactly one trailing separator.
    static QString withSeparator(const QString& folder);
};

} // namespace velkora::backup
