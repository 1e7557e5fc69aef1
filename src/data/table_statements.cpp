/*
 * Gives the cursors of one table their statements from the connection's StatementCache, binds
 * values through the dialect's conversion, and runs them. Each failure becomes a DataError that
 * names the table. prepared comes first; bind and then run work on the QSqlQuery that the lease
 * holds.
 */
#include "data/table_statements.h"

#include "data/data_error.h"
#include "data/database.h"
#include "data/dialect.h"

#include <QSqlError>

namespace velkora::data {

QVariant bindable(QVariant value) {
    // Only a null QString is changed, into an empty one, so an empty text field is stored as ""
    // and not as NULL. Every other value passes through unchanged, including a null of any other
    // type.
    if (value.userType() == QMetaType::QString && value.toString().isNull())
        value = QString(QLatin1String(""));
    return value;
}

TableStatements::TableStatements(const QString& tableName, Database& db)
    : m_tableName(tableName), m_db(&db), m_dialect(&db.dialect()) {}

Statement TableStatements::prepared(const QString& sql) {
    // Checked first, so a closed connection gets a message naming the table instead of a prepare
    // error.
    if (!m_db->sql().isOpen())
        throw DataError(
            QStringLiteral("O banco de dados não está aberto (tabela %1).").arg(m_tableName));
    QSqlError error;
    Statement q = m_db->statements().prepared(sql, &error);
    // An empty lease means the cache could not prepare the statement. The message carries the
    // engine's text and the SQL itself.
    if (!q)
        throw DataError(QStringLiteral("Erro no banco de dados (tabela %1): %2\n%3")
                            .arg(m_tableName, error.text(), sql));
    return q;
}

void TableStatements::bind(QSqlQuery& q, const QList<SqlValue>& values) const {
    for (qsizetype i = 0; i < values.size(); ++i) {
        const SqlValue& v = values.at(i);
        // Binding is by position: values[i] goes to placeholder i. A value with a field is first
        // converted by the dialect's toDb into the store's form; a value without one is bound as
        // given.
        q.bindValue(int(i), bindable(v.field ? m_dialect->toDb(*v.field, v.value) : v.value));
    }
}

void TableStatements::run(QSqlQuery& q, const QString& what) const {
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        const QString text = error.text();
        // The error is copied before finish, which ends the statement's active result so the
        // failed run keeps no read open.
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
