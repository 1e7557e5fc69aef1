#pragma once

#include "backup/engine/archive_io.h"
#include "backup/engine/backup_archive.h"
#include "backup/engine/block_codec.h"
#include "backup/engine/ordered_workers.h"
#include "backup/engine/run_events.h"

#include <QHash>
#include <array>
#include <memory>
#include <vector>

class QFile;

namespace velkora::backup {

// One run of BackupArchive::Backup: lists the files, writes the header, the
// entries with their data segments and the volume changes. Blocks are read
// in order, compressed on the worker threads and written in order, so the
// volume rule sees exactly the positions and sizes of a one-thread run.
class BackupRun {
public:
    explicit BackupRun(BackupArchive& owner);
    ~BackupRun();

    bool run(const QStringList& fileList, const QString& archive);

private:
    struct Item {
        QString path;   // listed file (the temporary file for the ID list)
        QString source; // file whose data is read
        QString stored; // name written into the archive
        bool isIdList = false;
        qint64 listedSize = -1; // size in the file-ID list; the copy takes no more
    };

    // Consecutive blocks of one file, compressed as one job.
    struct Batch {
        BatchBuffer in;
        BatchBuffer out;
        int count = 0;
        std::array<int, kBatchBlocks> inLength{};
        std::array<int, kBatchBlocks> n{}; // as written: > 0 zlib stream in out, < 0 raw in in
        std::array<bool, kBatchBlocks> failed{};
        const char* payload(int i) const {
            return (n[std::size_t(i)] > 0 ? out.data() : in.data()) + std::size_t(i) * kBlockSize;
        }
    };

    // Starts the compressing threads for bytes of data.
    void startWorkers(qint64 bytes);
    QString sourceFor(const QString& path) const;
    qint32 dateOf(const Item& item) const;
    bool writeHeader(const QString& archive, qint64 total, int count);
    bool writeEntry(const Item& item);
    void writeData(const Item& item, QFile& in);
    bool changeVolume();
    // A volume could not be created or written: error 4, with where and how much.
    void writeFailed(const QString& what);

    BackupArchive& m_owner;
    RunEvents m_events;
    ArchiveOutput m_out;
    int m_volume = 1;
    QHash<QString, QString> m_overrides; // stored name -> file to read
    std::vector<std::unique_ptr<BlockDeflater>> m_deflaters;
    std::unique_ptr<OrderedWorkers<Batch>> m_workers;
};

} // namespace velkora::backup
