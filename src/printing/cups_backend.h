#pragma once

#include "printing/printer_backend.h"

namespace velkora::printing {

// Raw documents through the CUPS scheduler named by the environment
// (CUPS_SERVER, client.conf, or the local one). Each job has its own
// connection, which gives up after a few seconds of silence instead of
// hanging the program.
class CupsBackend final : public PrinterBackend {
public:
    // server: "host:port" of a scheduler; empty for the one the environment
    // names.
    explicit CupsBackend(QString server = {}) : m_server(std::move(server)) {}

    std::unique_ptr<RawPrintJob> startJob(const QString& printer, const QString& title) override;
    PrinterList printers() override;

private:
    QString m_server;
};

} // namespace velkora::printing
