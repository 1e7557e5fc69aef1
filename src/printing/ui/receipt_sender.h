#pragma once

#include "printing/printer_backend.h"
#include "printing/printer_model.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

namespace velkora::printing {

class CharPrinter;

// Title of every raw receipt document.
inline const QString kReceiptTitle = QStringLiteral("CUPOM DE VENDA");

// The window to tell a receipt's outcome over when it is sent from dialog:
// the window that opened the dialog, which outlives it (a comanda or the
// settings are often closed while the spooler still prints); the dialog
// itself when nothing opened it.
QWidget* outcomeWindow(QWidget* dialog);

// Sends a finished receipt (ending included) to printer as one raw document
// titled "CUPOM DE VENDA", follows it, and tells the user how it ended (see
// announceOutcome). While it is followed a notice over parent says that it
// is printing. done, when given, is called after that message with whether
// the receipt printed. document, when given, names what is printed
// ("comanda 12"): receiptInProgress(document) holds until the outcome is
// known. Returns the character printer, owned by parent and deleted once
// done; the call itself does not wait.
CharPrinter* sendReceipt(QWidget* parent, const QString& printer, const QByteArray& receipt,
                         PrinterModel model, std::function<void(bool printed)> done = {},
                         PrinterBackend& backend = PrinterBackend::platform(),
                         const QString& document = {});

// Whether a receipt of document sent by sendReceipt is still being
// followed, so a second one is not started meanwhile.
bool receiptInProgress(const QString& document);

} // namespace velkora::printing
