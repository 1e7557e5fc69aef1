#pragma once

#include <QString>

namespace velkora::data {
class Database;
}

// A delivery order as the store holds it now, read by its number inside a
// write transaction: what every write of a delivery checks before it stores
// anything. Its item lines are read as a comanda's are
// (service::stored_comanda::lines).
namespace velkora::delivery::stored_delivery {

// "PEDIDO" in Tipo marks a delivery; the open deliveries are this filter.
inline const QString kDeliveryType = QStringLiteral("PEDIDO");
inline const QString kOpenDeliveriesFilter = QStringLiteral("FECHADO='NAO' and TIPO='PEDIDO'");

// Inside a write transaction: locks the header of delivery `code` until the
// transaction ends (another terminal's write to it waits, and this one waits
// for a write already under way) and checks that it is an open delivery.
// Throws DeliveryGoneError when it was confirmed, cancelled or is no
// delivery.
void lockOpen(data::Database& db, double code);

} // namespace velkora::delivery::stored_delivery
