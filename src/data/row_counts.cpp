/*
 * Keeps a row count for every numbered table in velkora_row_counts and reads it back. install()
 * creates the count table, on PostgreSQL one trigger function shared by all tables, then for each
 * numbered table its triggers, and then replaces that table's count row with a fresh COUNT(*).
 * Both count() overloads run the same SELECT, ending in the dialect's row-lock suffix, and share
 * readCount(), which binds the table name and turns a missing or negative count into none.
 */
#include "data/row_counts.h"

#include "data/data_error.h"
#include "data/database.h"
#include "data/dialect.h"
#include "data/schema_statement.h"

#include <QSqlError>
#include <QSqlQuery>

namespace velkora::data {

namespace {

// The count table's name, spliced into every statement below.
const QString kCounts = QStringLiteral("velkora_row_counts");

// Two SQLite triggers from one template: %1 table, %2 trigger name suffix, %3 event, %4 count
// table, %5 sign. For pedidos the first reads "pedidos_count_insert AFTER INSERT ON pedidos ...
// row_count + 1 WHERE table_name = 'pedidos'". SQLite triggers fire for each row, so each inserted
// row adds one; IF NOT EXISTS lets install() run again without error.
QStringList sqliteTriggers(const TableDef& t) {
    const QString update = QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_count_%2 AFTER %3 ON %1 "
                                          "BEGIN UPDATE %4 SET row_count = row_count %5 1 "
                                          "WHERE table_name = '%1'; END");
    return {update.arg(t.sqlName, QStringLiteral("insert"), QStringLiteral("INSERT"), kCounts,
                       QStringLiteral("+")),
            update.arg(t.sqlName, QStringLiteral("delete"), QStringLiteral("DELETE"), kCounts,
                       QStringLiteral("-"))};
}

// One function for every table, named by the trigger's table.
QString postgresFunction() {
    // TG_OP picks the change; the triggers below fire it only on INSERT, DELETE or TRUNCATE, so
    // the ELSE branch is the truncate and sets the count to zero. TG_TABLE_NAME lets one function
    // serve every table.
    return QStringLiteral(
               "CREATE OR REPLACE FUNCTION velkora_count_rows() RETURNS trigger "
               "LANGUAGE plpgsql AS $$ BEGIN "
               "IF TG_OP = 'INSERT' THEN "
               "UPDATE %1 SET row_count = row_count + 1 WHERE table_name = TG_TABLE_NAME; "
               "ELSIF TG_OP = 'DELETE' THEN "
               "UPDATE %1 SET row_count = row_count - 1 WHERE table_name = TG_TABLE_NAME; "
               "ELSE UPDATE %1 SET row_count = 0 WHERE table_name = TG_TABLE_NAME; "
               "END IF; RETURN NULL; END $$")
        .arg(kCounts);
}

QStringList postgresTriggers(const TableDef& t) {
    // Insert and delete fire per row; truncate fires once per statement, the only level PostgreSQL
    // allows for TRUNCATE triggers.
    return {QStringLiteral("CREATE OR REPLACE TRIGGER %1_count_rows AFTER INSERT OR DELETE ON %1 "
                           "FOR EACH ROW EXECUTE FUNCTION velkora_count_rows()")
                .arg(t.sqlName),
            QStringLiteral("CREATE OR REPLACE TRIGGER %1_count_truncate AFTER TRUNCATE ON %1 "
                           "FOR EACH STATEMENT EXECUTE FUNCTION velkora_count_rows()")
                .arg(t.sqlName)};
}

} // namespace

void RowCounts::install(QSqlDatabase db, const Dialect& dialect) {
    const bool lite = dialect.isSqlite();
    // SQLite takes TEXT; PostgreSQL gets VARCHAR(64) for the key.
    runSchemaStatement(
        db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (table_name %2 PRIMARY KEY, "
                           "row_count BIGINT NOT NULL)")
                .arg(kCounts, lite ? QStringLiteral("TEXT") : QStringLiteral("VARCHAR(64)")));
    // The function must exist before the triggers name it.
    if (!lite)
        runSchemaStatement(db, postgresFunction());
    for (const TableDef& t : Schema::tables()) {
        if (!t.isNumbered())
            continue;
        // The triggers first: on PostgreSQL creating one locks out writers
        // until the transaction ends, so the count below stays right.
        for (const QString& trigger : lite ? sqliteTriggers(t) : postgresTriggers(t))
            runSchemaStatement(db, trigger);
        // Deleting first makes a second install() replace the count instead of clashing with the
        // primary key on table_name.
        runSchemaStatement(
            db, QStringLiteral("DELETE FROM %1 WHERE table_name = '%2'").arg(kCounts, t.sqlName));
        runSchemaStatement(
            db, QStringLiteral("INSERT INTO %1 (table_name, row_count) SELECT '%2', COUNT(*) "
                               "FROM %2")
                    .arg(kCounts, t.sqlName));
    }
}

namespace {

QString countSql(const Dialect& dialect) {
    return QStringLiteral("SELECT row_count FROM %1 WHERE table_name = ?%2")
        .arg(kCounts, dialect.rowLockSuffix());
}

// A failed statement throws; no row means no count kept. finish() frees the result so the same
// prepared statement can run again.
std::optional<qint64> readCount(QSqlQuery& q, const TableDef& table) {
    q.bindValue(0, table.sqlName);
    if (!q.exec())
        throw DataError(q.lastError().text());
    const std::optional<qint64> n =
        q.next() ? std::optional<qint64>(q.value(0).toLongLong()) : std::nullopt;
    q.finish();
    if (!n || *n < 0)
        return std::nullopt; // a negative count is never right: count the table instead
    return n;
}

} // namespace

std::optional<qint64> RowCounts::count(QSqlDatabase db, const Dialect& dialect,
                                       const TableDef& table) {
    // A fresh statement, prepared on each call.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(countSql(dialect));
    return readCount(q, table);
}

std::optional<qint64> RowCounts::count(Database& db, const TableDef& table) {
    QSqlError error;
    // The connection's kept statement for this text; a failed prepare throws with the driver's
    // error text.
    const Statement q = db.statements().prepared(countSql(db.dialect()), &error);
    if (!q)
        throw DataError(error.text());
    return readCount(*q, table);
}

} // namespace velkora::data
