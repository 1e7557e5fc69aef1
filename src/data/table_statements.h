#pragma once

#include "data/filter_expression.h"
#include "data/statement_cache.h"

#include <QSqlQuery>
#include <QString>

namespace velkora::data {

class Database;
class Dialect;

// The statements of the cursors on one table, from their connection's
// cache (prepared once per connection, whichever cursor ran them first),
// with the binding and running every statement of a cursor shares.
// Failures throw DataError naming the table.
class TableStatements {
public:
    TableStatements(const QString& tableName, Database& db);

    Statement prepared(const QString& sql);
    // Binds the values in order, dates, times and truth values as the store
    // keeps them.
    void bind(QSqlQuery& q, const QList<SqlValue>& values) const;
    // Runs q; on failure finishes it and throws "Erro ao <what> a tabela ...".
    void run(QSqlQuery& q, const QString& what) const;

    const Dialect& dialect() const { return *m_dialect; }

private:
    QString m_tableName;
    Database* m_db;
    const Dialect* m_dialect;
};

// A value as bound to a statement: an empty text stays an empty text (a null
// QString would be bound as NULL).
QVariant bindable(QVariant value);

} // namespace velkora::data
