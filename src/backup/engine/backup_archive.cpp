/*
 * Holds the engine's settings and maps its options, and hands each backup or restore to a fresh
 * BackupRun or RestoreRun that works on this object's settings and results.
 */
#include "backup/engine/backup_archive.h"

#include "backup/engine/backup_run.h"
#include "backup/engine/restore_run.h"

#include <algorithm>
#include <thread>

namespace velkora::backup {

int zlibLevel(CompressionLevel level) {
    switch (level) {
    case CompressionLevel::Fastest:
        return 1;
    case CompressionLevel::None:
        return 0;
    case CompressionLevel::Default:
        return -1;
    case CompressionLevel::Max:
        return 9;
    }
    // Reached only for a value outside the enumerators, which then gets level 1.
    return 1;
}

bool restoreWanted(RestoreMode mode, bool targetExists, qint32 targetDate, qint32 archivedDate) {
    // Only an existing target with a smaller date counts as older, so ExistingNewer never takes a
    // missing target; Newer with a target dated 100 and an archived date of 200 takes it.
    const bool older = targetExists && targetDate < archivedDate;
    switch (mode) {
    case RestoreMode::All:
        return true;
    case RestoreMode::NoOverwrite:
        return !targetExists;
    case RestoreMode::Newer:
        return !targetExists || older;
    case RestoreMode::Existing:
        return targetExists;
    case RestoreMode::ExistingNewer:
        return older;
    }
    return false;
}

BackupArchive::BackupArchive(QObject* parent) : QObject(parent) {
    setThreadCount(static_cast<int>(std::thread::hardware_concurrency()));
}

BackupArchive::~BackupArchive() = default;

void BackupArchive::setBackupMode(BackupMode mode) {
    m_mode = mode;
    if (mode == BackupMode::Incremental)
        m_setArchiveFlag = true;
}

void BackupArchive::setThreadCount(int threads) {
    // hardware_concurrency may report 0, which becomes 1; a request for 100 becomes 64.
    m_threads = std::clamp(threads, 1, 64);
}

bool BackupArchive::backup(const QStringList& fileList, const QString& archive) {
    m_lastError = 0;
    BackupRun run(*this);
    return run.run(fileList, archive);
}

bool BackupArchive::restore(const QString& archive, const QString& restoreFolder) {
    m_lastError = 0;
    RestoreRun run(*this);
    return run.run(archive, restoreFolder);
}

} // namespace velkora::backup
