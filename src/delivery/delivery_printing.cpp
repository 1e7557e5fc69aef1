/*
 * Drives the delivery window's two printouts from the desk's current order. The receipt goes
 * through a recalculation and the printer choice, then is sent as a raw job to the spooler. The
 * kitchen copy is written straight to the shop's kitchen device. Store and print failures caught
 * here are shown as error boxes on the window. The document name ties a receipt job to its order,
 * so a second press is refused while the first is still printing.
 */
#include "delivery/delivery_printing.h"

#include "base/clock.h"
#include "data/data_error.h"
#include "delivery/delivery_desk.h"
#include "delivery/delivery_kitchen_copy.h"
#include "delivery/delivery_receipt.h"
#include "printing/device_output.h"
#include "printing/print_error.h"
#include "printing/ui/printer_choice.h"
#include "printing/ui/receipt_sender.h"
#include "service/service_error.h"
#include "service/stored_printer_model.h"
#include "ui/prompt.h"

#include <QWidget>

namespace velkora::delivery {

namespace {
const QString kKitchenFailed =
    QStringLiteral("O pedido não foi impresso na impressora da cozinha \"%1\".\n%2");
const QString kStillPrinting =
    QStringLiteral("O cupom deste pedido ainda está sendo impresso. Aguarde a resposta da "
                   "impressora antes de imprimir de novo.");
} // namespace

DeliveryPrinting::DeliveryPrinting(QWidget& window, DeliveryDesk& desk, service::ShopDetails shop,
                                   printing::PrinterBackend& backend)
    : m_window(window), m_desk(desk), m_shop(std::move(shop)), m_backend(backend) {}

// The order code is formatted with no decimals, e.g. code 125 gives "pedido 125". It names the
// spooler job, so the in-progress check finds it.
QString DeliveryPrinting::document() const {
    return QStringLiteral("pedido %1").arg(m_desk.currentCode(), 0, 'f', 0);
}

void DeliveryPrinting::printReceipt() {
    // The in-progress check is skipped without an order, letting orderToPrint tell kNoOrderToPrint
    // instead.
    if (m_desk.hasOrder() && printing::receiptInProgress(document())) {
        ui::Prompt::info(&m_window, m_window.windowTitle(), kStillPrinting);
        return;
    }
    // InputError comes from the recalculation when the commission percentage is not a number, and
    // is shown with its message alone. The store's DataError also shows its detail.
    try {
        // Recalculated before the dialog, so the total printed is the one
        // stored.
        if (!m_desk.orderToPrint(true))
            return;
    } catch (const service::InputError& e) {
        ui::Prompt::error(&m_window, m_window.windowTitle(), e.message());
        return;
    } catch (const data::DataError& e) {
        ui::Prompt::error(&m_window, m_window.windowTitle(), e.message(), e.detail());
        return;
    }
    if (const auto printer = printing::choosePrinter(&m_window, m_backend))
        printReceiptOn(*printer);
}

void DeliveryPrinting::printReceiptOn(const QString& printer) {
    const DeliverySettings& settings = m_desk.settings();
    DeliveryReceipt receipt;
    printing::PrinterModel model = printing::PrinterModel::Other;
    try {
        // The order is read without recalculating, since printReceipt already did so before the
        // dialog.
        const auto order = m_desk.orderToPrint(false);
        if (!order)
            return;
        receipt.order = *order;
        model = service::readPrinterModel(m_desk.database());
    } catch (const data::DataError& e) {
        ui::Prompt::error(&m_window, m_window.windowTitle(), e.message(), e.detail());
        return;
    }
    receipt.companyName = m_shop.companyName;
    receipt.message1 = settings.order.message1;
    receipt.message2 = settings.order.message2;
    receipt.printedAt = Clock::now();
    // Built from the configured Pix setting, the stored total and the order code.
    receipt.pix =
        service::PixCharge::of(settings.printer.pix, receipt.order.total, receipt.order.code);
    // The outcome is reported on the window once the spooler answers, under the same document name
    // that printReceipt checks.
    printing::sendReceipt(printing::outcomeWindow(&m_window), printer,
                          receipt.bytes(model, printing::TextEncoder(settings.printer.codePage)),
                          model, {}, m_backend, document());
}

bool DeliveryPrinting::printKitchenCopy() {
    const DeliverySettings& settings = m_desk.settings();
    try {
        const auto order = m_desk.orderToPrint(false);
        if (!order)
            return false;
        const DeliveryKitchenCopy copy{m_shop.companyName, *order, Clock::now()};
        printing::DeviceOutput out(m_shop.kitchenDevice,
                                   printing::TextEncoder(settings.printer.codePage));
        copy.write(out, settings.printer.spacing);
        return true;
    } catch (const data::DataError& e) {
        ui::Prompt::error(&m_window, m_window.windowTitle(), e.message(), e.detail());
    } catch (const printing::PrintError& e) {
        // A print failure names the kitchen device and carries the printer's message; the caller
        // gets false for either kind of failure.
        ui::Prompt::error(&m_window, m_window.windowTitle(),
                          kKitchenFailed.arg(m_shop.kitchenDevice, e.message()));
    }
    return false;
}

} // namespace velkora::delivery
