/*
 * Reads the consumed-products rows with one grouped query. Dates go through the database's dialect
 * both when binding the period and when reading each row's date.
 */
#include "cash/consumed_products.h"

#include "data/data_error.h"
#include "data/dialect.h"
#include "data/schema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace velkora::cash {

QList<ConsumedProduct> consumedProducts(data::Database& db, const QDate& start, const QDate& end) {
    const data::TableDef& items = data::Schema::table(QStringLiteral("prodpedidos"));
    const data::FieldDef& date = *items.field(QStringLiteral("Data"));
    const data::Dialect& dialect = db.dialect();
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    // The binds and exec run only after prepare succeeds, through && and the comma operator. ran
    // is false if either prepare or exec fails, and both cases throw with the engine's error text.
    const bool ran =
        q.prepare(QStringLiteral("SELECT data, nomeproduto, SUM(quantidade) FROM prodpedidos "
                                 "WHERE data >= ? AND data <= ? GROUP BY data, nomeproduto "
                                 "ORDER BY %1, %2")
                      .arg(dialect.orderTerm(QStringLiteral("data"), false),
                           dialect.orderTerm(QStringLiteral("nomeproduto"), false))) &&
        (q.bindValue(0, dialect.toDb(date, start)), q.bindValue(1, dialect.toDb(date, end)),
         q.exec());
    if (!ran)
        throw data::DataError(QStringLiteral("Não foi possível ler os produtos consumidos."),
                              q.lastError().text());
    QList<ConsumedProduct> out;
    // Sums are read as doubles, so fractional quantities are kept.
    while (q.next())
        out.append({dialect.fromDb(date, q.value(0)).toDate(), q.value(1).toString(),
                    q.value(2).toDouble()});
    return out;
}

} // namespace velkora::cash
