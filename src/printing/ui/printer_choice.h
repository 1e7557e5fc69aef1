#pragma once

#include "printing/printer_backend.h"

#include <QString>
#include <optional>

class QWidget;

namespace velkora::printing {

// Shows the standard print dialog (through the prompt seam) and returns the
// name of the printer chosen; nothing when the user cancels it. Before the
// dialog the spooler is asked for its printers: when it has none, or its
// server does not answer, the user is told so and how to add a printer,
// and no dialog is shown.
std::optional<QString> choosePrinter(QWidget* parent,
                                     PrinterBackend& backend = PrinterBackend::platform());

} // namespace velkora::printing
