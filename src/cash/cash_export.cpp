/*
 * Builds the CSV tables for the export: one row per listed order or item line. Every cell is
 * already formatted by the csv helpers, so the writer only quotes and joins.
 */
#include "cash/cash_export.h"

namespace velkora::cash {

namespace {

// The stored kind codes become readable words. Any other value passes through csv::text, so a
// leading formula character still gets its apostrophe.
QString kindText(const QString& kind) {
    if (kind == QLatin1String("BALCAO"))
        return QStringLiteral("Balcão");
    if (kind == QLatin1String("PEDIDO"))
        return QStringLiteral("Entrega");
    return csv::text(kind);
}

} // namespace

csv::Table ordersTable(const QList<ListedOrder>& orders) {
    csv::Table t;
    t.header = {QStringLiteral("Data"),        QStringLiteral("Com. Nº"),
                QStringLiteral("Tipo"),        QStringLiteral("Nome"),
                QStringLiteral("Total"),       QStringLiteral("Pago"),
                QStringLiteral("Pagamento"),   QStringLiteral("Troco"),
                QStringLiteral("Funcionário"), QStringLiteral("Comissão")};
    t.rows.reserve(orders.size());
    // Cells follow the header's order, ten to a row, so a column change must touch both lists
    // together.
    for (const ListedOrder& o : orders)
        t.rows.append({csv::date(o.date), csv::number(o.code), kindText(o.kind), csv::text(o.name),
                       csv::money(o.totalCents), csv::money(o.paidCents), csv::text(o.payment),
                       csv::money(o.changeCents), csv::text(o.employee),
                       csv::money(o.commissionCents)});
    return t;
}

csv::Table itemsTable(const QList<ListedItem>& items) {
    csv::Table t;
    t.header = {QStringLiteral("Data"),  QStringLiteral("Com. Nº"), QStringLiteral("Produto"),
                QStringLiteral("Qtde."), QStringLiteral("Valor"),   QStringLiteral("Total")};
    t.rows.reserve(items.size());
    // Quantities go through csv::number, so a fractional amount keeps its decimal comma.
    for (const ListedItem& i : items)
        t.rows.append({csv::date(i.date), csv::number(i.orderCode), csv::text(i.product),
                       csv::number(i.quantity), csv::money(i.unitPriceCents),
                       csv::money(i.totalCents)});
    return t;
}

} // namespace velkora::cash
