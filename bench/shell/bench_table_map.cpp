// Speed of the table map's refresh over an SQLite database of 1,000,000
// closed orders (closed comandas and deliveries) and 60 open comandas, one
// on each table, on the offscreen platform. Prints the median of:
//   - a refresh of the shown half (30 tiles), tiles unchanged since the last;
//   - a refresh in which every tile of the half changes (the comandas
//     closed, then opened again, between refreshes);
//   - the look-up of the half's occupied tables alone.
// A refresh runs once a second on the interface thread: target ≤ 0.5 ms.
//
//   bench_table_map [--runs N] [--orders N] [--database FILE | --pg [user@]host:port/db]
// With --database, an existing file is used as it is (no seeding); so is a
// server database that has orders. Also prints the statements of a
// refresh and of the look-up (on PostgreSQL, round trips).

#include "bench_support.h"
#include "data/database.h"
#include "shell/table_map.h"
#include "shell/table_occupancy.h"
#include "support/statement_counter.h"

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

using bench::exec;

constexpr int kOpenComandas = 60;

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

using bench::median;
const auto timed = bench::timedMs;

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::SeededDatabase setup;
    bench::openSeeded(app, setup, 201, seed, [](int orders) { return orders + kOpenComandas; });
    const int runs = setup.runs;
    data::Database& db = data::Database::main();

    shell::TableMap map;
    map.show();
    map.toggleFirstHalf();
    QCoreApplication::processEvents();

    QList<double> steady, changing, lookUp;
    const QString reopen = QStringLiteral("UPDATE pedidos SET fechado = '%1' WHERE codigo > %2");
    // The open comandas are the last codes of the database, however many
    // orders it was seeded with (--orders need not be given with --database).
    QSqlQuery highest(db.sql());
    if (!highest.exec(QStringLiteral("SELECT MAX(codigo) FROM pedidos")) || !highest.next())
        throw std::runtime_error(highest.lastError().text().toStdString());
    const QString lastClosed = QString::number(highest.value(0).toLongLong() - kOpenComandas);
    highest.finish();
    for (int run = 0; run < runs; ++run) {
        steady.append(timed([&] { map.refresh(); }));
        exec(db, reopen.arg(run % 2 ? QStringLiteral("NAO") : QStringLiteral("SIM"), lastClosed));
        changing.append(timed([&] { map.refresh(); }));
        lookUp.append(timed([&] { shell::TableOccupancy(db).occupied(1, 30); }));
        QCoreApplication::processEvents(); // the tiles repaint between refreshes
    }
    int refreshStatements = 0;
    int lookUpStatements = 0;
    {
        testing::StatementCounter counter(db);
        map.refresh();
        refreshStatements = counter.count();
        counter.reset();
        shell::TableOccupancy(db).occupied(1, 30);
        lookUpStatements = counter.count();
    }
    std::printf("statements (on PostgreSQL round trips): refresh %d, look-up %d\n",
                refreshStatements, lookUpStatements);
    std::printf("refresh, tiles unchanged  %7.3f ms\n", median(steady));
    std::printf("refresh, every tile turns %7.3f ms\n", median(changing));
    std::printf("look-up alone             %7.3f ms\n", median(lookUp));
    data::Database::closeMain();
    return 0;
}
