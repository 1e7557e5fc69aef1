#pragma once

#include "backup/engine/backup_archive.h"
#include "backup/engine/file_list.h"

#include <QString>

// What a run's outcome means, in the words the Back-Up window and
// velkora-bck both show.
namespace velkora::backup::report {

// One line for a file that did not go into the archive as it is: the file,
// what happened to it and why.
QString leftOut(const LeftOutFile& file);

// Which folder could not be written, its free room and about how much more
// the archive needed.
QString writeFailure(const BackupArchive::WriteFailure& failure);

// An error code of the engine as the user reads it (empty: no error).
QString errorCode(int code);

} // namespace velkora::backup::report
