/*
 * Writes one backup archive in passes: expandFileList gives the files, a size pass totals them and
 * builds the optional file-ID list, then each file becomes an entry of name, date and data
 * segments. readAhead reads the files in order into batches that OrderedWorkers compresses block
 * by block, possibly on several threads, and writeData takes the batches back in the order they
 * were submitted. A segment ends when the volume nears maxSize, and changeVolume closes that
 * volume with a next-disk record and opens the following one. Failures are reported through
 * m_events, whose proceeding() each loop checks before it goes on.
 */
#include "backup/engine/backup_run.h"

#include "backup/engine/dos_time.h"
#include "backup/engine/file_list.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace velkora::backup {

// Keys pass through storedNameFor here and in sourceFor, so lookups compare folded stored names
// rather than the raw paths.
BackupRun::BackupRun(BackupArchive& owner) : m_owner(owner), m_events(owner) {
    for (auto it = owner.sourceOverrides.cbegin(); it != owner.sourceOverrides.cend(); ++it)
        m_overrides.insert(storedNameFor(it.key()), it.value());
}

// Sizes the pool from the bytes to archive. Each worker index has its own BlockDeflater, picked by
// the worker argument, and part i compresses block i from offset i*kBlockSize of the input into
// the same offset of the output.
void BackupRun::startWorkers(qint64 bytes) {
    const int threads = threadsForWork(m_owner.threadCount(), bytes, m_owner.workPerThread());
    const int level = zlibLevel(m_owner.compressionLevel());
    for (int i = 0; i < OrderedWorkers<Batch>::slotsFor(threads); ++i)
        m_deflaters.push_back(std::make_unique<BlockDeflater>(level));
    // One thread keeps to one batch at a time: read, compress, write.
    const int depth = depthFor(threads);
    m_workers = std::make_unique<OrderedWorkers<Batch>>(
        threads, depth, [this](Batch& batch, int part, int worker) {
            BlockDeflater& deflater = *m_deflaters[static_cast<std::size_t>(worker)];
            const auto i = std::size_t(part);
            const std::size_t at = i * kBlockSize;
            int length = 0;
            switch (deflater.compress(batch.in.data() + at, batch.inLength[i],
                                      batch.out.data() + at, length)) {
            case BlockDeflater::Result::Compressed:
                batch.n[i] = length;
                batch.failed[i] = false;
                break;
            case BlockDeflater::Result::Raw:
                // A negative count marks a block stored as it was: a 1000-byte block that would
                // not shrink is written as -1000, followed by its 1000 plain bytes.
                batch.n[i] = -batch.inLength[i];
                batch.failed[i] = false;
                break;
            case BlockDeflater::Result::Failed:
                batch.failed[i] = true;
                break;
            }
        });
}

BackupRun::~BackupRun() = default;

QString BackupRun::sourceFor(const QString& path) const {
    return m_overrides.value(storedNameFor(path), path);
}

// The ID list and any listed file still present give their own date; only a listed path that is
// gone falls back to the override's source, so an override keeps the listed file's date.
qint32 BackupRun::dateOf(const Item& item) const {
    if (item.isIdList || QFileInfo::exists(item.path))
        return fileDosDateTime(item.path);
    return fileDosDateTime(item.source);
}

bool BackupRun::run(const QStringList& fileList, const QString& archive) {
    m_owner.m_details.clear();
    m_owner.m_fileCount = 0;
    m_owner.m_restored.clear();
    m_owner.m_leftOut.clear();
    m_owner.m_writeFailure.reset();

    FileListOptions options;
    options.incremental = m_owner.backupMode() == BackupMode::Incremental;
    options.archivePath = archive;
    options.exclude = m_owner.excludeFile;
    const QList<ListedFile> listed = expandFileList(fileList, options, &m_owner.m_leftOut);
    m_events.progress(QString(), 0);

    // Size pass: the total for the header and the file-ID lines.
    QList<Item> items;
    qint64 total = 0;
    QByteArray ids;
    for (const ListedFile& file : listed) {
        Item item{file.path, sourceFor(file.path), file.storedName, false};
        items.append(item);
        // A missing source stays in the list with its default listedSize; openNext later marks it
        // gone, and it gets no entry.
        if (!QFileInfo::exists(item.source))
            continue;
        QFile probe(item.source);
        // Failing here throws before the archive is created, so nothing is written.
        if (!probe.open(QIODevice::ReadOnly)) {
            throw BackupError(errNone,
                              QStringLiteral("Não foi possível abrir o arquivo \"%1\". %2")
                                  .arg(QDir::toNativeSeparators(item.source), probe.errorString()));
        }
        total += probe.size();
        items.back().listedSize = probe.size();
        if (m_owner.saveFileId()) {
            // One line per file: stored name, tab, MS-DOS date, '=', size, CRLF.
            ids += toAnsi(item.stored) + '\t' + QByteArray::number(dateOf(item)) + '=' +
                   QByteArray::number(probe.size()) + "\r\n";
        }
    }
    // Counts the listed files before the ID list is prepended, so the header's count leaves the ID
    // list out; the count is capped at the largest qint32.
    const int count = static_cast<int>(std::min<qsizetype>(items.size(), 0x7FFFFFFF));

    // Qt gives an empty temporary folder when the configured one is missing.
    const QString tempDir = QDir::tempPath();
    QTemporaryFile idFile(tempDir + QLatin1String("/FIDXXXXXX"));
    if (m_owner.saveFileId()) {
        // On any failure the error is reported and the archive is written without the ID list.
        if (!tempDir.isEmpty() && QFileInfo(tempDir).isDir() && idFile.open() &&
            idFile.write(ids) == ids.size() && idFile.flush()) {
            idFile.close();
            // Prepended so that the ID list is the archive's first entry; its size joins the
            // total.
            items.prepend(Item{idFile.fileName(), idFile.fileName(),
                               QString::fromLatin1(kFileListName), true});
            total += ids.size();
        } else {
            m_events.fail(errTempFile, idFile.errorString());
        }
    }
    m_events.setTotal(total);
    startWorkers(total);

    bool ended = false;
    m_items = items;
    if (writeHeader(archive, total, count)) {
        // Entries are written in list order from the front of m_reads, while readAhead keeps
        // batches of the files behind it under way.
        while (m_events.proceeding()) {
            if (m_reads.empty())
                readAhead();
            if (m_reads.empty())
                break; // every file written
            ItemRead& read = m_reads.front();
            // A file gone since the list was made gets no entry.
            if (!read.gone && !writeEntry(m_items[read.item], read))
                break;
            m_reads.pop_front();
        }
        dropReadAhead();
        if (m_events.proceeding()) {
            // A zero length after the last entry ends the archive; only a successful close counts
            // as completion.
            if (m_out.writeInt32(0) && m_out.close())
                ended = true;
            else
                writeFailed(m_out.fileName());
        }
    }
    m_out.close();
    m_events.progress(QString(), 100);
    m_events.reportError();
    return ended;
}

bool BackupRun::writeHeader(const QString& archive, qint64 total, int count) {
    if (!m_out.open(archive)) {
        writeFailed(QStringLiteral("%1: não foi possível criar").arg(archive));
        return false;
    }
    const QByteArray title = toAnsi(m_owner.backupTitle());
    // The header holds the title length, the title bytes, the total and the count; a total above
    // 2147483647 bytes, such as 3 GiB, is stored as 2147483647.
    const auto headerTotal =
        static_cast<qint32>(std::min<qint64>(total, std::numeric_limits<qint32>::max()));
    if (!(m_out.writeInt32(static_cast<qint32>(title.size())) && m_out.write(title) &&
          m_out.writeInt32(headerTotal) && m_out.writeInt32(count))) {
        writeFailed(archive);
        return false;
    }
    return true;
}

bool BackupRun::writeEntry(const Item& item, ItemRead& read) {
    const QByteArray name = toAnsi(item.stored);
    if (!(m_out.writeInt32(static_cast<qint32>(name.size())) && m_out.write(name))) {
        writeFailed(m_out.fileName());
        return false;
    }
    if (!read.opened) {
        m_events.fail(errCannotReadFile, QStringLiteral("%1: %2").arg(item.source, read.error));
        return false;
    }
    // The entry is name length, name, date, then data segments; the date is written only once the
    // file was opened.
    if (!m_out.writeInt32(dateOf(item))) {
        writeFailed(m_out.fileName());
        return false;
    }
    writeData(item, read);
    if (!m_events.proceeding())
        return false;
    // The ID list is not counted in fileCount and has no archive attribute cleared.
    if (!item.isIdList) {
        ++m_owner.m_fileCount;
        if (m_owner.clearArchiveFlag())
            clearArchiveAttribute(item.path);
    }
    return true;
}

// Only one file is open for reading at a time: m_reading and m_unread belong to the newest entry
// of m_reads, and a file with nothing to read is closed at once.
void BackupRun::openNext() {
    ItemRead read;
    read.item = m_nextToRead++;
    const Item& item = m_items[read.item];
    read.finished = true;
    if (!QFileInfo::exists(item.source)) {
        read.gone = true;
    } else {
        m_reading.setFileName(item.source);
        if (!m_reading.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            read.error = m_reading.errorString();
        } else {
            read.opened = true;
            // Bytes to copy, as sized when opened; a file that grew since the
            // size pass gives the size it had in the file-ID list, which a
            // restore checks.
            read.remaining = m_reading.size();
            read.shorter = item.listedSize >= 0 && read.remaining < item.listedSize;
            // With the ID list on, the copy is capped at the listed size: listed at 1000 and now
            // 1500 bytes, it copies 1000; now 800, it copies 800 and sets shorter.
            if (item.listedSize >= 0 && m_owner.saveFileId())
                read.remaining = std::min(read.remaining, item.listedSize);
            m_unread = read.remaining;
            read.finished = m_unread == 0;
        }
    }
    if (read.finished)
        m_reading.close();
    m_reads.push_back(read);
}

void BackupRun::readAhead() {
    auto& workers = *m_workers;
    // Fills batches until the workers take no more; once the newest file is fully read the next is
    // opened, with up to depth plus one files queued.
    while (!workers.full()) {
        if (m_reads.empty() || m_reads.back().finished) {
            // Files that give no batches (empty, gone) count too: the
            // read-ahead stays a few files deep.
            if (m_nextToRead >= m_items.size() || int(m_reads.size()) > workers.depth())
                return;
            openNext();
            continue;
        }
        ItemRead& read = m_reads.back();
        auto batch = workers.acquire();
        const qint64 wanted = std::min<qint64>(m_unread, qint64(batch->in.size()));
        qint64 got = 0;
        while (got < wanted) {
            const qint64 count = m_reading.read(batch->in.data() + got, wanted - got);
            // Zero bytes means the file ended before its size; a negative count is a read error,
            // which is kept for writeData to report.
            if (count <= 0) {
                if (count < 0) {
                    read.readFailed = true;
                    read.error = m_reading.errorString();
                }
                read.finished = true;
                break;
            }
            got += count;
        }
        m_unread -= got;
        if (m_unread == 0)
            read.finished = true;
        if (read.finished)
            m_reading.close();
        // An empty or failed batch goes back unused and is not counted in submitted.
        if (read.readFailed || got == 0) {
            workers.release(std::move(batch));
            continue;
        }
        batch->count = 0;
        // Splits the bytes into blocks: two and a half blocks' worth gives a count of 3, the last
        // block half as long.
        for (qint64 at = 0; at < got; at += kBlockSize)
            batch->inLength[std::size_t(batch->count++)] =
                static_cast<int>(std::min<qint64>(kBlockSize, got - at));
        ++read.submitted;
        const int parts = batch->count;
        // The last batch with nothing else under way is compressed here: a
        // hand-over would only add a wait.
        if (workers.empty() && read.finished && m_nextToRead >= m_items.size())
            workers.submitHere(std::move(batch), parts);
        else
            workers.submit(std::move(batch), parts);
    }
}

void BackupRun::dropReadAhead() {
    m_workers->discard();
    m_reads.clear();
    m_reading.close();
}

// Writes the file as segments, each a marker, then blocks as a 32-bit signed length and payload,
// then a zero; a segment ends when the volume nears maxSize, and the rest continues on the next
// volume.
void BackupRun::writeData(const Item& item, ItemRead& read) {
    auto& workers = *m_workers;
    const qint32 maxSize = m_owner.maxSize();
    qint64 remaining = read.remaining;
    // Shorter since the size pass: the copy is not the file as listed.
    if (read.shorter && !item.isIdList)
        m_owner.m_leftOut.append({item.path, LeftOutFile::Reason::ChangedWhileArchived, QString()});
    std::unique_ptr<Batch> current; // batch being written
    int next = 0;                   // its next block

    bool freshVolume = false;
    for (;;) {
        if (!m_out.write(kSegmentMarker, 4)) {
            writeFailed(m_out.fileName());
            break;
        }
        bool wroteBlock = false;
        while (remaining > 0 && m_events.proceeding()) {
            // A volume too small for even one block still takes one when it
            // is new, so that a tiny limit cannot make volumes forever.
            if (maxSize != 0 && m_out.position() >= qint64(maxSize) - kVolumeReserve &&
                !(freshVolume && !wroteBlock))
                break;
            readAhead();
            if (!current) {
                // Every batch of this file has been written, yet bytes remain: either a read
                // failed or the file ended early.
                if (read.taken == read.submitted) {
                    // Read whole and written: the file ended before its size.
                    if (read.readFailed) {
                        m_events.fail(errCannotReadFile,
                                      QStringLiteral("%1: %2").arg(item.source, read.error));
                    } else {
                        remaining = 0; // the file got shorter: its copy ends here
                        if (!item.isIdList && !read.shorter) // named once
                            m_owner.m_leftOut.append(
                                {item.path, LeftOutFile::Reason::ChangedWhileArchived, QString()});
                    }
                    break;
                }
                // Batches come back in submission order, so blocks follow the file's order
                // whichever thread compressed them.
                current = workers.takeFront();
                ++read.taken;
                next = 0;
            }
            const auto i = std::size_t(next);
            if (current->failed[i]) {
                m_events.fail(errCompression, item.source);
                break;
            }
            const int n = current->n[i];
            if (!(m_out.writeInt32(n) && m_out.write(current->payload(next), std::abs(n)))) {
                writeFailed(m_out.fileName());
                break;
            }
            const int length = current->inLength[i];
            // A batch is released only once its last block has been written.
            if (++next == current->count)
                workers.release(std::move(current));
            remaining -= length;
            m_events.addProcessed(length);
            wroteBlock = true;
            m_events.blockDone(item.path);
        }
        // A zero closes the segment, also after a stop or when the volume is full.
        if (m_out.failed() || !m_out.writeInt32(0)) {
            writeFailed(m_out.fileName());
            break;
        }
        if (remaining > 0 && m_events.proceeding()) {
            if (!changeVolume())
                break;
            freshVolume = true;
            continue;
        }
        break;
    }
    if (current)
        workers.release(std::move(current));
    // Whatever stopped the file short stops the run: nothing read ahead is
    // wanted then. Otherwise the next files' batches stay under way.
    if (!m_events.proceeding() || read.taken != read.submitted)
        dropReadAhead();
}

void BackupRun::writeFailed(const QString& what) {
    // Takes the open volume's name when there is one, otherwise the text given, to find the folder
    // whose free space is reported.
    const QString file = m_out.fileName().isEmpty() ? what : m_out.fileName();
    QString folder = QFileInfo(file).absolutePath();
    const QStorageInfo storage(folder);
    BackupArchive::WriteFailure failure;
    failure.folder = folder;
    failure.freeBytes = storage.isValid() ? storage.bytesAvailable() : 0;
    // Whatever is left to archive, plus the records around it: never more
    // than the bytes as they are.
    failure.neededBytes = std::max<qint64>(m_events.total() - m_events.processed(), 0) + 4096;
    // A total of 10000000 with 4000000 processed records 6004096 bytes needed.
    m_owner.m_writeFailure = failure;
    m_events.fail(
        errCannotWriteArchive,
        QStringLiteral("%1: não foi possível gravar; %2 tem %3 bytes livres, o arquivo de "
                       "back-up precisa de cerca de %4 bytes a mais")
            .arg(what, QDir::toNativeSeparators(folder))
            .arg(failure.freeBytes)
            .arg(failure.neededBytes));
}

bool BackupRun::changeVolume() {
    // Refuses a volume beyond kMaxVolume, the same limit at which volumeCount stops.
    if (m_volume >= kMaxVolume) {
        m_events.fail(errCannotWriteArchive, QStringLiteral("mais de %1 volumes").arg(kMaxVolume));
        return false;
    }
    ++m_volume;
    const QString closed = m_out.fileName();
    // The next-disk record ends the full volume; the new volume's name is derived from the closed
    // one's, as volumeName does.
    const QByteArray record = nextDiskRecord(m_volume);
    if (!(m_out.writeInt32(static_cast<qint32>(record.size())) && m_out.write(record) &&
          m_out.close())) {
        writeFailed(closed);
        return false;
    }
    // A refusal stops the run here, after the record has been written and the volume closed.
    if (!m_events.askForVolume(m_volume))
        return false;
    const QString next = volumeFileName(closed, volumeDigits(m_volume));
    if (!m_out.open(next)) {
        writeFailed(QStringLiteral("%1: não foi possível criar").arg(next));
        return false;
    }
    return true;
}

} // namespace velkora::backup
