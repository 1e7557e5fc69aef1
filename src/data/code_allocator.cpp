#include "data/code_allocator.h"

#include "data/data_error.h"
#include "data/dialect.h"
#include "data/free_codes.h"
#include "data/row_counts.h"

#include <QSqlError>
#include <QSqlQuery>

namespace velkora::data {

// The table's kept row count; a table without one is counted.
qint64 CodeAllocator::rowCount(Database& db, const TableDef& table) {
    if (const std::optional<qint64> kept = RowCounts::count(db, table))
        return *kept;
    QSqlQuery count(db.sql());
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table.sqlName)) || !count.next())
        throw DataError(count.lastError().text());
    return count.value(0).toLongLong();
}

namespace {

// Walks the taken codes from k upward until the first gap: for a table the
// database keeps no free ranges for.
double walkTakenCodes(Database& db, const QString& key, const TableDef& table, double k) {
    QSqlError error;
    const Statement lease = db.statements().prepared(
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= ? ORDER BY %1").arg(key, table.sqlName),
        &error);
    if (!lease)
        throw DataError(error.text());
    QSqlQuery& taken = *lease;
    taken.bindValue(0, k);
    if (!taken.exec())
        throw DataError(taken.lastError().text());
    while (taken.next()) {
        const double code = taken.value(0).toDouble();
        if (code == k)
            k += 1;
        else if (code > k)
            break;
    }
    taken.finish();
    return k;
}

} // namespace

double CodeAllocator::next(Database& db, const TableDef& table) {
    if (table.primaryKey.size() != 1)
        throw DataError(QStringLiteral("A tabela %1 não tem código").arg(table.name));
    const QString key = table.primaryKey.constFirst().toLower();

    double k = double(rowCount(db, table)) + 1;

    // The customer code is a small integer: at most 32767 customers.
    const FieldDef* keyField = table.field(table.primaryKey.constFirst());
    const bool small = keyField && keyField->kind == FieldKind::SmallInt;
    const auto refuseFull = [&] {
        throw DataError(QStringLiteral("Não há mais códigos livres na tabela %1 (o maior é 32767).")
                            .arg(table.name));
    };
    if (small && k > 32767)
        refuseFull();

    // The first free code from k upward, from the kept free ranges: one
    // index look-up however many codes were deleted below or are taken above.
    if (const std::optional<double> free = FreeCodes::firstFrom(db, table, k))
        k = *free;
    else
        k = walkTakenCodes(db, key, table, k);
    if (small && k > 32767)
        refuseFull();
    return k;
}

double CodeAllocator::insertWithNewCode(Database& db, const TableDef& table,
                                        const std::function<void(double code)>& insert) {
    constexpr int attempts = 20;
    const bool joined = db.isInWriteTransaction();
    for (int attempt = 1;; ++attempt) {
        try {
            double code = 0;
            db.writeTransaction([&] {
                code = next(db, table);
                insert(code);
            });
            return code;
        } catch (const DuplicateKeyError&) {
            // Inside a caller's transaction the failure undoes the caller's
            // work as well: only a transaction of our own is tried again.
            if (attempt == attempts || joined)
                throw;
        }
    }
}

} // namespace velkora::data
