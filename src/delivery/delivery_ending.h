#pragma once

namespace velkora::data {
class Database;
}

// How a delivery order ends, once the deliverer is back or the caller gave
// up: each all or nothing, in one write transaction that first locks the
// order and reads it again as stored. An order another terminal confirmed
// or cancelled meanwhile is refused (DeliveryGoneError) and nothing is
// written, so a delivery is never taken from stock twice.
namespace velkora::delivery::delivery_ending {

// "Confirma Entrega": every line's quantity is taken from the stock of its
// product, where the product controls its stock (a product no longer
// registered is skipped), and the order is closed (Fechado "SIM"); its
// date, total, payment, commission and deliverer stay as they were.
void confirm(data::Database& db, double code);

// "Cancela o Pedido": the order's lines and the order itself are deleted;
// stock is not touched.
void cancel(data::Database& db, double code);

} // namespace velkora::delivery::delivery_ending
