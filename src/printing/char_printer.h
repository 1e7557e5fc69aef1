#pragma once

#include "printing/print_outcome.h"
#include "printing/printer_backend.h"

#include <QByteArrayView>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

namespace velkora::printing {

class PrintError;

// The character printer: one raw document at a time on a spooler printer,
// its bytes sent unchanged. openDoc starts a document (nothing when one is
// open), sendData appends bytes (no line end is added), closeDoc ends it.
//
// A spooler takes a document long before the printer does, and accepts one
// for a printer it cannot reach. So after closeDoc the printer follows the
// job in small steps driven by a timer, for a bounded time, and emits
// finished() once: Printed only when the spooler reports the job completed,
// Failed as soon as anything failed (the printer could not be opened, the
// document could not start, a write failed, the job was aborted), Waiting
// when the time ran out with the job still queued. The window stays
// responsive meanwhile; each step is one short question to the spooler.
class CharPrinter : public QObject {
    Q_OBJECT
public:
    explicit CharPrinter(QString printer, PrinterBackend& backend = PrinterBackend::platform(),
                         QObject* parent = nullptr);
    // A document still open is ended, so what was sent prints.
    ~CharPrinter() override;

    const QString& printer() const { return m_printer; }
    bool isOpen() const { return m_open; }
    bool isFollowing() const { return m_timer.isActive(); }
    // The outcome of the last closed document, once known.
    const std::optional<PrintOutcome>& outcome() const { return m_outcome; }

    // How long a closed document is followed, and how often it is asked.
    void setFollowing(std::chrono::milliseconds limit, std::chrono::milliseconds interval);

    void openDoc(const QString& title);
    void sendData(QByteArrayView bytes);
    void closeDoc();

    // One step of following a closed document; true once the outcome is
    // known (finished() has then been emitted, from the event loop).
    bool poll();

signals:
    void finished(const velkora::printing::PrintOutcome& outcome);

private:
    void fail(const PrintError& error);
    void settle(PrintOutcome::Result result, const QString& message, const QString& detail = {});

    QString m_printer;
    PrinterBackend& m_backend;
    std::unique_ptr<RawPrintJob> m_job;
    bool m_open = false;
    QString m_failure; // the first failure of the open document
    QString m_failureDetail;
    std::optional<PrintOutcome> m_outcome;

    std::chrono::milliseconds m_limit{5000};
    QTimer m_timer;
    QElapsedTimer m_elapsed;
};

} // namespace velkora::printing
