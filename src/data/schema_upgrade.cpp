/*
 * Brings a database from the version it was found at up to Schema::version, one step per version
 * in ascending order, each applied only when the found version is below the version that
 * introduced it. A database found at 3, for example, gets the telephone keys, the order notices
 * and the drawer tables, in that order, and then its version row set to 6.
 */
#include "data/schema_upgrade.h"

#include "data/data_error.h"
#include "data/dialect.h"
#include "data/drawer_tables.h"
#include "data/free_codes.h"
#include "data/order_changes.h"
#include "data/phone_keys.h"
#include "data/row_counts.h"
#include "data/schema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace velkora::data {

namespace {

void exec(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DataError(QStringLiteral("Erro ao atualizar o banco de dados: %1\n%2")
                            .arg(q.lastError().text(), sql));
}

// Per-connection scratch tables are skipped; for each other table, every index the dialect names
// is dropped before any is created again.
void rebuildIndexes(QSqlDatabase db, const Dialect& dialect) {
    for (const TableDef& t : Schema::tables()) {
        if (t.perConnection)
            continue;
        for (const QString& drop : dialect.dropIndexes(t))
            exec(db, drop);
        for (const QString& create : dialect.createIndexes(t))
            exec(db, create);
    }
}

} // namespace

void SchemaUpgrade::run(QSqlDatabase db, const Dialect& dialect, int found) {
    // Only a database found at version 1 rebuilds its indexes; one just created (0) goes straight
    // to the row-count install.
    if (found < 2) {
        if (found > 0)
            rebuildIndexes(db, dialect);
        RowCounts::install(db, dialect);
    }
    if (found < 3)
        FreeCodes::install(db, dialect);
    if (found < 4)
        PhoneKeys::install(db, dialect);
    if (found < 5)
        OrderChanges::installNotices(db, dialect);
    if (found < 6)
        DrawerTables::install(db, dialect);
    // A database just created (0), or one already at the current version, keeps its version row as
    // it is here.
    if (found > 0 && found < Schema::version)
        exec(db, QStringLiteral("UPDATE velkora_schema SET version = %1").arg(Schema::version));
}

} // namespace velkora::data
