#pragma once

#include "numbers/money.h"

#include <QList>
#include <QString>

namespace velkora::data {
class Database;
class Dataset;
} // namespace velkora::data

namespace velkora::service {

// One comanda read once: its header and item lines as values, amounts as
// Money. The receipt, the counter bill, the kitchen ticket, the comanda
// report and the closing all work from it, so every printout and the
// amount charged agree on what the comanda holds.
struct ComandaSnapshot {
    struct Item {
        double productCode = 0;   // CodProduto
        double quantity = 0;      // Quantidade
        QString name;             // NomeProduto
        numbers::Money unitPrice; // Valor
        numbers::Money amount;    // ValorTotal
        QString kitchenFlag;      // Imprime
    };

    double code = 0;
    QString table;    // Mesa
    QString customer; // Nome
    QString waiter;   // Entregador
    numbers::Money discount;
    numbers::Money addition;
    numbers::Money total; // Total as stored on the header
    QList<Item> items;    // in the order they were added

    // The sum of the items' amounts.
    numbers::Money itemSum() const;

    // The current comanda of the window's cursors: the orders cursor's
    // current row (with what is being typed) and the rows of the item
    // cursor's view.
    static ComandaSnapshot ofCursors(data::Dataset& orders, data::Dataset& items);
};

// The sub-total of an item line: its unit price times the quantity (or
// pizza fraction), rounded to the cent.
numbers::Money itemSubTotal(numbers::Money unitPrice, double quantity);

} // namespace velkora::service
