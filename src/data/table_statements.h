#pragma once

#include "data/filter_expression.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <map>
#include <memory>

namespace velkora::data {

class Dialect;

// The prepared statements of one cursor on one table, kept per SQL text
// while the cursor is open, with the binding and running every statement of
// the cursor shares. Failures throw DataError naming the table.
class TableStatements {
public:
    TableStatements(const QString& tableName, const Dialect& dialect);

    // Statements are prepared on this connection; a default QSqlDatabase
    // (on close) drops them all.
    void setConnection(QSqlDatabase db);
    void clear() { m_statements.clear(); }

    QSqlQuery& prepared(const QString& sql);
    // Binds the values in order, dates, times and truth values as the store
    // keeps them.
    void bind(QSqlQuery& q, const QList<SqlValue>& values) const;
    // Runs q; on failure finishes it and throws "Erro ao <what> a tabela ...".
    void run(QSqlQuery& q, const QString& what) const;

    const Dialect& dialect() const { return *m_dialect; }

private:
    QString m_tableName;
    const Dialect* m_dialect;
    QSqlDatabase m_sql;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
};

// A value as bound to a statement: an empty text stays an empty text (a null
// QString would be bound as NULL).
QVariant bindable(QVariant value);

} // namespace velkora::data
