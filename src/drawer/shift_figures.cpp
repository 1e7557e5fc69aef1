/*
 * Computes a drawer shift's figures without writing anything. One query reads the shift's closed
 * orders, and addOrders totals them into sales, per-means lines, commissions and cash deliveries.
 * compute then adds the movements, the fund, the counted amounts, the deliverers' returns and the
 * cancellations in the session's time window. ShiftFigures::of takes in unlinked orders only while
 * the session is open and ends at the close time or now; ofLinked always uses linked orders only,
 * up to an end it is given.
 */
#include "drawer/shift_figures.h"

#include "base/clock.h"
#include "data/database.h"
#include "drawer/drawer_sql.h"

#include <QSqlQuery>
#include <algorithm>

namespace velkora::drawer {

const QString ShiftFigures::kCash = QStringLiteral("DINHEIRO");

namespace {

// addOrders reads these columns by position (0 is the means, 8 the type), so their order must not
// change.
const QString kOrderColumns = QStringLiteral(
    "SELECT p.forpagamento, p.pago, p.troco, p.total, p.desconto, p.acrescimo, p.comissao, "
    "p.entregador, p.tipo FROM pedidos p ");

// The shift's closed orders: those linked to the drawer and, while it is
// open, those no drawer has taken in from its first date on.
QString orderSource(bool withUnlinked) {
    const QString linked =
        QStringLiteral("JOIN caixa_pedidos c ON c.pedido = p.codigo WHERE c.sessao = ? AND "
                       "p.fechado = 'SIM'");
    if (!withUnlinked)
        return kOrderColumns + linked;
    // The unlinked half keeps only closed orders from session.since on that no caixa_pedidos row
    // claims. It cannot repeat a linked order, so UNION ALL does not count any order twice. The
    // session id placeholder comes before the date one, which is the order compute binds them in.
    return kOrderColumns + linked + QStringLiteral(" UNION ALL ") + kOrderColumns +
           QStringLiteral("WHERE p.fechado = 'SIM' AND p.data >= ? AND NOT EXISTS (SELECT 1 FROM "
                          "caixa_pedidos c WHERE c.pedido = p.codigo)");
}

Money money(const QVariant& stored) {
    return Money::fromDouble(stored.toDouble());
}

// The line of lines that `matches`, appended as `fresh` when there is none.
template <typename Line, typename Matches>
Line& lineOf(QList<Line>& lines, Matches matches, Line fresh) {
    // This is a linear search in which the first match wins, so lines keep the order they were
    // first met in.
    for (Line& l : lines)
        if (matches(l))
            return l;
    // The reference points into the list and stays valid only until the next append to that list.
    lines.append(std::move(fresh));
    return lines.last();
}

MeansLine& lineFor(QList<MeansLine>& lines, const QString& means) {
    MeansLine fresh;
    fresh.means = means;
    return lineOf(
        lines, [&](const MeansLine& l) { return l.means == means; }, fresh);
}

DelivererLine& delivererFor(QList<DelivererLine>& lines, const QString& name) {
    DelivererLine fresh;
    fresh.deliverer = name;
    return lineOf(
        lines, [&](const DelivererLine& l) { return l.deliverer == name; }, fresh);
}

CommissionLine& commissionFor(QList<CommissionLine>& lines, const QString& person,
                              const QString& kind) {
    CommissionLine fresh;
    fresh.person = person;
    fresh.kind = kind;
    return lineOf(
        lines, [&](const CommissionLine& l) { return l.person == person && l.kind == kind; },
        fresh);
}

void addOrders(ShiftFigures& f, QSqlQuery& q) {
    while (q.next()) {
        // An order with a blank means is counted as cash.
        QString means = q.value(0).toString().trimmed();
        if (means.isEmpty())
            means = ShiftFigures::kCash;
        const Money paid = money(q.value(1));
        const Money change = money(q.value(2));
        const Money commission = money(q.value(6));
        const QString person = q.value(7).toString().trimmed();
        // Only type "PEDIDO" counts as a delivery; any other order with a person gives that person
        // a waiter ("GARCOM") commission.
        const bool delivery = q.value(8).toString() == QLatin1String("PEDIDO");
        ++f.orders;
        f.sales += money(q.value(3));
        f.discounts += money(q.value(4));
        f.additions += money(q.value(5));
        MeansLine& line = lineFor(f.means, means);
        ++line.orders;
        // Each means expects what was paid less the change given. For example, paid 50,00 with
        // change 8,00 adds 42,00.
        line.expected += paid - change;
        if (means == ShiftFigures::kCash) {
            f.cashReceived += paid;
            f.changeGiven += change;
        }
        // Commission lines are keyed by person and kind, so one name working as both waiter and
        // deliverer gets two lines.
        if (!person.isEmpty()) {
            CommissionLine& c =
                commissionFor(f.commissions, person,
                              delivery ? QStringLiteral("ENTREGADOR") : QStringLiteral("GARCOM"));
            ++c.orders;
            c.amount += commission;
        }
        // A settlement line is made only for cash deliveries that have a deliverer. expectedBack
        // is the full amount paid, because the change was taken from the drawer.
        if (delivery && !person.isEmpty() && means == ShiftFigures::kCash) {
            DelivererLine& d = delivererFor(f.deliverers, person);
            ++d.deliveries;
            d.toCollect += paid;
            d.change += change;
            d.fees += commission;
            d.expectedBack += paid;
        }
    }
}

ShiftFigures compute(data::Database& db, const DrawerSession& session,
                     const QMap<QString, Money>& counted, const QMap<QString, Money>& returned,
                     bool withUnlinked, const QDateTime& until) {
    ShiftFigures f;
    f.session = session;
    // The cash line is created first, so it exists and sits at index 0 even when there are no cash
    // orders.
    lineFor(f.means, ShiftFigures::kCash);
    QVariantList values{session.id};
    if (withUnlinked)
        values.append(session.since);
    QSqlQuery orders = drawer_sql::run(db, orderSource(withUnlinked), values);
    addOrders(f, orders);

    for (const DrawerMovement& m : drawer_session::movements(db, session.id))
        (m.kind == DrawerMovement::Kind::Withdrawal ? f.withdrawals : f.deposits) += m.amount;
    // The cash line also gets the fund less withdrawals plus additions. For example, fund 100,00
    // and cash orders paid 250,00 with change 30,00 give 220,00; then a 150,00 withdrawal and a
    // 20,00 addition bring it to 190,00.
    lineFor(f.means, ShiftFigures::kCash).expected += session.fund - f.withdrawals + f.deposits;

    // A counted means that had no orders gets a new line with nothing expected, so its difference
    // is the whole counted amount.
    for (auto it = counted.cbegin(); it != counted.cend(); ++it)
        lineFor(f.means, it.key()).counted = it.value();
    // A deliverer missing from `returned` gets a default Money.
    for (DelivererLine& d : f.deliverers)
        d.returned = returned.value(d.deliverer);

    // Sorting starts after the first line, so cash stays first and the rest go by name.
    std::sort(f.means.begin() + 1, f.means.end(),
              [](const MeansLine& a, const MeansLine& b) { return a.means < b.means; });
    // Commissions are sorted by kind, then person, so all "ENTREGADOR" lines come before the
    // "GARCOM" ones.
    std::sort(f.commissions.begin(), f.commissions.end(), [](const auto& a, const auto& b) {
        return std::tie(a.kind, a.person) < std::tie(b.kind, b.person);
    });
    std::sort(f.deliverers.begin(), f.deliverers.end(),
              [](const auto& a, const auto& b) { return a.deliverer < b.deliverer; });

    // Both bounds pass through storedTime, so they are in the same form as momento, and both ends
    // are included. Rows come by time, with id breaking ties.
    QSqlQuery cancelled = drawer_sql::run(
        db,
        QStringLiteral("SELECT pedido, item, valor, usuario, momento, motivo FROM "
                       "caixa_cancelamentos WHERE momento >= ? AND momento <= ? ORDER BY momento, "
                       "id"),
        {drawer_session::storedTime(session.openedAt), drawer_session::storedTime(until)});
    // Cancelled amounts are read as cents, while order amounts are read as doubles.
    while (cancelled.next())
        f.cancellations.append({cancelled.value(0).toDouble(), cancelled.value(1).toString(),
                                Money::fromCents(cancelled.value(2).toLongLong()),
                                cancelled.value(3).toString(),
                                drawer_session::readTime(cancelled.value(4).toString()),
                                cancelled.value(5).toString()});
    return f;
}

} // namespace

// Returns the first line with that name, or nullptr. The pointer points into `means`.
const MeansLine* ShiftFigures::line(const QString& name) const {
    for (const MeansLine& l : means)
        if (l.means == name)
            return &l;
    return nullptr;
}

// Takes the largest absolute difference over every line, counted or not, and starts from zero. For
// example, differences of −5,00 and 3,00 give 5,00.
Money ShiftFigures::largestDifference() const {
    Money largest;
    for (const MeansLine& l : means) {
        const Money d = l.difference() < Money() ? -l.difference() : l.difference();
        largest = std::max(largest, d);
    }
    return largest;
}

ShiftFigures ShiftFigures::of(data::Database& db, const DrawerSession& session,
                              const QMap<QString, Money>& counted,
                              const QMap<QString, Money>& returned) {
    // Unlinked orders are included only while the session is open; the end is its close time, or
    // now while it is open.
    return compute(db, session, counted, returned, session.isOpen(),
                   session.closedAt.value_or(Clock::now()));
}

ShiftFigures ShiftFigures::ofLinked(data::Database& db, const DrawerSession& session,
                                    const QMap<QString, Money>& counted,
                                    const QMap<QString, Money>& returned, const QDateTime& until) {
    return compute(db, session, counted, returned, false, until);
}

} // namespace velkora::drawer
