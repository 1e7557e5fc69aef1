/*
 * Sends one receipt as a raw document through a CharPrinter that opens, feeds and closes it at
 * once; when the printer signals finished, the outcome is announced, the printer is scheduled for
 * deletion, and done learns whether it printed.
 */
#include "printing/receipt_sender.h"

#include "printing/char_printer.h"
#include "printing/print_outcome.h"

#include <QWidget>

namespace velkora::printing {

QWidget* outcomeWindow(QWidget* dialog) {
    return dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
}

CharPrinter* sendReceipt(QWidget* parent, const QString& printer, const QByteArray& receipt,
                         PrinterModel model, std::function<void(bool printed)> done,
                         PrinterBackend& backend) {
    auto* charPrinter = new CharPrinter(printer, backend, parent);
    QObject::connect(charPrinter, &CharPrinter::finished, charPrinter,
                     [charPrinter, parent, model, done = std::move(done)](const PrintOutcome& o) {
                         announceOutcome(parent, o, model);
                         // deleteLater rather than delete, since the printer is still inside its
                         // own finished emission.
                         charPrinter->deleteLater();
                         if (done)
                             done(o.printed());
                     });
    charPrinter->openDoc(kReceiptTitle);
    charPrinter->sendData(receipt);
    charPrinter->closeDoc();
    return charPrinter;
}

} // namespace velkora::printing
