#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Buffered reading and writing of one archive volume, with its position.
namespace velkora::backup {

class ArchiveOutput {
public:
    ArchiveOutput();
    ~ArchiveOutput();
    ArchiveOutput(const ArchiveOutput&) = delete;
    ArchiveOutput& operator=(const ArchiveOutput&) = delete;

    // Creates the volume, replacing any file of that name.
    bool open(const QString& path);
    bool write(const char* data, qint64 length);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    bool writeInt32(qint32 value);
    // Flushes and closes; false when any write of the volume failed.
    bool close();

    bool isOpen() const { return m_file.isOpen(); }
    bool failed() const { return m_failed; }
    // Bytes written to the volume so far.
    qint64 position() const { return m_position; }
    QString fileName() const { return m_file.fileName(); }

private:
    bool flush();

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_used = 0;
    qint64 m_position = 0;
    bool m_failed = false;
};

class ArchiveInput {
public:
    ArchiveInput();
    ArchiveInput(const ArchiveInput&) = delete;
    ArchiveInput& operator=(const ArchiveInput&) = delete;

    bool open(const QString& path);
    void close();
    // False when the volume ends (or cannot be read) before length bytes.
    bool read(char* data, qint64 length);
    bool readInt32(qint32& value);
    // Moves forward; false when that passes the end of the volume.
    bool skip(qint64 length);
    bool atEnd() const { return position() >= m_size; }

    qint64 position() const { return m_filePosition - (m_filled - m_next); }
    qint64 size() const { return m_size; }
    QString fileName() const { return m_file.fileName(); }

private:
    bool refill();

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_filled = 0;
    qsizetype m_next = 0;
    qint64 m_filePosition = 0; // file offset just past the buffered bytes
    qint64 m_size = 0;
};

} // namespace velkora::backup
