#pragma once

#include "backup/engine/archive_format.h"
#include "backup/engine/archive_io.h"
#include "backup/engine/backup_archive.h"
#include "backup/engine/block_codec.h"
#include "backup/engine/ordered_workers.h"
#include "backup/engine/restore_target.h"
#include "backup/engine/run_events.h"

#include <QHash>
#include <QSet>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace velkora::backup {

// One run of BackupArchive::Restore: reads the records of every volume and
// writes the chosen files. Blocks of a file are read in order, inflated on
// the worker threads and written in order. A file's data goes to a new file
// that replaces the target only once the file's last segment has been read
// without error, the next record (a whole file entry with its date, or the
// end of the archive) has been read, and its size matches the archive's
// file-ID list when there is one.
class RestoreRun {
public:
    explicit RestoreRun(BackupArchive& owner);
    ~RestoreRun();

    bool run(const QString& archive, const QString& restoreFolder);

private:
    // Consecutive blocks of one segment, inflated as one job.
    struct Batch {
        BatchBuffer in;
        BatchBuffer out;
        int count = 0;
        std::array<int, kBatchBlocks> n{};
        std::array<int, kBatchBlocks> outLength{};
        std::array<bool, kBatchBlocks> failed{};
        const char* data(int i) const {
            return (n[std::size_t(i)] > 0 ? out.data() : in.data()) + std::size_t(i) * kBlockSize;
        }
    };

    // Where the blocks of a segment go: name for reports, write for the bytes
    // (false: error 1 with the reason), counted in the progress or not.
    struct Sink {
        QString name;
        std::function<bool(const char* data, qint64 length, QString& why)> write;
        bool counted = true;
        // An entry that is not restored (the file-ID list): a damaged
        // structure is raised as for a skipped entry, a block that does not
        // inflate only spoils what the sink gets (bad is set).
        bool notRestored = false;
        bool* bad = nullptr;
    };

    // Starts the inflating threads for an archive of bytes.
    void startWorkers(qint64 bytes);
    void readHeader();
    void restoreEntry(const QByteArray& storedName, qint32 archivedDate);
    // Reads the file-ID list, whose sizes each restored file must match.
    void readFileIdList();
    // Reads one data segment into sink; false when the run stopped or the
    // segment is damaged (reported as error 1, or 6 for a bad block).
    bool readSegmentInto(const Sink& sink, bool afterVolumeChange);
    bool readSegmentInto(RestoredFile& file, bool afterVolumeChange);
    void skipSegment();
    void followVolumeChange(const QByteArray& record);
    void commitPending();

    BackupArchive& m_owner;
    RunEvents m_events;
    ArchiveInput m_in;
    QString m_folder;
    int m_volume = 1;                        // number of the volume being read
    std::unique_ptr<RestoredFile> m_pending; // file whose data may go on
    qint32 m_pendingDate = 0;
    QByteArray m_pendingName; // its stored name, as archived
    FolderIndex m_index;
    // Folders this run has checked (no link on the way) and made to exist.
    QSet<QString> m_readyFolders;
    // Sizes from the archive's file-ID list, by stored name; empty without
    // one (or when it could not be read whole).
    QHash<QByteArray, qint64> m_listedSizes;
    bool m_listMayContinue = false; // the list was the last entry read
    std::vector<std::unique_ptr<BlockInflater>> m_inflaters;
    std::unique_ptr<OrderedWorkers<Batch>> m_workers;
};

} // namespace velkora::backup
