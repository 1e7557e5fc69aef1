#pragma once

#include "data/alias_config.h"
#include "data/database.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// Databases for test fixtures: a scalar query, and SQLite files seeded with
// orders written straight in SQL (fast, and independent of the cursor under
// test).
namespace velkora::testing {

// The alias configuration of an SQLite file.
data::AliasConfig sqliteConfig(const QString& path);

// The first column of the first row of sql; invalid when it fails or has no row.
QVariant scalar(const QSqlDatabase& db, const QString& sql);
QVariant scalar(const data::Database& db, const QString& sql);
// The number of orders in the SQLite file at path; -1 when it cannot be read.
int orderCount(const QString& databasePath);

// Orders from..from+count-1, as the seed writes them: counter comandas
// ("BALCAO"), open ("NAO") or every third one closed ("SIM"), table
// "001".."060" by code, name "CLIENTE <code>", total code * 1.5, on `day`.
struct OrderSeed {
    int from = 1;
    int count = 1;
    QDate day = QDate(2024, 3, 15);
    // Item lines per order ("prodpedidos", same Codigo), products 1..n at 2.5 each.
    int itemsPerOrder = 0;
};
// Writes the orders in one transaction; a failure fails the running test.
void seedOrders(data::Database& db, const OrderSeed& seed);

} // namespace velkora::testing
