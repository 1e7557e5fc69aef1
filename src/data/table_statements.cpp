#include "data/table_statements.h"

#include "data/data_error.h"
#include "data/dialect.h"

#include <QSqlError>

namespace velkora::data {

namespace {
// Distinct statements kept prepared per cursor.
constexpr size_t kStatementCacheLimit = 64;
} // namespace

QVariant bindable(QVariant value) {
    if (value.userType() == QMetaType::QString && value.toString().isNull())
        value = QString(QLatin1String(""));
    return value;
}

TableStatements::TableStatements(const QString& tableName, const Dialect& dialect)
    : m_tableName(tableName), m_dialect(&dialect) {}

void TableStatements::setConnection(QSqlDatabase db) {
    m_statements.clear();
    m_sql = db;
}

QSqlQuery& TableStatements::prepared(const QString& sql) {
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return *it->second;
    if (m_statements.size() >= kStatementCacheLimit)
        m_statements.clear();
    auto q = std::make_unique<QSqlQuery>(m_sql);
    q->setForwardOnly(true);
    if (!q->prepare(sql))
        throw DataError(QStringLiteral("Erro no banco de dados (tabela %1): %2\n%3")
                            .arg(m_tableName, q->lastError().text(), sql));
    return *m_statements.emplace(sql, std::move(q)).first->second;
}

void TableStatements::bind(QSqlQuery& q, const QList<SqlValue>& values) const {
    for (qsizetype i = 0; i < values.size(); ++i) {
        const SqlValue& v = values.at(i);
        q.bindValue(int(i), bindable(v.field ? m_dialect->toDb(*v.field, v.value) : v.value));
    }
}

void TableStatements::run(QSqlQuery& q, const QString& what) const {
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        const QString text = error.text();
        q.finish();
        if (dialect().isLockTimeout(error))
            throw DataError(QStringLiteral("O registro está em uso em outro terminal (tabela %1). "
                                           "Tente de novo em alguns instantes.")
                                .arg(m_tableName),
                            text);
        throw DataError(QStringLiteral("Erro ao %1 a tabela %2: %3").arg(what, m_tableName, text));
    }
}

} // namespace velkora::data
