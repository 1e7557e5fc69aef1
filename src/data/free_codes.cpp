/*
 * Keeps, for each numbered table, its free key codes as ranges from lo to hi in one shared table,
 * so the lowest unused code can be found with one query. install creates that table, adds triggers
 * that update the ranges whenever a row's key is inserted, deleted or changed, then rebuilds each
 * table's ranges from its current keys. Ranges are disjoint and keyed by table and hi, and the
 * highest one reaches kUnbounded. firstFrom reads them back.
 */
#include "data/free_codes.h"

#include "data/data_error.h"
#include "data/database.h"
#include "data/dialect.h"
#include "data/schema_statement.h"

#include <QSqlError>
#include <QSqlQuery>

namespace velkora::data {

namespace {

// Shared by all numbered tables; rows are told apart by table_name.
const QString kRanges = QStringLiteral("velkora_free_codes");

// Formatted with no decimals, so the bound appears in SQL as a whole number.
QString unbounded() {
    return QString::number(FreeCodes::kUnbounded, 'f', 0);
}

// Uses the first primary key field: its column when the table defines that field, otherwise the
// key name in lower case.
QString keyColumn(const TableDef& t) {
    const FieldDef* key = t.field(t.primaryKey.constFirst());
    return key ? key->column() : t.primaryKey.constFirst().toLower();
}

// A code the ranges keep: whole, from 1 up to kUnbounded.
QString kept(const QString& code, bool lite) {
    // SQLite compares the value with its integer cast and PostgreSQL with its truncation, so 7 is
    // kept while 7.5 and 0 are not; codes outside the test are never tracked.
    const QString whole = lite ? QStringLiteral("%1 = CAST(%1 AS INTEGER)")
                               : QStringLiteral("%1::float8 = trunc(%1::float8)");
    return QStringLiteral("(%1 >= 1 AND %1 < %2 AND %3)").arg(code, unbounded(), whole.arg(code));
}

// The range at or above a code: the one holding it, if any holds it.
QString rangeAbove(const QString& table, const QString& code, const QString& column) {
    // Ranges are disjoint, so the one with the smallest hi at or above code holds code whenever
    // any range does; otherwise it lies wholly above code.
    return QStringLiteral("(SELECT %4 FROM %1 WHERE table_name = '%2' AND hi >= %3 "
                          "ORDER BY hi LIMIT 1)")
        .arg(kRanges, table, code, column);
}

// `code` was taken: the range holding it is split around it.
QStringList taken(const QString& table, const QString& code) {
    // With range [5, 20] and 9 taken, the insert adds [5, 8] and the update turns [5, 20] into
    // [10, 20]. Taking 20 from [20, 20] leaves lo 21 above hi, and the delete removes that row.
    // The insert must run before the update changes lo. A code held by no range matches none of
    // these rows.
    const QString holder = rangeAbove(table, code, QStringLiteral("hi"));
    return {
        QStringLiteral("INSERT INTO %1 (table_name, lo, hi) SELECT table_name, lo, %3 - 1 FROM %1 "
                       "WHERE table_name = '%2' AND hi = %4 AND lo < %3")
            .arg(kRanges, table, code, holder),
        QStringLiteral("UPDATE %1 SET lo = %3 + 1 WHERE table_name = '%2' AND hi = %4 AND lo <= %3")
            .arg(kRanges, table, code, holder),
        QStringLiteral("DELETE FROM %1 WHERE table_name = '%2' AND hi = %3 AND lo > hi")
            .arg(kRanges, table, code)};
}

// `code` became free: joined to the ranges just below and just above it.
QStringList freed(const QString& table, const QString& code, bool lite) {
    // With free ranges [3, 4] and [6, 9] and 5 freed, the first update turns [6, 9] into [3, 9].
    // The delete then drops [3, 4], since the range above now starts at or below 5. The growing
    // update finds no range ending at 4, and the insert is skipped. With neither neighbour free,
    // only the insert runs and adds [5, 5]. Each subquery is evaluated again after the statements
    // before it.
    const QString above = rangeAbove(table, code, QStringLiteral("hi"));
    const QString aboveLo = rangeAbove(table, code, QStringLiteral("lo"));
    // COALESCE falls back to this when no range lies above the code, so the insert runs; each
    // engine spells false its own way.
    const QString no = lite ? QStringLiteral("0") : QStringLiteral("false");
    return {
        // The range starting just above now starts at the range just below, or at the code.
        QStringLiteral("UPDATE %1 SET lo = COALESCE((SELECT b.lo FROM %1 b WHERE b.table_name = "
                       "'%2' AND b.hi = %3 - 1), %3) WHERE table_name = '%2' AND hi = %4 AND "
                       "lo = %3 + 1")
            .arg(kRanges, table, code, above),
        // The range just below, when it was joined to the one above.
        QStringLiteral("DELETE FROM %1 WHERE table_name = '%2' AND hi = %3 - 1 AND %4 <= %3")
            .arg(kRanges, table, code, aboveLo),
        // Otherwise the range just below grows by the code.
        QStringLiteral("UPDATE %1 SET hi = %3 WHERE table_name = '%2' AND hi = %3 - 1")
            .arg(kRanges, table, code),
        // Neither neighbour free: the code alone.
        QStringLiteral("INSERT INTO %1 (table_name, lo, hi) SELECT '%2', %3, %3 "
                       "WHERE NOT COALESCE(%4 <= %3, %5)")
            .arg(kRanges, table, code, aboveLo, no)};
}

// One trigger body whose statements run in list order.
QString joined(const QStringList& statements) {
    return statements.join(QStringLiteral("; ")) + QLatin1Char(';');
}

// Four triggers: an insert takes the new code, a delete frees the old one, and a change of the key
// column frees the old code and takes the new one. Each fires only when the code passes kept, and
// the update pair only when the key really changed; IS NOT treats two NULLs as equal.
QStringList sqliteTriggers(const TableDef& t) {
    const QString k = keyColumn(t);
    const QString oldCode = QStringLiteral("OLD.") + k;
    const QString newCode = QStringLiteral("NEW.") + k;
    const QString trigger = QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS %1_free_%2 AFTER %3 ON %1 WHEN %4 BEGIN %5 END");
    const QString changed = QStringLiteral(" AND OLD.%1 IS NOT NEW.%1").arg(k);
    return {trigger.arg(t.sqlName, QStringLiteral("insert"), QStringLiteral("INSERT"),
                        kept(newCode, true), joined(taken(t.sqlName, newCode))),
            trigger.arg(t.sqlName, QStringLiteral("delete"), QStringLiteral("DELETE"),
                        kept(oldCode, true), joined(freed(t.sqlName, oldCode, true))),
            trigger.arg(t.sqlName, QStringLiteral("update_old"), QStringLiteral("UPDATE OF ") + k,
                        kept(oldCode, true) + changed, joined(freed(t.sqlName, oldCode, true))),
            trigger.arg(t.sqlName, QStringLiteral("update_new"), QStringLiteral("UPDATE OF ") + k,
                        kept(newCode, true) + changed, joined(taken(t.sqlName, newCode)))};
}

// Used on TRUNCATE: every code from 1 up is free again.
QString fullRange(const QString& table) {
    return QStringLiteral("DELETE FROM %1 WHERE table_name = '%2'; INSERT INTO %1 (table_name, lo, "
                          "hi) VALUES ('%2', 1, %3);")
        .arg(kRanges, table, unbounded());
}

// One function handles every operation, called by a row trigger for inserts, deletes and key
// changes and by a statement trigger for TRUNCATE. On an update it frees the old code before
// taking the new one. PostgreSQL ignores the result of AFTER triggers, so the function returns
// NULL.
QStringList postgresTriggers(const TableDef& t) {
    const QString k = keyColumn(t);
    const QString oldCode = QStringLiteral("OLD.") + k;
    const QString newCode = QStringLiteral("NEW.") + k;
    const QString function = QStringLiteral("velkora_free_codes_%1").arg(t.sqlName);
    return {QStringLiteral(
                "CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "IF TG_OP = 'TRUNCATE' THEN %2 RETURN NULL; END IF; "
                "IF TG_OP = 'DELETE' OR (TG_OP = 'UPDATE' AND OLD.%3 IS DISTINCT FROM NEW.%3) THEN "
                "IF %4 THEN %5 END IF; END IF; "
                "IF TG_OP = 'INSERT' OR (TG_OP = 'UPDATE' AND OLD.%3 IS DISTINCT FROM NEW.%3) THEN "
                "IF %6 THEN %7 END IF; END IF; "
                "RETURN NULL; END $$")
                .arg(function, fullRange(t.sqlName), k, kept(oldCode, false),
                     joined(freed(t.sqlName, oldCode, false)), kept(newCode, false),
                     joined(taken(t.sqlName, newCode))),
            QStringLiteral(
                "CREATE OR REPLACE TRIGGER %1_free_codes AFTER INSERT OR DELETE OR UPDATE OF "
                "%2 ON %1 FOR EACH ROW EXECUTE FUNCTION %3()")
                .arg(t.sqlName, k, function),
            QStringLiteral("CREATE OR REPLACE TRIGGER %1_free_truncate AFTER TRUNCATE ON %1 "
                           "FOR EACH STATEMENT EXECUTE FUNCTION %2()")
                .arg(t.sqlName, function)};
}

// The gaps between the table's kept codes, then the range above the highest.
QStringList fill(const TableDef& t, bool lite) {
    // With kept codes 2, 3 and 7, LAG gives previous codes 0, 2 and 3, with 0 as the default
    // before the first. Rows where c exceeds prev + 1 give [1, 1] and [4, 6], and the last insert
    // adds [8, unbounded]. An empty table gives only [1, unbounded].
    const QString k = keyColumn(t);
    const QString codes =
        QStringLiteral("SELECT CAST(%1 AS DOUBLE PRECISION) AS c FROM %2 WHERE %3")
            .arg(k, t.sqlName, kept(k, lite));
    return {QStringLiteral("DELETE FROM %1 WHERE table_name = '%2'").arg(kRanges, t.sqlName),
            QStringLiteral("INSERT INTO %1 (table_name, lo, hi) SELECT '%2', prev + 1, c - 1 FROM "
                           "(SELECT c, LAG(c, 1, CAST(0 AS DOUBLE PRECISION)) OVER (ORDER BY c) "
                           "AS prev FROM (%3) s) g WHERE c > prev + 1")
                .arg(kRanges, t.sqlName, codes),
            QStringLiteral("INSERT INTO %1 (table_name, lo, hi) SELECT '%2', COALESCE(MAX(c), 0) + "
                           "1, %4 FROM (%3) s")
                .arg(kRanges, t.sqlName, codes, unbounded())};
}

} // namespace

// The ranges table is created before the triggers that write to it; every statement goes through
// runSchemaStatement.
void FreeCodes::install(QSqlDatabase db, const Dialect& dialect) {
    const bool lite = dialect.isSqlite();
    runSchemaStatement(
        db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (table_name %2 NOT NULL, lo DOUBLE "
                           "PRECISION NOT NULL, hi DOUBLE PRECISION NOT NULL, "
                           "PRIMARY KEY (table_name, hi))")
                .arg(kRanges, lite ? QStringLiteral("TEXT") : QStringLiteral("VARCHAR(64)")));
    for (const TableDef& t : Schema::tables()) {
        if (!t.isNumbered())
            continue;
        // The triggers first: on PostgreSQL creating one locks out writers
        // until the transaction ends, so the ranges below stay right.
        for (const QString& trigger : lite ? sqliteTriggers(t) : postgresTriggers(t))
            runSchemaStatement(db, trigger);
        for (const QString& statement : fill(t, lite))
            runSchemaStatement(db, statement);
    }
}

// The first range whose hi reaches from holds from if any range does; otherwise its lo is the next
// free code. With ranges [4, 6] and [8, unbounded], from 5 gives 5 and from 7 gives 8. When no
// range reaches from, the result is nullopt.
std::optional<double> FreeCodes::firstFrom(Database& db, const TableDef& table, double from) {
    QSqlError error;
    const Statement lease = db.statements().prepared(
        QStringLiteral("SELECT lo FROM %1 WHERE table_name = ? AND hi >= ? ORDER BY hi LIMIT 1")
            .arg(kRanges),
        &error);
    if (!lease)
        throw DataError(error.text());
    QSqlQuery& q = *lease;
    q.bindValue(0, table.sqlName);
    q.bindValue(1, from);
    if (!q.exec())
        throw DataError(q.lastError().text());
    const std::optional<double> lo =
        q.next() ? std::optional<double>(q.value(0).toDouble()) : std::nullopt;
    // The only row needed has been read; finish makes the query inactive and frees its result set
    // before returning.
    q.finish();
    if (!lo)
        return std::nullopt;
    return std::max(*lo, from);
}

} // namespace velkora::data
