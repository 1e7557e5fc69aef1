#include "service/comanda_window.h"

#include "base/clock.h"
#include "data/dataset.h"
#include "printing/printer_choice.h"
#include "printing/printer_model.h"
#include "printing/receipt_sender.h"
#include "service/customer_receipt.h"
#include "ui/prompt.h"

// The comanda window's printouts.
namespace velkora::service {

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
    if (!requireComanda() || !recalculate())
        return;
    if (const auto printer = printing::choosePrinter(this))
        printReceiptOn(*printer);
}

void ComandaWindow::printReceiptOn(const QString& printer) {
    if (!requireComanda())
        return;
    CustomerReceipt receipt;
    printing::PrinterModel model = printing::PrinterModel::Other;
    if (!runGuarded([&] {
            model = printing::readPrinterModel(m_orders->database());
            receipt = CustomerReceipt::ofComanda(*m_orders, *m_items);
        }))
        return;
    receipt.companyName = m_shop.companyName;
    receipt.message1 = m_settings.message1;
    receipt.message2 = m_settings.message2;
    receipt.printedAt = Clock::now();
    // The spooler is followed for a few seconds; the comanda is often
    // closed meanwhile (F7, then F6).
    printing::sendReceipt(printing::outcomeWindow(this), printer,
                          receipt.bytes(model, printerEncoder()), model, {}, *m_printerBackend);
}

} // namespace velkora::service
