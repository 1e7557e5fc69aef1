// Speed of the table cursor on a large database: 1,000,000 orders and
// about 3,000,000 item lines in SQLite. Prints the median of each operation
// the windows repeat most: the table map's look-ups, numbering and saving a
// new order, showing an order's lines, and a day's closed orders for the
// daily cash.
//
//   bench_data [--cache DIR] [--runs N]
//
// The seeded database is kept in DIR (default: bench-data in the build
// folder) and copied for each run, so it is built only once.

#include "data/code_allocator.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/dialect.h"
#include "data/schema.h"
#include "data/sql_query.h"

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
#include <stdexcept>

using namespace velkora::data;

namespace {

constexpr int kOrders = 1'000'000;
constexpr int kOrdersPerDay = 365;
constexpr int kOpenComandas = 40;
constexpr int kOpenDeliveries = 6;
const QDate kFirstDay(2017, 1, 1);

// Deterministic pseudo-random numbers, so every seed is the same.
struct Lcg {
    quint64 state = 0x9E3779B97F4A7C15ull;
    quint32 next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return quint32(state >> 33);
    }
    int below(int n) { return int(next() % quint32(n)); }
};

// Orders with 20 lines: every 1000th; the others 1 to 5 lines (3 on average).
int linesOf(int code, Lcg& rng) {
    return code % 1000 == 0 ? 20 : 1 + rng.below(5);
}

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

AliasConfig configFor(const QString& file) {
    AliasConfig c;
    c.sqlitePath = file;
    return c;
}

// Builds the seeded database at `file`: one transaction, prepared inserts,
// the secondary indexes built after the rows.
qint64 seed(const QString& file) {
    const QString part = file + QStringLiteral(".part");
    QFile::remove(part);
    QFile::remove(part + QStringLiteral("-wal"));
    QFile::remove(part + QStringLiteral("-shm"));
    qint64 lines = 0;
    {
        Database db(configFor(part), QStringLiteral("seed"));
        QSqlDatabase sql = db.sql();
        exec(sql, QStringLiteral("PRAGMA synchronous=OFF"));
        exec(sql, QStringLiteral("PRAGMA cache_size=-262144"));
        const QStringList tables{QStringLiteral("pedidos"), QStringLiteral("prodpedidos")};
        for (const QString& t : tables) {
            QSqlQuery idx(sql);
            idx.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                    "tbl_name = '%1' AND sql IS NOT NULL")
                         .arg(t));
            QStringList names;
            while (idx.next())
                names.append(idx.value(0).toString());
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
            const int firstOpen = kOrders - kOpenComandas - kOpenDeliveries + 1;
            int openTable = 0;
            for (int code = 1; code <= kOrders; ++code) {
                const QString day =
                    kFirstDay.addDays((code - 1) / kOrdersPerDay).toString(Qt::ISODate);
                const QString time = QStringLiteral("%1:%2:%3")
                                         .arg(10 + rng.below(13), 2, 10, QLatin1Char('0'))
                                         .arg(rng.below(60), 2, 10, QLatin1Char('0'))
                                         .arg(rng.below(60), 2, 10, QLatin1Char('0'));
                const bool open = code >= firstOpen;
                const bool delivery = open ? code >= firstOpen + kOpenComandas : rng.below(10) < 3;
                QString mesa;
                if (!delivery)
                    mesa =
                        open ? QStringLiteral("%1").arg(++openTable * 7 % kOpenComandas + 1, 3, 10,
                                                        QLatin1Char('0'))
                             : QStringLiteral("%1").arg(1 + rng.below(60), 3, 10, QLatin1Char('0'));
                const int n = linesOf(code, rng);
                double total = 0;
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
                    line.bindValue(9,
                                   delivery ? QString(QLatin1String("")) : QStringLiteral("SIM"));
                    execPrepared(line);
                    ++lines;
                }
                order.bindValue(0, double(code));
                order.bindValue(1, mesa.isEmpty() ? QVariant(QString(QLatin1String(""))) : mesa);
                order.bindValue(2, delivery ? double(1 + rng.below(3000)) : 0.0);
                order.bindValue(3, QString::fromLatin1(names[rng.below(8)]));
                order.bindValue(4, delivery ? QStringLiteral("9%1").arg(rng.below(99999999))
                                            : QString(QLatin1String("")));
                order.bindValue(5, day);
                order.bindValue(6, time);
                order.bindValue(7, total);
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
        db.writeTransaction([&] {
            for (const QString& t : tables)
                for (const QString& index : db.dialect().createIndexes(Schema::table(t)))
                    exec(sql, index);
        });
        exec(sql, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QFile::remove(part + QStringLiteral("-wal"));
    QFile::remove(part + QStringLiteral("-shm"));
    if (!QFile::rename(part, file))
        throw std::runtime_error("cannot rename the seeded database");
    return lines;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs `work` `runs` times (after one warm-up run) and reports the median;
// an operation slower than half a second is timed 3 times only.
void measure(const char* name, double targetMs, int runs, const std::function<void(int)>& work) {
    QElapsedTimer warmUp;
    warmUp.start();
    work(-1);
    if (warmUp.elapsed() > 500)
        runs = std::min(runs, 3);
    std::vector<double> ms;
    ms.reserve(size_t(runs));
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        work(i);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double m = median(ms);
    std::printf("%-58s median %9.3f ms  (min %8.3f, max %8.3f; target <= %g ms)%s\n", name, m,
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                targetMs, m <= targetMs ? "" : "  ** over target **");
    std::fflush(stdout);
}

// Adds `day` with 2,000 closed orders, numbered after the seeded ones.
void addBusyDay(Database& db, const QDate& day) {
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
    QList<int> out;
    for (const char* name :
         {"Codigo", "Mesa", "Nome", "Data", "Hora", "Total", "Tipo", "Entregador"})
        out.append(ds.fieldIndex(QLatin1String(name)));
    return out;
}

volatile double g_sink = 0; // keeps the sums from being optimised away

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({QStringLiteral("cache"), QStringLiteral("Folder of the seeded database."),
                    QStringLiteral("dir"),
                    QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-data")});
    args.addOption({QStringLiteral("runs"), QStringLiteral("Timed runs per operation."),
                    QStringLiteral("n"), QStringLiteral("51")});
    args.addOption({QStringLiteral("only"),
                    QStringLiteral("Run one part: map, number, lines, cash, busy, grid or phone."),
                    QStringLiteral("part")});
    args.addHelpOption();
    args.process(app);
    const int runs = std::max(1, args.value(QStringLiteral("runs")).toInt());
    const QString only = args.value(QStringLiteral("only"));
    const auto part = [&](const char* name) {
        return only.isEmpty() || only == QLatin1String(name);
    };

    try {
        std::printf("cores: %d\n", QThread::idealThreadCount());
        const QString cacheDir = QDir(args.value(QStringLiteral("cache"))).absolutePath();
        QDir().mkpath(cacheDir);
        const QString seeded = cacheDir + QStringLiteral("/orders-1m-v2.db");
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
        QTemporaryDir work(cacheDir + QStringLiteral("/run-XXXXXX"));
        const QString file = work.filePath(QStringLiteral("velkora.db"));
        if (!QFile::copy(seeded, file))
            throw std::runtime_error("cannot copy the seeded database");
        Database db(configFor(file), QStringLiteral("bench"));
        {
            QSqlQuery q(db.sql());
            q.exec(QStringLiteral("SELECT sqlite_version(), (SELECT COUNT(*) FROM pedidos), "
                                  "(SELECT COUNT(*) FROM prodpedidos)"));
            q.next();
            std::printf("SQLite %s: %lld orders, %lld item lines; %d timed runs each\n\n",
                        qPrintable(q.value(0).toString()), q.value(1).toLongLong(),
                        q.value(2).toLongLong(), runs);
        }

        // 1. The table map: 30 tables looked up in the open comandas, by a
        // cursor reading every field and by one reading only Mesa and Nome.
        if (part("map")) {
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
                measure("table map: 30 findKey on the open comandas", 1.0, runs, [&](int) {
                    busy = 0;
                    for (int table = 1; table <= 30; ++table)
                        if (map.findKey(QStringLiteral("%1").arg(table, 3, 10, QLatin1Char('0')))) {
                            ++busy;
                            g_sink = g_sink + map.asString(QStringLiteral("Nome")).size();
                        }
                });
                std::printf("  (%d of 30 tables busy)\n", busy);
                measure("table map: refresh + 60 findKey (the whole map)", 5.0, runs, [&](int) {
                    map.refresh();
                    for (int table = 1; table <= 60; ++table)
                        if (map.findKey(QStringLiteral("%1").arg(table, 3, 10, QLatin1Char('0'))))
                            g_sink = g_sink + map.asString(QStringLiteral("Nome")).size();
                });
            }
        }

        // 2. A new comanda: its number by the code rule and its insert.
        if (part("number")) {
            Dataset comandas(QStringLiteral("pedidos.db"), db);
            comandas.setIndexName(QStringLiteral("MesaKey"));
            comandas.setFilter(QStringLiteral("FECHADO='NAO' and TIPO='BALCAO'"));
            comandas.setFiltered(true);
            comandas.open();
            double code = 0;
            measure("new order: number (kept count + 1 upward) and insert", 20.0, runs, [&](int) {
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
            const TableDef& pedidos = Schema::table(QStringLiteral("pedidos"));
            measure("  of which the number alone (kept count + probe)", 1.0, runs,
                    [&](int) { g_sink = g_sink + CodeAllocator::next(db, pedidos); });
        }

        // 3. An order's 20 lines through master-detail, summed.
        if (part("lines")) {
            Dataset orders(QStringLiteral("pedidos.db"), db);
            Dataset lines(QStringLiteral("prodpedidos.DB"), db);
            orders.open();
            lines.setIndexName(QStringLiteral("CodigoKey"));
            lines.open();
            lines.setMaster(&orders, QStringLiteral("Codigo"), QStringLiteral("Codigo"));
            int count = 0;
            measure("order lines: master findKey, 20 detail rows summed", 2.0, runs, [&](int i) {
                const double code = 1000.0 * (1 + (i + 1) * 7919 % 990);
                if (!orders.findKey(code))
                    throw std::runtime_error("order not found");
                double sum = 0;
                count = 0;
                for (lines.first(); !lines.eof(); lines.next()) {
                    sum += lines.asDouble(QStringLiteral("ValorTotal"));
                    ++count;
                }
                g_sink = g_sink + sum;
            });
            std::printf("  (%d lines in the last order)\n", count);
        }

        // 4. The daily cash: one day's closed orders with their sums; then
        // again with an index on (Fechado, Data) when the schema lacks one.
        const auto dailyCash = [&](const char* name) {
            Dataset cash(QStringLiteral("pedidos.db"), db);
            cash.setFilter(QStringLiteral("FECHADO='SIM'"));
            cash.setFiltered(true);
            cash.open();
            int count = 0;
            measure(name, 20.0, runs, [&](int i) {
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
        };
        if (part("cash")) {
            dailyCash("daily cash: FECHADO='SIM' + DATA >=/<= one day, summed");
            QSqlQuery plan(db.sql());
            plan.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                                     "tbl_name = 'pedidos' AND sql LIKE '%(fechado, data%'"));
            plan.next();
            if (plan.value(0).toInt() == 0) {
                plan.finish();
                exec(db.sql(), QStringLiteral("CREATE INDEX bench_fechado_data ON pedidos "
                                              "(fechado, data)"));
                dailyCash("daily cash, with an index on (Fechado, Data)");
            }
        }

        // 6. A busy day of 2,000 closed orders (added to the copy on a day
        // of its own): the daily cash walks and sums it, a grid shows it.
        if (part("busy") || part("grid")) {
            const QDate busyDay(2031, 12, 31);
            addBusyDay(db, busyDay);
            const QString day = busyDay.toString(QStringLiteral("dd/MM/yyyy"));
            Dataset cash(QStringLiteral("pedidos.db"), db);
            cash.setFilter(QStringLiteral("FECHADO='SIM'"));
            cash.setFiltered(true);
            cash.addCondition(QStringLiteral("DATA >= \"%1\"").arg(day));
            cash.addCondition(QStringLiteral("DATA <= \"%1\"").arg(day));
            cash.open();
            int count = 0;
            if (part("busy")) {
                measure("daily cash: a day of 2,000 closed orders filtered, walked, summed", 20.0,
                        runs, [&](int) {
                            cash.applyConditions(); // the view read anew, as the window does
                            double total = 0;
                            count = 0;
                            for (cash.first(); !cash.eof(); cash.next()) {
                                total += cash.asDouble(QStringLiteral("Total")) +
                                         cash.asDouble(QStringLiteral("Comissao"));
                                ++count;
                            }
                            g_sink = g_sink + total;
                        });
                std::printf("  (%d orders in the day)\n", count);
            }
            if (part("grid")) {
                cash.applyConditions();
                const int rows = cash.rowCount();
                const QList<int> columns = gridColumns(cash);
                // Each run shows a screen far from the last one, so its rows
                // are read from the database, not from the blocks kept.
                measure("grid: one screen (30 rows, 8 columns) of the day's 2,000", 2.0, runs,
                        [&](int i) {
                            const int top = (i + 1) * 619 % (rows - 30);
                            for (int r = top; r < top + 30; ++r)
                                for (int c : columns)
                                    g_sink = g_sink + cash.rowValue(r, c).toString().size();
                        });
                Dataset open(QStringLiteral("pedidos.db"), db);
                open.addCondition(QStringLiteral("CODIGO > %1").arg(kOrders - 60));
                open.addCondition(QStringLiteral("CODIGO <= %1").arg(kOrders));
                open.applyConditions();
                open.open();
                const QList<int> openColumns = gridColumns(open);
                int shown = 0;
                measure("grid: a 60-row view read again after a refresh", 2.0, runs, [&](int) {
                    open.refresh();
                    shown = open.rowCount();
                    for (int r = 0; r < shown; ++r)
                        for (int c : openColumns)
                            g_sink = g_sink + open.rowValue(r, c).toString().size();
                });
                std::printf("  (%d rows shown)\n", shown);
            }
        }

        // 5. The delivery window's phone query, then again with an index on
        // Telefone when the schema lacks one.
        if (part("phone")) {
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
            const auto phone = [&](const char* name) {
                SqlQuery q(db);
                q.setSql(QStringLiteral("SELECT * FROM PEDIDOS WHERE TELEFONE = :VFONE"));
                q.prepare();
                int rows = 0;
                measure(name, 20.0, runs, [&](int i) {
                    q.setParam(QStringLiteral("VFONE"), phones.at((i + 1) % phones.size()));
                    q.open();
                    rows = q.rowCount();
                });
                std::printf("  (%d orders for the last number)\n", rows);
            };
            phone("phone query: SELECT * FROM PEDIDOS WHERE TELEFONE = :VFONE");
            QSqlQuery has(db.sql());
            has.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                                    "tbl_name = 'pedidos' AND sql LIKE '%(telefone%'"));
            has.next();
            if (has.value(0).toInt() == 0) {
                has.finish();
                exec(db.sql(), QStringLiteral("CREATE INDEX bench_telefone ON pedidos (telefone)"));
                phone("phone query, with an index on Telefone");
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_data: %s\n", e.what());
        return 1;
    }
    return 0;
}
