#pragma once

#include "backup/engine/archive_io.h"
#include "backup/engine/backup_archive.h"
#include "backup/engine/block_codec.h"
#include "backup/engine/ordered_workers.h"
#include "backup/engine/run_events.h"

#include <QFile>
#include <QHash>
#include <array>
#include <deque>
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
    // Reading runs ahead of writing, across files: while one file's batches
    // are compressed and written, the next files are already being read.
    // How the reading of one file went, for the writer.
    struct ItemRead {
        qsizetype item = 0;
        bool gone = false;   // no longer there: no entry
        bool opened = false; // with !gone: false when it could not be opened
        QString error;
        qint64 remaining = 0;    // bytes to copy, as sized when opened
        bool shorter = false;    // smaller when opened than in the size pass
        int submitted = 0;       // batches handed to the workers
        int taken = 0;           // batches the writer took back
        bool finished = false;   // nothing more is read of it
        bool readFailed = false; // a read failed (error says why)
    };
    void openNext();
    void readAhead();
    void dropReadAhead();
    QString sourceFor(const QString& path) const;
    qint32 dateOf(const Item& item) const;
    bool writeHeader(const QString& archive, qint64 total, int count);
    bool writeEntry(const Item& item, ItemRead& read);
    void writeData(const Item& item, ItemRead& read);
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
    QList<Item> m_items;
    std::deque<ItemRead> m_reads; // files read ahead, in order
    qsizetype m_nextToRead = 0;   // the next item to open
    QFile m_reading;              // the file being read (the last of m_reads)
    qint64 m_unread = 0;          // its bytes still to read
};

} // namespace velkora::backup
