// A terminal working on the database file given on the command line (or,
// for FILE "--server", the PostgreSQL test server VELKORA_TEST_PG names), in
// a process of its own:
//
//   store_worker insert FILE COUNT   inserts COUNT orders numbered by the code
//                                    rule and prints each code, one a line
//   store_worker hold FILE MS        takes the write lock, prints "HOLDING",
//                                    keeps it MS milliseconds and commits
//   store_worker open FILE           opens the database (a first start
//                                    creates it) and prints "OPEN"
//   store_worker change FILE MS SQL  runs SQL in a write transaction, prints
//                                    "HOLDING", keeps the transaction open
//                                    MS milliseconds and commits
//
// Ends with 0, or 1 and the store's message on standard error.
#include "../test_server.h"
#include "data/code_allocator.h"
#include "data/data_error.h"
#include "data/database.h"
#include "data/dialect.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>

using namespace velkora::data;

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void insertOrders(Database& db, int count) {
    const TableDef& pedidos = Schema::table(QStringLiteral("pedidos.db"));
    for (int i = 0; i < count; ++i) {
        const double code = CodeAllocator::insertWithNewCode(db, pedidos, [&](double c) {
            QSqlQuery q(db.sql());
            q.prepare(QStringLiteral("INSERT INTO pedidos (codigo, tipo, fechado, nome) "
                                     "VALUES (?, 'BALCAO', 'NAO', 'CONSUMIDOR')"));
            q.addBindValue(c);
            if (!q.exec()) {
                if (db.dialect().isUniqueViolation(q.lastError()))
                    throw DuplicateKeyError(q.lastError().text());
                throw DataError(q.lastError().text());
            }
        });
        std::printf("%.0f\n", code);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QByteArray mode(argv[1]);
    AliasConfig config;
    config.sqlitePath = QString::fromLocal8Bit(argv[2]);
    if (config.sqlitePath == QLatin1String("--server") && test::serverConfig())
        config = *test::serverConfig();
    const int amount = argc > 3 ? QByteArray(argv[3]).toInt() : 0;
    try {
        Database db(config, QStringLiteral("worker"));
        if (mode == "insert") {
            insertOrders(db, amount);
        } else if (mode == "hold") {
            db.writeTransaction([&] {
                say("HOLDING");
                QThread::msleep(amount);
            });
        } else if (mode == "change" && argc > 4) {
            db.writeTransaction([&] {
                QSqlQuery q(db.sql());
                if (!q.exec(QString::fromUtf8(argv[4])))
                    throw DataError(q.lastError().text());
                say("HOLDING");
                QThread::msleep(amount);
            });
        } else if (mode == "open") {
            say("OPEN");
        } else {
            return 2;
        }
    } catch (const DataError& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.message()), qPrintable(e.detail()));
        return 1;
    }
    return 0;
}
