/*
 * Computes the totals strip's figures from one aggregate query and derives the average ticket from
 * them.
 */
#include "cash/cash_totals.h"

#include "cash/search_query.h"

namespace velkora::cash {

qint64 CashTotals::averageTicketCents() const {
    if (orders <= 0)
        return 0;
    const qint64 half = orders / 2;
    // Rounds half away from zero. 1001 cents over 2 orders gives (1001 + 1) / 2 = 501, and -1001
    // gives -501.
    return totalCents >= 0 ? (totalCents + half) / orders : -((-totalCents + half) / orders);
}

CashTotals cashTotals(data::Database& db, const CashSearch& search) {
    QSqlQuery q = runSearchQuery(
        db,
        QStringLiteral("SELECT COUNT(*), SUM(ROUND(total * 100)), SUM(ROUND(comissao * 100)) "
                       "FROM pedidos WHERE %1"),
        search);
    CashTotals t;
    if (q.next()) {
        t.orders = q.value(0).toInt();
        // SUM is null when no order matches, which counts as zero.
        t.totalCents = q.value(1).isNull() ? 0 : qint64(q.value(1).toDouble());
        t.commissionCents = q.value(2).isNull() ? 0 : qint64(q.value(2).toDouble());
    }
    return t;
}

} // namespace velkora::cash
