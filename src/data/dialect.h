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
    QStringList dropIndexes(const TableDef& table) const;

    // Values as stored: dates as ISO text in SQLite (so ranges compare as
    // dates), times as "HH:mm:ss", booleans as 0/1; native types on PostgreSQL.
    QVariant toDb(const FieldDef& field, const QVariant& value) const;
    QVariant fromDb(const FieldDef& field, const QVariant& value) const;
    // A value bound to a parameter of the program's own SQL, where no field
    // says its kind: dates, times and truth values as the store keeps them,
    // an empty text as an empty text (not NULL). Dates reach SQL only as
    // dates: a text written like a date is read in Brazilian order
    // ("01/03/2024", "1/3/2024") or as "2024-03-01", and bound as that
    // date; any other text written like a date ("03/15/2024", "1/3/24",
    // "31/02/2024") throws DataError.
    QVariant toDbParameter(const QVariant& value) const;

    // One term of an ORDER BY on a column: empty values (NULL) come before
    // every value, and last when descending, on both engines.
    QString orderTerm(const QString& column, bool descending) const;

    // The hour of the day (0 to 23) of a time column, as an integer
    // expression; NULL for an empty time.
    QString hourOf(const QString& column) const;

    // The rows a probe for the first rows of a view picks from: the table,
    // narrowed by `where` when given. PostgreSQL is made to narrow first,
    // with the index that serves the condition, and to order only the rows
    // found; left to itself it walks the index of the order (the primary
    // key, say) from its start when it expects the condition's rows to come
    // early, and discards every row before them. columns are the columns
    // the probe reads and orders by (the narrowed rows carry those only).
    // When an index holds the narrowed rows as one range already in the
    // probe's order (inIndexOrder), the rows are read from the table as they
    // come: the server takes that index whatever values the statement is
    // run with, so it keeps one plan for it instead of planning every run.
    QString probeSource(const QString& table, const QString& where, const QString& columns,
                        bool inIndexOrder = false) const;

    // A test that a text column begins with `text` (not empty): as
    // case-sensitive as "=", every character taken for itself, an empty
    // (NULL) column never beginning with anything; negated, its opposite,
    // empty columns included. SQL with a "?" for each of `values`, in order.
    // SQLite compares bytes, so the test is the index range from the text
    // up to the next text of its length (a range its index serves); on
    // PostgreSQL, whose order follows the language's collation, it is the
    // "begins with" operator (served by an index on a "C" database).
    struct Prefix {
        QString sql;
        QVariantList values;
    };
    Prefix prefixTest(const QString& column, const QString& text, bool negate) const;

    // The statement that opens a write transaction.
    QString beginWrite() const;
    // Ends a SELECT that locks the rows it reads until the write transaction
    // ends (" FOR UPDATE" on PostgreSQL; SQLite's write transaction already
    // holds the whole database).
    QString rowLockSuffix() const;
    // INSERT ... with the row id of the new row returned by the statement or
    // read afterwards through lastRowId().
    QString insertSuffix() const; // " RETURNING rid" on PostgreSQL, empty on SQLite
    qint64 lastRowId(QSqlQuery& query) const;

    bool isUniqueViolation(const QSqlError& error) const;
    // True when a statement gave up waiting for a row another terminal
    // holds (PostgreSQL's lock_timeout).
    bool isLockTimeout(const QSqlError& error) const;

private:
    Engine m_engine;
};

} // namespace velkora::data
