#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Builds and takes apart archive bytes by hand, independently of the engine,
// so tests state the expected layout byte by byte.
namespace velkora::backup::test {

QByteArray le32(qint32 value);
qint32 readLe32(const QByteArray& bytes, qsizetype at);

// One complete zlib stream of data (level 1, 15-bit window, memLevel 8).
QByteArray zlibStream(const QByteArray& data, int level = 1);
// Inflates a zlib stream into at most limit bytes; empty on failure.
QByteArray inflateStream(const QByteArray& stream, int limit = 1 << 20);

class ArchiveBytes {
public:
    ArchiveBytes& header(const QByteArray& title, qint32 total, qint32 count);
    ArchiveBytes& entry(const QByteArray& name, qint32 dosDate);
    ArchiveBytes& marker();
    ArchiveBytes& zblock(const QByteArray& data);   // n > 0 and the stream
    ArchiveBytes& rawBlock(const QByteArray& data); // n < 0 and the bytes
    ArchiveBytes& blockBytes(qint32 n, const QByteArray& payload);
    ArchiveBytes& endSegment() { return int32(0); }
    ArchiveBytes& segment(const QByteArray& data); // marker, 16384-byte zlib blocks, 0
    ArchiveBytes& nextDisk(const QByteArray& digits);
    ArchiveBytes& end() { return int32(0); }
    ArchiveBytes& int32(qint32 value);
    ArchiveBytes& raw(const QByteArray& bytes);
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// A block as found in an archive volume.
struct ParsedBlock {
    qint64 offset; // of its length field within the volume
    qint32 n;
    QByteArray data; // inflated or raw bytes
};

struct ParsedEntry {
    QByteArray name;
    qint32 date = 0;
    QList<ParsedBlock> blocks;
    QList<int> volumes; // volume index of each segment (0 = first)
};

struct ParsedArchive {
    QByteArray title;
    qint32 total = 0;
    qint32 count = 0;
    QList<ParsedEntry> entries;
    QList<QByteArray> volumeRecords; // "NEXT:DISK002" ...
    bool complete = false;
    QString error; // set when the bytes do not follow the layout
};

// Parses the volumes (first volume first) of an archive.
ParsedArchive parseArchive(const QList<QByteArray>& volumes);
// Reads x.bck and its continuation volumes x.002 ... from disk.
QList<QByteArray> readVolumes(const QString& firstVolume);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// Deterministic bytes: random (incompressible) or text-like (compressible).
QByteArray randomBytes(qsizetype size, quint32 seed);
QByteArray textBytes(qsizetype size);

} // namespace velkora::backup::test
