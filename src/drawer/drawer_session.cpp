/*
 * Opens drawer sessions, looks them up, records withdrawals and additions, and attaches orders to
 * a terminal's open drawer. Every session query selects kColumns and turns the row into a
 * DrawerSession through read, so the two must keep the same column order. A session is open while
 * fechado_em is null; open refuses a second one at the same terminal, and move refuses a closed
 * session. Times go to the database through storedTime and come back through readTime.
 */
#include "drawer/drawer_session.h"

#include "base/clock.h"
#include "data/database.h"
#include "data/dialect.h"
#include "drawer/drawer_error.h"
#include "drawer/drawer_sql.h"

#include <QSqlQuery>
#include <algorithm>

namespace velkora::drawer {

// The same words are stored in caixa_movimentos.tipo and read back by movements.
QString DrawerMovement::kindText(Kind kind) {
    return kind == Kind::Withdrawal ? QStringLiteral("SANGRIA") : QStringLiteral("SUPRIMENTO");
}

namespace drawer_session {

namespace {

// Ends with "FROM caixa_sessoes " and its trailing space, so callers append a WHERE clause
// directly.
const QString kColumns = QStringLiteral(
    "id, terminal, operador, aberto_em, desde, fundo, fechado_em, numero FROM caixa_sessoes ");

// Indexes 0 to 7 follow kColumns. Null fechado_em and numero leave closedAt and closeNumber empty
// for a session still open.
DrawerSession read(const QSqlQuery& q) {
    DrawerSession s;
    s.id = q.value(0).toLongLong();
    s.terminal = q.value(1).toString();
    s.operatorName = q.value(2).toString();
    s.openedAt = readTime(q.value(3).toString());
    s.since = QDate::fromString(q.value(4).toString(), Qt::ISODate);
    s.fund = Money::fromCents(q.value(5).toLongLong());
    if (!q.value(6).isNull())
        s.closedAt = readTime(q.value(6).toString());
    if (!q.value(7).isNull())
        s.closeNumber = q.value(7).toLongLong();
    return s;
}

QString alreadyOpen(const QString& terminal) {
    return QStringLiteral("Já existe um caixa aberto no terminal %1.").arg(terminal);
}

} // namespace

// Fixed width and zero-padded, so stored times sort as text in time order, which the
// MAX(fechado_em) in open relies on; seconds are kept, milliseconds and the time zone are not.
QString storedTime(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Text not in this exact format gives an invalid QDateTime.
QDateTime readTime(const QString& stored) {
    return QDateTime::fromString(stored, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

DrawerSession open(data::Database& db, const QString& terminal, const QString& operatorName,
                   Money fund, const QDate& businessDate) {
    // Terminal and operator are trimmed before the checks and before storing, so " 01 " and "01"
    // are the same terminal.
    const QString where = terminal.trimmed();
    const QString who = operatorName.trimmed();
    if (where.isEmpty())
        throw DrawerError(QStringLiteral("Informe o terminal do caixa."));
    if (who.isEmpty())
        throw DrawerError(QStringLiteral("Informe o operador do caixa."));
    // A zero fund is allowed; only negative funds are refused.
    if (fund < Money())
        throw DrawerError(QStringLiteral("O fundo de troco não pode ser negativo."));
    if (!businessDate.isValid())
        throw DrawerError(QStringLiteral("Data do movimento inválida."));
    DrawerSession s;
    db.writeTransaction([&] {
        if (openAt(db, where))
            throw DrawerError(alreadyOpen(where));
        s.terminal = where;
        s.operatorName = who;
        s.openedAt = Clock::now();
        s.fund = fund;
        s.since = businessDate;
        const QVariant lastClose =
            drawer_sql::value(db, QStringLiteral("SELECT MAX(fechado_em) FROM caixa_sessoes"));
        // Example: with business date the 10th and last close on the 5th, since becomes the 9th,
        // the later of the 5th and the day before. A last close on the 9th also gives the 9th; a
        // last close on the 10th or later keeps the 10th.
        if (!lastClose.isNull()) {
            const QDate closedOn = readTime(lastClose.toString()).date();
            // Orders closed since the last close, up to the day before:
            // what closed while the drawer was not in use stays out.
            if (closedOn.isValid() && closedOn < s.since)
                s.since = std::max(closedOn, businessDate.addDays(-1));
        }
        try {
            // SQLite gets no RETURNING clause; lastRowId is given the query in both cases to read
            // the new id.
            QSqlQuery q = drawer_sql::run(
                db,
                QStringLiteral("INSERT INTO caixa_sessoes (terminal, operador, aberto_em, desde, "
                               "fundo) VALUES (?, ?, ?, ?, ?)") +
                    (db.dialect().isSqlite() ? QString() : QStringLiteral(" RETURNING id")),
                {s.terminal, s.operatorName, storedTime(s.openedAt), s.since.toString(Qt::ISODate),
                 s.fund.cents()});
            s.id = db.dialect().lastRowId(q);
        } catch (const data::DuplicateKeyError& e) {
            // Another program opened one at this terminal since the check.
            throw DrawerError(alreadyOpen(where), e.detail());
        }
    });
    return s;
}

std::optional<DrawerSession> openAt(data::Database& db, const QString& terminal) {
    // Only the first open row is read.
    QSqlQuery q = drawer_sql::run(db,
                                  QStringLiteral("SELECT ") + kColumns +
                                      QStringLiteral("WHERE terminal = ? AND fechado_em IS NULL"),
                                  {terminal.trimmed()});
    if (!q.next())
        return std::nullopt;
    return read(q);
}

DrawerSession find(data::Database& db, qint64 id) {
    QSqlQuery q = drawer_sql::run(
        db, QStringLiteral("SELECT ") + kColumns + QStringLiteral("WHERE id = ?"), {id});
    if (!q.next())
        throw DrawerError(QStringLiteral("Caixa não encontrado."));
    return read(q);
}

DrawerMovement move(data::Database& db, qint64 sessionId, DrawerMovement::Kind kind, Money amount,
                    const QString& reason, const QString& user) {
    const QString what = kind == DrawerMovement::Kind::Withdrawal ? QStringLiteral("da sangria")
                                                                  : QStringLiteral("do suprimento");
    // Zero and negative amounts are refused before any database work.
    if (amount <= Money())
        throw DrawerError(QStringLiteral("O valor %1 deve ser maior que zero.").arg(what));
    // The moment is taken before the transaction, so the returned movement and the stored row
    // carry the same time.
    DrawerMovement m{kind, amount, reason.trimmed(), user.trimmed(), Clock::now()};
    db.writeTransaction([&] {
        // The session is reread inside the transaction, so a close saved in the meantime makes the
        // movement fail.
        if (!find(db, sessionId).isOpen())
            throw DrawerError(QStringLiteral("Este caixa já foi fechado."));
        drawer_sql::run(db,
                        QStringLiteral("INSERT INTO caixa_movimentos (sessao, tipo, valor, motivo, "
                                       "usuario, momento) VALUES (?, ?, ?, ?, ?, ?)"),
                        {sessionId, DrawerMovement::kindText(kind), amount.cents(), m.reason,
                         m.user, storedTime(m.at)});
    });
    return m;
}

QList<DrawerMovement> movements(data::Database& db, qint64 sessionId) {
    QSqlQuery q =
        drawer_sql::run(db,
                        QStringLiteral("SELECT tipo, valor, motivo, usuario, momento FROM "
                                       "caixa_movimentos WHERE sessao = ? ORDER BY id"),
                        {sessionId});
    QList<DrawerMovement> out;
    while (q.next())
        out.append({q.value(0).toString() == QLatin1String("SANGRIA")
                        ? DrawerMovement::Kind::Withdrawal
                        : DrawerMovement::Kind::Addition,
                    Money::fromCents(q.value(1).toLongLong()), q.value(2).toString(),
                    q.value(3).toString(), readTime(q.value(4).toString())});
    return out;
}

// With no open drawer at the terminal the order stays unattached; takeOrdersIn picks it up at a
// later close once it is closed and dated on or after that session's since date.
void attachOrder(data::Database& db, const QString& terminal, double orderCode) {
    db.writeTransaction([&] {
        const std::optional<DrawerSession> s = openAt(db, terminal);
        if (!s)
            return;
        // ON CONFLICT keeps the order with the first drawer it was attached to.
        drawer_sql::run(
            db,
            QStringLiteral("INSERT INTO caixa_pedidos (pedido, sessao) VALUES (?, ?) ON "
                           "CONFLICT (pedido) DO NOTHING"),
            {orderCode, s->id});
    });
}

} // namespace drawer_session
} // namespace velkora::drawer
