#pragma once

class QWidget;

namespace velkora::service {
struct ShopDetails;
}

namespace velkora::shell {

// Open the delivery window ("Terminal de Vendas") and the open deliveries
// ("Pedidos em Aberto") over parent on the program's database, each created
// anew and shown modally. A store that cannot be read while a window opens
// is told in Portuguese; nothing leaves through the caller's event handler.
void runDeliveryWindow(QWidget* parent, const service::ShopDetails& shop);
void runOpenDeliveries(QWidget* parent);

} // namespace velkora::shell
