/*
 * Reads the orders and the item lines that a CashSearch selects, each query run through
 * runSearchQuery with the search's condition bound. Each row is copied into a plain struct. Dates
 * go through the database dialect, and money columns become whole cents through toCents.
 */
#include "cash/listed_orders.h"

#include "cash/search_query.h"
#include "data/dialect.h"
#include "data/schema.h"

namespace velkora::cash {

namespace {

// A single static Date field definition lets the dialect convert the stored value of any date
// column read here, whether it belongs to the orders or the lines.
QDate dateOf(data::Database& db, const QVariant& stored) {
    static const data::FieldDef date{QStringLiteral("Data"), data::FieldKind::Date};
    return db.dialect().fromDb(date, stored).toDate();
}

} // namespace

// The value positions 0 to 9 follow the SELECT list and the ListedOrder member order. Sorting by
// codigo and then rid keeps the grid's order and breaks ties by the stored row order.
QList<ListedOrder> listedOrders(data::Database& db, const CashSearch& search) {
    QSqlQuery q = runSearchQuery(
        db,
        QStringLiteral("SELECT data, codigo, tipo, nome, total, pago, forpagamento, troco, "
                       "entregador, comissao FROM pedidos WHERE %1 ORDER BY codigo, rid"),
        search);
    QList<ListedOrder> out;
    while (q.next())
        out.append({dateOf(db, q.value(0)), q.value(1).toDouble(), q.value(2).toString(),
                    q.value(3).toString(), toCents(q.value(4)), toCents(q.value(5)),
                    q.value(6).toString(), toCents(q.value(7)), q.value(8).toString(),
                    toCents(q.value(9))});
    return out;
}

// periodLines() brings its own "%1", which runSearchQuery fills with the search's condition.
// Column i.valor becomes unitPriceCents and i.valortotal becomes totalCents.
QList<ListedItem> listedItems(data::Database& db, const CashSearch& search) {
    QSqlQuery q = runSearchQuery(
        db,
        QStringLiteral("SELECT i.data, i.codigo, i.nomeproduto, i.quantidade, i.valor, "
                       "i.valortotal FROM %1 ORDER BY i.codigo, i.rid")
            .arg(periodLines()),
        search);
    QList<ListedItem> out;
    while (q.next())
        out.append({dateOf(db, q.value(0)), q.value(1).toDouble(), q.value(2).toString(),
                    q.value(3).toDouble(), toCents(q.value(4)), toCents(q.value(5))});
    return out;
}

} // namespace velkora::cash
