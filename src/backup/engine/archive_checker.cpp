/*
 * Walks one archive from its header through every entry record, data segment and volume-change
 * record, collecting each broken rule into an ArchiveReport instead of stopping at the first.
 * examineArchive builds an Examiner whose run() reads the header and then records in a loop;
 * readSegment inflates each block and adds its bytes to the current entry, and followVolumeChange
 * closes the volume, opens the next one and goes on with the same entry's segment. Once the end
 * record is reached, checkIdList and checkHeader compare the collected ID-list text and the
 * measured entry sizes with the list and the header. Structural damage makes run return early,
 * which skips those final checks.
 */
#include "backup/engine/archive_checker.h"

#include "backup/engine/archive_format.h"
#include "backup/engine/archive_io.h"
#include "backup/engine/block_codec.h"
#include "backup/engine/dos_time.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace velkora::backup {

namespace {

// Caps the report: problem() keeps 200 messages and then one closing note, so a badly damaged
// archive cannot flood the list.
constexpr int kMaxProblems = 200;
// The ID-list text is collected only up to 16 MiB; past that m_idTooLarge is set, and the list is
// neither parsed nor used for the header total.
constexpr qsizetype kMaxIdListBytes = 16 * 1024 * 1024;

// One parsed line of the file-ID list, "path<TAB>date=size".
struct IdLine {
    QString path;
    qint32 date = 0;
    qint64 size = 0;
};

// Holds the state of a single examination: m_in moves from volume to volume while m_result
// accumulates entries and problems.
class Examiner {
public:
    explicit Examiner(ArchiveReport& result) : m_result(result) {}

    void run(const QString& path);

private:
    void problem(const QString& text);
    QString here(qint64 offset) const;
    // Reads one data segment for the entry at index (-1: none); false when
    // the archive cannot be followed any further.
    bool readSegment(int index);
    bool followVolumeChange(const QByteArray& record, qint64 offset, int index);
    void checkIdList();
    void checkHeader();

    ArchiveReport& m_result;
    ArchiveInput m_in;
    BlockInflater m_inflater;
    // Both buffers are kBlockSize long, since a block's stored length and its inflated output are
    // both bounded by that size.
    std::vector<char> m_payload = std::vector<char>(kBlockSize);
    std::vector<char> m_output = std::vector<char>(kBlockSize);
    QByteArray m_idText;
    QList<IdLine> m_idLines;
    bool m_idTooLarge = false;
    bool m_lastEntryShortBlock = false; // a short block ends the file's data
    // Where a volume change interrupted an entry, and how many of its bytes came before it;
    // checked in run once every entry's size is final.
    struct Span {
        int entry;
        qint64 bytesBefore;
        QString where;
    };
    QList<Span> m_spans;
    // Set after any complete data segment and never cleared; a volume-change record seen before
    // any segment is reported as misplaced.
    bool m_afterSegment = false;
};

// With 200 problems stored, the 201st call appends the overflow note; later calls change nothing,
// since the size is then 201.
void Examiner::problem(const QString& text) {
    if (m_result.problems.size() < kMaxProblems)
        m_result.problems.append(text);
    else if (m_result.problems.size() == kMaxProblems)
        m_result.problems.append(QStringLiteral("... e mais problemas, não mostrados"));
}

// Uses only the current volume's file name, not its folder, giving text such as "x.002 na posição
// 1234".
QString Examiner::here(qint64 offset) const {
    return QStringLiteral("%1 na posição %2")
        .arg(QFileInfo(m_in.fileName()).fileName())
        .arg(offset);
}

// The volume list starts with the path given, so the volume numbers stored in entries are 1-based
// positions in it.
void Examiner::run(const QString& path) {
    m_result.volumes.append(path);
    if (!m_in.open(path)) {
        problem(QStringLiteral("%1: não foi possível abrir o arquivo de back-up").arg(path));
        return;
    }
    qint32 titleLength = 0;
    // The title length is checked against kMaxNameLength before allocating, so a damaged length
    // cannot request a huge buffer.
    if (!m_in.readInt32(titleLength) || titleLength < 0 || titleLength > kMaxNameLength) {
        problem(here(0) + QStringLiteral(": cabeçalho ilegível (tamanho do título)"));
        return;
    }
    QByteArray title(titleLength, Qt::Uninitialized);
    if (!m_in.read(title.data(), titleLength) || !m_in.readInt32(m_result.total) ||
        !m_in.readInt32(m_result.count)) {
        problem(here(m_in.position()) +
                QStringLiteral(": o arquivo de back-up está cortado no cabeçalho"));
        return;
    }
    m_result.title = fromAnsi(title);
    // Negative header counts are reported, but reading continues because the entries can still be
    // checked.
    if (m_result.total < 0)
        problem(QStringLiteral("cabeçalho: tamanho total negativo %1").arg(m_result.total));
    if (m_result.count < 0)
        problem(
            QStringLiteral("cabeçalho: quantidade de arquivos negativa %1").arg(m_result.count));

    // The entry that the next data segment belongs to; -1 until the first entry record.
    int index = -1;
    for (;;) {
        const qint64 offset = m_in.position();
        qint32 length = 0;
        if (!m_in.readInt32(length)) {
            problem(here(offset) +
                    QStringLiteral(": o arquivo de back-up termina sem o registro final"));
            return;
        }
        // A zero length is the end record: only then is the archive complete, and any bytes left
        // after it in the last volume are reported.
        if (length == 0) {
            m_result.complete = true;
            if (!m_in.atEnd())
                problem(here(m_in.position()) +
                        QStringLiteral(": %1 bytes depois do registro final")
                            .arg(m_in.size() - m_in.position()));
            break;
        }
        if (length < 0 || length > kMaxNameLength) {
            problem(here(offset) + QStringLiteral(": tamanho de registro inválido %1").arg(length));
            return;
        }
        QByteArray name(length, Qt::Uninitialized);
        if (!m_in.read(name.data(), length)) {
            problem(here(offset) +
                    QStringLiteral(": o arquivo de back-up está cortado num registro"));
            return;
        }
        // A name starting with "NEXT:DISK" is a volume change, not a file; it continues the data
        // of the entry at index.
        if (name.startsWith(kNextDiskPrefix)) {
            if (!followVolumeChange(name, offset, index))
                return;
            continue;
        }
        ExaminedEntry entry;
        entry.name = fromAnsi(name);
        // volumes.size() is the 1-based number of the volume being read, e.g. 2 while reading
        // x.002.
        entry.firstVolume = entry.lastVolume = int(m_result.volumes.size());
        if (!m_in.readInt32(entry.dosDateTime)) {
            problem(here(offset) +
                    QStringLiteral(": o arquivo de back-up está cortado na entrada de um arquivo"));
            return;
        }
        const bool isList = entry.name == QLatin1String(kFileListName);
        if (isList && !m_result.entries.isEmpty())
            problem(here(offset) +
                    QStringLiteral(": a lista de arquivos não é a primeira entrada"));
        // An invalid DOS date is reported, but the entry is still kept and its data read.
        if (!fromDosDateTime(entry.dosDateTime))
            problem(
                here(offset) +
                QStringLiteral(": data inválida %1 de %2").arg(entry.dosDateTime).arg(entry.name));
        m_result.entries.append(entry);
        index = int(m_result.entries.size()) - 1;
        // The short-block rule applies per file, so each new entry starts with no short block
        // seen.
        m_lastEntryShortBlock = false;
        if (!readSegment(index))
            return;
    }
    // A span whose bytesBefore already equals the entry's final size means the change came after
    // its last byte: for example, 16384 bytes before the change and 16384 in total.
    for (const Span& span : std::as_const(m_spans)) {
        if (span.entry >= 0 && span.bytesBefore >= m_result.entries[span.entry].size)
            problem(span.where + QStringLiteral(": troca de volume depois do último byte de %1")
                                     .arg(m_result.entries[span.entry].name));
    }
    checkIdList();
    checkHeader();
}

// A segment is the 4-byte marker followed by length-prefixed blocks, ending at a zero length. A
// positive n is a zlib block of n bytes; a negative n is |n| bytes stored as they are.
bool Examiner::readSegment(int index) {
    const qint64 start = m_in.position();
    char marker[4];
    if (!m_in.read(marker, 4)) {
        problem(
            here(start) +
            QStringLiteral(": o arquivo de back-up está cortado antes de um segmento de dados"));
        return false;
    }
    if (std::memcmp(marker, kSegmentMarker, 4) != 0) {
        problem(here(start) + QStringLiteral(": marcador de segmento inválido"));
        return false;
    }
    ExaminedEntry* entry = index >= 0 ? &m_result.entries[index] : nullptr;
    const bool isList = entry && entry->name == QLatin1String(kFileListName);
    for (;;) {
        const qint64 offset = m_in.position();
        qint32 n = 0;
        if (!m_in.readInt32(n)) {
            problem(here(offset) +
                    QStringLiteral(": o arquivo de back-up está cortado num segmento de dados"));
            return false;
        }
        if (n == 0)
            break;
        // The bound is checked before reading, so the payload always fits the kBlockSize buffer;
        // e.g. n = -16384 reads 16384 raw bytes.
        if (n < -kBlockSize || n > kBlockSize) {
            problem(here(offset) + QStringLiteral(": tamanho de bloco inválido %1").arg(n));
            return false;
        }
        const int stored = std::abs(n);
        if (!m_in.read(m_payload.data(), stored)) {
            problem(here(offset) + QStringLiteral(": o arquivo de back-up está cortado num bloco"));
            return false;
        }
        int produced = stored;
        const char* data = m_payload.data();
        if (n > 0) {
            // A failed inflate still counts the block, with 0 bytes produced, so the walk can go
            // on to the next block.
            if (!m_inflater.inflate(m_payload.data(), stored, m_output.data(), produced)) {
                problem(here(offset) +
                        QStringLiteral(": bloco compactado danificado (ou com mais de %1 bytes)")
                            .arg(kBlockSize));
                produced = 0;
            }
            data = m_output.data();
        }
        // Without an entry, the block is reported but still consumed, so the end of the segment
        // can be found.
        if (!entry) {
            problem(here(offset) + QStringLiteral(": segmento de dados sem a entrada do arquivo"));
            continue;
        }
        // The flag persists across volume changes within the entry, so any block after a block
        // shorter than kBlockSize is reported, even one in the next volume.
        if (m_lastEntryShortBlock)
            problem(here(offset) + QStringLiteral(": bloco depois de um bloco curto de %1 "
                                                  "(só o último bloco pode ter menos de %2)")
                                       .arg(entry->name)
                                       .arg(kBlockSize));
        if (produced < kBlockSize)
            m_lastEntryShortBlock = true;
        if (produced == 0)
            problem(here(offset) + QStringLiteral(": bloco vazio em %1").arg(entry->name));
        // size adds the inflated bytes, so it is the file's real length, which the spans, the ID
        // list and the header are compared with.
        entry->size += produced;
        ++entry->blocks;
        if (n < 0)
            ++entry->uncheckedBlocks;
        // Only the list entry's bytes are kept, as text for checkIdList; once the 16 MiB cap would
        // be passed, nothing more is appended.
        if (isList && produced > 0) {
            if (m_idText.size() + produced > kMaxIdListBytes)
                m_idTooLarge = true;
            else
                m_idText.append(data, produced);
        }
    }
    m_afterSegment = true;
    return true;
}

// The record must be exactly "NEXT:DISK" plus three digits naming the next volume: while reading
// volume 1 (volumes.size() == 1), it must read "NEXT:DISK002".
bool Examiner::followVolumeChange(const QByteArray& record, qint64 offset, int index) {
    const int volume = int(m_result.volumes.size());
    const QByteArray digits = record.mid(int(std::strlen(kNextDiskPrefix)));
    const bool digitsOk =
        record.size() == kNextDiskRecordLength &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digitsOk) {
        problem(here(offset) + QStringLiteral(": registro de troca de volume inválido"));
        return false;
    }
    // A wrong number is reported, yet the digits from the record are still used to name the next
    // file.
    if (QString::fromLatin1(digits) != volumeDigits(volume + 1))
        problem(here(offset) + QStringLiteral(": troca para o volume %1, esperado %2")
                                   .arg(QString::fromLatin1(digits), volumeDigits(volume + 1)));
    if (index < 0 || !m_afterSegment)
        problem(here(offset) +
                QStringLiteral(": troca de volume fora do fim do segmento de dados de um arquivo"));
    // The change record must be the last bytes of its volume.
    if (!m_in.atEnd())
        problem(here(m_in.position()) + QStringLiteral(": %1 bytes depois da troca de volume")
                                            .arg(m_in.size() - m_in.position()));
    // The span is recorded before the next volume is opened, with the bytes the entry had so far.
    if (index >= 0)
        m_spans.append({index, m_result.entries[index].size, here(offset)});
    const QString next = volumeFileName(m_in.fileName(), QString::fromLatin1(digits));
    // Refusing a volume already seen stops volumes that point back to each other from looping
    // forever.
    if (m_result.volumes.contains(next)) {
        problem(here(offset) + QStringLiteral(": volume %1 usado duas vezes").arg(next));
        return false;
    }
    m_in.close();
    m_result.volumes.append(next);
    if (!m_in.open(next)) {
        problem(QStringLiteral("%1: volume ausente").arg(next));
        return false;
    }
    // lastVolume becomes the number of the volume just opened, counted the same way as
    // firstVolume.
    if (index >= 0)
        m_result.entries[index].lastVolume = int(m_result.volumes.size());
    // The next volume opens directly with the rest of the same entry's data segment, so
    // readSegment runs at once with the same index.
    return readSegment(index);
}

// Runs only when the first entry is the list. Lines are split on CR LF; the last tab separates the
// path from "date=size", and the last '=' separates date from size.
void Examiner::checkIdList() {
    const bool hasList = !m_result.entries.isEmpty() &&
                         m_result.entries.front().name == QLatin1String(kFileListName);
    if (!hasList)
        return;
    if (m_idTooLarge) {
        problem(QStringLiteral("lista de arquivos maior que %1 bytes").arg(kMaxIdListBytes));
        return;
    }
    QList<IdLine> lines;
    qsizetype at = 0;
    while (at < m_idText.size()) {
        const qsizetype end = m_idText.indexOf("\r\n", at);
        if (end < 0) {
            problem(QStringLiteral("lista de arquivos: última linha sem CR LF"));
            break;
        }
        const QByteArray line = m_idText.mid(at, end - at);
        at = end + 2;
        const qsizetype tab = line.lastIndexOf('\t');
        const qsizetype equals = line.lastIndexOf('=');
        bool dateOk = false;
        bool sizeOk = false;
        IdLine parsed;
        // tab > 0 requires a non-empty path, and equals > tab keeps an '=' inside a path from
        // being taken as the separator: "A\B.DAT<TAB>1234=567" gives A\B.DAT, 1234, 567.
        if (tab > 0 && equals > tab) {
            parsed.path = fromAnsi(line.left(tab));
            parsed.date = line.mid(tab + 1, equals - tab - 1).toInt(&dateOk);
            parsed.size = line.mid(equals + 1).toLongLong(&sizeOk);
        }
        if (!dateOk || !sizeOk || parsed.size < 0) {
            problem(QStringLiteral("lista de arquivos: linha %1 malformada").arg(lines.size() + 1));
            continue;
        }
        lines.append(parsed);
    }
    m_idLines = lines;
    // Entries are matched in order, and each search starts after the previous match; a list line
    // may be passed over, but an entry found only earlier is reported as absent or out of order.
    // Index 0 is the list itself.
    qsizetype next = 0;
    for (qsizetype i = 1; i < m_result.entries.size(); ++i) {
        const ExaminedEntry& entry = m_result.entries[i];
        qsizetype found = -1;
        for (qsizetype j = next; j < lines.size(); ++j) {
            if (lines[j].path == entry.name) {
                found = j;
                break;
            }
        }
        if (found < 0) {
            problem(
                QStringLiteral("lista de arquivos: %1 ausente ou fora de ordem").arg(entry.name));
            continue;
        }
        next = found + 1;
        if (lines[found].date != entry.dosDateTime)
            problem(QStringLiteral("lista de arquivos: a data de %1 é %2, a entrada tem %3")
                        .arg(entry.name)
                        .arg(lines[found].date)
                        .arg(entry.dosDateTime));
        if (lines[found].size != entry.size)
            problem(QStringLiteral("lista de arquivos: o tamanho de %1 é %2, a entrada tem %3")
                        .arg(entry.name)
                        .arg(lines[found].size)
                        .arg(entry.size));
    }
}

// With a usable list, the expected total is the sizes it states plus the list's own length, and
// the file count is its line count. Otherwise the measured entry sizes are summed, and the list
// entry is left out of the count.
void Examiner::checkHeader() {
    const bool hasList = !m_result.entries.isEmpty() &&
                         m_result.entries.front().name == QLatin1String(kFileListName);
    qint64 expectedTotal = 0;
    qint64 files = 0;
    if (hasList && !m_idTooLarge) {
        for (const IdLine& line : std::as_const(m_idLines))
            expectedTotal += line.size;
        expectedTotal += m_idText.size();
        files = m_idLines.size();
    } else {
        for (const ExaminedEntry& entry : std::as_const(m_result.entries))
            expectedTotal += entry.size;
        files = m_result.entries.size() - (hasList ? 1 : 0);
    }
    // The header field is 32-bit, so the expected total is clamped to the qint32 maximum: files
    // summing 3 GB expect 2147483647.
    expectedTotal = std::min<qint64>(expectedTotal, std::numeric_limits<qint32>::max());
    if (m_result.total != expectedTotal)
        problem(QStringLiteral("cabeçalho: tamanho total %1, os arquivos somam %2")
                    .arg(m_result.total)
                    .arg(expectedTotal));
    if (m_result.count != files)
        problem(QStringLiteral("cabeçalho: %1 arquivos, o arquivo de back-up tem %2")
                    .arg(m_result.count)
                    .arg(files));
}

} // namespace

int ArchiveReport::uncheckedBlocks() const {
    int count = 0;
    for (const ExaminedEntry& entry : entries)
        count += entry.uncheckedBlocks;
    return count;
}

// The examiner fills the report in place, and it is returned whether or not the walk reached the
// end record.
ArchiveReport examineArchive(const QString& path) {
    ArchiveReport result;
    Examiner examiner(result);
    examiner.run(path);
    return result;
}

} // namespace velkora::backup
