/*
 * Writes and reads the archive layout by hand, so tests can compare engine output byte for byte.
 * ArchiveBytes appends little-endian int32 fields and raw bytes to one buffer. Its chained helpers
 * compose headers, entries, segments of zlib or raw blocks, and volume-change records, and bytes()
 * hands the result to a file or a test row. parseArchive walks the same layout over a list of
 * volumes, following each NEXT:DISK record into the next volume. It stops at the first byte that
 * breaks the layout, with an error naming the volume and offset.
 */
#include "archive_bytes.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <zlib.h>

namespace velkora::backup::test {

// Writes the two's complement bits low byte first, so 258 gives 02 01 00 00 and -1 gives four 0xFF
// bytes.
QByteArray le32(qint32 value) {
    const auto u = static_cast<quint32>(value);
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return out;
}

// There is no bounds check here; parseArchive calls need(4) before each read. The unsigned-char
// cast keeps bytes above 0x7F from sign-extending into the higher bits.
qint32 readLe32(const QByteArray& bytes, qsizetype at) {
    quint32 u = 0;
    for (int i = 0; i < 4; ++i)
        u |= quint32(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<qint32>(u);
}

QByteArray zlibStream(const QByteArray& data, int level) {
    z_stream s{};
    // A positive 15-bit window makes a zlib stream with a header and an Adler-32 trailer, not raw
    // deflate or gzip.
    deflateInit2(&s, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so the single Z_FINISH call below finishes the
    // stream in one pass; total_out then trims the spare room.
    QByteArray out(int(deflateBound(&s, uLong(data.size()))), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

// A stream that would inflate past limit does not reach Z_STREAM_END, and neither does a truncated
// or damaged one. Either way the result is an empty array, the same as for a stream of empty data.
QByteArray inflateStream(const QByteArray& stream, int limit) {
    z_stream s{};
    inflateInit2(&s, 15);
    QByteArray out(limit, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    s.avail_in = uInt(stream.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = inflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    inflateEnd(&s);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// Each builder method appends to m_bytes and returns the builder, so calls chain in file order.
ArchiveBytes& ArchiveBytes::int32(qint32 value) {
    m_bytes += le32(value);
    return *this;
}

ArchiveBytes& ArchiveBytes::raw(const QByteArray& bytes) {
    m_bytes += bytes;
    return *this;
}

// Title length, title, total and count. With "Back-up" the header is 4 + 7 + 4 + 4 = 19 bytes,
// which is why tests patch the total at offset 11 and the count at 15.
ArchiveBytes& ArchiveBytes::header(const QByteArray& title, qint32 total, qint32 count) {
    return int32(qint32(title.size())).raw(title).int32(total).int32(count);
}

// A length-prefixed name followed by the 32-bit DOS date.
ArchiveBytes& ArchiveBytes::entry(const QByteArray& name, qint32 dosDate) {
    return int32(qint32(name.size())).raw(name).int32(dosDate);
}

ArchiveBytes& ArchiveBytes::marker() {
    // The two-argument constructor keeps the trailing NUL, making the marker four bytes;
    // converting a plain literal would stop at the NUL.
    return raw(QByteArray("EC2\0", 4));
}

// n is written as given, independent of the payload's size, so tests can build blocks whose length
// field disagrees with their bytes.
ArchiveBytes& ArchiveBytes::blockBytes(qint32 n, const QByteArray& payload) {
    return int32(n).raw(payload);
}

ArchiveBytes& ArchiveBytes::zblock(const QByteArray& data) {
    const QByteArray stream = zlibStream(data);
    // A positive length marks a zlib stream.
    return blockBytes(qint32(stream.size()), stream);
}

ArchiveBytes& ArchiveBytes::rawBlock(const QByteArray& data) {
    // A negative length marks bytes stored as they are: 16384 bytes give -16384. Empty data gives
    // 0, which a reader takes as the end of the segment.
    return blockBytes(-qint32(data.size()), data);
}

// A 20000-byte input gives blocks of 16384 and 3616 bytes; empty data gives just the marker and
// the 0 that ends the segment.
ArchiveBytes& ArchiveBytes::segment(const QByteArray& data) {
    marker();
    for (qsizetype at = 0; at < data.size(); at += 16384)
        zblock(data.mid(at, 16384));
    return endSegment();
}

ArchiveBytes& ArchiveBytes::nextDisk(const QByteArray& digits) {
    const QByteArray text = QByteArray("NEXT:DISK") + digits;
    // The record is only a length-prefixed name with no date after it; parseArchive recognises it
    // by its prefix.
    return int32(qint32(text.size())).raw(text);
}

ParsedArchive parseArchive(const QList<QByteArray>& volumes) {
    ParsedArchive result;
    if (volumes.isEmpty()) {
        result.error = QStringLiteral("no volume");
        return result;
    }
    int volume = 0;
    QByteArray bytes = volumes[0];
    qsizetype at = 0;
    // Both lambdas capture bytes and at by reference, so after a switch to another volume they
    // check and report against the new one.
    const auto need = [&](qsizetype n) { return at + n <= bytes.size(); };
    const auto fail = [&](const QString& why) {
        // at is the current offset, so a title length that fails its check reports "volume 0
        // offset 4: header".
        result.error = QStringLiteral("volume %1 offset %2: %3").arg(volume).arg(at).arg(why);
        return result;
    };
    if (!need(4))
        return fail(QStringLiteral("header"));
    const qint32 titleLength = readLe32(bytes, 0);
    at = 4;
    // The 8 extra bytes are the total and count that follow the title.
    if (titleLength < 0 || !need(titleLength + 8))
        return fail(QStringLiteral("header"));
    result.title = bytes.mid(at, titleLength);
    at += titleLength;
    result.total = readLe32(bytes, at);
    result.count = readLe32(bytes, at + 4);
    at += 8;

    // Returns false on a missing marker or a block that runs past the volume; each caller turns
    // that into its own error text.
    const auto readSegment = [&](ParsedEntry& entry) -> bool {
        if (!need(4) || bytes.mid(at, 4) != QByteArray("EC2\0", 4))
            return false;
        at += 4;
        // Records the volume once per segment, so an entry split over two volumes lists 0 and then
        // 1.
        entry.volumes.append(volume);
        for (;;) {
            if (!need(4))
                return false;
            const qint32 n = readLe32(bytes, at);
            if (n == 0) {
                at += 4;
                return true;
            }
            const qint32 size = n < 0 ? -n : n;
            if (!need(4 + size))
                return false;
            const QByteArray payload = bytes.mid(at + 4, size);
            // offset is that of the length field. A positive n is inflated with the default 1 MiB
            // limit; a failed inflate leaves the data empty rather than stopping the parse.
            entry.blocks.append({at, n, n > 0 ? inflateStream(payload) : payload});
            at += 4 + size;
        }
    };

    for (;;) {
        if (!need(4))
            return fail(QStringLiteral("record"));
        const qint32 n = readLe32(bytes, at);
        at += 4;
        if (n == 0) {
            // complete is set only when the end record reaches exactly the volume's last byte.
            result.complete = at == bytes.size();
            if (!result.complete)
                return fail(QStringLiteral("bytes after the end"));
            return result;
        }
        if (n < 0 || !need(n))
            return fail(QStringLiteral("record length"));
        const QByteArray name = bytes.mid(at, n);
        at += n;
        // A volume-change record must end its volume, and the next volume opens with a segment
        // continuing the last entry, without a header.
        if (name.startsWith("NEXT:DISK")) {
            result.volumeRecords.append(name);
            if (at != bytes.size())
                return fail(QStringLiteral("bytes after a volume change"));
            if (++volume >= volumes.size())
                return fail(QStringLiteral("missing volume"));
            bytes = volumes[volume];
            at = 0;
            // A volume change before any entry has nothing to continue.
            if (result.entries.isEmpty() || !readSegment(result.entries.last()))
                return fail(QStringLiteral("continuation segment"));
            continue;
        }
        ParsedEntry entry;
        entry.name = name;
        if (!need(4))
            return fail(QStringLiteral("date"));
        entry.date = readLe32(bytes, at);
        at += 4;
        if (!readSegment(entry))
            return fail(QStringLiteral("segment"));
        result.entries.append(entry);
    }
}

// Returns empty both for a missing file and for an empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// An open failure is silent; the caller sees it only when reading the file back.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QList<QByteArray> readVolumes(const QString& firstVolume) {
    QList<QByteArray> volumes;
    volumes.append(readFile(firstVolume));
    // Drops the extension: "/b/x.bck" gives "/b/x", then "/b/x.002", "/b/x.003" and so on,
    // stopping at the first missing one. Without a dot, lastIndexOf is -1 and left keeps the whole
    // path.
    const QString stem = firstVolume.left(firstVolume.lastIndexOf(QLatin1Char('.')));
    for (int n = 2; n < 1000; ++n) {
        const QString name = stem + QStringLiteral(".%1").arg(n, 3, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(name))
            break;
        volumes.append(readFile(name));
    }
    return volumes;
}

QByteArray randomBytes(qsizetype size, quint32 seed) {
    // The same seed gives the same bytes; each byte is the low eight bits of one 32-bit draw.
    QRandomGenerator generator(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<char>(generator.generate() & 0xFF);
    return out;
}

QByteArray textBytes(qsizetype size) {
    QByteArray out;
    // The last line may overshoot size, so the extra room avoids regrowing, and resize cuts to the
    // exact size. A size of 0 runs no line and returns empty.
    out.reserve(size + 64);
    // Lines repeat with small counters, so the text compresses well.
    for (int line = 0; out.size() < size; ++line)
        out += "pedido " + QByteArray::number(line) + ";mesa " + QByteArray::number(line % 60) +
               ";total " + QByteArray::number(line * 7 % 1000) + ",50\r\n";
    out.resize(size);
    return out;
}

} // namespace velkora::backup::test
