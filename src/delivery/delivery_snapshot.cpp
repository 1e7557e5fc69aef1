/*
 * Copies one delivery order's header fields and item lines out of the two open cursors into a
 * single plain value. The receipt and the kitchen copy then work from that fixed picture instead
 * of from live rows.
 */
#include "delivery/delivery_snapshot.h"

#include "data/dataset.h"
#include "service/stored_money.h"

namespace velkora::delivery {

namespace stored_money = service::stored_money;

DeliverySnapshot DeliverySnapshot::ofCursors(data::Dataset& orders, data::Dataset& items) {
    DeliverySnapshot s;
    s.code = orders.asDouble(QStringLiteral("Codigo"));
    s.customer = orders.asString(QStringLiteral("Nome"));
    s.address = orders.asString(QStringLiteral("Endereco"));
    s.reference = orders.asString(QStringLiteral("Referencia"));
    s.district = orders.asString(QStringLiteral("Bairro"));
    s.phone = orders.asString(QStringLiteral("Telefone"));
    s.note1 = orders.asString(QStringLiteral("Obs1"));
    s.note2 = orders.asString(QStringLiteral("Obs2"));
    s.deliverer = orders.asString(QStringLiteral("Entregador"));
    // The four amounts are read into Money with stored_money::read, while the code stays a plain
    // double as asDouble returns it.
    s.fee = stored_money::read(orders, QStringLiteral("Acrescimo"));
    s.total = stored_money::read(orders, QStringLiteral("Total"));
    s.paid = stored_money::read(orders, QStringLiteral("Pago"));
    s.change = stored_money::read(orders, QStringLiteral("Troco"));
    // Item lines come from a comanda snapshot built over the same two cursors, and only its items
    // are kept, so delivery lines have the comanda's Item type.
    s.items = service::ComandaSnapshot::ofCursors(orders, items).items;
    return s;
}

} // namespace velkora::delivery
