#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace velkora::printing {

// Shows the standard print dialog (through the prompt seam) and returns the
// name of the printer chosen; nothing when the user cancels it.
std::optional<QString> choosePrinter(QWidget* parent);

} // namespace velkora::printing
