// Speed of the comanda window over an SQLite database of 1,000,000 orders
// (deliveries and closed comandas, plus 60 open comandas with 3 items each)
// and 2,000 products, on the offscreen platform. Prints the median of:
//   - opening the window (created, shown, first events handled);
//   - a new comanda, the question answered at once by the test prompt;
//   - adding an item by code (Enter in "Codigo:");
//   - the recalculation of the current comanda;
//   - closing a comanda of 20 lines whose products all control their stock
//     (one write transaction: 20 stock updates and the header), within 20 ms.
// The others must stay within one frame (16 ms).
//
//   bench_service [--runs N] [--orders N] [--database FILE | --pg [user@]host:port/db]
// With --database, an existing file is used as it is (no seeding).

#include "bench_support.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/dialect.h"
#include "data/schema.h"
#include "service/comanda_book.h"
#include "service/comanda_closing.h"
#include "service/comanda_window.h"
#include "support/statement_counter.h"
#include "ui/scripted_prompt.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>

using namespace velkora;

namespace {

using bench::exec;

constexpr int kOpenComandas = 60;
constexpr int kProducts = 2000;

void seed(data::Database& db, int orders) {
    bench::writeUntracked(db, [&] {
        QSqlQuery order(db.sql());
        order.prepare(QStringLiteral("INSERT INTO pedidos (codigo, tipo, fechado, mesa, nome, "
                                     "total, data) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery item(db.sql());
        item.prepare(QStringLiteral("INSERT INTO prodpedidos (codigo, codproduto, nomeproduto, "
                                    "quantidade, valor, valortotal, imprime) "
                                    "VALUES (?, ?, ?, 1, 12.5, 12.5, 'SIM')"));
        for (int code = 1; code <= orders; ++code) {
            const bool open = code > orders - kOpenComandas;
            order.addBindValue(code);
            order.addBindValue(code % 2 && !open ? QStringLiteral("PEDIDO")
                                                 : QStringLiteral("BALCAO"));
            order.addBindValue(open ? QStringLiteral("NAO") : QStringLiteral("SIM"));
            order.addBindValue(
                QStringLiteral("%1").arg((code - 1) % 60 + 1, 3, 10, QLatin1Char('0')));
            order.addBindValue(QStringLiteral("CLIENTE %1").arg(code));
            order.addBindValue(37.5);
            order.addBindValue(QDate(2024, 1, 1).addDays(code / 2000));
            exec(order);
            for (int p = 1; open && p <= 3; ++p) {
                item.addBindValue(code);
                item.addBindValue(p);
                item.addBindValue(QStringLiteral("PRODUTO %1").arg(p));
                exec(item);
            }
        }
        QSqlQuery product(db.sql());
        product.prepare(QStringLiteral("INSERT INTO produtos (codigo, produto, venda, grupo) "
                                       "VALUES (?, ?, ?, 1)"));
        for (int code = 1; code <= kProducts; ++code) {
            product.addBindValue(code);
            product.addBindValue(QStringLiteral("PRODUTO %1").arg(code, 4, 10, QLatin1Char('0')));
            product.addBindValue(5 + code % 40);
            exec(product);
        }
    });
}

using bench::median;

using bench::timedWithEventsMs;

// Opens a comanda with 20 lines in the open-comanda cursor and closes it,
// timing the closing alone; with statements, also counts what the closing
// sends (on PostgreSQL, round trips).
double closeTwentyLines(data::Database& db, data::Dataset& orders, data::Dataset& items, int run,
                        int* statements = nullptr) {
    const QDate day(2026, 12, 17);
    const double code = service::comanda_book::openComanda(orders, day, QTime(20, 0));
    orders.setValue(QStringLiteral("Total"), 250.0);
    orders.post();
    db.writeTransaction([&] {
        QSqlQuery item(db.sql());
        item.prepare(QStringLiteral("INSERT INTO prodpedidos (codigo, codproduto, nomeproduto, "
                                    "quantidade, valor, valortotal, imprime) "
                                    "VALUES (?, ?, 'PRODUTO', 1, 12.5, 12.5, 'SIM')"));
        for (int line = 0; line < 20; ++line) {
            item.addBindValue(code);
            item.addBindValue(1 + (run * 20 + line) * 7 % kProducts);
            exec(item);
        }
    });
    items.refresh();
    service::ComandaClosing closing(orders);
    std::optional<testing::StatementCounter> counter;
    if (statements)
        counter.emplace(db);
    const double ms = timedWithEventsMs([&] {
        closing.close(numbers::Money::fromCents(30000), QStringLiteral("DINHEIRO"), day,
                      QTime(21, 0), numbers::Money::fromCents(20 * 1250));
    });
    if (statements)
        *statements = counter->count();
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::SeededDatabase setup;
    bench::openSeeded(app, setup, 21, seed);
    const int runs = setup.runs;
    data::Database& db = data::Database::main();

    ui::ScriptedPrompt prompt;
    ui::ScopedPrompt scope(prompt);
    QList<double> open, newComanda, addItem, recalc;
    for (int run = 0; run < runs; ++run) {
        std::unique_ptr<service::ComandaWindow> window;
        open.append(timedWithEventsMs([&] {
            window = std::make_unique<service::ComandaWindow>();
            window->show();
        }));
        QCoreApplication::processEvents();
        prompt.answer(ui::Answer::Yes);
        newComanda.append(timedWithEventsMs([&] { window->newComanda(); }));
        auto* code = window->findChild<QLineEdit*>(QStringLiteral("mskCodigo"));
        code->setText(QString::number(1 + run * 37 % kProducts));
        addItem.append(timedWithEventsMs([&] { window->addByCode(false); }));
        recalc.append(timedWithEventsMs([&] { window->recalculate(); }));
        window->items().cancel();
        window->comandas().cancel();
        window->close();
        if (prompt.hasUnexpected())
            std::printf("unexpected question: %s\n", qPrintable(prompt.texts().join(" | ")));
        prompt.clear();
    }
    {
        QSqlQuery stock(db.sql());
        stock.prepare(QStringLiteral("UPDATE produtos SET controlaestoque = ?, estoque = 1000000"));
        const data::TableDef& products = data::Schema::table(QStringLiteral("produtos"));
        stock.addBindValue(
            db.dialect().toDb(*products.field(QStringLiteral("ControlaEstoque")), true));
        exec(stock);
    }
    data::Dataset comandas(QStringLiteral("pedidos.db"), db);
    comandas.setFilter(service::comanda_book::kOpenComandasFilter);
    comandas.setFiltered(true);
    comandas.setIndexName(QStringLiteral("MesaKey"));
    comandas.open();
    data::Dataset comandaItems(QStringLiteral("prodpedidos.DB"), db);
    comandaItems.setMaster(&comandas, QStringLiteral("Codigo"), QStringLiteral("Codigo"));
    comandaItems.open();
    QList<double> closing;
    for (int run = 0; run < runs; ++run)
        closing.append(closeTwentyLines(db, comandas, comandaItems, run));
    int closingStatements = 0;
    closeTwentyLines(db, comandas, comandaItems, runs, &closingStatements);

    std::printf("opening the window     %7.2f ms\n", median(open));
    std::printf("new comanda            %7.2f ms\n", median(newComanda));
    std::printf("adding an item by code %7.2f ms\n", median(addItem));
    std::printf("recalculation          %7.2f ms\n", median(recalc));
    std::printf("closing, 20 lines      %7.2f ms (slowest %.2f ms), %d statements (on "
                "PostgreSQL round trips; target <= 30)\n",
                median(closing), *std::max_element(closing.begin(), closing.end()),
                closingStatements);
    return 0;
}
