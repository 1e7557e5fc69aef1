/*
 * Builds the comanda window's hidden options frame with two print buttons and runs their
 * printouts. Both printouts start with the host's prepare; the counter bill also needs recalculate
 * to succeed first, so its total is current. send composes the printout inside its try, so a
 * DataError while reading the comanda and a PrintError from the device are both told to the user.
 * Only a printout that was written hides the panel.
 */
#include "service/options_panel.h"

#include "base/clock.h"
#include "data/data_error.h"
#include "data/dataset.h"
#include "printing/device_output.h"
#include "printing/print_error.h"
#include "service/comanda_snapshot.h"
#include "service/counter_bill.h"
#include "service/customer_receipt.h"
#include "service/kitchen_ticket.h"
#include "ui/prompt.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace velkora::service {

using data::Dataset;

namespace {

const QString kBillFailed =
    QStringLiteral("A conta não foi impressa na impressora do balcão \"%1\".\n%2");
const QString kTicketFailed =
    QStringLiteral("O pedido não foi impresso na impressora da cozinha \"%1\".\n%2");

} // namespace

OptionsPanel::OptionsPanel(Host host, QWidget* parent) : QFrame(parent), m_host(std::move(host)) {
    setObjectName(QStringLiteral("pnlOpcoes"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    auto* layout = new QHBoxLayout(this);
    m_counterButton = new QPushButton(QStringLiteral("Balcão"), this);
    m_counterButton->setObjectName(QStringLiteral("RzButton1"));
    m_counterButton->setToolTip(QStringLiteral("Imprime a conta na impressora do balcão"));
    m_kitchenButton = new QPushButton(QStringLiteral("Cozinha"), this);
    m_kitchenButton->setObjectName(QStringLiteral("RzButton2"));
    m_kitchenButton->setToolTip(QStringLiteral("Imprime o pedido na impressora da cozinha"));
    for (QPushButton* b : {m_counterButton, m_kitchenButton}) {
        b->setAutoDefault(false);
        layout->addWidget(b);
    }
    layout->addStretch(1);
    connect(m_counterButton, &QPushButton::clicked, this, &OptionsPanel::printCounterBill);
    connect(m_kitchenButton, &QPushButton::clicked, this, &OptionsPanel::printKitchenTicket);
    // The panel starts hidden, and toggle flips it from the window's options button.
    hide();
}

void OptionsPanel::toggle() {
    setVisible(!isVisible());
}

void OptionsPanel::printCounterBill() {
    // recalculate runs only after prepare succeeded. The bill must be composed after it, because
    // the total and the PIX charge come from the recalculated comanda.
    if (!m_host.prepare() || !m_host.recalculate())
        return;
    // The shop is read once, so the device printed to and the device named in a failure message
    // are the same.
    const ShopDetails shop = m_host.shop();
    // The lambda captures by reference, which works because send calls it at once, while shop is
    // still alive.
    send(shop.counterDevice, kBillFailed, [&] {
        CounterBill bill =
            CounterBill::of(ComandaSnapshot::ofCursors(*m_host.orders, *m_host.items), shop);
        bill.waiter = m_host.waiter();
        bill.printedAt = Clock::now();
        bill.pix =
            PixCharge::of(m_host.printer.pix, numbers::Money::fromDouble(bill.total), bill.code);
        return bill;
    });
}

void OptionsPanel::printKitchenTicket() {
    if (!m_host.prepare())
        return;
    const ShopDetails shop = m_host.shop();
    send(shop.kitchenDevice, kTicketFailed, [&] {
        KitchenTicket ticket = KitchenTicket::of(
            ComandaSnapshot::ofCursors(*m_host.orders, *m_host.items), shop.companyName);
        ticket.printedAt = Clock::now();
        return ticket;
    });
}

template <typename Compose>
void OptionsPanel::send(const QString& device, const QString& failure, Compose compose) {
    try {
        // Composing comes before opening the device, so a failed read never opens the printer.
        const auto printout = compose();
        printing::DeviceOutput out(device, printing::TextEncoder(m_host.printer.codePage));
        printout.write(out, m_host.printer.spacing);
        // Hiding only after write returns leaves the panel open on a failure, ready for another
        // try.
        hide();
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, window()->windowTitle(), e.message());
    } catch (const printing::PrintError& e) {
        // The failure text names the device and adds the printer's own message.
        ui::Prompt::error(this, window()->windowTitle(), failure.arg(device, e.message()));
    }
}

} // namespace velkora::service
