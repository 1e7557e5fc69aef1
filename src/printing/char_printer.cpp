/*
 * Drives one raw print job at a time through a PrinterBackend and reports how it ended. openDoc,
 * sendData and closeDoc come in that order. The first PrintError is kept in m_failure and later
 * calls skip their work, so closeDoc settles the outcome as Failed. A clean closeDoc starts the
 * timer, whose steps call poll until the spooler reports an end or m_limit passes; settle stops
 * the timer and queues finished().
 */
#include "printing/char_printer.h"

#include "printing/print_error.h"
#include "printing/printer_state_text.h"

namespace velkora::printing {

CharPrinter::CharPrinter(QString printer, PrinterBackend& backend, QObject* parent)
    : QObject(parent), m_printer(std::move(printer)), m_backend(backend) {
    // Registers PrintOutcome with the meta-type system, which queued deliveries of finished()
    // need.
    qRegisterMetaType<PrintOutcome>();
    m_timer.setInterval(std::chrono::milliseconds(100));
    connect(&m_timer, &QTimer::timeout, this, &CharPrinter::poll);
}

CharPrinter::~CharPrinter() {
    // Only a cleanly open document is finished; a failed one is left to m_job's destructor.
    if (m_open && m_job && m_failure.isEmpty()) {
        try {
            m_job->finish();
        } catch (const PrintError&) {
            // Nobody is left to tell; the job is withdrawn with m_job.
        }
    }
}

void CharPrinter::setFollowing(std::chrono::milliseconds limit,
                               std::chrono::milliseconds interval) {
    m_limit = limit;
    m_timer.setInterval(interval);
}

void CharPrinter::openDoc(const QString& title) {
    if (m_open)
        return;
    m_timer.stop();
    m_job.reset();
    m_outcome.reset();
    m_failure.clear();
    m_failureDetail.clear();
    // m_open is set even when startJob throws, so the following closeDoc reports that failure.
    m_open = true;
    try {
        m_job = m_backend.startJob(m_printer, title);
    } catch (const PrintError& e) {
        fail(e);
    }
}

void CharPrinter::sendData(QByteArrayView bytes) {
    if (!m_open || !m_job || !m_failure.isEmpty())
        return;
    try {
        m_job->write(bytes);
    } catch (const PrintError& e) {
        fail(e);
        m_job.reset(); // withdraws the half-sent document
    }
}

void CharPrinter::closeDoc() {
    if (!m_open)
        return;
    m_open = false;
    if (m_failure.isEmpty() && m_job) {
        try {
            m_job->finish();
        } catch (const PrintError& e) {
            fail(e);
        }
    }
    if (!m_failure.isEmpty()) {
        settle(PrintOutcome::Result::Failed, m_failure, m_failureDetail);
        return;
    }
    // The follow time counts from here; with the default limit of 5000 ms and the 100 ms step,
    // that is about fifty questions.
    m_elapsed.start();
    m_timer.start();
}

bool CharPrinter::poll() {
    if (m_outcome)
        return true;
    // Before closeDoc, or with no job, there is nothing to follow yet.
    if (!m_job || m_open)
        return false;
    JobStatus status;
    try {
        status = m_job->status();
    } catch (const PrintError& e) {
        // A status question that fails settles as Waiting, not Failed, because the document may
        // already be with the spooler.
        settle(PrintOutcome::Result::Waiting,
               e.message() + QStringLiteral(" O documento pode ainda ser impresso."), e.detail());
        return true;
    }
    const QString state = printerStateText(status.printerReasons, status.printerMessage);
    const QString printerSays =
        state.isEmpty() ? QString() : QStringLiteral(" A impressora informa: %1.").arg(state);
    const QString detail = printerStateDetail(status.printerReasons, status.printerMessage);
    switch (status.phase) {
    case JobStatus::Phase::Completed:
        settle(PrintOutcome::Result::Printed, QString());
        return true;
    case JobStatus::Phase::Failed:
        settle(PrintOutcome::Result::Failed,
               QStringLiteral("A impressora \"%1\" não imprimiu o documento: o trabalho foi "
                              "cancelado ou abortado.%2")
                   .arg(m_printer, printerSays),
               detail);
        return true;
    case JobStatus::Phase::Waiting:
    case JobStatus::Phase::Printing:
        break;
    }
    // Waiting and printing both keep following until m_limit has passed since closeDoc.
    if (m_elapsed.elapsed() < m_limit.count())
        return false;
    settle(PrintOutcome::Result::Waiting,
           QStringLiteral("O documento ainda aguarda na fila da impressora \"%1\" e não foi "
                          "impresso. Verifique se ela está ligada e conectada.%2")
               .arg(m_printer, printerSays),
           detail);
    return true;
}

void CharPrinter::fail(const PrintError& error) {
    m_failure = error.message();
    m_failureDetail = error.detail();
}

void CharPrinter::settle(PrintOutcome::Result result, const QString& message,
                         const QString& detail) {
    m_timer.stop();
    m_outcome = PrintOutcome{result, m_printer, message, detail};
    // Queued, so finished() arrives from the event loop after closeDoc or poll has returned,
    // carrying a copy of the outcome.
    QMetaObject::invokeMethod(
        this, [this, outcome = *m_outcome] { emit finished(outcome); }, Qt::QueuedConnection);
}

} // namespace velkora::printing
