#include "data/phone_keys.h"

#include "data/dialect.h"
#include "data/schema_statement.h"

#include <QStringList>

namespace velkora::data {

const QString PhoneKeys::kTable = QStringLiteral("velkora_phone_keys");

namespace {

// As delivery::PhoneNumber reads them: the telephone's first 24 characters,
// the DDD field's first 8.
constexpr int kPhoneCharacters = 24;
constexpr int kAreaCharacters = 8;

// The ASCII digits of the first `characters` characters of `value`, without
// leading zeros. SQLite has no regular expressions built in: each character
// is kept or dropped by itself.
QString digitsOf(const QString& value, int characters, bool lite) {
    if (!lite)
        return QStringLiteral("ltrim(regexp_replace(substr(COALESCE(%1, ''), 1, %2), '[^0-9]', "
                              "'', 'g'), '0')")
            .arg(value)
            .arg(characters);
    QStringList kept;
    for (int i = 1; i <= characters; ++i)
        kept.append(QStringLiteral("CASE WHEN substr(%1, %2, 1) BETWEEN '0' AND '9' THEN "
                                   "substr(%1, %2, 1) ELSE '' END")
                        .arg(value)
                        .arg(i));
    return QStringLiteral("ltrim(%1, '0')").arg(kept.join(QStringLiteral(" || ")));
}

// The rows `row` (a condition, or empty for every row) of the key table,
// just written as (ddd digits, telephone digits), brought to the key.
QStringList keySteps(const QString& row) {
    const QString where = row.isEmpty() ? QString() : QStringLiteral(" AND ") + row;
    const QString& k = PhoneKeys::kTable;
    return {
        // The country code, or a carrier's code after the trunk prefix.
        QStringLiteral("UPDATE %1 SET sub = substr(sub, 3) WHERE length(sub) IN (12, 13)%2")
            .arg(k, where),
        // The customer's DDD field counts only for a local number, and only
        // when it is an area code.
        QStringLiteral("UPDATE %1 SET ddd = '' WHERE (length(ddd) <> 2 OR length(sub) NOT IN "
                       "(8, 9, 10, 11))%2")
            .arg(k, where),
        QStringLiteral("UPDATE %1 SET ddd = substr(sub, 1, 2), sub = substr(sub, 3) WHERE "
                       "length(sub) IN (10, 11)%2")
            .arg(k, where),
        // A mobile written before its ninth digit.
        QStringLiteral("UPDATE %1 SET sub = '9' || sub WHERE length(sub) = 8 AND substr(sub, 1, 1) "
                       "IN ('6', '7', '8', '9')%2")
            .arg(k, where),
        QStringLiteral("DELETE FROM %1 WHERE sub = ''%2").arg(k, where)};
}

// The key of one customer row (NEW in a trigger), its old key gone first.
QStringList keyOfRow(const QString& rowName, bool lite) {
    const QString rid = rowName + QStringLiteral(".rid");
    QStringList out{QStringLiteral("DELETE FROM %1 WHERE rid = %2").arg(PhoneKeys::kTable, rid),
                    QStringLiteral("INSERT INTO %1 (rid, ddd, sub) VALUES (%2, %3, %4)")
                        .arg(PhoneKeys::kTable, rid,
                             digitsOf(rowName + QStringLiteral(".ddd"), kAreaCharacters, lite),
                             digitsOf(rowName + QStringLiteral(".fone"), kPhoneCharacters, lite))};
    out.append(keySteps(QStringLiteral("rid = ") + rid));
    return out;
}

QString joined(const QStringList& statements) {
    return statements.join(QStringLiteral("; ")) + QLatin1Char(';');
}

QStringList sqliteTriggers() {
    const QString k = PhoneKeys::kTable;
    return {QStringLiteral("CREATE TRIGGER IF NOT EXISTS clientes_phone_insert AFTER INSERT ON "
                           "clientes BEGIN %1 END")
                .arg(joined(keyOfRow(QStringLiteral("NEW"), true))),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS clientes_phone_update AFTER UPDATE OF "
                           "fone, ddd, rid ON clientes BEGIN DELETE FROM %1 WHERE rid = OLD.rid; "
                           "%2 END")
                .arg(k, joined(keyOfRow(QStringLiteral("NEW"), true))),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS clientes_phone_delete AFTER DELETE ON "
                           "clientes BEGIN DELETE FROM %1 WHERE rid = OLD.rid; END")
                .arg(k)};
}

QStringList postgresTriggers() {
    const QString k = PhoneKeys::kTable;
    return {
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION velkora_phone_keys_clientes() RETURNS trigger "
            "LANGUAGE plpgsql AS $$ BEGIN "
            "IF TG_OP = 'TRUNCATE' THEN DELETE FROM %1; RETURN NULL; END IF; "
            "IF TG_OP = 'DELETE' OR TG_OP = 'UPDATE' THEN DELETE FROM %1 WHERE rid = OLD.rid; "
            "END IF; "
            "IF TG_OP = 'INSERT' OR TG_OP = 'UPDATE' THEN %2 END IF; "
            "RETURN NULL; END $$")
            .arg(k, joined(keyOfRow(QStringLiteral("NEW"), false))),
        QStringLiteral("CREATE OR REPLACE TRIGGER clientes_phone_keys AFTER INSERT OR DELETE OR "
                       "UPDATE OF fone, ddd, rid ON clientes FOR EACH ROW EXECUTE FUNCTION "
                       "velkora_phone_keys_clientes()"),
        QStringLiteral("CREATE OR REPLACE TRIGGER clientes_phone_truncate AFTER TRUNCATE ON "
                       "clientes FOR EACH STATEMENT EXECUTE FUNCTION "
                       "velkora_phone_keys_clientes()")};
}

} // namespace

void PhoneKeys::install(QSqlDatabase db, const Dialect& dialect) {
    const bool lite = dialect.isSqlite();
    runSchemaStatement(
        db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (rid %2 PRIMARY KEY, "
                           "ddd TEXT NOT NULL, sub TEXT NOT NULL)")
                .arg(kTable, lite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT")));
    runSchemaStatement(
        db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1_sub ON %1 (sub, ddd)").arg(kTable));
    // The triggers first: on PostgreSQL creating one locks out writers of
    // clientes until the transaction ends, so the keys below stay right.
    for (const QString& trigger : lite ? sqliteTriggers() : postgresTriggers())
        runSchemaStatement(db, trigger);
    runSchemaStatement(db, QStringLiteral("DELETE FROM %1").arg(kTable));
    runSchemaStatement(db, QStringLiteral("INSERT INTO %1 (rid, ddd, sub) SELECT rid, %2, %3 FROM "
                                          "clientes")
                               .arg(kTable, digitsOf(QStringLiteral("ddd"), kAreaCharacters, lite),
                                    digitsOf(QStringLiteral("fone"), kPhoneCharacters, lite)));
    for (const QString& step : keySteps(QString()))
        runSchemaStatement(db, step);
}

} // namespace velkora::data
