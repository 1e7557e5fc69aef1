// Speed of the table cursor on a large database: 1,000,000 orders and
// about 3,000,000 item lines, in SQLite or on a PostgreSQL server. Prints
// the median of each operation the windows repeat most (the table map's
// look-ups, numbering and saving a new order, a number after old orders
// were deleted, an order's lines, the product search among 200,000
// products, a day's closed orders for the daily cash), beside the median of
// its floor (the same work straight through libsqlite3 or libpq) with their
// ratio, and the statements one run sends (on PostgreSQL, round trips).
//
//   bench_data [--cache DIR] [--runs N] [--only PART] [--pg [user@]host:port/db]
//
// The seeded SQLite database is kept in DIR (default: bench-data in the
// build folder) and copied for each run, so it is built only once; a server
// database is seeded once and keeps its seeded rows between runs.

#include "bench_support.h"
#include "data/code_allocator.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/dialect.h"
#include "data/schema.h"
#include "data/sql_query.h"
#include "floor.h"
#include "support/statement_counter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace velkora::data;

namespace {

// Codes run 1 to kOrders with 365 orders a day, so code c falls (c - 1) / 365 days after
// kFirstDay, which is about 2,740 days in all.
constexpr int kOrders = 1'000'000;
constexpr int kOrdersPerDay = 365;
// The last 46 codes are left open: 999,955–999,994 are the 40 comandas and 999,995–1,000,000 the 6
// deliveries.
constexpr int kOpenComandas = 40;
constexpr int kOpenDeliveries = 6;
const QDate kFirstDay(2017, 1, 1);

// Deterministic pseudo-random numbers, so every seed is the same.
struct Lcg {
    // The fixed starting state makes every seed draw the same sequence; next() returns the top 31
    // bits of the new state.
    quint64 state = 0x9E3779B97F4A7C15ull;
    quint32 next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return quint32(state >> 33);
    }
    // n must be positive; the modulo gives 0 to n - 1.
    int below(int n) { return int(next() % quint32(n)); }
};

// Orders with 20 lines: every 1000th; the others 1 to 5 lines (3 on average).
int linesOf(int code, Lcg& rng) {
    // A draw is taken only for codes that are not multiples of 1000. Any change here shifts every
    // later value drawn from the generator.
    return code % 1000 == 0 ? 20 : 1 + rng.below(5);
}

// Throws with the server's message and the failing SQL; main catches it and exits with 1.
void exec(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw std::runtime_error(
            QString(q.lastError().text() + QStringLiteral(" in ") + sql).toStdString());
}

void execPrepared(QSqlQuery& q) {
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}

// A config carrying only the SQLite path; every other field keeps its default.
AliasConfig configFor(const QString& file) {
    AliasConfig c;
    c.sqlitePath = file;
    return c;
}

// Builds the seeded database at `file`: one transaction, prepared inserts,
// the secondary indexes built after the rows.
qint64 seed(const QString& file) {
    // The seed is built under a ".part" name and renamed only at the end, so an interrupted seed
    // never leaves a file that main's exists check would take as finished. Leftover WAL and
    // shared-memory files of an earlier attempt are removed first.
    const QString part = file + QStringLiteral(".part");
    QFile::remove(part);
    QFile::remove(part + QStringLiteral("-wal"));
    QFile::remove(part + QStringLiteral("-shm"));
    qint64 lines = 0;
    {
        // Scoped, so the Database is destroyed before the WAL files are removed and the file is
        // renamed.
        Database db(configFor(part), QStringLiteral("seed"));
        QSqlDatabase sql = db.sql();
        exec(sql, QStringLiteral("PRAGMA synchronous=OFF"));
        // A negative cache_size is in KiB, so this gives a 256 MiB page cache while seeding.
        exec(sql, QStringLiteral("PRAGMA cache_size=-262144"));
        // Drops the explicitly created indexes of both tables (those with non-null sql) so that
        // inserts skip them; they are created again after the rows.
        const QStringList tables{QStringLiteral("pedidos"), QStringLiteral("prodpedidos")};
        for (const QString& t : tables) {
            QSqlQuery idx(sql);
            idx.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                    "tbl_name = '%1' AND sql IS NOT NULL")
                         .arg(t));
            QStringList names;
            while (idx.next())
                names.append(idx.value(0).toString());
            // The listing query is finished before any DROP INDEX runs on the same connection.
            idx.finish();
            for (const QString& n : names)
                exec(sql, QStringLiteral("DROP INDEX \"%1\"").arg(n));
        }

        static const char* names[] = {"CONSUMIDOR", "MARIA SOUZA", "JOAO PEREIRA", "ANA LIMA",
                                      "D'AVILA",    "CARLOS",      "PAULA",        "ROBERTO"};
        static const char* staff[] = {"ZECA", "TONHO", "BIA",  "LULA", "DUDA",
                                      "NINA", "TUCA",  "JOCA", "LELE", "MANU"};
        static const char* products[] = {
            "PIZZA CALABRESA", "PIZZA MUSSARELA", "COCA 2L",       "GUARANA LATA",
            "CERVEJA",         "PASTEL",          "PORCAO FRITAS", "AGUA"};
        Lcg rng;
        db.writeTransaction([&] {
            QSqlQuery order(sql);
            order.prepare(QStringLiteral(
                "INSERT INTO pedidos (codigo, mesa, codcli, nome, telefone, data, hora, total, "
                "pago, troco, entregador, tipo, fechado, comissao, desconto, acrescimo, "
                "forpagamento) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            QSqlQuery line(sql);
            line.prepare(QStringLiteral(
                "INSERT INTO prodpedidos (codigo, codcliente, codproduto, nomeproduto, valor, "
                "quantidade, valortotal, data, hora, grupo, imprime) "
                "VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            // 1,000,000 - 40 - 6 + 1 = 999,955, the first open code.
            const int firstOpen = kOrders - kOpenComandas - kOpenDeliveries + 1;
            int openTable = 0;
            for (int code = 1; code <= kOrders; ++code) {
                const QString day =
                    kFirstDay.addDays((code - 1) / kOrdersPerDay).toString(Qt::ISODate);
                // Hours 10–22, with zero-padded minutes and seconds.
                const QString time = QStringLiteral("%1:%2:%3")
                                         .arg(10 + rng.below(13), 2, 10, QLatin1Char('0'))
                                         .arg(rng.below(60), 2, 10, QLatin1Char('0'))
                                         .arg(rng.below(60), 2, 10, QLatin1Char('0'));
                const bool open = code >= firstOpen;
                // Open codes from 999,995 are deliveries; closed orders are deliveries with a
                // 3-in-10 draw, and that draw happens only for closed orders.
                const bool delivery = open ? code >= firstOpen + kOpenComandas : rng.below(10) < 3;
                QString mesa;
                // Deliveries keep an empty table. Open comandas take openTable * 7 % 40 + 1 (1 →
                // "008", 2 → "015"); since 7 and 40 share no factor, the 40 comandas land on
                // tables 001–040 once each. Closed orders get a random table 001–060.
                if (!delivery)
                    mesa =
                        open ? QStringLiteral("%1").arg(++openTable * 7 % kOpenComandas + 1, 3, 10,
                                                        QLatin1Char('0'))
                             : QStringLiteral("%1").arg(1 + rng.below(60), 3, 10, QLatin1Char('0'));
                const int n = linesOf(code, rng);
                double total = 0;
                // Each line takes product p from 0 to 7 at price 5 + 4.5p (5.0 to 36.5) and
                // quantity 1–3. The order total is the sum of the line totals.
                for (int l = 0; l < n; ++l) {
                    const int p = rng.below(8);
                    const double price = 5.0 + p * 4.5;
                    const double qty = 1 + rng.below(3);
                    total += price * qty;
                    line.bindValue(0, double(code));
                    line.bindValue(1, double(p + 1));
                    line.bindValue(2, QString::fromLatin1(products[p]));
                    line.bindValue(3, price);
                    line.bindValue(4, qty);
                    line.bindValue(5, price * qty);
                    line.bindValue(6, day);
                    line.bindValue(7, time);
                    line.bindValue(8, double(1 + p % 3));
                    // Delivery lines get an empty imprime value; table lines get "SIM".
                    line.bindValue(9,
                                   delivery ? QString(QLatin1String("")) : QStringLiteral("SIM"));
                    execPrepared(line);
                    ++lines;
                }
                order.bindValue(0, double(code));
                // An empty string rather than NULL, so the table column is never null.
                order.bindValue(1, mesa.isEmpty() ? QVariant(QString(QLatin1String(""))) : mesa);
                order.bindValue(2, delivery ? double(1 + rng.below(3000)) : 0.0);
                order.bindValue(3, QString::fromLatin1(names[rng.below(8)]));
                order.bindValue(4, delivery ? QStringLiteral("9%1").arg(rng.below(99999999))
                                            : QString(QLatin1String("")));
                order.bindValue(5, day);
                order.bindValue(6, time);
                order.bindValue(7, total);
                // Closed orders are paid total + 10 with 10 change; open ones have both at 0. The
                // commission on the next lines is 10% of the total.
                order.bindValue(8, open ? 0.0 : total + 10);
                order.bindValue(9, open ? 0.0 : 10.0);
                order.bindValue(10, QString::fromLatin1(staff[rng.below(10)]));
                order.bindValue(11, delivery ? QStringLiteral("PEDIDO") : QStringLiteral("BALCAO"));
                order.bindValue(12, open ? QStringLiteral("NAO") : QStringLiteral("SIM"));
                order.bindValue(13, total * 0.1);
                order.bindValue(14, 0.0);
                order.bindValue(15, 0.0);
                order.bindValue(16, QStringLiteral("DINHEIRO"));
                execPrepared(order);
            }
        });
        // Recreates the indexes the dialect defines for both tables, now built once over the full
        // data.
        db.writeTransaction([&] {
            for (const QString& t : tables)
                for (const QString& index : db.dialect().createIndexes(Schema::table(t)))
                    exec(sql, index);
        });
        // Moves the WAL contents into the main file and truncates the WAL, so the single renamed
        // file holds every row once the -wal file is deleted.
        exec(sql, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QFile::remove(part + QStringLiteral("-wal"));
    QFile::remove(part + QStringLiteral("-shm"));
    // QFile::rename fails when the target exists; main seeds only when it does not.
    if (!QFile::rename(part, file))
        throw std::runtime_error("cannot rename the seeded database");
    return lines;
}

// Takes a copy and sorts it; {3, 1, 4, 2} gives (2 + 3) / 2 = 2.5. The vector must not be empty,
// which runs >= 1 in main ensures.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Wall time in milliseconds, at nanosecond resolution.
double timed(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs `work` `runs` times (after one warm-up run), alternating with its
// floor when there is one, and reports the medians, their ratio and the
// statements one run of the action sends (on PostgreSQL, round trips); an
// operation slower than half a second is timed 3 times only.
void measure(const char* name, double targetMs, int runs, Database& db,
             const std::function<void(int)>& work, const std::function<void(int)>& floor = {}) {
    // The warm-up run gets index -1. If it takes over 500 ms, at most 3 timed runs follow.
    if (timed([&] { work(-1); }) > 500)
        runs = std::min(runs, 3);
    if (floor)
        floor(-1);
    std::vector<double> ms;
    std::vector<double> floorMs;
    // Action and floor are timed in turn within each run, so any drift in machine conditions falls
    // on both series alike.
    for (int i = 0; i < runs; ++i) {
        ms.push_back(timed([&] { work(i); }));
        if (floor)
            floorMs.push_back(timed([&] { floor(i); }));
    }
    // One more untimed run, with index `runs`, is made under a StatementCounter; the counter's
    // scope ends before the results are printed.
    int statements = 0;
    {
        velkora::testing::StatementCounter counter(db);
        work(runs);
        statements = counter.count();
    }
    const double m = median(ms);
    std::printf("%-58s median %9.3f ms (min %8.3f, max %8.3f)", name, m,
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()));
    if (floor) {
        const double f = median(floorMs);
        // The ratio is printed as 0 when the floor median is 0, to avoid dividing by zero.
        std::printf("  floor %8.3f ms  x%6.1f", f, f > 0 ? m / f : 0.0);
    }
    std::printf("  statements %d  (target <= %g ms)%s\n", statements, targetMs,
                m <= targetMs ? "" : "  ** over target **");
    std::fflush(stdout);
}

// Adds `day` with 2,000 closed orders, numbered after the seeded ones.
void addBusyDay(Database& db, const QDate& day) {
    // Codes 2,000,001–2,002,000 sit far above the seeded ones, and the server cleanup (codigo >
    // kOrders) removes them. Totals cycle 10–59 and commission 1–5.
    db.writeTransaction([&] {
        QSqlQuery order(db.sql());
        order.prepare(QStringLiteral("INSERT INTO pedidos (codigo, mesa, nome, data, hora, total, "
                                     "pago, tipo, fechado, comissao) "
                                     "VALUES (?, '012', 'CONSUMIDOR', ?, '20:00:00', ?, ?, "
                                     "'BALCAO', 'SIM', ?)"));
        for (int i = 1; i <= 2000; ++i) {
            order.bindValue(0, double(2 * kOrders + i));
            order.bindValue(1, day.toString(Qt::ISODate));
            order.bindValue(2, 10.0 + i % 50);
            order.bindValue(3, 10.0 + i % 50);
            order.bindValue(4, 1.0 + i % 5);
            execPrepared(order);
        }
    });
}

// The columns a grid of orders shows.
QList<int> gridColumns(const Dataset& ds) {
    // Field indexes follow this fixed name order, which sets the column order of every grid read.
    QList<int> out;
    for (const char* name :
         {"Codigo", "Mesa", "Nome", "Data", "Hora", "Total", "Tipo", "Entregador"})
        out.append(ds.fieldIndex(QLatin1String(name)));
    return out;
}

// Seeds the server database with the same shape as the SQLite one (the
// orders' details from a hash of the code instead of the generator): 1,000,000
// orders, the last 40 open comandas and 6 open deliveries, 1 to 5 lines an
// order and 20 every 1000th, the counts kept.
void seedServer(Database& db) {
    // Empties orders, lines and products, then fills both tables with one INSERT … SELECT each
    // over generate_series. For each code g, a hash h of g picks every detail. o marks the last 46
    // codes as open, and d marks deliveries: the 6 highest codes plus closed orders whose h % 10 <
    // 3. Open tables come from (g * 7) % 40 + 1, which over 40 consecutive codes covers tables
    // 1–40 once each, as in the SQLite seed. Times are 10:00 plus up to 46,799 seconds.
    QSqlDatabase sql = db.sql();
    velkora::bench::writeUntracked(db, [&] {
        exec(sql, QStringLiteral("TRUNCATE pedidos, prodpedidos, produtos"));
        exec(sql, QStringLiteral(
                      "INSERT INTO pedidos (codigo, mesa, codcli, nome, telefone, data, hora, "
                      "total, pago, troco, entregador, tipo, fechado, comissao, desconto, "
                      "acrescimo, forpagamento) "
                      "SELECT g, CASE WHEN d THEN '' WHEN o THEN lpad(((g * 7) % 40 + 1)::text, "
                      "3, '0') ELSE lpad((1 + h % 60)::text, 3, '0') END, "
                      "CASE WHEN d THEN 1 + h % 3000 ELSE 0 END, "
                      "(ARRAY['CONSUMIDOR','MARIA SOUZA','JOAO PEREIRA','ANA LIMA',"
                      "'D''AVILA','CARLOS','PAULA','ROBERTO'])[1 + h % 8], "
                      "CASE WHEN d THEN '9' || (h % 99999999)::text ELSE '' END, "
                      "date '2017-01-01' + (g - 1) / %1, time '10:00' + (h % 46800) * "
                      "interval '1 second', 10 + h % 50, CASE WHEN o THEN 0 ELSE 20 + h % 50 END, "
                      "CASE WHEN o THEN 0 ELSE 10 END, "
                      "(ARRAY['ZECA','TONHO','BIA','LULA','DUDA','NINA','TUCA','JOCA','LELE',"
                      "'MANU'])[1 + h % 10], CASE WHEN d THEN 'PEDIDO' ELSE 'BALCAO' END, "
                      "CASE WHEN o THEN 'NAO' ELSE 'SIM' END, 1 + h % 5, 0, 0, 'DINHEIRO' "
                      "FROM (SELECT g, (g * 2654435761) % 4294967291 AS h, g > %2 AS o, "
                      "g > %3 OR (g <= %2 AND (g * 2654435761) % 4294967291 % 10 < 3) AS d "
                      "FROM generate_series(1, %4) AS g) AS s")
                      .arg(kOrdersPerDay)
                      .arg(kOrders - kOpenComandas - kOpenDeliveries)
                      .arg(kOrders - kOpenDeliveries)
                      .arg(kOrders));
        // Gives each order 20 lines when its code is a multiple of 1000, and otherwise 1 + (code *
        // 31) % 5 lines. Each line has product 1–8, price 9.5 and quantity 1–3, and copies its
        // order's date and time.
        exec(sql,
             QStringLiteral(
                 "INSERT INTO prodpedidos (codigo, codcliente, codproduto, nomeproduto, "
                 "valor, quantidade, valortotal, data, hora, grupo, imprime) "
                 "SELECT p.codigo, 0, 1 + (p.codigo::bigint * 31 + l) % 8, 'PRODUTO', 9.5, 1 + l % "
                 "3, "
                 "9.5 * (1 + l % 3), p.data, p.hora, 1 + l % 3, 'SIM' FROM pedidos AS p, "
                 "LATERAL generate_series(1, CASE WHEN p.codigo::bigint % 1000 = 0 THEN 20 ELSE "
                 "1 + (p.codigo::bigint * 31) % 5 END) AS l"));
    });
    // Fresh planner statistics after the bulk load.
    exec(sql, QStringLiteral("ANALYZE"));
}

// Returns the first column of the first row; it throws if the query fails or returns no row.
qint64 scalarOf(Database& db, const QString& sql) {
    QSqlQuery q(db.sql());
    if (!q.exec(sql) || !q.next())
        throw std::runtime_error(q.lastError().text().toStdString());
    return q.value(0).toLongLong();
}

// 200,000 products: 20 kinds, each name with a six-digit number.
const char* const kKinds[] = {"PIZZA CALABRESA",
                              "PIZZA MUSSARELA",
                              "PIZZA PORTUGUESA",
                              "PIZZA MARGUERITA",
                              "ESFIHA CARNE",
                              "ESFIHA QUEIJO",
                              "COCA 2L",
                              "GUARANA LATA",
                              "CERVEJA LATA",
                              "AGUA",
                              "SUCO LARANJA",
                              "PASTEL CARNE",
                              "PASTEL QUEIJO",
                              "PORCAO FRITAS",
                              "CALZONE",
                              "LASANHA",
                              "SALADA",
                              "SORVETE",
                              "PUDIM",
                              "ÁGUA TÔNICA"};
constexpr int kProducts = 200'000;

// Product i is named kKinds[i % 20] plus i as six zero-padded digits, e.g. 21 → "PIZZA MUSSARELA
// 000021". The server's 1-based ARRAY[...][1 + i % 20] gives the same names as the C array here.
void addProducts(Database& db) {
    if (!db.dialect().isSqlite()) {
        // One statement on the server, untracked (200,000 updates of one
        // count row in one transaction slow each other down).
        QSqlDatabase sql = db.sql();
        QStringList kinds;
        for (const char* kind : kKinds)
            kinds.append(QLatin1Char('\'') + QString::fromUtf8(kind) + QLatin1Char('\''));
        velkora::bench::writeUntracked(db, [&] {
            exec(sql, QStringLiteral("INSERT INTO produtos (codigo, produto, grupo, venda, custo) "
                                     "SELECT i, (ARRAY[%1])[1 + i % 20] || ' ' || "
                                     "lpad(i::text, 6, '0'), 1 + i % 9, 5 + i % 40, 2 + i % 20 "
                                     "FROM generate_series(1, %2) AS i")
                          .arg(kinds.join(QLatin1Char(',')))
                          .arg(kProducts));
        });
        return;
    }
    db.writeTransaction([&] {
        QSqlQuery product(db.sql());
        product.prepare(QStringLiteral("INSERT INTO produtos (codigo, produto, grupo, venda, "
                                       "custo) VALUES (?, ?, ?, ?, ?)"));
        for (int i = 1; i <= kProducts; ++i) {
            product.bindValue(0, double(i));
            product.bindValue(1, QStringLiteral("%1 %2")
                                     .arg(QString::fromUtf8(kKinds[i % 20]))
                                     .arg(i, 6, 10, QLatin1Char('0')));
            product.bindValue(2, double(1 + i % 9));
            product.bindValue(3, 5.0 + i % 40);
            product.bindValue(4, 2.0 + i % 20);
            execPrepared(product);
        }
    });
}

volatile double g_sink = 0; // keeps the sums from being optimised away

} // namespace

// Parses the options, then either copies the cached SQLite seed (building it first if missing) or
// seeds and cleans a PostgreSQL database. It then runs each part chosen by --only against its
// floor, and reports any exception on stderr with exit code 1.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({QStringLiteral("cache"), QStringLiteral("Folder of the seeded database."),
                    QStringLiteral("dir"),
                    QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-data")});
    args.addOption({QStringLiteral("runs"), QStringLiteral("Timed runs per operation."),
                    QStringLiteral("n"), QStringLiteral("51")});
    args.addOption({QStringLiteral("only"),
                    QStringLiteral("Run one part: map, number, deleted, lines, search, cash, busy, "
                                   "grid or phone."),
                    QStringLiteral("part")});
    args.addOption({QStringLiteral("pg"),
                    QStringLiteral("Run on this PostgreSQL database (seeded when it has fewer "
                                   "orders) instead of SQLite."),
                    QStringLiteral("[user@]host:port/db")});
    args.addHelpOption();
    args.process(app);
    // A missing or non-numeric --runs gives 0 and is raised to 1, so every median has at least one
    // sample.
    const int runs = std::max(1, args.value(QStringLiteral("runs")).toInt());
    const QString only = args.value(QStringLiteral("only"));
    // With no --only, every part runs.
    const auto part = [&](const char* name) {
        return only.isEmpty() || only == QLatin1String(name);
    };

    try {
        std::printf("cores: %d\n", QThread::idealThreadCount());
        const bool server = args.isSet(QStringLiteral("pg"));
        AliasConfig config;
        std::unique_ptr<QTemporaryDir> work;
        if (server) {
            config = velkora::bench::postgresConfig(args.value(QStringLiteral("pg")));
        } else {
            const QString cacheDir = QDir(args.value(QStringLiteral("cache"))).absolutePath();
            QDir().mkpath(cacheDir);
            const QString seeded = cacheDir + QStringLiteral("/orders-1m-v2.db");
            // The 1,000,000-order seed is built only when the cache has none; later runs reuse it.
            if (!QFile::exists(seeded)) {
                std::printf("seeding %s ...\n", qPrintable(seeded));
                std::fflush(stdout);
                QElapsedTimer t;
                t.start();
                const qint64 lines = seed(seeded);
                std::printf("seeded %d orders and %lld item lines in %.1f s\n", kOrders, lines,
                            double(t.elapsed()) / 1000);
            } else {
                std::printf("seeded database: %s\n", qPrintable(seeded));
            }
            // Each run works on a copy, so the numbering starts from the same rows.
            work = std::make_unique<QTemporaryDir>(cacheDir + QStringLiteral("/run-XXXXXX"));
            config = configFor(work->filePath(QStringLiteral("velkora.db")));
            if (!QFile::copy(seeded, config.sqlitePath))
                throw std::runtime_error("cannot copy the seeded database");
        }
        Database db(config, QStringLiteral("bench"));
        if (server) {
            // What an earlier run added goes; the seeded rows stay between runs.
            if (scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM pedidos WHERE codigo <= %1")
                                 .arg(kOrders)) < kOrders) {
                std::printf("seeding the server database ...\n");
                std::fflush(stdout);
                QElapsedTimer t;
                t.start();
                seedServer(db);
                std::printf("seeded in %.1f s\n", double(t.elapsed()) / 1000);
            }
            // Removes orders and products that an earlier run left, leaving only the seeded rows.
            db.writeTransaction([&] {
                exec(db.sql(),
                     QStringLiteral("DELETE FROM pedidos WHERE codigo > %1").arg(kOrders));
                exec(db.sql(), QStringLiteral("DELETE FROM produtos"));
            });
            // VACUUM cannot run inside a transaction block on PostgreSQL, so it runs alone after
            // the commit.
            exec(db.sql(), QStringLiteral("VACUUM ANALYZE pedidos"));
            std::printf("PostgreSQL %lld: %lld orders, %lld item lines; %d timed runs each\n\n",
                        scalarOf(db, QStringLiteral("SHOW server_version_num")),
                        scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM pedidos")),
                        scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM prodpedidos")), runs);
        } else {
            QSqlQuery q(db.sql());
            q.exec(QStringLiteral("SELECT sqlite_version(), (SELECT COUNT(*) FROM pedidos), "
                                  "(SELECT COUNT(*) FROM prodpedidos)"));
            q.next();
            std::printf("SQLite %s: %lld orders, %lld item lines; %d timed runs each\n\n",
                        qPrintable(q.value(0).toString()), q.value(1).toLongLong(),
                        q.value(2).toLongLong(), runs);
        }
        // The floors: the same work through libsqlite3 or libpq, on a
        // connection of their own, every statement prepared once.
        std::unique_ptr<velkora::bench::Floor> floor = velkora::bench::Floor::open(config);
        // Formats a table number the way the seed stores it, e.g. 7 → "007".
        const auto tableKey = [](int table) {
            return QStringLiteral("%1").arg(table, 3, 10, QLatin1Char('0')).toLatin1();
        };

        // 1. The table map: 30 tables looked up in the open comandas, by a
        // cursor reading every field and by one reading only Mesa and Nome.
        if (part("map")) {
            // The floor returns the first open table order at the given table by code, the row
            // findKey is timed finding. The callbacks return true where rows are walked and false
            // where one row is all that is read.
            floor->prepare(1, "SELECT rid, nome FROM pedidos WHERE fechado = 'NAO' AND "
                              "tipo = 'BALCAO' AND mesa = $1 ORDER BY codigo, rid LIMIT 1");
            const auto floorMap = [&](int) {
                for (int table = 1; table <= 30; ++table)
                    floor->run(1, {tableKey(table)}, [](const velkora::bench::Floor::Row& row) {
                        g_sink = g_sink + double(row.text(1).size());
                        return true;
                    });
            };
            // The same measurements with a cursor reading every field (empty field list) and with
            // one reading only Mesa and Nome.
            for (const QString& fields : {QString(), QStringLiteral("Mesa;Nome")}) {
                Dataset map(QStringLiteral("pedidos.db"), db);
                map.setFieldNames(fields);
                map.setIndexName(QStringLiteral("MesaKey"));
                map.setFilter(QStringLiteral("FECHADO='NAO' and TIPO='BALCAO'"));
                map.setFiltered(true);
                map.open();
                const QByteArray label =
                    fields.isEmpty() ? QByteArray("every field") : ("fields " + fields.toLatin1());
                std::printf("open comandas in the view: %d; cursor reading %s\n", map.recordCount(),
                            label.constData());
                int busy = 0;
                // With the seed's 40 open comandas on tables 001–040, all 30 lookups are expected
                // to hit.
                measure(
                    "table map: 30 findKey on the open comandas", 1.0, runs, db,
                    [&](int) {
                        busy = 0;
                        for (int table = 1; table <= 30; ++table)
                            if (map.findKey(QString::fromLatin1(tableKey(table)))) {
                                ++busy;
                                g_sink = g_sink + map.asString(QStringLiteral("Nome")).size();
                            }
                    },
                    floorMap);
                std::printf("  (%d of 30 tables busy)\n", busy);
                // Tables 041–060 have no open comanda in the seed, so this measure mixes hits and
                // misses.
                measure("table map: refresh + 60 findKey (the whole map)", 5.0, runs, db, [&](int) {
                    map.refresh();
                    for (int table = 1; table <= 60; ++table)
                        if (map.findKey(QString::fromLatin1(tableKey(table))))
                            g_sink = g_sink + map.asString(QStringLiteral("Nome")).size();
                });
            }
        }

        // The number by the code rule, straight: the kept count, then the
        // first free code from count + 1 upward in the kept free ranges.
        floor->prepare(2, "SELECT row_count FROM velkora_row_counts WHERE table_name = 'pedidos'");
        // The floor's number: k = kept row count + 1, then the first free range ending at or above
        // k. If that range starts above k, k moves to its start; if none exists, k stays. With a
        // count of 900,000 and a range starting at 1,000,001, for example, k becomes 1,000,001.
        floor->prepare(3, "SELECT lo FROM velkora_free_codes WHERE table_name = 'pedidos' AND "
                          "hi >= $1 ORDER BY hi LIMIT 1");
        const auto floorNumber = [&](int) {
            double k = 1;
            floor->run(2, {}, [&](const velkora::bench::Floor::Row& row) {
                k = row.number(0) + 1;
                return false;
            });
            floor->run(3, {QByteArray::number(k, 'f', 0)},
                       [&](const velkora::bench::Floor::Row& row) {
                           k = std::max(k, row.number(0));
                           return false;
                       });
            g_sink = g_sink + k;
        };
        const TableDef& pedidos = Schema::table(QStringLiteral("pedidos"));
        // The allocator's next code for pedidos, taken inside a write transaction and added to the
        // sink.
        const auto number = [&](int) {
            db.writeTransaction([&] { g_sink = g_sink + CodeAllocator::next(db, pedidos); });
        };

        // 2. A new comanda: its number by the code rule and its insert.
        if (part("number")) {
            // Each run, including the warm-up and the counted one, appends and posts one new open
            // comanda, so the table grows by runs + 2 orders.
            Dataset comandas(QStringLiteral("pedidos.db"), db);
            comandas.setIndexName(QStringLiteral("MesaKey"));
            comandas.setFilter(QStringLiteral("FECHADO='NAO' and TIPO='BALCAO'"));
            comandas.setFiltered(true);
            comandas.open();
            double code = 0;
            measure(
                "new order: number (kept count + 1 upward) and insert", 20.0, runs, db, [&](int) {
                    comandas.append();
                    comandas.setValue(QStringLiteral("Tipo"), QStringLiteral("BALCAO"));
                    comandas.setValue(QStringLiteral("Fechado"), QStringLiteral("NAO"));
                    comandas.setValue(QStringLiteral("Nome"), QStringLiteral("CONSUMIDOR"));
                    comandas.setValue(QStringLiteral("ForPagamento"), QStringLiteral("DINHEIRO"));
                    comandas.setValue(QStringLiteral("Data"), QDate(2024, 5, 1));
                    comandas.setValue(QStringLiteral("Hora"), QTime(12, 0));
                    code = comandas.postWithNewCode();
                });
            std::printf("  (last number given: %.0f)\n", code);
            measure("  of which the number alone (kept count + probe)", 1.0, runs, db, number,
                    floorNumber);
        }

        // 2b. The number after 100,000 old orders were deleted: count + 1
        // now falls among taken codes.
        if (part("deleted")) {
            // Codes 1–100,000 are copied aside, deleted for the measure and put back afterwards,
            // so later parts see the full table.
            exec(db.sql(), QStringLiteral("CREATE TABLE bench_deleted AS SELECT * FROM pedidos "
                                          "WHERE codigo <= 100000"));
            exec(db.sql(), QStringLiteral("DELETE FROM pedidos WHERE codigo <= 100000"));
            measure("new number after deleting 100,000 old orders", 1.0, runs, db, number,
                    floorNumber);
            exec(db.sql(), QStringLiteral("INSERT INTO pedidos SELECT * FROM bench_deleted"));
            exec(db.sql(), QStringLiteral("DROP TABLE bench_deleted"));
        }

        // 3. An order's 20 lines through master-detail, summed.
        if (part("lines")) {
            floor->prepare(4, "SELECT rid FROM pedidos WHERE codigo = $1");
            floor->prepare(5, "SELECT valortotal FROM prodpedidos WHERE codigo = $1 "
                              "ORDER BY codigo, rid");
            // Picks orders with 20 lines: 1000 × (1 + (i + 1) × 7919 % 990), from 1,000 to
            // 990,000. The warm-up (i = -1) gives 1,000 and i = 0 gives 990,000.
            const auto lineOrder = [](int i) { return 1000.0 * (1 + (i + 1) * 7919 % 990); };
            Dataset orders(QStringLiteral("pedidos.db"), db);
            Dataset lines(QStringLiteral("prodpedidos.DB"), db);
            orders.open();
            lines.setIndexName(QStringLiteral("CodigoKey"));
            lines.open();
            // Linked after both are open, so the lines follow whichever order findKey positions
            // on.
            lines.setMaster(&orders, QStringLiteral("Codigo"), QStringLiteral("Codigo"));
            int count = 0;
            measure(
                "order lines: master findKey, 20 detail rows summed", 2.0, runs, db,
                [&](int i) {
                    if (!orders.findKey(lineOrder(i)))
                        throw std::runtime_error("order not found");
                    double sum = 0;
                    count = 0;
                    for (lines.first(); !lines.eof(); lines.next()) {
                        sum += lines.asDouble(QStringLiteral("ValorTotal"));
                        ++count;
                    }
                    g_sink = g_sink + sum;
                },
                [&](int i) {
                    const QByteArray code = QByteArray::number(lineOrder(i), 'f', 0);
                    // Looks up the order's rid, as the master lookup does, and ignores the result.
                    floor->run(4, {code});
                    double sum = 0;
                    floor->run(5, {code}, [&](const velkora::bench::Floor::Row& row) {
                        sum += row.number(0);
                        return true;
                    });
                    g_sink = g_sink + sum;
                });
            std::printf("  (%d lines in the last order)\n", count);
        }

        // 3b. The product search: names beginning with the typed text among
        // 200,000 products.
        if (part("search")) {
            addProducts(db);
            exec(db.sql(), QStringLiteral("ANALYZE"));
            // The server matches prefixes with PostgreSQL's ^@ starts-with operator. SQLite uses
            // the half-open range from the text up to the text with its last byte raised by one.
            floor->prepare(6, server ? "SELECT codigo, produto, venda FROM produtos WHERE "
                                       "produto ^@ $1 ORDER BY produto, codigo, rid"
                                     : "SELECT codigo, produto, venda FROM produtos WHERE "
                                       "produto >= $1 AND produto < $2 ORDER BY produto, codigo, "
                                       "rid");
            // Gives kind (i + 20) % 20 (the +20 keeps the warm-up's -1 at kind 19) and four digits
            // (i + 1) × 37 % 2000. The prefix covers codes NNNN00–NNNN99, five of which pick that
            // kind; i = -1 gives "ÁGUA TÔNICA 0000", matching codes 19, 39, 59, 79 and 99.
            const auto typed = [](int i) {
                return QStringLiteral("%1 %2")
                    .arg(QString::fromUtf8(kKinds[(i + 20) % 20]))
                    .arg((i + 1) * 37 % 2000, 4, 10, QLatin1Char('0'));
            };
            Dataset products(QStringLiteral("produtos.db"), db);
            products.setIndexName(QStringLiteral("ProdutoKey"));
            products.setFiltered(true);
            products.open();
            int found = 0;
            measure(
                "product search: names beginning with the text, 200,000 products", 1.0, runs, db,
                [&](int i) {
                    // A trailing * in the filter asks for names beginning with the text.
                    products.setFilter(QStringLiteral("Produto='%1*'").arg(typed(i)));
                    found = 0;
                    for (products.first(); !products.eof(); products.next()) {
                        g_sink = g_sink + products.asDouble(QStringLiteral("Venda"));
                        ++found;
                    }
                },
                [&](int i) {
                    const QByteArray text = typed(i).toUtf8();
                    QByteArray after = text;
                    // The text ends in a digit, so raising its last byte cannot wrap; "… 0037"
                    // gets the upper bound "… 0038".
                    after.back() = char(after.back() + 1);
                    floor->run(6, server ? QList<QByteArray>{text} : QList<QByteArray>{text, after},
                               [](const velkora::bench::Floor::Row& row) {
                                   g_sink = g_sink + row.number(2);
                                   return true;
                               });
                });
            std::printf("  (%d products for the last text)\n", found);
        }

        // 4. The daily cash: one day's closed orders with their sums.
        if (part("cash")) {
            Dataset cash(QStringLiteral("pedidos.db"), db);
            cash.setFilter(QStringLiteral("FECHADO='SIM'"));
            cash.setFiltered(true);
            cash.open();
            int count = 0;
            measure("daily cash: FECHADO='SIM' + DATA >=/<= one day, summed", 20.0, runs, db,
                    [&](int i) {
                        // Days 100 to 2,599 after the first day, all fully closed and seeded, so
                        // each day is expected to hold 365 orders. The date is in dd/MM/yyyy form,
                        // as the conditions are written.
                        const QString day = kFirstDay.addDays(100 + (i + 1) * 37 % 2500)
                                                .toString(QStringLiteral("dd/MM/yyyy"));
                        cash.clearConditions();
                        cash.addCondition(QStringLiteral("DATA >= \"%1\"").arg(day));
                        cash.addCondition(QStringLiteral("DATA <= \"%1\"").arg(day));
                        cash.applyConditions();
                        double total = 0;
                        double commission = 0;
                        count = 0;
                        for (cash.first(); !cash.eof(); cash.next()) {
                            total += cash.asDouble(QStringLiteral("Total"));
                            commission += cash.asDouble(QStringLiteral("Comissao"));
                            ++count;
                        }
                        g_sink = g_sink + total + commission;
                    });
            std::printf("  (%d orders in the last day)\n", count);
        }

        // 6. A busy day of 2,000 closed orders (added on a day of its own):
        // the daily cash walks and sums it, a grid shows it.
        if (part("busy") || part("grid")) {
            // The day falls after the last seeded day, so it holds only the 2,000 orders added
            // here.
            const QDate busyDay(2031, 12, 31);
            addBusyDay(db, busyDay);
            exec(db.sql(), QStringLiteral("ANALYZE pedidos"));
            const QString day = busyDay.toString(QStringLiteral("dd/MM/yyyy"));
            Dataset cash(QStringLiteral("pedidos.db"), db);
            cash.setFilter(QStringLiteral("FECHADO='SIM'"));
            cash.setFiltered(true);
            cash.addCondition(QStringLiteral("DATA >= \"%1\"").arg(day));
            cash.addCondition(QStringLiteral("DATA <= \"%1\"").arg(day));
            cash.open();
            int count = 0;
            if (part("busy")) {
                floor->prepare(7, "SELECT total, comissao FROM pedidos WHERE fechado = 'SIM' AND "
                                  "data >= $1 AND data <= $2 ORDER BY codigo, rid");
                // The floor compares against the ISO date as the seed stores it.
                const QByteArray iso = busyDay.toString(Qt::ISODate).toLatin1();
                const auto floorCash = [&](int) {
                    double total = 0;
                    floor->run(7, {iso, iso}, [&](const velkora::bench::Floor::Row& row) {
                        total += row.number(0) + row.number(1);
                        return true;
                    });
                    g_sink = g_sink + total;
                };
                // The cursor reading every field, then one reading only the
                // two fields the walk sums.
                Dataset sums(QStringLiteral("pedidos.db"), db);
                sums.setFieldNames(QStringLiteral("Total;Comissao"));
                sums.setFilter(QStringLiteral("FECHADO='SIM'"));
                sums.setFiltered(true);
                // The second cursor takes the same day conditions as the first, so both walk the
                // same 2,000 orders.
                sums.setConditions(cash.conditions());
                sums.open();
                for (Dataset* walked : {&cash, &sums}) {
                    measure(
                        walked == &cash
                            ? "daily cash: a day of 2,000 closed orders walked, every field"
                            : "daily cash: the same, cursor reading only Total;Comissao",
                        20.0, runs, db,
                        [&](int) {
                            walked->applyConditions(); // the view read anew, as the window does
                            double total = 0;
                            count = 0;
                            for (walked->first(); !walked->eof(); walked->next()) {
                                total += walked->asDouble(QStringLiteral("Total")) +
                                         walked->asDouble(QStringLiteral("Comissao"));
                                ++count;
                            }
                            g_sink = g_sink + total;
                        },
                        floorCash);
                }
                std::printf("  (%d orders in the day)\n", count);
            }
            if (part("grid")) {
                cash.applyConditions();
                // top = (i + 1) × 619 % (rows - 30) jumps between screens: with 2,000 rows it
                // gives 0, 619, 1,238, 1,857, then 2,476 % 1,970 = 506. rows must exceed 30.
                const int rows = cash.rowCount();
                const QList<int> columns = gridColumns(cash);
                // Each run shows a screen far from the last one, so its rows
                // are read from the database, not from the blocks kept.
                measure("grid: one screen (30 rows, 8 columns) of the day's 2,000", 2.0, runs, db,
                        [&](int i) {
                            const int top = (i + 1) * 619 % (rows - 30);
                            for (int r = top; r < top + 30; ++r)
                                for (int c : columns)
                                    g_sink = g_sink + cash.rowValue(r, c).toString().size();
                        });
                // Codes 999,941–1,000,000, the last 60 seeded orders, so 60 rows are expected
                // after each refresh.
                Dataset open(QStringLiteral("pedidos.db"), db);
                open.addCondition(QStringLiteral("CODIGO > %1").arg(kOrders - 60));
                open.addCondition(QStringLiteral("CODIGO <= %1").arg(kOrders));
                open.applyConditions();
                open.open();
                const QList<int> openColumns = gridColumns(open);
                int shown = 0;
                measure("grid: a 60-row view read again after a refresh", 2.0, runs, db, [&](int) {
                    open.refresh();
                    shown = open.rowCount();
                    for (int r = 0; r < shown; ++r)
                        for (int c : openColumns)
                            g_sink = g_sink + open.rowValue(r, c).toString().size();
                });
                std::printf("  (%d rows shown)\n", shown);
            }
        }

        // 5. The delivery window's phone query.
        if (part("phone")) {
            // Sampling rows whose rid is a multiple of 4999 spreads the numbers over the table,
            // keeping at most 64.
            QStringList phones; // numbers that have deliveries
            {
                QSqlQuery q(db.sql());
                q.exec(QStringLiteral("SELECT telefone FROM pedidos WHERE tipo = 'PEDIDO' AND "
                                      "rid % 4999 = 0 LIMIT 64"));
                while (q.next())
                    phones.append(q.value(0).toString());
            }
            if (phones.isEmpty())
                throw std::runtime_error("no delivery with a telephone number");
            // Prepared once; each run only sets VFONE, cycling through the sampled numbers, and
            // opens the query again.
            SqlQuery q(db);
            q.setSql(QStringLiteral("SELECT * FROM PEDIDOS WHERE TELEFONE = :VFONE"));
            q.prepare();
            int rows = 0;
            measure("phone query: SELECT * FROM PEDIDOS WHERE TELEFONE = :VFONE", 20.0, runs, db,
                    [&](int i) {
                        q.setParam(QStringLiteral("VFONE"), phones.at((i + 1) % phones.size()));
                        q.open();
                        rows = q.rowCount();
                    });
            std::printf("  (%d orders for the last number)\n", rows);
        }
        // Runs only after the parts succeed; an earlier failure leaves the added rows for the next
        // run's start-up cleanup.
        if (server) // the seeded rows stay for the next run; what this run added goes
            db.writeTransaction([&] {
                exec(db.sql(),
                     QStringLiteral("DELETE FROM pedidos WHERE codigo > %1").arg(kOrders));
                exec(db.sql(), QStringLiteral("DELETE FROM produtos"));
            });
    } catch (const std::exception& e) {
        // Any failure from seeding, the statements or the measures ends here with exit code 1.
        std::fprintf(stderr, "bench_data: %s\n", e.what());
        return 1;
    }
    return 0;
}
