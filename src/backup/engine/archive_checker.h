#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads a whole archive, following its volumes without asking, inflates
// every block and checks every rule of the format. Used by the command-line
// tool to list and verify archives.
namespace velkora::backup {

struct ExaminedEntry {
    QString name; // stored name ("FILE:LIST" for the file-ID list)
    qint32 dosDateTime = 0;
    qint64 size = 0;     // bytes of the file's data
    int firstVolume = 1; // volume of the entry's record
    int lastVolume = 1;  // volume of its last data segment
    int blocks = 0;
    // Blocks stored as they are (negative length): the format gives them no
    // checksum, so damage inside them cannot be seen. Every other block is a
    // zlib stream whose Adler-32 is checked, stored streams of level 0 too.
    int uncheckedBlocks = 0;
};

struct ArchiveReport {
    QString title;
    qint32 total = 0;
    qint32 count = 0;
    QStringList volumes; // file names in order
    QList<ExaminedEntry> entries;
    bool complete = false; // the end record was reached
    // Every broken rule, with the volume and offset where it was found.
    QStringList problems;

    bool ok() const { return problems.isEmpty(); }
    // Blocks of all entries that carry no checksum.
    int uncheckedBlocks() const;
};

// Checks: header fields; record lengths; segment markers; every block's
// length (never 0, at most 16384) and zlib stream (complete, nothing left
// over, at most 16384 bytes inflated); 16384 bytes in every block of a file
// but its last; volume-change records ("NEXT:DISK" and the next number, only
// after a data segment of a file that goes on, nothing after them); volumes
// present; the end record and nothing after it; the file-ID list (first
// entry, one "path<TAB>date=size" CR LF line per entry in archive order with
// the entry's date and size); the header's total and file count; valid
// MS-DOS dates. Files that changed while being archived show up as
// inconsistencies of the ID list and header.
ArchiveReport examineArchive(const QString& path);

} // namespace velkora::backup
