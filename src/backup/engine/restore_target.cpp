#include "backup/engine/restore_target.h"

#include "backup/engine/dos_time.h"
#include "backup/engine/file_list.h"
#include "backup/engine/temporary_names.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace velkora::backup {

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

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
        if (part == QLatin1String(".."))
            return std::nullopt;
        parts.append(part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts;
}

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

std::optional<QString> withinLimits(const QString& target) {
    if (QFile::encodeName(target).size() > kMaxTargetBytes)
        return std::nullopt;
    for (const QString& part : splitParts(target)) {
        if (QFile::encodeName(part).size() > kMaxPartBytes)
            return std::nullopt;
    }
    return target;
}

const char* const kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

bool renamePath(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    return !error;
}

} // namespace

void FolderIndex::prepare(const QString& folder) {
    names(QDir::cleanPath(folder));
}

FolderIndex::Names& FolderIndex::names(const QString& folder) {
    auto found = m_folders.find(folder);
    if (found != m_folders.end())
        return *found;
    removeLeftovers(folder);
    Names names;
    const QStringList entries =
        QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    for (const QString& name : entries) {
        const QString folded = name.toCaseFolded();
        if (!names.contains(folded)) // the first in name order
            names.insert(folded, name);
    }
    return *m_folders.insert(folder, names);
}

void FolderIndex::added(const QString& path) {
    const QFileInfo info(path);
    const auto found = m_folders.find(QDir::cleanPath(info.absolutePath()));
    if (found != m_folders.end() && !found->contains(info.fileName().toCaseFolded()))
        found->insert(info.fileName().toCaseFolded(), info.fileName());
}

QString FolderIndex::resolve(const QString& base, const QStringList& components) {
    return resolveIgnoringCase(
        base, components, [this](const QString& folder, const QString& part) {
            const Names& known = names(QDir::cleanPath(folder));
            const auto match = known.constFind(part.toCaseFolded());
            return match != known.cend() ? std::optional<QString>(*match) : std::nullopt;
        });
}

bool passesThroughLink(const QString& folder, const QString& target) {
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
    if (folder.isEmpty() || isSeparator(folder.back()))
        return folder;
    return folder + QLatin1Char('/');
}

std::optional<QString> restoreTarget(const QString& storedName, const QString& folder,
                                     bool fullPath, FolderIndex* index) {
    const auto resolve = [index](const QString& base, const QStringList& parts) {
        return index ? index->resolve(base, parts) : resolveIgnoringCase(base, parts);
    };
    if (storedName.isEmpty() || storedName.contains(QChar(0)))
        return std::nullopt;
    if (folder.isEmpty()) {
        const QString native = QDir::fromNativeSeparators(storedName);
        if (!QDir::isAbsolutePath(native))
            return std::nullopt;
        const auto parts = safeParts(native.mid(native.startsWith(QLatin1Char('/')) ? 1 : 3));
        if (!parts)
            return std::nullopt;
        const QString root =
            native.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : native.left(3);
        if (!withinLimits(native))
            return std::nullopt;
        return withinLimits(resolve(root, *parts));
    }
    QStringList parts;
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

bool RestoredFile::create(const QString& target) {
    discard();
    m_target = target;
    m_size = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = restoringName(target);
        m_file.setFileName(name);
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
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
    if (!m_file.isOpen() || m_file.write(data, length) != length)
        return false;
    m_size += length;
    return true;
}

bool RestoredFile::commit(qint32 dosDateTime) {
    if (!m_file.isOpen())
        return false;
    bool ok = m_file.flush();
    // Keep the permissions of a file that is being replaced.
    if (ok && QFileInfo::exists(m_target))
        m_file.setPermissions(QFileInfo(m_target).permissions());
    setFileDosDateTime(m_file, dosDateTime);
    m_file.close();
    ok = ok && m_file.error() == QFileDevice::NoError;
    if (!ok) {
        discard();
        return false;
    }
    // The journal of the file being replaced goes aside first: whenever the
    // run stops, the new file never meets it.
    QList<std::pair<QString, QString>> setAside;
    for (const char* suffix : kJournalSuffixes) {
        const QString journal = m_target + QLatin1String(suffix);
        std::error_code missing;
        if (!std::filesystem::exists(std::filesystem::symlink_status(fsPath(journal), missing)))
            continue;
        const QString aside = restoringName(journal);
        if (!renamePath(journal, aside)) {
            for (const auto& [from, to] : setAside)
                renamePath(to, from);
            discard();
            return false;
        }
        setAside.append({journal, aside});
    }
    if (!renamePath(m_file.fileName(), m_target)) {
        for (const auto& [from, to] : setAside)
            renamePath(to, from);
        discard();
        return false;
    }
    for (const auto& [from, to] : setAside)
        QFile::remove(to);
    m_file.setFileName(QString());
    return true;
}

void RestoredFile::discard() {
    if (m_file.fileName().isEmpty())
        return;
    if (m_file.isOpen())
        m_file.close();
    QFile::remove(m_file.fileName());
    m_file.setFileName(QString());
}

} // namespace velkora::backup
