/*
 * Sends a receipt through a CharPrinter, shows a busy notice while the spooler is followed, and
 * announces the outcome. A process-wide set of document names marks receipts still being followed,
 * so callers can refuse a second print. A name leaves the set on the outcome or when the printer
 * is destroyed, whichever comes first. The notice is deleted on the outcome, or with the printer
 * when no parent owns it.
 */
#include "printing/ui/receipt_sender.h"

#include "printing/char_printer.h"
#include "printing/ui/outcome_message.h"

#include <QPointer>
#include <QProgressDialog>
#include <QSet>
#include <QWidget>

namespace velkora::printing {

namespace {

// The documents whose receipts are being followed.
QSet<QString>& inProgress() {
    // A function-local static, built on first use and shared by every call.
    static QSet<QString> documents;
    return documents;
}

// "Imprimindo…" over the window while the spooler is followed; it takes no
// input, so the user may go on working.
QProgressDialog* showPrintingNotice(QWidget* parent, const QString& printer) {
    auto* notice = new QProgressDialog(parent, Qt::Tool | Qt::WindowTitleHint);
    notice->setObjectName(QStringLiteral("printingNotice"));
    notice->setWindowTitle(QStringLiteral("Impressão"));
    notice->setLabelText(
        QStringLiteral("Imprimindo em \"%1\"… aguarde a resposta da impressora.").arg(printer));
    notice->setCancelButton(nullptr);
    notice->setRange(0, 0); // busy: no steps to count
    notice->setWindowModality(Qt::NonModal);
    notice->setAutoClose(false);
    notice->setAutoReset(false);
    notice->setMinimumDuration(0);
    // Shown without taking focus, so typing goes on in the window below.
    notice->setAttribute(Qt::WA_ShowWithoutActivating);
    notice->show();
    return notice;
}

} // namespace

QWidget* outcomeWindow(QWidget* dialog) {
    return dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
}

bool receiptInProgress(const QString& document) {
    // An empty name is never in progress, since sendReceipt records none.
    return !document.isEmpty() && inProgress().contains(document);
}

CharPrinter* sendReceipt(QWidget* parent, const QString& printer, const QByteArray& receipt,
                         PrinterModel model, std::function<void(bool printed)> done,
                         PrinterBackend& backend, const QString& document) {
    auto* charPrinter = new CharPrinter(printer, backend, parent);
    if (!document.isEmpty()) {
        inProgress().insert(document);
        // Removal on destruction also covers a printer deleted along with its parent before
        // finished arrives.
        QObject::connect(charPrinter, &QObject::destroyed,
                         [document] { inProgress().remove(document); });
    }
    // A QPointer, since the notice belongs to parent and may be deleted with it first; delete on
    // the resulting null pointer does nothing.
    QPointer<QProgressDialog> notice = showPrintingNotice(parent, printer);
    QObject::connect(charPrinter, &CharPrinter::finished, charPrinter,
                     [charPrinter, parent, model, notice, document,
                      done = std::move(done)](const PrintOutcome& o) {
                         delete notice.data();
                         if (!document.isEmpty())
                             inProgress().remove(document);
                         announceOutcome(parent, o, model);
                         charPrinter->deleteLater();
                         if (done)
                             done(o.printed());
                     });
    // A notice with no window to stay over goes with the printer.
    if (!parent)
        QObject::connect(charPrinter, &QObject::destroyed, notice, &QObject::deleteLater);
    charPrinter->openDoc(kReceiptTitle);
    charPrinter->sendData(receipt);
    charPrinter->closeDoc();
    return charPrinter;
}

} // namespace velkora::printing
