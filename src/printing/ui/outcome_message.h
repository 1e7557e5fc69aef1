#pragma once

#include "printing/print_outcome.h"
#include "printing/printer_model.h"

class QWidget;

namespace velkora::printing {

// Tells the user how a receipt ended, through the prompt seam: the model's
// success message (see successMessage) when it printed, a warning that it is
// still waiting, or the failure as an error.
void announceOutcome(QWidget* parent, const PrintOutcome& outcome, PrinterModel model);

} // namespace velkora::printing
