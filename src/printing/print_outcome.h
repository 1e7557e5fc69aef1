#pragma once

#include "printing/printer_model.h"

#include <QMetaType>
#include <QString>

class QWidget;

namespace velkora::printing {

// How a raw document on a spooler printer ended, as far as the program
// could follow it.
struct PrintOutcome {
    enum class Result {
        Printed, // the spooler reports the job completed
        Waiting, // still queued or being retried when the program stopped looking
        Failed   // refused, cancelled, aborted or not sent at all
    };
    Result result = Result::Failed;
    QString printer;
    // For Waiting and Failed: what happened, in Portuguese, naming the
    // printer (and quoting the printer's own message when it has one).
    QString message;

    bool printed() const { return result == Result::Printed; }
};

// Tells the user how a receipt ended, through the prompt seam: the model's
// success message (see successMessage) when it printed, a warning that it is
// still waiting, or the failure as an error.
void announceOutcome(QWidget* parent, const PrintOutcome& outcome, PrinterModel model);

} // namespace velkora::printing

Q_DECLARE_METATYPE(velkora::printing::PrintOutcome)
