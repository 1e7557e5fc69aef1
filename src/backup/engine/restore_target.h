#pragma once

#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Where a restore writes an archived file, and how it writes it.
namespace velkora::backup {

// The restore folder as given, with a separator at its end unless empty.
QString restoreFolderWithSeparator(const QString& folder);

// The names in the folders a restore writes into, each folder read once per
// run and kept up to date as files are created: finding an existing name
// that differs only in case costs a look-up, not a listing of the folder.
class FolderIndex {
public:
    // As resolveIgnoringCase (file_list.h): existing components are kept,
    // others take the first name in name order that equals them without
    // regard to case, missing parts stay as given.
    QString resolve(const QString& base, const QStringList& components);
    // A file or folder was created: later look-ups find it.
    void added(const QString& path);
    // Reads folder now (once per run) and clears the temporary files that
    // killed runs left in it.
    void prepare(const QString& folder);
    // Whether path's exact name was in its folder when the run read it, or
    // was added since. Files others create meanwhile are not seen: callers
    // that must not replace a file check the disk.
    bool contains(const QString& path);
    // Whether target or a journal beside it (NAME-wal, NAME-shm,
    // NAME-journal) is known, as contains().
    bool containsFileOrJournal(const QString& target);

private:
    struct Listing {
        QHash<QString, QString> folded; // case-folded name -> first name on disk
        QSet<QString> exact;
    };
    Listing& listing(const QString& folder);
    const QString& keyOf(const QString& folder);
    QHash<QString, Listing> m_folders;
    QString m_lastFolder; // the folder last asked about, and its key
    QString m_lastKey;
};

// The target of a stored name:
// - folder empty: the stored name itself, which must then be an absolute path
//   of this system;
// - otherwise, without fullPath: folder + the name's last part (after the
//   last '\' or '/');
// - with fullPath: folder + the stored name less its drive ("c:\"), or less
//   its leading '/' for names stored on Linux.
// std::nullopt when the name would lead outside the folder (".." parts,
// empty name, NUL characters) or names no file. Existing folders and files
// whose names differ only in case are reused.
// With an index the case-insensitive look-ups go through it.
std::optional<QString> restoreTarget(const QString& storedName, const QString& folder,
                                     bool fullPath, FolderIndex* index = nullptr);

// True when a folder of target below folder is a symbolic link: a restore
// never writes through a link (a link in target's place is replaced).
bool passesThroughLink(const QString& folder, const QString& target);

// A restored file's data goes to a new file beside the target and replaces
// the target only when complete; a file that is dropped (error, stop,
// damaged archive) leaves the target as it was.
//
// Where the system allows it (Linux: O_TMPFILE), the new file has no name
// until it is complete: a new target gets its name in one step (a link), a
// run killed at any moment leaves nothing behind, and a target that exists
// is replaced through a temporary name as below. Elsewhere the data goes to
// ".NAME.restoring-XXXX", held locked while open, and is renamed over the
// target; a killed run's leftovers are cleared by the next restore there.
class RestoredFile {
public:
    RestoredFile() = default;
    ~RestoredFile() { discard(); }
    RestoredFile(const RestoredFile&) = delete;
    RestoredFile& operator=(const RestoredFile&) = delete;

    // replacing: the target or a journal beside it may be there; false when
    // the run knows neither is (a file that appears meanwhile is still
    // replaced whole).
    bool create(const QString& target, bool replacing = true);
    bool isOpen() const { return m_file.isOpen(); }
    bool write(const char* data, qint64 length);
    QFile& stream() { return m_file; }
    QString target() const { return m_target; }
    qint64 size() const { return m_size; }

    // Sets the date, closes and moves the data into place. The journal files
    // beside the target (NAME-wal, NAME-shm, NAME-journal: a database's) are
    // set aside in the same step, so a restored database never meets the
    // journal of the one it replaced, whenever the restore stops.
    bool commit(qint32 dosDateTime);
    void discard();

private:
    bool createNamed();
    bool replaceTarget();

    QFile m_file;
    QString m_target;
    QString m_temporary; // the data's temporary name, if it has one
    qint64 m_size = 0;
    bool m_replacing = true;
};

} // namespace velkora::backup
