#pragma once

#include "backup/engine/archive_format.h"
#include "backup/engine/backup_options.h"
#include "backup/engine/file_list.h"

#include <QFile>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <optional>

// The backup archive engine: expands a list of file masks, compresses the
// files in blocks into an archive that spans volumes at a size limit, and
// restores them into a folder with their archived dates.
namespace velkora::backup {

// Defaults are the settings of the Back-Up window: title "Back-up", every
// file, the fastest level, every file restored, volumes of 1400000 bytes,
// the file-ID list on, the other flags off.
class BackupArchive : public QObject {
    Q_OBJECT

public:
    explicit BackupArchive(QObject* parent = nullptr);
    ~BackupArchive() override;

    // Always "5.10"; setting it has no effect.
    QString version() const { return QStringLiteral("5.10"); }
    void setVersion(const QString&) {}

    QString backupTitle() const { return m_title; }
    void setBackupTitle(const QString& title) { m_title = title; }

    BackupMode backupMode() const { return m_mode; }
    // Switching to BackupMode::Incremental also sets clearArchiveFlag.
    void setBackupMode(BackupMode mode);

    CompressionLevel compressionLevel() const { return m_level; }
    void setCompressionLevel(CompressionLevel level) { m_level = level; }

    RestoreMode restoreMode() const { return m_restoreMode; }
    void setRestoreMode(RestoreMode mode) { m_restoreMode = mode; }

    // Size limit of one volume in bytes; 0 = no limit.
    qint32 maxSize() const { return m_maxSize; }
    void setMaxSize(qint32 bytes) { m_maxSize = bytes; }

    // Clear each file's archive attribute once archived. Systems without the
    // attribute (Linux) have nothing to clear: there it changes nothing.
    bool clearArchiveFlag() const { return m_setArchiveFlag; }
    void setClearArchiveFlag(bool on) { m_setArchiveFlag = on; }

    bool restoreFullPath() const { return m_restoreFullPath; }
    void setRestoreFullPath(bool on) { m_restoreFullPath = on; }

    bool saveFileId() const { return m_saveFileId; }
    void setSaveFileId(bool on) { m_saveFileId = on; }

    // Threads that compress (backup) or inflate (restore) blocks at the same
    // time; 1 runs everything on the caller's thread. The archive is the
    // same byte for byte whatever the count. Default: the core count.
    int threadCount() const { return m_threads; }
    void setThreadCount(int threads);
    // The work worth one thread: a run starts one thread per this many bytes
    // (archived data on backup, archive on restore), at least one and at
    // most threadCount(). Default 2 MiB; 1 always starts threadCount().
    qint64 workPerThread() const { return m_workPerThread; }
    void setWorkPerThread(qint64 bytes) { m_workPerThread = std::max<qint64>(bytes, 1); }

    // Events. All of them run on the caller's thread.
    // Progress; setting cont to false stops the run.
    std::function<void(const QString& filename, int percent, bool& cont)> onProgress;
    // The next volume is needed; false stops the run.
    std::function<void(quint16 diskId, bool& cont)> onNeedDisk;
    // Before a file is restored: may change the target or refuse the file;
    // fa is the archived date and time in MS-DOS form.
    std::function<void(QString& filename, int fa, bool& doRestore)> onRestoreFile;
    // After a file's data has been written, before its date is set and it is
    // closed. The stream is the new file that is about to replace filename.
    std::function<void(QString& filename, QFile& stream)> onFileRestored;
    // An error code and its text ("Cannot read file" ...).
    std::function<void(int error, const QString& errString)> onError;

    // What the engine does without those handlers, for a window to wire
    // to its prompts. askDisk gets "Please insert disk N and click OK to
    // continue." and answers true for OK; unset, the answer is OK, which fits
    // volumes lying in the archive's folder (a restore then fails once a
    // volume is still missing). showError gets an error's text; unset, the
    // text goes to the standard error output. processEvents runs after every
    // block, so a window can repaint.
    std::function<bool(const QString& text)> askDisk;
    std::function<void(const QString& text)> showError;
    std::function<void()> processEvents;

    // Files of the list whose data is read from another file: listed path ->
    // file to read (a consistent copy of a database taken just before). The
    // entry keeps the listed file's name and date. Keys match in lower case.
    QHash<QString, QString> sourceOverrides;
    // Files of the expanded list for which this answers true are left out.
    std::function<bool(const QString& path)> excludeFile;

    // Archives the files of fileList; true when the archive was completed.
    // Throws BackupError when a listed file exists but cannot be opened
    // (nothing is written then).
    bool backup(const QStringList& fileList, const QString& archive);
    // Restores an archive into restoreFolder (empty: the stored paths).
    // False for a missing archive (nothing reported), an error (reported) or
    // a stop. Throws BackupError "Cannot read archive" for an unreadable
    // header or archive that breaks off, and "Invalid archive type" for a
    // damaged structure outside the file being restored.
    bool restore(const QString& archive, const QString& restoreFolder);

    // About the last run.
    int lastError() const { return m_lastError; }
    // Files written (backup, without the ID list) or restored.
    int fileCount() const { return m_fileCount; }
    // Targets that a restore replaced or created, in archive order.
    QStringList restoredFiles() const { return m_restored; }
    // Details behind the error codes: which file, which volume, why.
    QStringList details() const { return m_details; }
    // Files of the listed folders that the last backup does not hold as they
    // are (links, names that clash once folded to the archive's names). A
    // run that succeeds with such files deserves a warning, not plain success.
    QList<LeftOutFile> leftOut() const { return m_leftOut; }
    // When a volume could not be written: its folder, the bytes free there
    // and about how many more bytes the archive needed.
    struct WriteFailure {
        QString folder;
        qint64 freeBytes = 0;
        qint64 neededBytes = 0;
    };
    std::optional<WriteFailure> writeFailure() const { return m_writeFailure; }

private:
    friend class BackupRun;
    friend class RestoreRun;
    friend class RunEvents;

    QString m_title = QStringLiteral("Back-up");
    BackupMode m_mode = BackupMode::All;
    CompressionLevel m_level = CompressionLevel::Fastest;
    RestoreMode m_restoreMode = RestoreMode::All;
    qint32 m_maxSize = 1400000;
    bool m_setArchiveFlag = false;
    bool m_restoreFullPath = false;
    bool m_saveFileId = true;
    int m_threads = 1;
    qint64 m_workPerThread = 2 * 1024 * 1024;

    int m_lastError = 0;
    int m_fileCount = 0;
    QStringList m_restored;
    QStringList m_details;
    QList<LeftOutFile> m_leftOut;
    std::optional<WriteFailure> m_writeFailure;
};

} // namespace velkora::backup
