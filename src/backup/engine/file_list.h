#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Turns the caller's list of file masks into the files of a backup.
namespace velkora::backup {

struct ListedFile {
    QString path;       // the file as found on disk, absolute
    QString storedName; // the name written into the archive: native path in lower case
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
QList<ListedFile> expandFileList(const QStringList& entries, const FileListOptions& options);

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

} // namespace velkora::backup
