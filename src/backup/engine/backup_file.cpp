/*
 * Carries TBackupFile's settings, maps its compression and restore options, and runs each Backup
 * or Restore through a new BackupRun or RestoreRun built on this object.
 */
#include "backup/engine/backup_file.h"

#include "backup/engine/backup_run.h"
#include "backup/engine/restore_run.h"

#include <algorithm>
#include <thread>

namespace velkora::backup {

int zlibLevel(TCompressionLevel level) {
    switch (level) {
    case clFastest:
        return 1;
    case clNone:
        return 0;
    case clDefault:
        return -1;
    case clMax:
        return 9;
    }
    return 1;
}

bool restoreWanted(TRestoreMode mode, bool targetExists, qint32 targetDate, qint32 archivedDate) {
    // A missing target is never older, so rmExistingNewer refuses it while rmNewer still takes it
    // through !targetExists.
    const bool older = targetExists && targetDate < archivedDate;
    switch (mode) {
    case rmAll:
        return true;
    case rmNoOverwrite:
        return !targetExists;
    case rmNewer:
        return !targetExists || older;
    case rmExisting:
        return targetExists;
    case rmExistingNewer:
        return older;
    }
    return false;
}

TBackupFile::TBackupFile(QObject* parent) : QObject(parent) {
    setThreadCount(static_cast<int>(std::thread::hardware_concurrency()));
}

TBackupFile::~TBackupFile() = default;

void TBackupFile::setBackupMode(TBackupMode mode) {
    m_mode = mode;
    // Only the switch to bmIncremental touches the flag; switching back to bmAll leaves it set.
    if (mode == bmIncremental)
        m_setArchiveFlag = true;
}

void TBackupFile::setThreadCount(int threads) {
    m_threads = std::clamp(threads, 1, 64);
}

bool TBackupFile::Backup(const QStringList& fileList, const QString& archive) {
    // Each call clears the last error and gets a run object of its own, so nothing of one run's
    // working state survives into the next call.
    m_lastError = 0;
    BackupRun run(*this);
    return run.run(fileList, archive);
}

bool TBackupFile::Restore(const QString& archive, const QString& restoreFolder) {
    m_lastError = 0;
    RestoreRun run(*this);
    return run.run(archive, restoreFolder);
}

} // namespace velkora::backup
