// Another terminal ending a delivery through the same rules as the
// open-deliveries window, in a process of its own, on the database file
// given on the command line (or, for WHERE "--server", the PostgreSQL test
// server VELKORA_TEST_PG names):
//
//   delivery_worker confirm WHERE CODE     prints "CONFIRMED"
//   delivery_worker cancel WHERE CODE      prints "CANCELLED"
//
// Ends with 0, or 1 and the refusal on standard error.
#include "../data/test_server.h"
#include "data/data_error.h"
#include "data/database.h"
#include "delivery/delivery_ending.h"

#include <QCoreApplication>
#include <cstdio>

using namespace velkora;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    data::AliasConfig config;
    config.sqlitePath = QString::fromLocal8Bit(argv[2]);
    if (config.sqlitePath == QLatin1String("--server") && data::test::serverConfig())
        config = *data::test::serverConfig();
    const QByteArray mode = argv[1];
    const double code = QByteArray(argv[3]).toDouble();
    try {
        data::Database db(config, QStringLiteral("worker"));
        if (mode == "confirm") {
            delivery::delivery_ending::confirm(db, code);
            std::printf("CONFIRMED\n");
        } else if (mode == "cancel") {
            delivery::delivery_ending::cancel(db, code);
            std::printf("CANCELLED\n");
        } else {
            return 2;
        }
        return 0;
    } catch (const data::DataError& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.message()), qPrintable(e.detail()));
    }
    return 1;
}
