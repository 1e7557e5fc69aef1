/*
 * Turns a print outcome into one prompt: an information box with the model's success message, a
 * warning with the outcome's message and detail, or an error.
 */
#include "printing/ui/outcome_message.h"

#include "base/program_identity.h"
#include "ui/prompt.h"

namespace velkora::printing {

void announceOutcome(QWidget* parent, const PrintOutcome& outcome, PrinterModel model) {
    using ui::Prompt;
    switch (outcome.result) {
    case PrintOutcome::Result::Printed:
        Prompt::info(parent, kProgramName, successMessage(model));
        return;
    // Waiting is not a failure, since the job may still print, so it gets a warning rather than an
    // error.
    case PrintOutcome::Result::Waiting:
        Prompt::current().message(parent, {kProgramName, outcome.message, ui::Icon::Warning,
                                           ui::Buttons::Ok, outcome.detail});
        return;
    case PrintOutcome::Result::Failed:
        Prompt::error(parent, kProgramName, outcome.message, outcome.detail);
        return;
    }
}

} // namespace velkora::printing
