/*
 * Implements the folder lock as an operating-system lock on a file inside the folder: LockFileEx
 * on one byte on Windows, flock elsewhere. A successful tryAcquire hands the open descriptor to a
 * move-only object, and its destructor releases the lock by closing it.
 */
#include "base/data_folder_lock.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <utility>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velkora {

QString DataFolderLock::lockFileName() {
    return QStringLiteral(".velkora.lock");
}

QString DataFolderLock::lockFilePath(const QString& folder) {
    return QDir(folder).filePath(lockFileName());
}

// The source is left holding -1, so its destructor closes nothing and the descriptor is closed
// exactly once.
DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_mode(other.m_mode) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        // The old state moves into a temporary whose destruction closes the old descriptor before
        // the new one is taken over.
        DataFolderLock gone(std::move(*this));
        m_fd = std::exchange(other.m_fd, -1);
        m_mode = other.m_mode;
    }
    return *this;
}

#ifdef Q_OS_WIN

DataFolderLock::~DataFolderLock() {
    if (m_fd >= 0)
        _close(m_fd);
}

std::optional<DataFolderLock> DataFolderLock::tryAcquire(const QString& folder, Mode mode,
                                                         QString* error) {
    const QString path = QDir::toNativeSeparators(lockFilePath(folder));
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()),
                           GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (error)
            *error = QStringLiteral("não foi possível abrir %1").arg(path);
        return std::nullopt;
    }
    OVERLAPPED ov{};
    const DWORD flags =
        LOCKFILE_FAIL_IMMEDIATELY | (mode == Mode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    // Locks only the first byte. FAIL_IMMEDIATELY turns a conflicting holder into an immediate
    // failure instead of a wait, and without the exclusive flag the lock is shared.
    if (!LockFileEx(h, flags, 0, 1, 0, &ov)) {
        CloseHandle(h);
        if (error)
            *error = QStringLiteral("a pasta %1 está em uso").arg(folder);
        return std::nullopt;
    }
    // The handle is wrapped as a C runtime descriptor so both platforms store an int; closing that
    // descriptor closes the handle.
    return DataFolderLock(_open_osfhandle(reinterpret_cast<intptr_t>(h), 0), mode);
}

#else

DataFolderLock::~DataFolderLock() {
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor drops the lock
}

std::optional<DataFolderLock> DataFolderLock::tryAcquire(const QString& folder, Mode mode,
                                                         QString* error) {
    const QByteArray path = QFile::encodeName(lockFilePath(folder));
    // Every user who runs the programs on this folder must be able to open
    // the file, so it is created readable and writable by all; a file that
    // is only readable still carries the lock.
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
        struct stat st {};
        // Only the file's owner may change its mode, so 0666 is restored, against the umask, just
        // for a file this user owns.
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid())
            (void)::fchmod(fd, 0666);
    } else if (errno == EACCES || errno == EROFS) {
        // If writing is refused, the file is reopened read-only; flock still works on that
        // descriptor.
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("não foi possível abrir %1: %2")
                         .arg(QString::fromLocal8Bit(path),
                              QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    const int op = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int rc;
    do {
        rc = ::flock(fd, op);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        if (error) {
            *error = err == EWOULDBLOCK
                         ? QStringLiteral("a pasta %1 está em uso por outro programa").arg(folder)
                         : QString::fromLocal8Bit(std::strerror(err));
        }
        return std::nullopt;
    }
    return DataFolderLock(fd, mode);
}

#endif

bool DataFolderLock::inUse(const QString& folder) {
    // A folder without a lock file counts as free, and no file is created. Otherwise the trial
    // exclusive lock is dropped as soon as the temporary goes away.
    if (!QFile::exists(lockFilePath(folder)))
        return false;
    return !tryAcquire(folder, Mode::Exclusive).has_value();
}

} // namespace velkora
