/*
 * Copies one comanda from the window's cursors into plain values: the header fields are read by
 * name from the orders cursor's current record, and every row of the items cursor is read by
 * column index. itemSum adds the stored line amounts, and itemSubTotal prices a line from its unit
 * price and quantity.
 */
#include "service/comanda_snapshot.h"

#include "data/dataset.h"
#include "service/stored_money.h"

namespace velkora::service {

using numbers::Money;

Money ComandaSnapshot::itemSum() const {
    // The sum starts as a default Money, which is what an empty item list returns.
    Money sum;
    for (const Item& item : items)
        sum += item.amount;
    return sum;
}

ComandaSnapshot ComandaSnapshot::ofCursors(data::Dataset& orders, data::Dataset& items) {
    ComandaSnapshot s;
    s.code = orders.asDouble(QStringLiteral("Codigo"));
    s.table = orders.asString(QStringLiteral("Mesa"));
    s.customer = orders.asString(QStringLiteral("Nome"));
    s.waiter = orders.asString(QStringLiteral("Entregador"));
    s.discount = stored_money::read(orders, QStringLiteral("Desconto"));
    s.addition = stored_money::read(orders, QStringLiteral("Acrescimo"));
    s.total = stored_money::read(orders, QStringLiteral("Total"));
    // The indexes are looked up once, outside the row loop.
    const int product = items.fieldIndex(QStringLiteral("CodProduto"));
    const int quantity = items.fieldIndex(QStringLiteral("Quantidade"));
    const int name = items.fieldIndex(QStringLiteral("NomeProduto"));
    const int unitPrice = items.fieldIndex(QStringLiteral("Valor"));
    const int amount = items.fieldIndex(QStringLiteral("ValorTotal"));
    const int flag = items.fieldIndex(QStringLiteral("Imprime"));
    const int rows = items.recordCount();
    s.items.reserve(rows);
    for (int row = 0; row < rows; ++row)
        s.items.append({items.rowValue(row, product).toDouble(),
                        items.rowValue(row, quantity).toDouble(),
                        items.rowValue(row, name).toString(),
                        stored_money::fromValue(items.rowValue(row, unitPrice)),
                        stored_money::fromValue(items.rowValue(row, amount)),
                        items.rowValue(row, flag).toString()});
    return s;
}

Money itemSubTotal(Money unitPrice, double quantity) {
    return unitPrice.times(quantity);
}

} // namespace velkora::service
