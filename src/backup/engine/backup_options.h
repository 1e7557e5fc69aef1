#pragma once

#include <QtGlobal>

namespace velkora::backup {

// Which files a backup takes: every file that matches, or only those whose
// archive attribute is set.
enum class BackupMode { All, Incremental };
// zlib level of the blocks: 1, 0 (stored), the library's default, 9.
enum class CompressionLevel { Fastest, None, Default, Max };
// Which archived files a restore writes (restoreWanted).
enum class RestoreMode { All, NoOverwrite, Newer, Existing, ExistingNewer };

// zlib level of a compression setting: 1, 0, -1 (library default), 9.
int zlibLevel(CompressionLevel level);

// Whether a restore mode takes an archived file, given whether the target
// exists and both last-write values in MS-DOS form (compared as signed).
bool restoreWanted(RestoreMode mode, bool targetExists, qint32 targetDate, qint32 archivedDate);

} // namespace velkora::backup
