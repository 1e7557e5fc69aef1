/*
 * Fixture helpers over the project's Database: an SQLite configuration from a path, a one-value
 * query, an order count read through a separate connection, and a seeder that writes orders and
 * their item lines with two prepared INSERTs inside one write transaction.
 */
#include "support/test_database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace velkora::testing {

data::AliasConfig sqliteConfig(const QString& path) {
    data::AliasConfig c;
    c.sqlitePath = path;
    return c;
}

QVariant scalar(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    // A failed query and an empty result both give an invalid QVariant, so callers cannot tell
    // them apart.
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

QVariant scalar(const data::Database& db, const QString& sql) {
    return scalar(db.sql(), sql);
}

int orderCount(const QString& databasePath) {
    // Its own connection name keeps it apart from a ScratchDatabase's default one; the connection
    // closes when db goes out of scope.
    const data::Database db(sqliteConfig(databasePath), QStringLiteral("velkora-test-count"));
    const QVariant n = scalar(db, QStringLiteral("SELECT count(*) FROM pedidos"));
    // -1 also when the file has no pedidos table, since the query then fails.
    return n.isValid() ? n.toInt() : -1;
}

void seedOrders(data::Database& db, const OrderSeed& seed) {
    // A QVERIFY failing inside the lambda returns from the lambda only, but the running test is
    // already marked failed.
    db.writeTransaction([&] {
        QSqlQuery order(db.sql());
        QVERIFY(order.prepare(
            QStringLiteral("INSERT INTO pedidos (codigo, tipo, fechado, mesa, nome, total, data) "
                           "VALUES (?, 'BALCAO', ?, ?, ?, ?, ?)")));
        QSqlQuery item(db.sql());
        QVERIFY(item.prepare(QStringLiteral(
            "INSERT INTO prodpedidos (codigo, codproduto, nomeproduto, quantidade, valor, "
            "valortotal, imprime) VALUES (?, ?, ?, 1, 2.5, 2.5, 'SIM')")));
        for (int code = seed.from; code < seed.from + seed.count; ++code) {
            // The six values follow the placeholders' order; the type column is fixed in the SQL.
            order.addBindValue(code);
            // Every third code is closed: 3 gives "SIM", 4 gives "NAO".
            order.addBindValue(code % 3 == 0 ? QStringLiteral("SIM") : QStringLiteral("NAO"));
            // Tables cycle 1..60 padded to three digits: code 60 gives "060", code 61 gives (60 %
            // 60) + 1 = "001".
            order.addBindValue(
                QStringLiteral("%1").arg((code - 1) % 60 + 1, 3, 10, QLatin1Char('0')));
            order.addBindValue(QStringLiteral("CLIENTE %1").arg(code));
            // Code 4 gets a total of 6.0.
            order.addBindValue(code * 1.5);
            order.addBindValue(seed.day);
            QVERIFY2(order.exec(), qPrintable(order.lastError().text()));
            for (int p = 1; p <= seed.itemsPerOrder; ++p) {
                item.addBindValue(code);
                // The item's product number is its position 1..itemsPerOrder; quantity, price and
                // line total are fixed in the SQL.
                item.addBindValue(p);
                item.addBindValue(QStringLiteral("PRODUTO %1").arg(p));
                QVERIFY2(item.exec(), qPrintable(item.lastError().text()));
            }
        }
    });
}

} // namespace velkora::testing
