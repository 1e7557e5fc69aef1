#pragma once

#include "data/schema.h"

#include <QSqlError>
#include <QString>
#include <QVariant>
#include <memory>

class QSqlQuery;

namespace velkora::data {

// Everything that differs between SQLite and PostgreSQL, in one place.
// The rest of the program writes SQL that both engines accept.
class Dialect {
public:
    enum class Engine { Sqlite, Postgres };

    explicit Dialect(Engine engine) : m_engine(engine) {}

    Engine engine() const { return m_engine; }
    bool isSqlite() const { return m_engine == Engine::Sqlite; }

    // Column type of a field in CREATE TABLE.
    QString columnType(const FieldDef& field) const;
    // The hidden row id column's definition.
    QString rowIdDefinition() const;
    // CREATE TABLE text for a table (TEMP for per-connection tables).
    QString createTable(const TableDef& table) const;
    QStringList createIndexes(const TableDef& table) const;

    // Values as stored: dates as ISO text in SQLite (so ranges compare as
    // dates), times as "HH:mm:ss", booleans as 0/1; native types on PostgreSQL.
    QVariant toDb(const FieldDef& field, const QVariant& value) const;
    QVariant fromDb(const FieldDef& field, const QVariant& value) const;

    // One term of an ORDER BY on a column: empty values (NULL) come before
    // every value, and last when descending, on both engines.
    QString orderTerm(const QString& column, bool descending) const;

    // The statement that opens a write transaction.
    QString beginWrite() const;
    // INSERT ... with the row id of the new row returned by the statement or
    // read afterwards through lastRowId().
    QString insertSuffix() const; // " RETURNING rid" on PostgreSQL, empty on SQLite
    qint64 lastRowId(QSqlQuery& query) const;

    bool isUniqueViolation(const QSqlError& error) const;

private:
    Engine m_engine;
};

} // namespace velkora::data
