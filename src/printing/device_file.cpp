/*
 * Writes raw bytes to a printer device, pipe or file through one handle per object, and returns
 * system error numbers with 0 for success. On Windows an unbuffered QFile does the work and
 * ignores the stall time. Elsewhere a non-blocking descriptor is written in a loop that waits with
 * poll whenever the device takes nothing.
 */
#include "printing/device_file.h"

#include <QFile>
#include <cerrno>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace velkora::printing {

DeviceFile::~DeviceFile() {
    close();
}

#ifdef Q_OS_WIN

int DeviceFile::open(const QString& path, bool mustExist) {
    m_file.setFileName(path);
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered;
    if (mustExist)
        mode |= QIODevice::ExistingOnly;
    if (m_file.open(mode))
        return 0;
    // ENOENT needs both an open error and a name that does not exist; any other failure is
    // reported as EACCES.
    return m_file.error() == QFileDevice::OpenError && !m_file.exists() ? ENOENT : EACCES;
}

bool DeviceFile::isOpen() const {
    return m_file.isOpen();
}

int DeviceFile::write(QByteArrayView bytes, std::chrono::milliseconds) {
    return m_file.write(bytes.data(), bytes.size()) == bytes.size() ? 0 : EIO;
}

int DeviceFile::close() {
    if (!m_file.isOpen())
        return 0;
    const bool flushed = m_file.flush();
    m_file.close();
    return flushed ? 0 : EIO;
}

#else

int DeviceFile::open(const QString& path, bool mustExist) {
    // Releases a descriptor from an earlier open first, so reopening never leaks one.
    close();
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so a device that takes no bytes cannot hold the program.
    int flags = O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (!mustExist)
        flags |= O_CREAT;
    m_fd = ::open(name.constData(), flags, 0666);
    return m_fd < 0 ? errno : 0;
}

bool DeviceFile::isOpen() const {
    return m_fd >= 0;
}

int DeviceFile::write(QByteArrayView bytes, std::chrono::milliseconds stall) {
    const char* next = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, next, size_t(left));
        if (written > 0) {
            next += written;
            left -= written;
            continue;
        }
        // A write interrupted by a signal is retried at once; EAGAIN, and a write that took zero
        // bytes, fall through to the wait below.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN)
            return errno;
        // The device is full: wait until it takes bytes again, for a while.
        pollfd ready{m_fd, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, int(stall.count()));
        // The stall time restarts after every successful write, so only a stretch with no progress
        // at all gives ETIMEDOUT.
        if (polled == 0)
            return ETIMEDOUT;
        if (polled < 0 && errno != EINTR)
            return errno;
        if (ready.revents & (POLLERR | POLLHUP))
            return EIO;
    }
    return 0;
}

int DeviceFile::close() {
    if (m_fd < 0)
        return 0;
    const int result = ::close(m_fd);
    m_fd = -1;
    // The descriptor is forgotten even when close fails, so a second close returns 0; an
    // interrupted close counts as success.
    return result == 0 || errno == EINTR ? 0 : errno;
}

#endif

} // namespace velkora::printing
