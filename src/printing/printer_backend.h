#pragma once

#include "printing/raw_print_job.h"

#include <QString>
#include <memory>

namespace velkora::printing {

// The platform's print spooler, as far as raw documents go: CUPS on Linux
// and macOS, the Windows spooler on Windows. Tests may install another.
class PrinterBackend {
public:
    virtual ~PrinterBackend() = default;

    // Opens printer (a queue name as the print dialog gives it) and starts a
    // raw document titled title. Throws PrintError when the printer does not
    // exist, refuses jobs or the document cannot start.
    virtual std::unique_ptr<RawPrintJob> startJob(const QString& printer, const QString& title) = 0;

    // The spooler of this platform.
    static PrinterBackend& platform();
};

} // namespace velkora::printing
