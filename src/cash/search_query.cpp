/*
 * Runs SELECT statements restricted by a CashSearch's order condition. The condition's SQL text is
 * substituted into the caller's pattern, and its values are bound as parameters. It also supplies
 * the join used for item lines and converts stored money into cents.
 */
#include "cash/search_query.h"

#include "data/data_error.h"
#include "data/dialect.h"
#include "numbers/money.h"

#include <QSqlError>

namespace velkora::cash {

QSqlQuery runSearchQuery(data::Database& db, const QString& pattern, const CashSearch& search) {
    const data::Dialect& dialect = db.dialect();
    const data::SqlFragment condition = orderCondition(search).toSql(dialect);
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    // Only "%1" in the pattern is replaced, and the condition's values are bound by position in
    // the order the fragment lists them.
    if (!q.prepare(pattern.arg(condition.sql)))
        throw data::DataError(QStringLiteral("Não foi possível ler o movimento do caixa."),
                              q.lastError().text());
    for (qsizetype i = 0; i < condition.values.size(); ++i) {
        const data::SqlValue& v = condition.values.at(i);
        // A value tied to a schema field goes through the dialect's conversion; any other value is
        // bound as it is.
        q.bindValue(int(i), v.field ? dialect.toDb(*v.field, v.value) : v.value);
    }
    if (!q.exec())
        throw data::DataError(QStringLiteral("Não foi possível ler o movimento do caixa."),
                              q.lastError().text());
    return q;
}

QString periodLines() {
    // The "%1" here is deliberate. When a caller substitutes this text into its own "%1", the
    // inserted placeholder is left for runSearchQuery to fill.
    return QStringLiteral("(SELECT codigo FROM pedidos WHERE %1) AS p "
                          "JOIN prodpedidos AS i ON i.codigo = p.codigo");
}

qint64 toCents(const QVariant& reais) {
    // A null column counts as 0 cents. Otherwise the float of reais goes through Money, so 12.5
    // becomes 1250 cents.
    return reais.isNull() ? 0 : numbers::Money::fromDouble(reais.toDouble()).cents();
}

} // namespace velkora::cash
