// Another terminal closing its drawer through the same rules, in a process
// of its own, on the database file given on the command line (or, for
// WHERE "--server", the PostgreSQL test server VELKORA_TEST_PG names):
//
//   drawer_worker close WHERE TERMINAL     closes the terminal's open drawer
//   drawer_worker close-id WHERE ID        closes the drawer with that id
// and prints the close's number.
//
// Ends with 0, or 1 and the refusal on standard error.
#include "../data/test_server.h"
#include "data/data_error.h"
#include "data/database.h"
#include "drawer/drawer_close.h"
#include "drawer/drawer_session.h"

#include <QCoreApplication>
#include <cstdio>

using namespace velkora;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc < 4 ? QByteArray() : QByteArray(argv[1]);
    if (mode != "close" && mode != "close-id")
        return 2;
    data::AliasConfig config;
    config.sqlitePath = QString::fromLocal8Bit(argv[2]);
    if (config.sqlitePath == QLatin1String("--server") && data::test::serverConfig())
        config = *data::test::serverConfig();
    try {
        data::Database db(config, QStringLiteral("worker"));
        qint64 id = QByteArray(argv[3]).toLongLong();
        if (mode == "close") {
            const auto session =
                drawer::drawer_session::openAt(db, QString::fromLocal8Bit(argv[3]));
            if (!session) {
                std::fprintf(stderr, "no open drawer\n");
                return 1;
            }
            id = session->id;
        }
        drawer::CloseInput input;
        input.user = QStringLiteral("WORKER");
        input.differenceLimit = numbers::Money::fromCents(1000000000);
        std::printf("%lld\n", drawer::drawer_close::save(db, id, input).number);
        return 0;
    } catch (const data::DataError& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.message()), qPrintable(e.detail()));
    }
    return 1;
}
