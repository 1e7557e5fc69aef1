/*
 * On Unix, a set-group-ID folder counts as shared by its group. prepare narrows the umask and
 * calls shareOwnFiles, which gives this user's files there the folder's group and mode.
 * prepareDatabase creates the database file before SQLite does. accessProblem turns a failed stat
 * or access check into a Portuguese message. On other systems nothing is shared, and only an
 * existing folder that cannot be written is reported.
 */
#include "base/shared_data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velkora {

#ifdef Q_OS_UNIX

namespace {

std::optional<struct stat> statOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

// Falls back to the number when the group has no entry, so the message still names something.
QString groupName(gid_t gid) {
    if (const struct group* g = ::getgrgid(gid))
        return QString::fromLocal8Bit(g->gr_name);
    return QString::number(gid);
}

QString userName() {
    if (const struct passwd* p = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(p->pw_name);
    return QString::number(::geteuid());
}

} // namespace

bool SharedDataFolder::isShared(const QString& folder) {
    const auto st = statOf(folder);
    return st && S_ISDIR(st->st_mode) && (st->st_mode & S_ISGID);
}

void SharedDataFolder::prepare(const QString& folder) {
    if (!isShared(folder))
        return;
    // The umask can only be read by setting it. The owner bits of the old mask are kept, group
    // bits cleared and other bits set: an old mask of 022 becomes (022 & 0700) | 007 = 007.
    const mode_t previous = ::umask(0);
    ::umask((previous & 0700) | 0007);
    shareOwnFiles(folder);
}

void SharedDataFolder::prepareDatabase(const QString& file) {
    const QFileInfo info(file);
    if (!isShared(info.absolutePath()) || info.exists())
        return;
    // O_EXCL fails if the file appeared meanwhile, so a file made by another process is never
    // touched. The fchmod then sets 0660 whatever the umask is.
    const int fd = ::open(QFile::encodeName(file).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0660);
    if (fd < 0)
        return; // made by someone else meanwhile, or refused: opening it says why
    (void)::fchmod(fd, 0660);
    ::close(fd);
}

void SharedDataFolder::shareOwnFiles(const QString& folder) {
    const auto dir = statOf(folder);
    // This function is public, so it checks set-group-ID itself.
    if (!dir || !(dir->st_mode & S_ISGID))
        return;
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        // O_NOFOLLOW: a link planted in the folder never hands its target
        // to the group.
        const int fd = ::open(QFile::encodeName(file.absoluteFilePath()).constData(),
                              O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        // The checks run on the opened descriptor, so the file checked is the file changed; files
        // other users own are left alone.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
            if (st.st_gid != dir->st_gid)
                (void)::fchown(fd, static_cast<uid_t>(-1), dir->st_gid);
            // The lock file stays open to every user; everything else is
            // the group's.
            const mode_t wanted = file.fileName() == QLatin1String(".velkora.lock") ? 0666 : 0660;
            // All 07777 bits are compared, so a file carrying set-id or sticky bits is reset as
            // well.
            if ((st.st_mode & 07777) != wanted)
                (void)::fchmod(fd, wanted);
        }
        ::close(fd);
    }
}

std::optional<QString> SharedDataFolder::accessProblem(const QString& folder) {
    const auto st = statOf(folder);
    if (!st) {
        // A folder that cannot even be looked at: its parent is closed.
        if (errno == EACCES)
            return QStringLiteral("Este usuário (%1) não tem permissão para usar a pasta de "
                                  "dados %2. Peça ao administrador do computador para verificar "
                                  "as permissões da pasta.")
                .arg(userName(), QDir::toNativeSeparators(folder));
        return std::nullopt;
    }
    if (::access(QFile::encodeName(folder).constData(), R_OK | W_OK | X_OK) == 0)
        return std::nullopt;
    // Without rights on a group folder, the likely cause is that the user is not in its group, so
    // the message names that group.
    if (st->st_mode & S_ISGID) {
        const QString group = groupName(st->st_gid);
        return QStringLiteral("Este usuário (%1) não tem permissão para usar os dados do Velkora "
                              "em %2: eles pertencem ao grupo \"%3\".\n\nPeça ao administrador do "
                              "computador para incluir o usuário no grupo (sudo adduser %1 %3) "
                              "e entre de novo no sistema.")
            .arg(userName(), QDir::toNativeSeparators(folder), group);
    }
    return QStringLiteral("Este usuário (%1) não tem permissão para usar a pasta de dados %2. "
                          "Peça ao administrador do computador para verificar as permissões da "
                          "pasta.")
        .arg(userName(), QDir::toNativeSeparators(folder));
}

#else

bool SharedDataFolder::isShared(const QString&) {
    return false;
}
void SharedDataFolder::prepare(const QString&) {}
void SharedDataFolder::prepareDatabase(const QString&) {}
void SharedDataFolder::shareOwnFiles(const QString&) {}
std::optional<QString> SharedDataFolder::accessProblem(const QString& folder) {
    // A missing folder or a writable one gives no message.
    if (!QFileInfo(folder).isDir() || QFileInfo(folder).isWritable())
        return std::nullopt;
    return QStringLiteral("Este usuário não tem permissão para usar a pasta de dados %1.")
        .arg(QDir::toNativeSeparators(folder));
}

#endif

} // namespace velkora
