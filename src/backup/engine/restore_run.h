#pragma once

#include "backup/engine/archive_format.h"
#include "backup/engine/archive_io.h"
#include "backup/engine/backup_file.h"
#include "backup/engine/block_codec.h"
#include "backup/engine/ordered_workers.h"
#include "backup/engine/restore_target.h"
#include "backup/engine/run_events.h"

#include <memory>
#include <vector>

namespace velkora::backup {

// One run of TBackupFile::Restore: reads the records of every volume and
// writes the chosen files. Blocks of a file are read in order, inflated on
// the worker threads and written in order. A file's data goes to a new file
// that replaces the target only once the file's last segment has been read
// and the next record is a file entry or the end of the archive.
class RestoreRun {
public:
    explicit RestoreRun(TBackupFile& owner);
    ~RestoreRun();

    bool run(const QString& archive, const QString& restoreFolder);

private:
    struct Block {
        std::vector<char> in = std::vector<char>(kBlockSize);
        std::vector<char> out = std::vector<char>(kBlockSize);
        int n = 0;
        int outLength = 0;
        bool failed = false;
    };

    void readHeader();
    void restoreEntry(const QString& storedName, qint32 archivedDate);
    // Reads one data segment into file; false when the run stopped or the
    // segment is damaged (reported as error 1, or 6 for a bad block).
    bool readSegmentInto(RestoredFile& file, bool afterVolumeChange);
    void skipSegment();
    void followVolumeChange(const QByteArray& record);
    void commitPending();

    TBackupFile& m_owner;
    RunEvents m_events;
    ArchiveInput m_in;
    QString m_folder;
    int m_volume = 1;                        // number of the volume being read
    std::unique_ptr<RestoredFile> m_pending; // file whose data may go on
    qint32 m_pendingDate = 0;
    std::vector<std::unique_ptr<BlockInflater>> m_inflaters;
    std::unique_ptr<OrderedWorkers<Block>> m_workers;
};

} // namespace velkora::backup
