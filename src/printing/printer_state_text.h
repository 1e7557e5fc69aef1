#pragma once

#include <QString>
#include <QStringList>

namespace velkora::printing {

// What a printer's state says, for the user: the spooler's keywords
// (printer-state-reasons such as "offline-report" or "media-empty-error")
// and the printer's message, which CUPS writes in English ("The printer is
// not responding."). Known keywords and messages are put in Portuguese; a
// message that is not known (a reason typed by whoever stopped the queue,
// "Sem papel") is quoted as it is. Empty when there is nothing to say.
QString printerStateText(const QStringList& reasons, const QString& message);

// The spooler's own words, for "Mostrar detalhes": the message and the
// keywords as the spooler gave them. Empty when it said nothing.
QString printerStateDetail(const QStringList& reasons, const QString& message);

} // namespace velkora::printing
