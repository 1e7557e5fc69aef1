/*
 * Expands mask entries into the files of a backup. expandFileList strips a trailing " /s", splits
 * each entry with splitEntry, which resolves the folder's case through resolveIgnoringCase, and
 * hands folder and mask to an Expansion. The Expansion walks folders, matches names with
 * matchesMask and filters each file in take. Its seen map, keyed by the encoded archived name,
 * keeps one file per name and collects leftOut reports, while visitedFolders stops a recursive
 * walk from entering one canonical folder twice. On Windows the archive attribute is read and
 * cleared; elsewhere every file counts as having it.
 */
#include "backup/engine/file_list.h"

#include "backup/engine/archive_format.h"
#include "backup/engine/archive_volumes.h"
#include "backup/engine/temporary_names.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace velkora::backup {

namespace {

// On a mismatch after a star, the star absorbs one more name character and matching resumes just
// after it. For example, "a*c" against "abxc": the star first takes nothing, fails at 'b', then
// takes "b", fails at 'x', then takes "bx", and 'c' matches.
bool matchFrom(const QString& name, qsizetype n, const QString& mask, qsizetype m) {
    // Iterative wildcard match with single-star backtracking.
    qsizetype starMask = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (m < mask.size() &&
            (mask[m] == QLatin1Char('?') || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starMask = m++;
            starName = n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left at the end of the mask match the empty rest of the name.
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

struct Expansion {
    const FileListOptions& options;
    QString archivePath;
    QHash<QByteArray, QString> seen; // archived name (bytes) -> file archived under it
    QList<ListedFile> files;
    QList<LeftOutFile> leftOut;
    QSet<QString> visitedFolders;

    void take(const QFileInfo& info) {
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        // Temporary files and volumes of the archive are dropped before any other check, so they
        // are never reported in leftOut.
        if (isTemporaryName(info.fileName()) ||
            (!archivePath.isEmpty() && isVolumeOf(archivePath, path)))
            return;
        const QString stored = storedNameFor(path);
        // Keying on the bytes from toAnsi means two stored names that encode to the same bytes
        // count as one archived name.
        const QByteArray key = toAnsi(stored);
        const auto earlier = seen.constFind(key);
        if (earlier != seen.cend()) {
            // The same file through a second mask is simply there already.
            if (*earlier != path)
                leftOut.append({path, LeftOutFile::Reason::SameArchivedName, *earlier});
            return;
        }
        // The duplicate check runs before these filters; a file filtered here never enters seen,
        // so a later file with the same archived name can still be taken.
        if (options.incremental && !hasArchiveAttribute(path))
            return;
        if (options.exclude && options.exclude(path))
            return;
        if (info.isSymLink()) {
            leftOut.append({path, LeftOutFile::Reason::SymbolicLink, QString()});
            return;
        }
        seen.insert(key, path);
        // When the encoding round trip changes the name, the file is still archived under the
        // changed name and reported as NameChanged.
        if (fromAnsi(key) != stored)
            leftOut.append({path, LeftOutFile::Reason::NameChanged, fromAnsi(key)});
        files.append({path, stored});
    }

    void expand(const QString& folder, const QString& mask, bool recursive) {
        // Subfolders are walked first, depth-first in case-insensitive name order, so their files
        // come before those of this folder. An empty canonical path, or one seen already, ends the
        // walk here.
        if (recursive) {
            const QString canonical = QFileInfo(folder).canonicalFilePath();
            if (canonical.isEmpty() || visitedFolders.contains(canonical))
                return;
            visitedFolders.insert(canonical);
            const QDir dir(folder);
            const QFileInfoList subfolders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot |
                                                                   QDir::Hidden | QDir::NoSymLinks,
                                                               QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo& sub : subfolders)
                expand(sub.absoluteFilePath(), mask, true);
        }
        const QDir dir(folder);
        const QFileInfoList found = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System,
                                                      QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& info : found) {
            if (!matchesMask(info.fileName(), mask))
                continue;
            // Links are passed to take only so they can be reported; other entries are ignored.
            if (info.isSymLink() || info.isFile())
                take(info);
        }
    }
};

// Splits "folder/mask" into an existing folder and the mask; the folder is
// looked up without regard to case when it does not exist as written.
std::pair<QString, QString> splitEntry(const QString& entry) {
    // Either separator splits the entry; for example, "C:\data\*.txt" gives "C:\data\" and
    // "*.txt". An entry without a separator uses the current folder.
    const qsizetype slash =
        std::max(entry.lastIndexOf(QLatin1Char('/')), entry.lastIndexOf(QLatin1Char('\\')));
    QString folder = slash >= 0 ? entry.left(slash + 1) : QString();
    const QString mask = entry.mid(slash + 1);
    folder = QDir::cleanPath(QDir::current().absoluteFilePath(
        folder.isEmpty() ? QStringLiteral(".") : QDir::fromNativeSeparators(folder)));
    // For a folder missing as written, the path is rebuilt component by component; a path without
    // a leading slash has its first part, such as "C:", taken as the base.
    if (!QFileInfo(folder).isDir()) {
        QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString base = folder.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
        if (base.isEmpty() && !parts.isEmpty())
            base = parts.takeFirst() + QLatin1Char('/'); // drive of a Windows path
        folder = resolveIgnoringCase(base, parts);
    }
    return {folder, mask};
}

} // namespace

bool matchesMask(const QString& name, const QString& mask) {
    // These two masks match any name outright, including names without a dot.
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return true;
    if (matchFrom(name, 0, mask, 0))
        return true;
    // "name.*" also takes "name" without an extension.
    if (mask.endsWith(QLatin1String(".*")) && !name.contains(QLatin1Char('.')))
        return matchFrom(name, 0, mask.chopped(2), 0);
    return false;
}

QString storedNameFor(const QString& path) {
    // Lower-casing the name is what makes duplicates compare without regard to case.
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).toLower();
}

QList<ListedFile> expandFileList(const QStringList& entries, const FileListOptions& options,
                                 QList<LeftOutFile>* leftOut) {
    Expansion expansion{options, {}, {}, {}, {}, {}};
    if (!options.archivePath.isEmpty())
        expansion.archivePath = QDir::cleanPath(QFileInfo(options.archivePath).absoluteFilePath());
    for (const QString& raw : entries) {
        QString entry = raw.trimmed();
        bool recursive = false;
        // The suffix is matched without regard to case, so "c:\x\*.* /S" recurses too.
        if (entry.endsWith(QLatin1String(" /s"), Qt::CaseInsensitive)) {
            recursive = true;
            entry = entry.chopped(3).trimmed();
        }
        if (entry.isEmpty())
            continue;
        const auto [folder, mask] = splitEntry(entry);
        // An entry ending in a separator has an empty mask, and a folder still missing after case
        // resolution is skipped; neither is reported.
        if (mask.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        expansion.expand(folder, mask, recursive);
    }
    if (leftOut)
        *leftOut = expansion.leftOut;
    return expansion.files;
}

bool hasArchiveAttribute(const QString& path) {
#ifdef Q_OS_WIN
    const DWORD attributes =
        GetFileAttributesW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()));
    // A file whose attributes cannot be read counts as lacking the archive attribute, so an
    // incremental run leaves it out.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_ARCHIVE);
#else
    Q_UNUSED(path);
    return true;
#endif
}

void clearArchiveAttribute(const QString& path) {
#ifdef Q_OS_WIN
    const auto native = reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16());
    const DWORD attributes = GetFileAttributesW(native);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(native, attributes & ~DWORD(FILE_ATTRIBUTE_ARCHIVE));
#else
    Q_UNUSED(path);
#endif
}

QString resolveIgnoringCase(const QString& base, const QStringList& components) {
    return resolveIgnoringCase(
        base, components, [](const QString& folder, const QString& part) -> std::optional<QString> {
            const QStringList names = QDir(folder).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& name : names)
                if (name.compare(part, Qt::CaseInsensitive) == 0)
                    return name;
            return std::nullopt;
        });
}

QString resolveIgnoringCase(
    const QString& base, const QStringList& components,
    const std::function<std::optional<QString>(const QString& folder, const QString& part)>& find,
    const std::function<bool(const QString& path)>& exists) {
    QString current = base;
    bool searching = true;
    for (const QString& part : components) {
        // This avoids doubling the slash after a base such as "/" or "C:/".
        const bool joined = current.isEmpty() || current.endsWith(QLatin1Char('/'));
        const auto join = [&](const QString& name) {
            return joined ? QString(current + name) : QString(current + QLatin1Char('/') + name);
        };
        QString next = join(part);
        // Once a component cannot be found, searching stops and every later component is appended
        // exactly as given. For example, with base "/" and parts "Home", "ann": when "/Home" is
        // missing and find answers "home", "/home/ann" is tested next.
        if (searching && !(exists ? exists(next) : QFileInfo::exists(next))) {
            // An empty base means a relative path, so the first look-up is in ".".
            const auto match = find(current.isEmpty() ? QStringLiteral(".") : current, part);
            searching = match.has_value();
            if (match)
                next = join(*match);
        }
        current = next;
    }
    return current;
}

} // namespace velkora::backup
