#pragma once

#include <QtGlobal>

namespace velkora::backup {

enum TBackupMode { bmAll, bmIncremental };
enum TCompressionLevel { clFastest, clNone, clDefault, clMax };
enum TRestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };

// zlib level of a compression setting: 1, 0, -1 (library default), 9.
int zlibLevel(TCompressionLevel level);

// Whether a restore mode takes an archived file, given whether the target
// exists and both last-write values in MS-DOS form (compared as signed).
bool restoreWanted(TRestoreMode mode, bool targetExists, qint32 targetDate, qint32 archivedDate);

} // namespace velkora::backup
