#pragma once

#include "numbers/money.h"
#include "service/comanda_snapshot.h"

#include <QList>
#include <QString>

namespace velkora::data {
class Dataset;
}

namespace velkora::delivery {

// One delivery order read once: its header and item lines as values,
// amounts as Money. The receipt and the kitchen copy are made from it.
struct DeliverySnapshot {
    using Item = service::ComandaSnapshot::Item;

    double code = 0;
    QString customer;   // Nome
    QString address;    // Endereco
    QString reference;  // Referencia
    QString district;   // Bairro
    QString phone;      // Telefone
    QString note1;      // Obs1
    QString note2;      // Obs2
    QString deliverer;  // Entregador
    numbers::Money fee; // Acrescimo
    numbers::Money total;
    numbers::Money paid;   // Pago
    numbers::Money change; // Troco
    QList<Item> items;     // in the order they were added

    // The orders cursor's current row (with what is being typed) and the
    // rows of the item cursor's view.
    static DeliverySnapshot ofCursors(data::Dataset& orders, data::Dataset& items);
};

} // namespace velkora::delivery
