// Another terminal working on comandas through the same rules as the comanda
// window, in a process of its own, on the database file given on the
// command line (or, for WHERE "--server", the PostgreSQL test server
// VELKORA_TEST_PG names):
//
//   comanda_worker add WHERE CODE AMOUNT COUNT
//       adds COUNT lines of product 2 (one unit at AMOUNT) to comanda CODE,
//       printing "ADDED" after each; COUNT 0 adds until the process is killed
//   comanda_worker discount WHERE CODE VALUE
//       types a discount on comanda CODE and saves it; prints "SAVED"
//   comanda_worker close WHERE CODE PAID
//       opens the payment of comanda CODE and closes it; prints "CLOSED"
//
// Ends with 0, or 1 and the refusal on standard error.
#include "../data/test_server.h"
#include "data/data_error.h"
#include "data/database.h"
#include "data/dataset.h"
#include "service/comanda_book.h"
#include "service/comanda_closing.h"
#include "service/comanda_guard.h"
#include "service/service_error.h"

#include <QCoreApplication>
#include <cstdio>

using namespace velkora;
using data::Dataset;

namespace {

const QDate kDay(2026, 12, 17);
const QString kPercent = QStringLiteral("10");

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

int work(data::Database& db, const QByteArray& mode, double code, const QByteArray& amount,
         int count) {
    Dataset orders(QStringLiteral("pedidos.db"), db);
    orders.setFilter(service::comanda_book::kOpenComandasFilter);
    orders.setFiltered(true);
    orders.open();
    Dataset items(QStringLiteral("prodpedidos.DB"), db);
    items.setMaster(&orders, QStringLiteral("Codigo"), QStringLiteral("Codigo"));
    items.open();
    service::ComandaGuard guard(orders, items, kPercent);
    if (!orders.locate(QStringLiteral("Codigo"), code, Dataset::LocateMode::Exact))
        throw data::DataError(QStringLiteral("comanda %1 not open").arg(code));
    const double value = amount.toDouble();
    if (mode == "add") {
        const service::comanda_book::ItemEntry entry{2,
                                                     QStringLiteral("PRODUTO DO OUTRO TERMINAL"),
                                                     1,
                                                     numbers::Money::fromDouble(value),
                                                     QStringLiteral("1"),
                                                     numbers::Money::fromDouble(value)};
        for (int i = 0; count == 0 || i < count; ++i) {
            items.append();
            service::comanda_book::saveItem(items, code, entry, kDay, QTime::currentTime());
            say("ADDED");
        }
    } else if (mode == "discount") {
        orders.edit();
        orders.setValue(QStringLiteral("Desconto"), value);
        orders.post();
        say("SAVED");
    } else if (mode == "close") {
        const auto totals = service::comanda_book::recalculate(orders, kPercent);
        service::ComandaClosing(orders, kPercent)
            .close(numbers::Money::fromDouble(value), QStringLiteral("DINHEIRO"), kDay,
                   QTime::currentTime(), totals->total);
        say("CLOSED");
    } else {
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 5 || (QByteArray(argv[1]) == "add" && argc < 6))
        return 2;
    data::AliasConfig config;
    config.sqlitePath = QString::fromLocal8Bit(argv[2]);
    if (config.sqlitePath == QLatin1String("--server") && data::test::serverConfig())
        config = *data::test::serverConfig();
    try {
        data::Database db(config, QStringLiteral("worker"));
        return work(db, argv[1], QByteArray(argv[3]).toDouble(), argv[4],
                    argc > 5 ? QByteArray(argv[5]).toInt() : 0);
    } catch (const data::DataError& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.message()), qPrintable(e.detail()));
    } catch (const service::InputError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    }
    return 1;
}
