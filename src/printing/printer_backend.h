#pragma once

#include "printing/raw_print_job.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace velkora::printing {

// The printers a spooler offers. A print server that does not answer is
// told apart from one that answers with no printer at all.
struct PrinterList {
    bool serverAnswers = true;
    QStringList printers;
};

// The platform's print spooler, as far as raw documents go: CUPS on Linux
// and macOS, the Windows spooler on Windows. Tests may install another.
class PrinterBackend {
public:
    virtual ~PrinterBackend() = default;

    // Opens printer (a queue name as the print dialog gives it) and starts a
    // raw document titled title. Throws PrintError when the printer does not
    // exist, refuses jobs or the document cannot start.
    virtual std::unique_ptr<RawPrintJob> startJob(const QString& printer, const QString& title) = 0;

    // The printers installed, asked now; within a few seconds even when the
    // print server is silent.
    virtual PrinterList printers() = 0;

    // The spooler of this platform.
    static PrinterBackend& platform();
};

} // namespace velkora::printing
