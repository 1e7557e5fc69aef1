/*
 * Builds and recognises the hidden names of the files kept in a folder for a while, and clears the
 * ones left by runs that have gone. restoringName and snapshotName add a random tag so names
 * beside the same file differ. A creator calls holdExclusively on its descriptor; removeLeftovers
 * then sees that file as in use through inUse and leaves it. Outside Unix no file counts as in
 * use, so every leftover name found is removed.
 */
#include "backup/engine/temporary_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace velkora::backup {

namespace {

const QLatin1String kRestoring(".restoring-");
const QLatin1String kSnapshot(".snapshot-");
const QLatin1String kPartial(".parcial");
const QLatin1String kLockFile(".velkora.lock");

QString randomTag() {
    // A 64-bit random number in base 36, at most 13 characters.
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

// Leftovers are the temporary files whose creator has gone: those of a
// restore or a database copy. An archive under its partial name is
// removed by the next backup to the same name.
bool isLeftoverName(const QString& name) {
    // Partial archive names are not matched here: only restoring and snapshot files are cleared by
    // removeLeftovers.
    return name.startsWith(QLatin1Char('.')) &&
           (name.contains(kRestoring) || name.contains(kSnapshot));
}

bool inUse(const QString& path) {
#ifdef Q_OS_UNIX
    // O_NOFOLLOW keeps a link in a leftover's place from being opened; a file that cannot be
    // opened counts as not in use, so its removal is attempted.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // The non-blocking exclusive lock fails while another open description holds one; this probe's
    // own lock goes with the close.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
#else
    Q_UNUSED(path);
    return false;
#endif
}

} // namespace

bool isTemporaryName(const QString& fileName) {
    // The lock file is matched by its whole name in any case; the other names need the leading dot
    // and a marker anywhere after it.
    if (fileName.compare(kLockFile, Qt::CaseInsensitive) == 0)
        return true;
    if (!fileName.startsWith(QLatin1Char('.')))
        return false;
    return fileName.contains(kRestoring) || fileName.contains(kSnapshot) ||
           fileName.contains(kPartial);
}

QString restoringName(const QString& target) {
    const QFileInfo info(target);
    // Only the first 64 characters of the name are kept. Example: "/d/orders.db" gives
    // "/d/.orders.db.restoring-" followed by the tag.
    return info.absolutePath() + QLatin1String("/.") + info.fileName().left(64) + kRestoring +
           randomTag();
}

QString partialArchiveName(const QString& archive) {
    const QFileInfo info(archive);
    // Example: "/a/data.tar.gz" gives "/a/.data.tar.parcial.gz"; "/a/data" gives
    // "/a/.data.parcial".
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.absolutePath() + QStringLiteral("/.") + info.completeBaseName() + kPartial + suffix;
}

QString snapshotName(const QString& folder, const QString& databaseFile) {
    return QDir(folder).absoluteFilePath(
        QLatin1Char('.') + QFileInfo(databaseFile).fileName().left(64) + kSnapshot + randomTag());
}

void removeLeftovers(const QString& folder) {
    const QDir dir(folder);
    // Hidden is needed since every leftover name begins with '.'; NoSymLinks leaves links out, so
    // they are never removed.
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!isLeftoverName(name))
            continue;
        const QString path = dir.absoluteFilePath(name);
        if (!inUse(path))
            QFile::remove(path);
    }
}

void holdExclusively(int fd) {
#ifdef Q_OS_UNIX
    // The result is ignored: without the lock the file is simply not seen as in use.
    if (fd >= 0)
        (void)::flock(fd, LOCK_EX | LOCK_NB);
#else
    Q_UNUSED(fd);
#endif
}

} // namespace velkora::backup
