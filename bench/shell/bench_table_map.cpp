// Speed of the table map's refresh over an SQLite database of 1,000,000
// closed orders (closed comandas and deliveries) and 60 open comandas, one
// on each table, on the offscreen platform. Prints the median of:
//   - a refresh of the shown half (30 tiles), tiles unchanged since the last;
//   - a refresh in which every tile of the half changes (the comandas
//     closed, then opened again, between refreshes);
//   - the look-up of the half's occupied tables alone.
// A refresh runs once a second on the interface thread: target ≤ 0.5 ms.
//
//   bench_table_map [--runs N] [--orders N] [--database FILE]
// With --database, an existing file is used as it is (no seeding).

#include "data/database.h"
#include "shell/table_map.h"
#include "shell/table_occupancy.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

using namespace velkora;

namespace {

constexpr int kOpenComandas = 60;

void exec(QSqlQuery& q) {
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}

void exec(data::Database& db, const QString& sql) {
    QSqlQuery q(db.sql());
    if (!q.exec(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
}

void seed(data::Database& db, int closedOrders) {
    db.writeTransaction([&] {
        QSqlQuery order(db.sql());
        order.prepare(QStringLiteral("INSERT INTO pedidos (codigo, tipo, fechado, mesa, nome, "
                                     "total, data) VALUES (?, ?, ?, ?, ?, 37.5, ?)"));
        for (int code = 1; code <= closedOrders + kOpenComandas; ++code) {
            const bool open = code > closedOrders;
            order.addBindValue(code);
            order.addBindValue(code % 2 && !open ? QStringLiteral("PEDIDO")
                                                 : QStringLiteral("BALCAO"));
            order.addBindValue(open ? QStringLiteral("NAO") : QStringLiteral("SIM"));
            order.addBindValue(shell::TableOccupancy::tableKey((code - 1) % 60 + 1));
            order.addBindValue(QStringLiteral("CLIENTE %1").arg(code));
            order.addBindValue(QDate(2024, 1, 1).addDays(code / 2000));
            exec(order);
        }
    });
}

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

double timed(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs"),
                                  QStringLiteral("N"), QStringLiteral("201"));
    QCommandLineOption ordersOption(QStringLiteral("orders"), QStringLiteral("closed orders"),
                                    QStringLiteral("N"), QStringLiteral("1000000"));
    QCommandLineOption databaseOption(QStringLiteral("database"), QStringLiteral("database file"),
                                      QStringLiteral("FILE"));
    parser.addOptions({runsOption, ordersOption, databaseOption});
    parser.process(app);
    const int runs = parser.value(runsOption).toInt();
    const int orders = parser.value(ordersOption).toInt();

    QTemporaryDir dir;
    data::AliasConfig config;
    config.sqlitePath = parser.isSet(databaseOption) ? parser.value(databaseOption)
                                                     : dir.filePath(QStringLiteral("velkora.db"));
    const bool seeded = QFileInfo::exists(config.sqlitePath);
    data::Database& db = data::Database::openMain(config);
    if (!seeded) {
        QElapsedTimer seeding;
        seeding.start();
        seed(db, orders);
        std::printf("seeded %d orders in %.1f s\n", orders + kOpenComandas,
                    seeding.elapsed() / 1000.0);
    }

    shell::TableMap map;
    map.show();
    map.toggleFirstHalf();
    QCoreApplication::processEvents();

    QList<double> steady, changing, lookUp;
    const QString reopen = QStringLiteral("UPDATE pedidos SET fechado = '%1' WHERE codigo > %2");
    const QString lastClosed = QString::number(orders);
    for (int run = 0; run < runs; ++run) {
        steady.append(timed([&] { map.refresh(); }));
        exec(db, reopen.arg(run % 2 ? QStringLiteral("NAO") : QStringLiteral("SIM"), lastClosed));
        changing.append(timed([&] { map.refresh(); }));
        lookUp.append(timed([&] { shell::TableOccupancy(db).occupied(1, 30); }));
        QCoreApplication::processEvents(); // the tiles repaint between refreshes
    }
    std::printf("refresh, tiles unchanged  %7.3f ms\n", median(steady));
    std::printf("refresh, every tile turns %7.3f ms\n", median(changing));
    std::printf("look-up alone             %7.3f ms\n", median(lookUp));
    data::Database::closeMain();
    return 0;
}
