/*
 * Opens the delivery terminal and the open deliveries list, each a fresh window on the main
 * database shown modally. Both go through one wrapper that turns a failure to read the store into
 * a Portuguese error box captioned with that window's title.
 */
#include "shell/delivery_launcher.h"

#include "data/data_error.h"
#include "data/database.h"
#include "delivery/delivery_window.h"
#include "delivery/open_deliveries_window.h"
#include "ui/prompt.h"

namespace velkora::shell {

namespace {

// Runs open and shows a DataError's message and detail under caption; any other exception passes
// through to the caller.
template <typename Open> void openTold(QWidget* parent, const QString& caption, Open open) {
    try {
        open();
    } catch (const data::DataError& e) {
        ui::Prompt::error(parent, caption,
                          QStringLiteral("Não foi possível abrir os pedidos de entrega.\n\n") +
                              e.message(),
                          e.detail());
    }
}

} // namespace

void runDeliveryWindow(QWidget* parent, const service::ShopDetails& shop) {
    openTold(parent, QStringLiteral("Terminal de Vendas"), [&] {
        delivery::DeliveryWindow window(data::Database::main(), parent);
        window.setShopDetails(shop);
        ui::Prompt::current().showModal(window);
    });
}

void runOpenDeliveries(QWidget* parent) {
    openTold(parent, QStringLiteral("Pedidos em Aberto"), [&] {
        delivery::OpenDeliveriesWindow window(data::Database::main(), parent);
        ui::Prompt::current().showModal(window);
    });
}

} // namespace velkora::shell
