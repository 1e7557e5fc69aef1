/*
 * Carries out one restore. It reads the header, then reads records until a zero name length marks
 * the end: each record is a name length, a name, a DOS date and a data segment. A segment's blocks
 * are gathered into batches, inflated by the ordered workers and written in order to a
 * RestoredFile. The file just written stays in m_pending and is committed only after the next
 * record reads whole, so that a volume-change record in between can carry its data on into the
 * next volume. Damage to the archive's structure throws BackupError out of run(); problems with a
 * single file are reported through m_events.
 */
#include "backup/engine/restore_run.h"

#include "backup/engine/archive_volumes.h"
#include "backup/engine/dos_time.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>

namespace velkora::backup {

namespace {

// How often the disk question is repeated for a volume that stays missing
// before the restore gives up on it.
constexpr int kMaxVolumePrompts = 50;

// Throws instead of returning because the record stream can no longer be followed: the exception
// unwinds out of run() with the cannot-read-archive code.
[[noreturn]] void archiveBreaksOff(const ArchiveInput& in) {
    Q_UNUSED(in);
    throw BackupError(errCannotReadArchive, errorText(errCannotReadArchive));
}

[[noreturn]] void invalidArchive() {
    throw BackupError(errInvalidArchiveType, errorText(errInvalidArchiveType));
}

// A block length counts archive bytes. It is positive for a block that must be inflated and
// negative for a block stored as it is, so either sign is accepted up to kBlockSize. Zero ends a
// segment and is checked before this is called.
bool validLength(qint32 n) {
    return n >= -kBlockSize && n <= kBlockSize;
}

} // namespace

RestoreRun::RestoreRun(BackupArchive& owner) : m_owner(owner), m_events(owner) {}

void RestoreRun::startWorkers(qint64 bytes) {
    // Each worker slot gets its own BlockInflater, and the callback picks it by the worker number
    // it is given, so no inflater state is shared between threads.
    const int threads = threadsForWork(m_owner.threadCount(), bytes, m_owner.workPerThread());
    for (int i = 0; i < OrderedWorkers<Batch>::slotsFor(threads); ++i)
        m_inflaters.push_back(std::make_unique<BlockInflater>());
    const int depth = depthFor(threads);
    m_workers = std::make_unique<OrderedWorkers<Batch>>(
        threads, depth, [this](Batch& batch, int part, int worker) {
            const auto i = std::size_t(part);
            // A stored block is not inflated: its bytes stay in the input buffer, where data()
            // finds them (n <= 0), and its output length is -n, so n = -512 gives 512 bytes.
            if (batch.n[i] < 0) {
                batch.outLength[i] = -batch.n[i];
                batch.failed[i] = false;
                return;
            }
            BlockInflater& inflater = *m_inflaters[static_cast<std::size_t>(worker)];
            // Every block has a fixed slot of kBlockSize bytes in both buffers: block 3 starts at
            // 3 * kBlockSize in in and in out.
            const std::size_t at = i * kBlockSize;
            batch.failed[i] = !inflater.inflate(batch.in.data() + at, batch.n[i],
                                                batch.out.data() + at, batch.outLength[i]);
        });
}

RestoreRun::~RestoreRun() = default;

bool RestoreRun::run(const QString& archive, const QString& restoreFolder) {
    // Results of an earlier run are cleared first, so a run that returns early does not leave
    // stale restored names or counts.
    m_owner.m_details.clear();
    m_owner.m_restored.clear();
    m_owner.m_fileCount = 0;
    m_folder = restoreFolderWithSeparator(restoreFolder);

    // A missing archive only returns false: nothing is thrown and no error is reported.
    if (!QFileInfo::exists(archive))
        return false;
    // The folder listing is loaded only for a folder that exists. An empty folder means stored
    // absolute paths are used as they are.
    if (!m_folder.isEmpty() && QFileInfo(m_folder).isDir())
        m_index.prepare(m_folder);
    if (!m_in.open(archive))
        archiveBreaksOff(m_in);
    // The work is the archive: its volumes as far as they lie beside it.
    qint64 bytes = m_in.size();
    // Sizes of volumes 2, 3 and so on are added while each one exists beside the first. The loop
    // stops once the sum reaches 64 times the work per thread, so a long set of volumes is not
    // checked file by file.
    for (int volume = 2; volume <= kMaxVolume && bytes < m_owner.workPerThread() * 64; ++volume) {
        const QFileInfo next(volumeName(archive, volume));
        if (!next.exists())
            break;
        bytes += next.size();
    }
    startWorkers(bytes);
    readHeader();

    // A zero name length ends the archive; the file still pending at that point is committed
    // before the loop stops.
    while (m_events.proceeding()) {
        qint32 length = 0;
        if (!m_in.readInt32(length))
            archiveBreaksOff(m_in);
        if (length == 0) {
            commitPending();
            break;
        }
        if (length < 0 || length > kMaxNameLength)
            invalidArchive();
        QByteArray name(length, Qt::Uninitialized);
        if (!m_in.read(name.data(), length))
            archiveBreaksOff(m_in);
        // A name with the next-disk prefix is a volume change, not a file; the pending file stays
        // open so its data can go on in the next volume.
        if (name.startsWith(kNextDiskPrefix)) {
            followVolumeChange(name);
            continue;
        }
        // A real entry follows, so the file-ID list, if it was the entry before, ended within this
        // volume.
        m_listMayContinue = false;
        // The file before is complete only once this entry reads whole: a
        // damaged volume change reads as a name and breaks off here.
        qint32 date = 0;
        if (!m_in.readInt32(date))
            archiveBreaksOff(m_in);
        commitPending();
        // commitPending can fail the run, so this is checked again before the next file starts.
        if (!m_events.proceeding())
            break;
        restoreEntry(name, date);
    }
    // A file still pending here was never committed, so its target is left as it was.
    m_pending.reset();
    m_in.close();

    // Success needs both no recorded error and a run that was not stopped. Progress is set to 100
    // and the error is reported either way.
    const bool ok = m_events.error() == errNone && m_events.proceeding();
    m_events.progress(QString(), 100);
    m_events.reportError();
    return ok;
}

void RestoreRun::readHeader() {
    qint32 titleLength = 0;
    qint32 total = 0;
    qint32 count = 0;
    // The title is skipped without being kept. Only the total is used, as the progress total, with
    // a negative value treated as 0; count is read only to move past it.
    if (!m_in.readInt32(titleLength) || titleLength < 0 || titleLength > kMaxNameLength ||
        !m_in.skip(titleLength) || !m_in.readInt32(total) || !m_in.readInt32(count))
        archiveBreaksOff(m_in);
    m_events.setTotal(std::max<qint32>(total, 0));
}

void RestoreRun::readFileIdList() {
    QByteArray text;
    bool bad = false;
    constexpr qsizetype kLimit = 64 * 1024 * 1024;
    // The list's sink is not counted in progress and is marked notRestored, so a block that fails
    // to inflate sets bad instead of failing the run.
    const Sink sink{QString::fromLatin1(kFileListName),
                    [&text](const char* data, qint64 length, QString&) {
                        if (text.size() + length <= kLimit)
                            text.append(data, length);
                        else
                            text.clear(); // too long to keep: restore without it
                        return true;
                    },
                    false, true, &bad};
    // A list that did not read whole, or that had a bad block, returns before the known sizes are
    // replaced.
    if (!readSegmentInto(sink, false) || bad)
        return;
    m_listedSizes.clear();
    // The name is what comes before the last tab, and the size is what follows the last '=' after
    // it, so "dir\a.txt\tid=42" stores 42 under "dir\a.txt". The raw bytes are the key, matching
    // m_pendingName.
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype tab = line.lastIndexOf('\t');
        const qsizetype equals = line.lastIndexOf('=');
        if (tab <= 0 || equals < tab)
            continue;
        bool ok = false;
        const qint64 size = line.mid(equals + 1).trimmed().toLongLong(&ok);
        if (ok && size >= 0)
            m_listedSizes.insert(line.left(tab), size);
    }
    // A volume change that comes right after this entry can then tell that the list may go on in
    // the next volume.
    m_listMayContinue = true;
}

void RestoreRun::restoreEntry(const QByteArray& storedBytes, qint32 archivedDate) {
    if (storedBytes == kFileListName) {
        readFileIdList();
        return;
    }
    const QString storedName = fromAnsi(storedBytes);
    // restoreTarget returns nothing for an empty name, a name that climbs out of the folder, or a
    // name over the length limits.
    const auto resolved = restoreTarget(storedName, m_folder, m_owner.restoreFullPath(), &m_index);
    if (!resolved) {
        // A name that would land outside the restore folder is left out;
        // the rest of the archive is still restored and the run fails.
        m_events.note(
            errCannotReadFile,
            QStringLiteral("%1: recusado, fica fora da pasta de restauração").arg(storedName));
        skipSegment();
        return;
    }
    QString target = *resolved;
    bool doRestore = true;
    if (m_owner.restoreMode() != RestoreMode::All) {
        // The choice depends on the file: the disk says, not the listing.
        const bool exists = QFileInfo::exists(target);
        doRestore = restoreWanted(m_owner.restoreMode(), exists,
                                  exists ? fileDosDateTime(target) : 0, archivedDate);
    }
    // Unless the folder's listing shows the target or its journal, the new
    // file takes the name directly (still replacing one that appears).
    bool replacing = m_index.containsFileOrJournal(target);
    // The callback may change both target and doRestore. A changed target is treated as replacing,
    // because the index was asked only about the resolved name.
    if (m_owner.onRestoreFile) {
        m_owner.onRestoreFile(target, archivedDate, doRestore);
        if (target != *resolved)
            replacing = true;
    }
    if (!doRestore) {
        skipSegment();
        return;
    }
    const QString folder = QFileInfo(target).absolutePath();
    // Each folder is checked for links and created only once per run; later files in the same
    // folder skip both steps.
    if (!m_readyFolders.contains(folder)) {
        if (!m_folder.isEmpty() && passesThroughLink(m_folder, target)) {
            m_events.note(
                errCannotReadFile,
                QStringLiteral("%1: recusado, a pasta dele é um link simbólico").arg(target));
            skipSegment();
            return;
        }
        const bool folderExisted = QFileInfo(folder).isDir();
        if (!QDir().mkpath(folder)) {
            m_events.fail(errCannotReadFile,
                          QStringLiteral("%1: não foi possível criar a pasta").arg(folder));
            return;
        }
        // A folder created here is added to its parent's cached listing, so later lookups see it
        // without reading the disk again.
        if (!folderExisted)
            m_index.added(folder);
        m_readyFolders.insert(folder);
    }
    auto file = std::make_unique<RestoredFile>();
    if (!file->create(target, replacing)) {
        m_events.fail(errCannotReadFile,
                      QStringLiteral("%1: %2").arg(target, file->stream().errorString()));
        return;
    }
    // A file whose segment read whole is held, not committed, because a following volume-change
    // record may still add data to it. On failure, file is dropped when this scope ends.
    if (readSegmentInto(*file, false)) {
        m_pending = std::move(file);
        m_pendingDate = archivedDate;
        m_pendingName = storedBytes;
    }
}

// Wraps the file as a counted sink whose write errors carry the file's own error string.
bool RestoreRun::readSegmentInto(RestoredFile& file, bool afterVolumeChange) {
    const Sink sink{file.target(),
                    [&file](const char* data, qint64 length, QString& why) {
                        if (file.write(data, length))
                            return true;
                        why = file.stream().errorString();
                        return false;
                    },
                    true};
    return readSegmentInto(sink, afterVolumeChange);
}

bool RestoreRun::readSegmentInto(const Sink& sink, bool afterVolumeChange) {
    const QString where = QStringLiteral("%1 (%2)").arg(sink.name, m_in.fileName());
    char marker[4];
    // A cut-off marker throws for the file-ID list. For a restored file it fails only that file.
    if (!m_in.read(marker, 4)) {
        if (sink.notRestored)
            archiveBreaksOff(m_in);
        m_events.fail(errCannotReadFile,
                      where + QStringLiteral(": o arquivo de back-up está cortado"));
        return false;
    }
    if (std::memcmp(marker, kSegmentMarker, 4) != 0) {
        // After a volume change, a missing marker means the record did not lead to a continued
        // segment, so the archive is treated as invalid.
        if (afterVolumeChange || sink.notRestored)
            invalidArchive();
        m_events.fail(errCannotReadFile, where + QStringLiteral(": marcador de segmento inválido"));
        return false;
    }

    auto& workers = *m_workers;
    // Writes the blocks of the oldest batch; false once the run stops.
    const auto writeOldest = [&]() -> bool {
        auto batch = workers.takeFront();
        bool going = true;
        for (int i = 0; i < batch->count && going;) {
            const auto at = std::size_t(i);
            // For the list, a block that failed is skipped as a whole and only marks bad; the
            // blocks after it are still written.
            if (batch->failed[at] && sink.notRestored) {
                *sink.bad = true;
                going = m_events.proceeding();
                ++i;
                continue;
            }
            if (batch->failed[at]) {
                m_events.fail(errCompression, where + QStringLiteral(": bloco danificado"));
                going = false;
                break;
            }
            // Inflated blocks that fill their room lie one after the other:
            // they go out in one write, and are reported block by block.
            int end = i + 1;
            qint64 length = batch->outLength[at];
            // Blocks are merged only while each one is inflated and the one before it filled all
            // of kBlockSize. With outLength[0] == kBlockSize, block 1's output at out + kBlockSize
            // follows directly, so one write covers both. Stored blocks are not merged, since they
            // lie in the input buffer.
            while (batch->n[at] > 0 && end < batch->count && !batch->failed[std::size_t(end)] &&
                   batch->n[std::size_t(end)] > 0 &&
                   batch->outLength[std::size_t(end - 1)] == kBlockSize) {
                length += batch->outLength[std::size_t(end)];
                ++end;
            }
            QString why;
            if (!sink.write(batch->data(i), length, why)) {
                m_events.fail(errCannotReadFile, QStringLiteral("%1: %2").arg(sink.name, why));
                going = false;
                break;
            }
            // Progress moves block by block even after a merged write; a sink that is not counted
            // only pumps events.
            for (; i < end && going; ++i) {
                if (!sink.counted) {
                    m_events.pump();
                } else {
                    m_events.addProcessed(batch->outLength[std::size_t(i)]);
                    m_events.blockDone(sink.name);
                }
                going = m_events.proceeding();
            }
        }
        workers.release(std::move(batch));
        return going;
    };

    // Blocks are read into a batch; a full batch goes to the workers, the
    // last one of a segment with nothing else under way is inflated here.
    std::unique_ptr<Batch> filling;
    const auto handOver = [&](bool last) {
        if (!filling || filling->count == 0)
            return;
        const int parts = filling->count;
        // Running the last batch on this thread when no job is outstanding avoids handing a short
        // segment to another thread.
        if (last && workers.empty())
            workers.submitHere(std::move(filling), parts);
        else
            workers.submit(std::move(filling), parts);
        // When the pipeline is full, the oldest batch is written first. This makes room and keeps
        // the output in order.
        while (workers.full() && m_events.proceeding())
            writeOldest();
    };

    QString problem;
    bool brokeOff = false;
    bool ended = false;
    while (m_events.proceeding()) {
        qint32 n = 0;
        if (!m_in.readInt32(n)) {
            problem = QStringLiteral(": o arquivo de back-up está cortado");
            brokeOff = true;
            break;
        }
        if (n == 0) {
            ended = true;
            break;
        }
        // A bad length is damage, not a cut-off: problem is set without brokeOff, so for the list
        // it raises the invalid-archive error instead of the read error.
        if (!validLength(n)) {
            problem = QStringLiteral(": tamanho de bloco %1").arg(n);
            break;
        }
        if (!filling) {
            filling = workers.acquire();
            filling->count = 0;
        }
        const auto at = std::size_t(filling->count);
        filling->n[at] = n;
        // Stored and inflated blocks both take abs(n) bytes in the archive.
        if (!m_in.read(filling->in.data() + at * kBlockSize, std::abs(n))) {
            problem = QStringLiteral(": o arquivo de back-up está cortado");
            brokeOff = true;
            break;
        }
        if (++filling->count == kBatchBlocks)
            handOver(false);
    }
    // Blocks read whole before the segment ended or broke off still go out.
    if (m_events.proceeding())
        handOver(true);
    // A batch taken from the pool but never handed over, because the run stopped, goes back to the
    // pool.
    if (filling)
        workers.release(std::move(filling));
    while (!workers.empty() && m_events.proceeding())
        writeOldest();
    workers.discard();
    if (!m_events.proceeding())
        return false;
    if (!problem.isEmpty() && sink.notRestored) {
        if (brokeOff)
            archiveBreaksOff(m_in);
        invalidArchive();
    }
    if (!problem.isEmpty()) {
        m_events.fail(errCannotReadFile, where + problem);
        return false;
    }
    // ended is true only when a zero length closed the segment; every other way out has already
    // returned false.
    return ended;
}

// Uses the same checks as reading a segment, but every structure error throws, since nothing was
// written. Block bytes are skipped without being read.
void RestoreRun::skipSegment() {
    char marker[4];
    if (!m_in.read(marker, 4))
        archiveBreaksOff(m_in);
    if (std::memcmp(marker, kSegmentMarker, 4) != 0)
        invalidArchive();
    while (m_events.proceeding()) {
        qint32 n = 0;
        if (!m_in.readInt32(n))
            archiveBreaksOff(m_in);
        if (n == 0)
            return;
        if (!validLength(n))
            invalidArchive();
        if (!m_in.skip(std::abs(n)))
            archiveBreaksOff(m_in);
        m_events.pump();
    }
}

void RestoreRun::followVolumeChange(const QByteArray& record) {
    const QByteArray digits = record.mid(int(std::strlen(kNextDiskPrefix)));
    // The record must have exactly kNextDiskRecordLength bytes, and its tail must be all digits.
    if (record.size() != kNextDiskRecordLength ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        invalidArchive();
    const int volume = digits.toInt();
    // Volumes follow each other in number order; anything else (a record
    // naming a volume already read) would send the restore round in circles.
    if (m_volume >= kMaxVolume || QString::fromLatin1(digits) != volumeDigits(m_volume + 1))
        invalidArchive();
    ++m_volume;
    // The list had not ended within the earlier volume, so the sizes taken from it are not
    // trusted.
    if (m_listMayContinue) {
        m_listedSizes.clear(); // the list goes on in the next volume: not read whole
        m_listMayContinue = false;
    }
    const QString next = volumeFileName(m_in.fileName(), QString::fromLatin1(digits));
    m_in.close();

    bool found = false;
    // The volume is asked for again until its file exists, until askForVolume returns false, or
    // until kMaxVolumePrompts asks have been made. Without a volume handler, the first miss fails
    // the run.
    for (int asked = 1; m_events.askForVolume(volume); ++asked) {
        if (QFileInfo::exists(next)) {
            found = true;
            break;
        }
        if (!m_events.hasVolumeHandler() || asked >= kMaxVolumePrompts) {
            m_events.fail(errCannotReadFile, QStringLiteral("%1: volume ausente").arg(next));
            break;
        }
    }
    // Without the next volume, the file that goes on in it cannot be finished, so it is dropped
    // and its target is left as it was.
    if (!found) {
        m_pending.reset();
        return;
    }
    if (!m_in.open(next)) {
        m_events.fail(errCannotReadFile, QStringLiteral("%1: não foi possível abrir").arg(next));
        m_pending.reset();
        return;
    }
    // The first segment of the new volume continues the pending file. With no file pending, that
    // segment is skipped.
    if (m_pending) {
        if (!readSegmentInto(*m_pending, true))
            m_pending.reset();
    } else {
        skipSegment();
    }
}

void RestoreRun::commitPending() {
    if (!m_pending)
        return;
    QString target = m_pending->target();
    // If the list says 1000 bytes but 990 were written, the file is dropped before commit and its
    // target is left as it was.
    const auto listed = m_listedSizes.constFind(m_pendingName);
    if (listed != m_listedSizes.cend() && *listed != m_pending->size()) {
        m_events.fail(errCannotReadFile,
                      QStringLiteral("%1: %2 bytes lidos, a lista do arquivo de back-up diz %3; o "
                                     "arquivo ficou como estava")
                          .arg(target)
                          .arg(m_pending->size())
                          .arg(*listed));
        m_pending.reset();
        return;
    }
    if (m_owner.onFileRestored) {
        // The callback gets a copy of the target, so a change it makes to the name does not move
        // the file.
        QString name = target;
        m_owner.onFileRestored(name, m_pending->stream());
    }
    // After a commit, the target is added to the index, so a later entry with the same name counts
    // as replacing it.
    if (m_pending->commit(m_pendingDate)) {
        m_index.added(target);
        m_owner.m_restored.append(target);
        ++m_owner.m_fileCount;
    } else {
        m_events.fail(errCannotReadFile,
                      QStringLiteral("%1: não foi possível substituir o arquivo").arg(target));
    }
    m_pending.reset();
}

} // namespace velkora::backup
