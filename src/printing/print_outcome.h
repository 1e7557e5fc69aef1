#pragma once

#include <QMetaType>
#include <QString>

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
    // printer (and saying what the printer reports about itself).
    QString message;
    // The spooler's own words behind the message (often English), for
    // "Mostrar detalhes"; empty when it said nothing.
    QString detail = {};

    bool printed() const { return result == Result::Printed; }
};

} // namespace velkora::printing

Q_DECLARE_METATYPE(velkora::printing::PrintOutcome)
