/*
 * Buffered archive file access: ArchiveOutput gathers writes in a 256 KiB buffer and writes it out
 * when full, and ArchiveInput reads ahead in 256 KiB chunks. Both open the file unbuffered, so
 * this buffer is the only one. ArchiveOutput keeps the first write failure and refuses every later
 * write until it is reopened, while ArchiveInput tracks the file position for skip and for the
 * offsets callers report.
 */
#include "backup/engine/archive_io.h"

#include "backup/engine/archive_format.h"

#include <algorithm>
#include <cstring>

namespace velkora::backup {

namespace {
constexpr qsizetype kBufferSize = 256 * 1024;
}

ArchiveOutput::ArchiveOutput() : m_buffer(kBufferSize, Qt::Uninitialized) {}

ArchiveOutput::~ArchiveOutput() {
    if (m_file.isOpen())
        close();
}

bool ArchiveOutput::open(const QString& path) {
    if (m_file.isOpen())
        close();
    m_file.setFileName(path);
    m_used = 0;
    m_position = 0;
    // Truncate empties an existing file of that name; a failed open leaves the output failed.
    m_failed = !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    return !m_failed;
}

bool ArchiveOutput::flush() {
    // Once failed, buffered data is dropped rather than written, so nothing reaches the file after
    // a failed write.
    if (m_used > 0 && !m_failed) {
        if (m_file.write(m_buffer.constData(), m_used) != m_used)
            m_failed = true;
    }
    m_used = 0;
    return !m_failed;
}

bool ArchiveOutput::write(const char* data, qint64 length) {
    if (m_failed || !m_file.isOpen())
        return false;
    // m_position counts every byte accepted, including those still in the buffer, so it is the
    // logical offset in the archive.
    m_position += length;
    if (m_used + length <= m_buffer.size()) {
        std::memcpy(m_buffer.data() + m_used, data, static_cast<std::size_t>(length));
        m_used += length;
        return true;
    }
    if (!flush())
        return false;
    // Data at least a buffer long goes straight to the file after the flush, which keeps the bytes
    // in order.
    if (length >= m_buffer.size()) {
        if (m_file.write(data, length) != length)
            m_failed = true;
        return !m_failed;
    }
    std::memcpy(m_buffer.data(), data, static_cast<std::size_t>(length));
    m_used = length;
    return true;
}

bool ArchiveOutput::writeInt32(qint32 value) {
    char bytes[4];
    putInt32(bytes, value);
    return write(bytes, 4);
}

// Flushes before closing, and an error on close also marks failure, so the result covers every
// write since open.
bool ArchiveOutput::close() {
    if (!m_file.isOpen())
        return !m_failed;
    flush();
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        m_failed = true;
    return !m_failed;
}

ArchiveInput::ArchiveInput() : m_buffer(kBufferSize, Qt::Uninitialized) {}

bool ArchiveInput::open(const QString& path) {
    // Reopening first clears the buffer, the position and the size of any previous volume.
    close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    m_size = m_file.size();
    return true;
}

void ArchiveInput::close() {
    if (m_file.isOpen())
        m_file.close();
    m_filled = m_next = 0;
    m_filePosition = 0;
    m_size = 0;
}

bool ArchiveInput::refill() {
    m_filled = m_next = 0;
    // A read of zero or fewer bytes is treated as the end of the file or an error.
    const qint64 got = m_file.read(m_buffer.data(), m_buffer.size());
    if (got <= 0)
        return false;
    m_filled = got;
    m_filePosition += got;
    return true;
}

bool ArchiveInput::read(char* data, qint64 length) {
    if (length < 0 || !m_file.isOpen())
        return false;
    while (length > 0) {
        if (m_next == m_filled) {
            // With the buffer empty and a request of at least a buffer's length, the data is read
            // straight into the caller's memory.
            if (length >= m_buffer.size()) {
                const qint64 got = m_file.read(data, length);
                if (got <= 0)
                    return false;
                m_filePosition += got;
                data += got;
                length -= got;
                continue;
            }
            if (!refill())
                return false;
        }
        const qint64 take = std::min<qint64>(length, m_filled - m_next);
        std::memcpy(data, m_buffer.constData() + m_next, static_cast<std::size_t>(take));
        m_next += take;
        data += take;
        length -= take;
    }
    return true;
}

bool ArchiveInput::readInt32(qint32& value) {
    char bytes[4];
    if (!read(bytes, 4))
        return false;
    value = getInt32(bytes);
    return true;
}

// Refuses to go past the file's size. A skip within the buffered bytes just advances the index;
// otherwise it seeks and empties the buffer, so the next read refills from the target.
bool ArchiveInput::skip(qint64 length) {
    if (length < 0 || !m_file.isOpen() || position() + length > m_size)
        return false;
    const qint64 buffered = m_filled - m_next;
    if (length <= buffered) {
        m_next += length;
        return true;
    }
    const qint64 target = position() + length;
    m_filled = m_next = 0;
    if (!m_file.seek(target))
        return false;
    m_filePosition = target;
    return true;
}

} // namespace velkora::backup
