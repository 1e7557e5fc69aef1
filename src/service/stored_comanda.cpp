/*
 * Direct SQL reads of one stored comanda. lockIfOpen reads its header with the dialect's row-lock
 * suffix and tells whether it is open and of the given kind; lockOpen applies that check to BALCAO
 * comandas and throws when it fails. lines() lists the item lines in stored order, itemSum() adds
 * up their amounts, and isUntouched() tells whether the comanda still holds nothing but its
 * defaults.
 */
#include "service/stored_comanda.h"

#include "data/database.h"
#include "data/dialect.h"
#include "data/sql_query.h"
#include "service/comanda_book.h"
#include "service/service_error.h"
#include "service/stored_money.h"

namespace velkora::service::stored_comanda {

void lockOpen(data::Database& db, double code) {
    // Only comandas of type BALCAO pass; a missing, closed or other-typed comanda is refused as
    // closed.
    if (!lockIfOpen(db, code, QStringLiteral("BALCAO")))
        throw ComandaClosedError(code);
}

bool lockIfOpen(data::Database& db, double code, const QString& kind) {
    data::SqlQuery header(db);
    header.setSql(QStringLiteral("SELECT Fechado, Tipo FROM pedidos WHERE Codigo = :codigo") +
                  db.dialect().rowLockSuffix());
    header.setParam(0, code);
    header.open();
    // A missing row, a Fechado other than "NAO" and a different Tipo all give false; callers
    // cannot tell these cases apart.
    return !header.isEmpty() &&
           header.asString(QStringLiteral("Fechado")) == QLatin1String("NAO") &&
           header.asString(QStringLiteral("Tipo")) == kind;
}

QList<Line> lines(data::Database& db, double code) {
    data::SqlQuery items(db);
    items.setSql(QStringLiteral("SELECT CodProduto, Quantidade, NomeProduto, Valor, ValorTotal, "
                                "Imprime FROM prodpedidos WHERE Codigo = :codigo ORDER BY rid"));
    items.setParam(0, code);
    items.open();
    QList<Line> out;
    out.reserve(items.rowCount());
    for (items.first(); !items.eof(); items.next())
        out.append({items.asDouble(QStringLiteral("CodProduto")),
                    items.asDouble(QStringLiteral("Quantidade")),
                    items.asString(QStringLiteral("NomeProduto")),
                    stored_money::read(items, QStringLiteral("Valor")),
                    stored_money::read(items, QStringLiteral("ValorTotal")),
                    items.asString(QStringLiteral("Imprime"))});
    return out;
}

// Adds the stored ValorTotal amounts; quantities and unit prices are not used. An empty list gives
// a zero Money.
numbers::Money itemSum(const QList<Line>& lines) {
    numbers::Money sum;
    for (const Line& l : lines)
        sum += l.amount;
    return sum;
}

bool isUntouched(data::Database& db, double code) {
    data::SqlQuery q(db);
    q.setSql(QStringLiteral(
        "SELECT Nome, Entregador, Desconto, Acrescimo, "
        "(SELECT COUNT(*) FROM prodpedidos WHERE prodpedidos.Codigo = pedidos.Codigo) AS linhas "
        "FROM pedidos WHERE Codigo = :codigo"));
    q.setParam(0, code);
    q.open();
    // All the conditions must hold: the row exists, it has no item lines, the name is still
    // comanda_book::kConsumer, there is no deliverer, and the discount and addition are zero. A
    // missing row gives false.
    return !q.isEmpty() && q.asInt(QStringLiteral("linhas")) == 0 &&
           q.asString(QStringLiteral("Nome")) == comanda_book::kConsumer &&
           q.asString(QStringLiteral("Entregador")).isEmpty() &&
           stored_money::read(q, QStringLiteral("Desconto")) == numbers::Money() &&
           stored_money::read(q, QStringLiteral("Acrescimo")) == numbers::Money();
}

} // namespace velkora::service::stored_comanda
