#pragma once

#include <QString>
#include <optional>

namespace velkora {

// A lock on a data folder, seen by every process on this machine whatever
// its user: Velkora holds it shared for its whole run, so several readers
// (Velkora, a backup) may hold it together, while a restore takes it
// exclusively and so refuses to replace files under a running program. The
// lock lives in the file ".velkora.lock" inside the folder and the system
// drops it when the holding process ends, however it ends.
class DataFolderLock {
public:
    enum class Mode { Shared, Exclusive };

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    // Takes the lock without waiting. Empty when another process holds it in
    // a conflicting mode; *error (when given) then says so, or says why the
    // lock file could not be opened (a folder that does not exist, no rights).
    static std::optional<DataFolderLock> tryAcquire(const QString& folder, Mode mode,
                                                    QString* error = nullptr);
    // True when another process holds the folder's lock in any mode.
    static bool inUse(const QString& folder);

    static QString lockFileName(); // ".velkora.lock"
    static QString lockFilePath(const QString& folder);

    Mode mode() const { return m_mode; }

private:
    DataFolderLock(int fd, Mode mode) : m_fd(fd), m_mode(mode) {}
    int m_fd = -1;
    Mode m_mode = Mode::Shared;
};

} // namespace velkora
