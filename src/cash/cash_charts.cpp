/*
 * Builds the cash screen's chart data for one search. Each chart is a separate grouped query
 * passed through runSearchQuery together with the search. The database sums money as rounded
 * cents, so totals arrive as whole numbers.
 */
#include "cash/cash_charts.h"

#include "cash/search_query.h"
#include "data/dialect.h"

#include <algorithm>

namespace velkora::cash {

namespace {

qint64 sumCents(const QVariant& v) {
    // A SUM over no rows is NULL and reads as 0; the value arrives as a floating-point number and
    // is truncated to whole cents.
    return v.isNull() ? 0 : qint64(v.toDouble());
}

QList<SalesGroup> salesByHour(data::Database& db, const CashSearch& search) {
    QList<SalesGroup> hours;
    // All 24 hours, "00h" to "23h", are filled in first, so hours without sales show as zero.
    for (int h = 0; h < 24; ++h)
        hours.append({QStringLiteral("%1h").arg(h, 2, 10, QLatin1Char('0')), 0, 0});
    const QString hour = db.dialect().hourOf(QStringLiteral("hora"));
    QSqlQuery q = runSearchQuery(db,
                                 QStringLiteral("SELECT %1, COUNT(*), SUM(ROUND(total * 100)) "
                                                "FROM pedidos WHERE %2 GROUP BY %1")
                                     .arg(hour, QStringLiteral("%1")),
                                 search);
    while (q.next()) {
        if (q.value(0).isNull())
            continue; // an order without its time shows in no hour
        const int h = q.value(0).toInt();
        // Values outside 0 to 23 are skipped so the list index stays in range.
        if (h < 0 || h > 23)
            continue;
        hours[h].orders += q.value(1).toInt();
        hours[h].totalCents += sumCents(q.value(2));
    }
    return hours;
}

QList<SalesGroup> salesByPayment(data::Database& db, const CashSearch& search) {
    QSqlQuery q = runSearchQuery(db,
                                 QStringLiteral("SELECT forpagamento, COUNT(*), "
                                                "SUM(ROUND(total * 100)) FROM pedidos WHERE %1 "
                                                "GROUP BY forpagamento"),
                                 search);
    QList<SalesGroup> groups;
    SalesGroup none{kNoPayment, 0, 0};
    while (q.next()) {
        const QString label = q.value(0).toString().trimmed();
        // Every blank payment form goes into one kNoPayment group, which is appended only if it
        // has orders.
        SalesGroup& g = label.isEmpty() ? none : groups.emplaceBack(SalesGroup{label, 0, 0});
        g.orders += q.value(1).toInt();
        g.totalCents += sumCents(q.value(2));
    }
    if (none.orders > 0)
        groups.append(none);
    // Orders groups by largest total first; equal totals fall back to label order, so two groups
    // of 5000 cents sort "Cartão" before "Dinheiro".
    std::sort(groups.begin(), groups.end(), [](const SalesGroup& a, const SalesGroup& b) {
        return a.totalCents != b.totalCents ? a.totalCents > b.totalCents : a.label < b.label;
    });
    return groups;
}

QList<ProductSales> bestSellers(data::Database& db, const CashSearch& search) {
    QSqlQuery q = runSearchQuery(
        db,
        QStringLiteral("SELECT i.nomeproduto, SUM(i.quantidade), SUM(ROUND(i.valortotal * 100)) "
                       "AS t FROM %1 GROUP BY i.nomeproduto ORDER BY t DESC, i.nomeproduto "
                       "LIMIT %2")
            .arg(periodLines(), QString::number(kTopProducts)),
        search);
    QList<ProductSales> products;
    while (q.next())
        products.append({q.value(0).toString(), q.value(1).toDouble(), sumCents(q.value(2))});
    return products;
}

} // namespace

CashCharts cashCharts(data::Database& db, const CashSearch& search) {
    CashCharts c;
    c.byHour = salesByHour(db, search);
    c.byPayment = salesByPayment(db, search);
    c.topProducts = bestSellers(db, search);
    c.comandas = {QStringLiteral("Balcão"), 0, 0};
    c.deliveries = {QStringLiteral("Entregas"), 0, 0};
    QSqlQuery q = runSearchQuery(db,
                                 QStringLiteral("SELECT tipo, COUNT(*), SUM(ROUND(total * 100)) "
                                                "FROM pedidos WHERE %1 GROUP BY tipo"),
                                 search);
    while (q.next()) {
        const QString kind = q.value(0).toString();
        // Only the BALCAO and PEDIDO kinds are counted. Both groups start at zero, so they appear
        // even when there are no orders.
        SalesGroup* g = kind == QLatin1String("BALCAO")   ? &c.comandas
                        : kind == QLatin1String("PEDIDO") ? &c.deliveries
                                                          : nullptr;
        if (!g)
            continue;
        g->orders += q.value(1).toInt();
        g->totalCents += sumCents(q.value(2));
    }
    return c;
}

} // namespace velkora::cash
