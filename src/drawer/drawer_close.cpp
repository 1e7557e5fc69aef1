/*
 * Saves and reads drawer closes. save runs in one write transaction: it locks the session row,
 * checks the drawer is still open, takes the next close number, attaches the closed orders no
 * drawer holds, computes the figures against the counts, requires a reason when the difference is
 * above the limit, then writes the close with its counts, deliverers and commissions and marks the
 * session closed. record reads a close back from those same tables, and latestNumbers lists close
 * numbers newest first.
 */
#include "drawer/drawer_close.h"

#include "base/clock.h"
#include "data/database.h"
#include "data/dialect.h"
#include "drawer/drawer_error.h"
#include "drawer/drawer_sql.h"

#include <QSqlQuery>

namespace velkora::drawer::drawer_close {

namespace {

using drawer_session::readTime;
using drawer_session::storedTime;

// The next close number. The sequence's row is written first, so a second
// terminal closing at the same time waits here until this close is saved
// (or given up) and then takes the number after it.
qint64 nextNumber(data::Database& db) {
    // The increment comes before the read, so the sequence row is written, and so held, before its
    // value is taken.
    drawer_sql::run(db, QStringLiteral("UPDATE caixa_numeracao SET ultimo = ultimo + 1 WHERE "
                                       "chave = 1"));
    return drawer_sql::value(db,
                             QStringLiteral("SELECT ultimo FROM caixa_numeracao WHERE chave = 1"))
        .toLongLong();
}

void takeOrdersIn(data::Database& db, const DrawerSession& s) {
    // Copies into caixa_pedidos every order with fechado = 'SIM' dated on or after the session's
    // since date that no drawer holds yet; ON CONFLICT also skips an order that gets its row
    // between the NOT EXISTS check and the insert.
    drawer_sql::run(db,
                    QStringLiteral("INSERT INTO caixa_pedidos (pedido, sessao) SELECT p.codigo, ? "
                                   "FROM pedidos p WHERE p.fechado = 'SIM' AND p.data >= ? AND NOT "
                                   "EXISTS (SELECT 1 FROM caixa_pedidos c WHERE c.pedido = "
                                   "p.codigo) ON CONFLICT (pedido) DO NOTHING"),
                    {s.id, s.since});
}

void write(data::Database& db, const CloseRecord& r) {
    const ShiftFigures& f = r.figures;
    // Amounts are stored as whole cents and times through storedTime, the forms that record and
    // drawer_session read back.
    drawer_sql::run(
        db,
        QStringLiteral(
            "INSERT INTO caixa_fechamentos (numero, sessao, terminal, operador, "
            "aberto_em, fechado_em, usuario, fundo, pedidos, vendas, descontos, "
            "acrescimos, recebido_dinheiro, troco, sangrias, suprimentos, motivo) VALUES "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {r.number, f.session.id, f.session.terminal, f.session.operatorName,
         storedTime(f.session.openedAt), storedTime(r.closedAt), r.user, f.session.fund.cents(),
         f.orders, f.sales.cents(), f.discounts.cents(), f.additions.cents(),
         f.cashReceived.cents(), f.changeGiven.cents(), f.withdrawals.cents(), f.deposits.cents(),
         r.reason});
    // One row per means, per deliverer and per commission, each keyed by the close number; record
    // rebuilds the lists from these rows.
    for (const MeansLine& l : f.means)
        drawer_sql::run(db,
                        QStringLiteral("INSERT INTO caixa_contagens (numero, meio, quantidade, "
                                       "esperado, contado) VALUES (?, ?, ?, ?, ?)"),
                        {r.number, l.means, l.orders, l.expected.cents(), l.counted.cents()});
    for (const DelivererLine& d : f.deliverers)
        drawer_sql::run(db,
                        QStringLiteral("INSERT INTO caixa_entregadores (numero, entregador, "
                                       "entregas, a_receber, troco, taxas, esperado, devolvido) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {r.number, d.deliverer, d.deliveries, d.toCollect.cents(), d.change.cents(),
                         d.fees.cents(), d.expectedBack.cents(), d.returned.cents()});
    for (const CommissionLine& c : f.commissions)
        drawer_sql::run(
            db,
            QStringLiteral("INSERT INTO caixa_comissoes (numero, pessoa, tipo, pedidos, "
                           "valor) VALUES (?, ?, ?, ?, ?)"),
            {r.number, c.person, c.kind, c.orders, c.amount.cents()});
    // Setting fechado_em ends the session: openAt finds only sessions where it is null, so after
    // this the terminal can open a new drawer.
    drawer_sql::run(
        db, QStringLiteral("UPDATE caixa_sessoes SET fechado_em = ?, numero = ? WHERE id = ?"),
        {storedTime(r.closedAt), r.number, f.session.id});
}

// Reads a column that holds whole cents back into Money.
Money cents(const QSqlQuery& q, int column) {
    return Money::fromCents(q.value(column).toLongLong());
}

} // namespace

// Strictly greater: a difference equal to the limit passes without a reason.
bool needsReason(const ShiftFigures& figures, Money differenceLimit) {
    return figures.largestDifference() > differenceLimit;
}

CloseRecord save(data::Database& db, qint64 sessionId, const CloseInput& input) {
    CloseRecord r;
    db.writeTransaction([&] {
        // The drawer's row is held until the close is saved: a second
        // close of the same drawer waits and then finds it closed.
        drawer_sql::run(db,
                        QStringLiteral("SELECT id FROM caixa_sessoes WHERE id = ?") +
                            db.dialect().rowLockSuffix(),
                        {sessionId});
        // The session is read only after the lock, so a close that waited behind another sees the
        // drawer already closed and stops here.
        const DrawerSession session = drawer_session::find(db, sessionId);
        if (!session.isOpen())
            throw DrawerError(QStringLiteral("Este caixa já foi fechado (fechamento nº %1).")
                                  .arg(session.closeNumber.value_or(0)));
        // The number is taken before the orders and figures, so the sequence row stays written by
        // this transaction for the rest of it.
        r.number = nextNumber(db);
        // Orders go in before ShiftFigures::ofLinked runs, so the ones taken in here are already
        // in caixa_pedidos when the figures are read.
        takeOrdersIn(db, session);
        r.closedAt = Clock::now();
        r.user = input.user.trimmed();
        r.reason = input.reason.trimmed();
        r.figures = ShiftFigures::ofLinked(db, session, input.counted, input.returned, r.closedAt);
        // The reason check needs the figures, so it comes after them; a reason of only spaces
        // counts as none because it was trimmed above.
        if (r.reason.isEmpty() && needsReason(r.figures, input.differenceLimit))
            throw DrawerError(QStringLiteral("Informe o motivo da diferença no caixa."));
        // Nothing of the close is written until both checks have passed.
        write(db, r);
        // The returned record shows the session as closed, matching what write stored, without
        // reading it back.
        r.figures.session.closedAt = r.closedAt;
        r.figures.session.closeNumber = r.number;
    });
    return r;
}

CloseRecord record(data::Database& db, qint64 number) {
    // The column indexes read below follow this SELECT's order.
    QSqlQuery q = drawer_sql::run(
        db,
        QStringLiteral("SELECT sessao, fechado_em, usuario, motivo, pedidos, vendas, descontos, "
                       "acrescimos, recebido_dinheiro, troco, sangrias, suprimentos FROM "
                       "caixa_fechamentos WHERE numero = ?"),
        {number});
    // An unknown number is a DrawerError, which reprintClose shows in its error box.
    if (!q.next())
        throw DrawerError(QStringLiteral("Fechamento de caixa nº %1 não encontrado.").arg(number));
    CloseRecord r;
    r.number = number;
    r.closedAt = readTime(q.value(1).toString());
    r.user = q.value(2).toString();
    r.reason = q.value(3).toString();
    ShiftFigures& f = r.figures;
    f.session = drawer_session::find(db, q.value(0).toLongLong());
    f.orders = q.value(4).toInt();
    f.sales = cents(q, 5);
    f.discounts = cents(q, 6);
    f.additions = cents(q, 7);
    f.cashReceived = cents(q, 8);
    f.changeGiven = cents(q, 9);
    f.withdrawals = cents(q, 10);
    f.deposits = cents(q, 11);

    // The CASE puts the cash means (ShiftFigures::kCash) first, then the others by name.
    QSqlQuery means = drawer_sql::run(
        db,
        QStringLiteral("SELECT meio, quantidade, esperado, contado FROM caixa_contagens WHERE "
                       "numero = ? ORDER BY CASE WHEN meio = ? THEN 0 ELSE 1 END, meio"),
        {number, ShiftFigures::kCash});
    // The braces fill each line in the order the columns are selected, so the SELECT and the
    // struct must stay aligned.
    while (means.next())
        f.means.append(
            {means.value(0).toString(), means.value(1).toInt(), cents(means, 2), cents(means, 3)});
    QSqlQuery deliverers = drawer_sql::run(
        db,
        QStringLiteral("SELECT entregador, entregas, a_receber, troco, taxas, esperado, devolvido "
                       "FROM caixa_entregadores WHERE numero = ? ORDER BY entregador"),
        {number});
    while (deliverers.next())
        f.deliverers.append({deliverers.value(0).toString(), deliverers.value(1).toInt(),
                             cents(deliverers, 2), cents(deliverers, 3), cents(deliverers, 4),
                             cents(deliverers, 5), cents(deliverers, 6)});
    QSqlQuery commissions = drawer_sql::run(
        db,
        QStringLiteral("SELECT pessoa, tipo, pedidos, valor FROM caixa_comissoes WHERE numero = ? "
                       "ORDER BY tipo, pessoa"),
        {number});
    while (commissions.next())
        f.commissions.append({commissions.value(0).toString(), commissions.value(1).toString(),
                              commissions.value(2).toInt(), cents(commissions, 3)});
    // The audit rows are never changed, so the shift's window reads them as saved.
    f.cancellations = ShiftFigures::ofLinked(db, f.session, {}, {}, r.closedAt).cancellations;
    return r;
}

// With limit 1 only the newest close comes back; an empty list means none has been saved.
QList<qint64> latestNumbers(data::Database& db, int limit) {
    QSqlQuery q = drawer_sql::run(
        db, QStringLiteral("SELECT numero FROM caixa_fechamentos ORDER BY numero DESC LIMIT ?"),
        {limit});
    QList<qint64> out;
    while (q.next())
        out.append(q.value(0).toLongLong());
    return out;
}

} // namespace velkora::drawer::drawer_close
