// Opens the database file given on the command line (or, given "--server",
// the PostgreSQL test server VELKORA_TEST_PG names) and inserts orders
// numbered by the code rule, as a terminal taking orders would. Prints the
// codes it got, one a line.
#include "../test_server.h"
#include "data/code_allocator.h"
#include "data/data_error.h"
#include "data/database.h"
#include "data/dialect.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

using namespace velkora::data;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString where = QString::fromLocal8Bit(argv[1]);
    AliasConfig config;
    if (where == QLatin1String("--server") && test::serverConfig())
        config = *test::serverConfig();
    else
        config.sqlitePath = where;
    const int count = QByteArray(argv[2]).toInt();
    try {
        Database db(config, QStringLiteral("worker"));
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
        }
    } catch (const DataError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
