// The comanda window's printouts: the customer receipt and the report.
#include "service/comanda_window.h"

#include "printing/text_encoder.h"
#include "printing/ui/printer_choice.h"
#include "printing/ui/receipt_sender.h"
#include "service/comanda_report.h"
#include "ui/prompt.h"

namespace velkora::service {

bool ComandaWindow::receiptStillPrinting() {
    const std::optional<QString> document = m_desk->receiptDocument();
    if (!document || !printing::receiptInProgress(*document))
        return false;
    tell(QStringLiteral("O cupom desta comanda ainda está sendo impresso. Aguarde a resposta da "
                        "impressora antes de imprimir de novo."));
    return true;
}

void ComandaWindow::printReceipt() {
    if (!m_desk->requireComanda() || receiptStillPrinting() || !recalculate())
        return;
    if (const auto printer = printing::choosePrinter(this, *m_printerBackend))
        printReceiptOn(*printer);
}

void ComandaWindow::printReceiptOn(const QString& printer) {
    if (!m_desk->requireComanda() || receiptStillPrinting())
        return;
    const auto printout = m_desk->receipt(m_shop.companyName, m_printerSettings.pix);
    if (!printout)
        return;
    // A code page CONFIG.INI names wrongly is said once per window; the
    // printouts go out in the default page meanwhile.
    if (!m_printerSettings.codePageProblem.isEmpty() && !m_codePageProblemShown) {
        m_codePageProblemShown = true;
        tell(m_printerSettings.codePageProblem);
    }
    const printing::TextEncoder encoder(m_printerSettings.codePage);
    // The spooler is followed for a few seconds; the comanda is often
    // closed meanwhile (F7, then F6).
    printing::sendReceipt(printing::outcomeWindow(this), printer,
                          printout->receipt.bytes(printout->model, encoder), printout->model, {},
                          *m_printerBackend, *m_desk->receiptDocument());
}

void ComandaWindow::showComandaReport() {
    if (m_desk->requireComanda())
        m_desk->run(
            [&] { comanda_report::preview(this, m_shop.companyName, *m_orders, *m_items); });
}

} // namespace velkora::service
