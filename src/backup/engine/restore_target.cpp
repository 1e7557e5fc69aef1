/*
 * Turns stored archive names into paths inside the restore folder and writes each restored file so
 * that its target is replaced only at the end. FolderIndex caches each folder's listing, both as
 * written and case-folded, keyed by the folder's absolute clean path, so case-ignoring name
 * resolution and the existing-target check read each folder from disk once; added() keeps the
 * cache current for what the run creates. RestoredFile writes into an unnamed file on Linux where
 * the file system allows one, and into a temporary name otherwise. Its commit sets permissions and
 * the DOS time, then links or renames the file onto the target, moving any journal files aside
 * first.
 */
#include "backup/engine/restore_target.h"

#include "backup/engine/dos_time.h"
#include "backup/engine/file_list.h"
#include "backup/engine/temporary_names.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace velkora::backup {

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Either separator splits, and empty parts are dropped: "a//b\c/" gives a, b and c, and "/" gives
// nothing.
QStringList splitParts(const QString& path) {
    QStringList parts;
    QString part;
    for (const QChar c : path) {
        if (isSeparator(c)) {
            if (!part.isEmpty())
                parts.append(part);
            part.clear();
        } else {
            part.append(c);
        }
    }
    if (!part.isEmpty())
        parts.append(part);
    return parts;
}

// Drops "." parts; std::nullopt when a ".." part would climb out.
std::optional<QStringList> safeParts(const QString& path) {
    QStringList parts;
    for (const QString& part : splitParts(path)) {
        if (part == QLatin1String("."))
            continue;
        // Any ".." part is refused, even one that would stay inside, such as "a/../b".
        if (part == QLatin1String(".."))
            return std::nullopt;
        parts.append(part);
    }
    // A name with no part left, such as "./.", is refused as well, since no file name remains.
    if (parts.isEmpty())
        return std::nullopt;
    return parts;
}

// On Unix the path goes through Qt's file-name encoding, so std::filesystem sees the same bytes
// that QFile uses.
std::filesystem::path fsPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Longer targets are refused as damaged names rather than tried.
constexpr qsizetype kMaxTargetBytes = 4096;
constexpr qsizetype kMaxPartBytes = 255;

// Limits are counted in encoded bytes, not characters: a part of 200 characters that take two
// bytes each is 400 bytes and is refused at 255.
std::optional<QString> withinLimits(const QString& target) {
    if (QFile::encodeName(target).size() > kMaxTargetBytes)
        return std::nullopt;
    for (const QString& part : splitParts(target)) {
        if (QFile::encodeName(part).size() > kMaxPartBytes)
            return std::nullopt;
    }
    return target;
}

// Files named as the target plus one of these suffixes count as the target's journals: they make
// the target count as present, and they are moved aside when the target is replaced.
const char* const kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

bool renamePath(const QString& from, const QString& to) {
    std::error_code error;
    // The error-code overload reports failure as a value instead of throwing.
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    return !error;
}

// True when path names anything, a dangling link included.
bool pathExists(const QString& path) {
    std::error_code missing;
    // symlink_status does not follow links, so a dangling link still counts as present. An error
    // reads as absent.
    return std::filesystem::exists(std::filesystem::symlink_status(fsPath(path), missing));
}

enum class Link { Done, Exists, Failed };

// Gives an unnamed open file the name path; never replaces what is there.
Link linkUnnamed(int fd, const QString& path) {
#if defined(Q_OS_LINUX) && defined(O_TMPFILE)
    const QByteArray name = QFile::encodeName(path);
    // Linking the descriptor itself needs a recent kernel (or privilege);
    // older ones link it through /proc.
    static std::atomic<bool> byDescriptor{true};
    // After one descriptor link fails with ENOENT, EPERM or EINVAL, every later call in the
    // process goes straight to /proc. EEXIST is passed back at once rather than retried.
    if (byDescriptor.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
            return Link::Done;
        if (errno == EEXIST)
            return Link::Exists;
        if (errno != ENOENT && errno != EPERM && errno != EINVAL)
            return Link::Failed;
        byDescriptor.store(false, std::memory_order_relaxed);
    }
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    // AT_SYMLINK_FOLLOW links the file that the /proc entry points to, not the entry itself.
    if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return Link::Done;
    return errno == EEXIST ? Link::Exists : Link::Failed;
#else
    // Off Linux no unnamed file is ever opened, so linking reports failure.
    Q_UNUSED(fd);
    Q_UNUSED(path);
    return Link::Failed;
#endif
}

#if defined(Q_OS_LINUX) && defined(O_TMPFILE)
int openUnnamed(const QString& folder) {
    // O_TMPFILE creates a file in folder with no name; it goes away on close unless it is linked
    // first. The 0666 mode is narrowed by the umask.
    return ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// Whether an unnamed file can be given a name here, tried once per process
// (a kernel without the descriptor link and without /proc cannot).
bool unnamedFilesLink(const QString& folder) {
    static std::atomic<int> known{0}; // 0 not tried, 1 yes, 2 no
    const int state = known.load();
    if (state != 0)
        return state == 1;
    const int fd = openUnnamed(folder);
    if (fd < 0)
        return false; // this file system has none: try again elsewhere
    const QString probe = restoringName(folder + QStringLiteral("/probe"));
    const bool linked = linkUnnamed(fd, probe) == Link::Done;
    // The probe only tests whether linking works, so it is removed at once.
    if (linked)
        QFile::remove(probe);
    ::close(fd);
    // The answer is kept for the whole process, taken from the first folder that could open an
    // unnamed file; later folders reuse it.
    known.store(linked ? 1 : 2);
    return linked;
}
#endif

} // namespace

namespace {
// Folders are known by their absolute clean path.
QString folderKey(const QString& folder) {
    // An empty folder means the current directory. The key is absolute and cleaned, so
    // "a/./b/../c" and "a/c" share one entry.
    return QDir::cleanPath(
        QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).absoluteFilePath());
}

// A path's folder and name, split at its last separator.
std::pair<QString, QString> splitName(const QString& path) {
    // Only '/' is searched for, so callers convert native separators first. "/x" gives "/" and
    // "x"; "x" gives an empty folder and "x".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QString(), path};
    return {slash == 0 ? QStringLiteral("/") : path.left(slash), path.mid(slash + 1)};
}
} // namespace

void FolderIndex::prepare(const QString& folder) {
    // Loads the restore folder's listing before the first entry is read.
    listing(folder);
}

const QString& FolderIndex::keyOf(const QString& folder) {
    // A run asks about one folder many times in a row.
    if (!m_lastKey.isNull() && folder == m_lastFolder)
        return m_lastKey;
    m_lastFolder = folder;
    m_lastKey = folderKey(folder);
    return m_lastKey;
}

// A folder is read once: removeLeftovers runs on it, then its names are stored both as written and
// case-folded. When two names fold alike, such as "Readme" and "README", the folded map keeps the
// first in name order. Later calls return the cached listing even if the disk has changed since,
// so everything this run creates must be passed to added().
FolderIndex::Listing& FolderIndex::listing(const QString& path) {
    const QString folder = keyOf(path);
    auto found = m_folders.find(folder);
    if (found != m_folders.end())
        return *found;
    removeLeftovers(folder);
    Listing names;
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : entries) {
        const QString folded = name.toCaseFolded();
        if (!names.folded.contains(folded)) // the first in name order
            names.folded.insert(folded, name);
        names.exact.insert(name);
    }
    return *m_folders.insert(folder, names);
}

// A folder that was never listed is not touched; it will be read from disk when it is first
// needed. An existing folded entry is kept, so a name that differs only in case does not replace
// it.
void FolderIndex::added(const QString& path) {
    const auto [folder, name] = splitName(QDir::fromNativeSeparators(path));
    const auto found = m_folders.find(keyOf(folder));
    if (found == m_folders.end())
        return;
    if (!found->folded.contains(name.toCaseFolded()))
        found->folded.insert(name.toCaseFolded(), name);
    found->exact.insert(name);
}

bool FolderIndex::contains(const QString& path) {
    const auto [folder, name] = splitName(QDir::fromNativeSeparators(path));
    return listing(folder).exact.contains(name);
}

// A target counts as present when it or any journal beside it is listed: "data.db-wal" on its own
// makes "data.db" present.
bool FolderIndex::containsFileOrJournal(const QString& target) {
    const auto [folder, name] = splitName(QDir::fromNativeSeparators(target));
    const Listing& known = listing(folder);
    if (known.exact.contains(name))
        return true;
    for (const char* suffix : kJournalSuffixes) {
        if (known.exact.contains(name + QLatin1String(suffix)))
            return true;
    }
    return false;
}

QString FolderIndex::resolve(const QString& base, const QStringList& components) {
    // The lookup gives resolveIgnoringCase the on-disk spelling of each part from the cached
    // folded listing, plus an exact check against the cached listing.
    return resolveIgnoringCase(
        base, components,
        [this](const QString& folder, const QString& part) {
            const Listing& known = listing(folder);
            const auto match = known.folded.constFind(part.toCaseFolded());
            return match != known.folded.cend() ? std::optional<QString>(*match) : std::nullopt;
        },
        [this](const QString& path) { return contains(path); });
}

bool passesThroughLink(const QString& folder, const QString& target) {
    // The walk goes up from the target's parent and checks each path longer than the folder. With
    // folder "/r" and target "/r/a/b/f", it checks "/r/a/b" and then "/r/a"; "/r" itself is not
    // checked.
    const QString base = QDir::cleanPath(folder);
    // The target itself may be a link: it is replaced, not followed.
    QString path = QFileInfo(QDir::cleanPath(target)).path();
    while (path.size() > base.size() && path.startsWith(base)) {
        if (QFileInfo(path).isSymLink())
            return true;
        path = QFileInfo(path).path();
    }
    return false;
}

QString restoreFolderWithSeparator(const QString& folder) {
    // "C:\out" becomes "C:\out/"; "out/", "out\" and "" are returned unchanged.
    if (folder.isEmpty() || isSeparator(folder.back()))
        return folder;
    return folder + QLatin1Char('/');
}

std::optional<QString> restoreTarget(const QString& storedName, const QString& folder,
                                     bool fullPath, FolderIndex* index) {
    const auto resolve = [index](const QString& base, const QStringList& parts) {
        return index ? index->resolve(base, parts) : resolveIgnoringCase(base, parts);
    };
    // Empty names and names containing NUL are refused.
    if (storedName.isEmpty() || storedName.contains(QChar(0)))
        return std::nullopt;
    // With no restore folder, only absolute stored names are used. A "/" root takes one character
    // and any other root takes three, so "C:/a/b.txt" gives root "C:/" and the parts "a" and
    // "b.txt".
    if (folder.isEmpty()) {
        const QString native = QDir::fromNativeSeparators(storedName);
        if (!QDir::isAbsolutePath(native))
            return std::nullopt;
        const auto parts = safeParts(native.mid(native.startsWith(QLatin1Char('/')) ? 1 : 3));
        if (!parts)
            return std::nullopt;
        const QString root =
            native.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : native.left(3);
        // Both the stored name and the resolved path must be within the limits.
        if (!withinLimits(native))
            return std::nullopt;
        return withinLimits(resolve(root, *parts));
    }
    QStringList parts;
    // With full paths, the stored name without its root (one or three characters, as above) goes
    // below the folder. Otherwise only the last part is kept, so "C:\a\b.txt" becomes folder +
    // "b.txt".
    if (fullPath) {
        const QString relative =
            storedName.startsWith(QLatin1Char('/')) ? storedName.mid(1) : storedName.mid(3);
        const auto safe = safeParts(relative);
        if (!safe)
            return std::nullopt;
        parts = *safe;
    } else {
        const QStringList all = splitParts(storedName);
        if (all.isEmpty())
            return std::nullopt;
        const QString name = all.back();
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            return std::nullopt;
        // A name that ends in a separator has no file-name part.
        if (isSeparator(storedName.back()))
            return std::nullopt;
        parts.append(name);
    }
    const QString base = restoreFolderWithSeparator(folder);
    if (!withinLimits(base + parts.join(QLatin1Char('/'))))
        return std::nullopt;
    return withinLimits(resolve(base, parts));
}

bool RestoredFile::create(const QString& target, bool replacing) {
    // Anything left from an earlier create is dropped first, and the size starts again at zero.
    discard();
    m_target = target;
    m_size = 0;
    m_replacing = replacing;
#if defined(Q_OS_LINUX) && defined(O_TMPFILE)
    const QString folder = QFileInfo(target).path();
    const int fd = unnamedFilesLink(folder) ? openUnnamed(folder) : -1;
    if (fd >= 0) {
        // If QFile cannot take over the descriptor, it is closed and a named temporary is tried
        // instead.
        if (m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
            return true;
        ::close(fd);
    }
    // The file system has no unnamed files (network shares, FAT): a name.
#endif
    return createNamed();
}

bool RestoredFile::createNamed() {
    // Up to 16 fresh names are tried. NewOnly fails on a name that exists, and only that case
    // tries another name; any other failure to open ends at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = restoringName(m_target);
        m_file.setFileName(name);
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_temporary = name;
            holdExclusively(m_file.handle()); // not a leftover while it is open
            return true;
        }
        if (QFileInfo::exists(name))
            continue;
        return false;
    }
    return false;
}

bool RestoredFile::write(const char* data, qint64 length) {
    // A short write counts as failure. m_size counts only bytes written whole, and that total is
    // later checked against the list's size.
    if (!m_file.isOpen() || m_file.write(data, length) != length)
        return false;
    m_size += length;
    return true;
}

bool RestoredFile::commit(qint32 dosDateTime) {
    if (!m_file.isOpen())
        return false;
    if (!m_file.flush()) {
        discard();
        return false;
    }
    // Keep the permissions of a file that is being replaced.
    if (m_replacing) {
        const QFileInfo old(m_target);
        if (old.exists())
            m_file.setPermissions(old.permissions());
    }
    // The time is set on the open file, before it is closed and renamed.
    setFileDosDateTime(m_file, dosDateTime);
    if (m_temporary.isEmpty()) {
        // An unnamed file: a new target gets its name in one step, when no
        // journal lies beside it. Written only to local file systems, whose
        // write errors the writes and the flush above have reported.
        const int fd = m_file.handle();
        // Only a target that is not being replaced is linked straight under its own name.
        // linkUnnamed never overwrites, so a name that has appeared in the meantime falls through
        // to the replace path.
        if (!m_replacing) {
            switch (linkUnnamed(fd, m_target)) {
            case Link::Done:
                m_file.close();
                return true;
            case Link::Exists:
                break; // it appeared meanwhile: replace it
            case Link::Failed:
                discard();
                return false;
            }
        }
        holdExclusively(fd); // the temporary name is not a leftover while open
        // To replace a target, the unnamed file first gets a temporary name, trying up to 16 names
        // past ones that exist. It is then renamed over the target, like a named file.
        for (int attempt = 0; attempt < 16 && m_temporary.isEmpty(); ++attempt) {
            const QString name = restoringName(m_target);
            const Link link = linkUnnamed(fd, name);
            if (link == Link::Failed) {
                discard();
                return false;
            }
            if (link == Link::Done)
                m_temporary = name;
        }
        if (m_temporary.isEmpty()) {
            discard();
            return false;
        }
    }
    m_file.close();
    // An error reported at close also drops the new file and leaves the target untouched.
    if (m_file.error() != QFileDevice::NoError) {
        discard();
        return false;
    }
    return replaceTarget();
}

bool RestoredFile::replaceTarget() {
    // The journal of the file being replaced goes aside first: whenever the
    // run stops, the new file never meets it.
    QList<std::pair<QString, QString>> setAside;
    for (const char* suffix : kJournalSuffixes) {
        const QString journal = m_target + QLatin1String(suffix);
        if (!pathExists(journal))
            continue;
        const QString aside = restoringName(journal);
        // If a journal cannot be moved, the journals already moved are put back and the new file
        // is removed, leaving the target and its journals as they were.
        if (!renamePath(journal, aside)) {
            for (const auto& [from, to] : setAside)
                renamePath(to, from);
            discard();
            return false;
        }
        setAside.append({journal, aside});
    }
    // A failed rename also puts the journals back before the new file is dropped.
    if (!renamePath(m_temporary, m_target)) {
        for (const auto& [from, to] : setAside)
            renamePath(to, from);
        discard();
        return false;
    }
    // Journals that were moved aside are deleted only once the new file holds the target's name.
    for (const auto& [from, to] : setAside)
        QFile::remove(to);
    m_temporary.clear();
    return true;
}

void RestoredFile::discard() {
    // An unnamed file that was never linked goes away when it is closed; a named temporary is
    // deleted.
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(QString());
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
    m_temporary.clear();
}

} // namespace velkora::backup
