#pragma once

#include <QByteArrayView>
#include <QString>
#include <chrono>

#ifdef Q_OS_WIN
#include <QFile>
#endif

namespace velkora::printing {

// A printer device, pipe or file open for writing. A printer that is off or
// out of paper stops taking bytes; a write then gives up once the device has
// taken nothing for the stall time, instead of blocking the program.
// Errors are the system's error numbers (ETIMEDOUT for a stalled device).
class DeviceFile {
public:
    DeviceFile() = default;
    ~DeviceFile();
    DeviceFile(const DeviceFile&) = delete;
    DeviceFile& operator=(const DeviceFile&) = delete;

    // Opens path for rewriting (an ordinary file is emptied, or created
    // unless mustExist). 0 when open.
    int open(const QString& path, bool mustExist);
    bool isOpen() const;
    // Writes every byte; 0 when done.
    int write(QByteArrayView bytes, std::chrono::milliseconds stall);
    // Releases the device; 0 when everything written reached it.
    int close();

private:
#ifdef Q_OS_WIN
    QFile m_file;
#else
    int m_fd = -1;
#endif
};

} // namespace velkora::printing
