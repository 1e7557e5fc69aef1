#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace velkora::printing {

// Where the spooler has got with a job handed to it.
struct JobStatus {
    enum class Phase {
        Waiting,   // queued, held, or the printer is stopped or unreachable
        Printing,  // being sent to the printer
        Completed, // the printer took every byte
        Failed     // cancelled or aborted: it will not print
    };
    Phase phase = Phase::Waiting;
    // The printer's own words on its state, when it has any
    // ("The printer may not exist or is unavailable at this time.").
    QString printerMessage;
    // The spooler's keywords for the printer's state ("offline-report",
    // "media-empty-error"); empty when it gives none.
    QStringList printerReasons;
};

// One raw document on a spooler printer: the bytes go to the printer as they
// are, with no filter or driver in between. Created open by a
// PrinterBackend. Every failure throws PrintError naming the printer. A job
// destroyed before finish() is withdrawn from the spooler.
class RawPrintJob {
public:
    virtual ~RawPrintJob() = default;

    virtual void write(QByteArrayView bytes) = 0;
    // Ends the document; the spooler then prints it.
    virtual void finish() = 0;
    // Asks the spooler about the finished job.
    virtual JobStatus status() = 0;
};

} // namespace velkora::printing
