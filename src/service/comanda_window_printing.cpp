#include "service/comanda_window.h"

#include "base/clock.h"
#include "data/dataset.h"
#include "printing/ui/printer_choice.h"
#include "printing/ui/receipt_sender.h"
#include "service/customer_receipt.h"
#include "service/pix_charge.h"
#include "service/stored_printer_model.h"
#include "ui/prompt.h"

// The comanda window's printouts.
namespace velkora::service {

namespace {
// What a receipt in progress is known by, across windows: the comanda.
QString receiptDocument(double comanda) {
    return QStringLiteral("comanda %1").arg(comanda, 0, 'f', 0);
}
} // namespace

bool ComandaWindow::receiptStillPrinting() {
    const std::optional<double> code = currentComandaCode();
    if (!code || !printing::receiptInProgress(receiptDocument(*code)))
        return false;
    ui::Prompt::info(this, windowTitle(),
                     QStringLiteral("O cupom desta comanda ainda está sendo impresso. Aguarde a "
                                    "resposta da impressora antes de imprimir de novo."));
    return true;
}

printing::TextEncoder ComandaWindow::printerEncoder() {
    // A code page CONFIG.INI names wrongly is said once per window; the
    // printouts go out in the default page meanwhile.
    if (!m_printerSettings.codePageProblem.isEmpty() && !m_codePageProblemShown) {
        m_codePageProblemShown = true;
        ui::Prompt::info(this, windowTitle(), m_printerSettings.codePageProblem);
    }
    return printing::TextEncoder(m_printerSettings.codePage);
}

void ComandaWindow::printReceipt() {
    if (!requireComanda() || receiptStillPrinting() || !recalculate())
        return;
    if (const auto printer = printing::choosePrinter(this, *m_printerBackend))
        printReceiptOn(*printer);
}

void ComandaWindow::printReceiptOn(const QString& printer) {
    if (!requireComanda() || receiptStillPrinting())
        return;
    CustomerReceipt receipt;
    printing::PrinterModel model = printing::PrinterModel::Other;
    if (!runGuarded([&] {
            model = readPrinterModel(m_orders->database());
            receipt = CustomerReceipt::ofComanda(*m_orders, *m_items);
        }))
        return;
    receipt.companyName = m_shop.companyName;
    receipt.message1 = m_settings.message1;
    receipt.message2 = m_settings.message2;
    receipt.printedAt = Clock::now();
    receipt.pix = PixCharge::of(m_printerSettings.pix, numbers::Money::fromDouble(receipt.total),
                                receipt.code);
    // The spooler is followed for a few seconds; the comanda is often
    // closed meanwhile (F7, then F6).
    printing::sendReceipt(printing::outcomeWindow(this), printer,
                          receipt.bytes(model, printerEncoder()), model, {}, *m_printerBackend,
                          receiptDocument(*currentComandaCode()));
}

} // namespace velkora::service
