/*
 * Keeps one run's state (first error code, continue flag, byte counts) and passes its events to
 * the owning BackupArchive's callbacks: window pumping, progress, volume requests and the final
 * error report. Every handler is optional and checked before use; with none set, progress is
 * silent, a volume request answers yes and the error text goes to stderr.
 */
#include "backup/engine/run_events.h"

#include "backup/engine/archive_format.h"

#include <cstdio>

namespace velkora::backup {

void RunEvents::fail(int code, const QString& detail) {
    note(code, detail);
    m_continue = false;
}

// Only the first code of a run is kept, so a later note never hides the error that came first,
// while every non-empty detail is still appended.
void RunEvents::note(int code, const QString& detail) {
    if (m_error == errNone)
        m_error = code;
    if (!detail.isEmpty())
        m_owner.m_details.append(detail);
}

void RunEvents::pump() {
    if (m_owner.processEvents)
        m_owner.processEvents();
}

// Pumping comes first so the window is current before the callback; the percentage is derived by
// percentOf from the running byte counts.
void RunEvents::blockDone(const QString& filename) {
    pump();
    progress(filename, percentOf(m_processed, m_total));
}

void RunEvents::progress(const QString& filename, int percent) {
    if (!m_owner.onProgress)
        return;
    // cont starts true, so a handler that leaves it alone lets the run go on; a later true never
    // restarts a run already stopped.
    bool cont = true;
    m_owner.onProgress(filename, percent, cont);
    if (!cont)
        m_continue = false;
}

bool RunEvents::hasVolumeHandler() const {
    return static_cast<bool>(m_owner.onNeedDisk) || static_cast<bool>(m_owner.askDisk);
}

bool RunEvents::askForVolume(int volume) {
    // onNeedDisk wins over askDisk; with neither set, cont stays true.
    bool cont = true;
    if (m_owner.onNeedDisk)
        m_owner.onNeedDisk(static_cast<quint16>(volume), cont);
    else if (m_owner.askDisk)
        cont = m_owner.askDisk(insertDiskText(volume));
    if (!cont)
        m_continue = false;
    return cont;
}

void RunEvents::reportError() {
    // Copied before the errNone check, so a clean run also resets the owner's last error.
    m_owner.m_lastError = m_error;
    if (m_error == errNone)
        return;
    const QString text = errorText(m_error);
    if (m_owner.onError)
        m_owner.onError(m_error, text);
    else if (m_owner.showError)
        m_owner.showError(text);
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace velkora::backup
