#pragma once

#include "backup/engine/backup_archive.h"

#include <QString>
#include <QtGlobal>

namespace velkora::backup {

// The state every run keeps (error code, continue flag, processed bytes) and
// the events it fires through its engine.
class RunEvents {
public:
    explicit RunEvents(BackupArchive& owner) : m_owner(owner) {}

    bool proceeding() const { return m_continue; }
    int error() const { return m_error; }
    void stop() { m_continue = false; }
    // Records an error with its detail and stops the run.
    void fail(int code, const QString& detail);
    // Records an error without stopping (an entry that is left out).
    void note(int code, const QString& detail);

    void setTotal(qint64 total) { m_total = total; }
    void addProcessed(qint64 bytes) { m_processed += bytes; }
    qint64 total() const { return m_total; }
    qint64 processed() const { return m_processed; }
    // Lets the window process its messages, then fires onProgress with the
    // processed share of the total.
    void blockDone(const QString& filename);
    void progress(const QString& filename, int percent);
    void pump();

    // Asks for a volume (onNeedDisk or the disk question); false stops.
    // The default answer without either is OK.
    bool askForVolume(int volume);
    bool hasVolumeHandler() const;

    // The end of a run: reports the error code if any.
    void reportError();

private:
    BackupArchive& m_owner;
    bool m_continue = true;
    int m_error = errNone;
    qint64 m_total = 0;
    qint64 m_processed = 0;
};

} // namespace velkora::backup
