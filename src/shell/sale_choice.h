#pragma once

#include <QString>

namespace velkora::shell {

// The window "Ok" on the sale panel opens.
enum class SaleWindow {
    Delivery,       // TfrmVendas, a telephone delivery order
    CounterComanda, // TfrmBalcao in counter mode (NvComandaStatus "A")
};

// Status marker the comanda window gets before it is shown from the panel.
inline const QString kCounterComandaStatus = QStringLiteral("A");

// "Pedidos Entregas" checked opens the delivery window; otherwise the
// comanda window in counter mode.
constexpr SaleWindow saleWindowFor(bool pedidosEntregasChecked) {
    return pedidosEntregasChecked ? SaleWindow::Delivery : SaleWindow::CounterComanda;
}

} // namespace velkora::shell
