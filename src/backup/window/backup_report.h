#pragma once

#include "backup/engine/backup_archive.h"

#include <QString>
#include <optional>

namespace velkora::backup {

struct DataLocation;

// What the window adds to a backup's result in words: the files that did
// not go in as they are, a database kept on a server (not in the archive),
// and where a volume could not be written.
class BackupReport {
public:
    // The warning that follows a completed backup; empty when there is none.
    static QString notes(const DataLocation& data, const QList<LeftOutFile>& leftOut);
    // The line that says which disk is full and how much was needed.
    static QString writeFailure(const BackupArchive::WriteFailure& failure);
};

} // namespace velkora::backup
