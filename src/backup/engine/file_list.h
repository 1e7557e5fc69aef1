#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Turns the caller's list of file masks into the files of a backup.
namespace velkora::backup {

struct ListedFile {
    QString path;       // the file as found on disk, absolute
    QString storedName; // the name written into the archive: native path in lower case
};

// A file of a listed folder that the archive does not hold as it is.
struct LeftOutFile {
    enum class Reason {
        SameArchivedName,     // its archived name is that of another file (case, characters)
        SymbolicLink,         // a link: neither it nor what it points at is archived
        NameChanged,          // archived, under a name with '?' for characters outside Windows-1252
        ChangedWhileArchived, // got shorter while it was archived: a restore refuses it
    };
    QString path;
    Reason reason;
    QString other; // SameArchivedName: the file archived under that name;
                   // NameChanged: the name it is archived under
};

struct FileListOptions {
    // Take only files whose archive attribute is set.
    bool incremental = false;
    // The archive being written; it never contains itself.
    QString archivePath;
    // Files for which this answers true are left out.
    std::function<bool(const QString& path)> exclude;
};

// Expands each entry "folder/mask" or "folder/mask /s" (subfolders too), in
// order: subfolders before the files of their folder, files of one folder by
// name, without duplicates (compared in lower case) and without the archive.
// Masks use "*" and "?" and match without regard to case; "*.*" matches every
// file. On a case-sensitive file system the folder of a mask is also found
// when its case differs.
// Temporary files of ours (a file being restored, an archive being written,
// a database copy, the folder's lock) and the volumes of the archive are
// left out silently; links and name clashes are reported in leftOut.
QList<ListedFile> expandFileList(const QStringList& entries, const FileListOptions& options,
                                 QList<LeftOutFile>* leftOut = nullptr);

// True when name matches mask ("*", "?"; "x.*" also matches "x"), ignoring case.
bool matchesMask(const QString& name, const QString& mask);

// The archive name of a file: its absolute native path in lower case.
QString storedNameFor(const QString& path);

// The file's "archive" attribute. Systems without one (Linux, macOS) treat
// every file as having it set, and clearing it does nothing there.
bool hasArchiveAttribute(const QString& path);
void clearArchiveAttribute(const QString& path);

// Finds an existing path that equals path without regard to case, component
// by component below base (base itself is taken as it is). Components that
// exist exactly are kept; the first match in name order is taken otherwise;
// missing parts are returned as given.
QString resolveIgnoringCase(const QString& base, const QStringList& components);
// The same with the look-ups given: find(folder, part) answers the name in
// folder that equals part without regard to case, if any; exists(path)
// whether path exists exactly (default: the disk says).
QString resolveIgnoringCase(
    const QString& base, const QStringList& components,
    const std::function<std::optional<QString>(const QString& folder, const QString& part)>& find,
    const std::function<bool(const QString& path)>& exists = {});

} // namespace velkora::backup
