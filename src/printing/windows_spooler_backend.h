#pragma once

#include "printing/printer_backend.h"

namespace velkora::printing {

// Raw documents through the Windows print spooler (OpenPrinter,
// StartDocPrinter with the data type "RAW", WritePrinter). Built on Windows
// only.
class WindowsSpoolerBackend final : public PrinterBackend {
public:
    std::unique_ptr<RawPrintJob> startJob(const QString& printer, const QString& title) override;
    PrinterList printers() override;
};

} // namespace velkora::printing
