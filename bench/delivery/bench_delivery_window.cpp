// Speed of the delivery window ("Terminal de Vendas") over a database of
// 1,000,000 orders (every other one a closed delivery, the last 60 open
// deliveries), 32,767 customers and 2,000 products, on the offscreen
// platform. Prints the median of:
//   - opening the window (created, shown, first events handled), <= 50 ms;
//   - a new order, the question answered at once by the test prompt;
//   - the telephone look-up of a registered number (open-order query and
//     customer found and copied), through the window;
//   - adding an item by code (Enter in "Codigo:": the header saved, the
//     sale recorded on the customer, the line, the recalculation), <= 16 ms.
//
//   bench_delivery_window [--runs N] [--orders N] [--database FILE | --pg [user@]host:port/db]
// With --database, an existing file is used as it is (no seeding).

#include "bench_support.h"
#include "data/database.h"
#include "data/dataset.h"
#include "delivery/delivery_window.h"
#include "service/item_entry_controller.h"
#include "ui/scripted_prompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <cstdio>
#include <functional>

using namespace velkora;

namespace {

using bench::exec;

constexpr int kOpenDeliveries = 60;
constexpr int kCustomers = 32767;
constexpr int kProducts = 2000;

QString phoneOf(int customer) {
    return QStringLiteral("(85) 9%1-%2")
        .arg(8000 + customer / 10000, 4, 10, QLatin1Char('0'))
        .arg(customer % 10000, 4, 10, QLatin1Char('0'));
}

void seed(data::Database& db, int orders) {
    bench::writeUntracked(db, [&] {
        QSqlQuery order(db.sql());
        order.prepare(QStringLiteral("INSERT INTO pedidos (codigo, tipo, fechado, nome, telefone, "
                                     "total, data) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int code = 1; code <= orders; ++code) {
            const bool open = code > orders - kOpenDeliveries;
            order.addBindValue(code);
            order.addBindValue(code % 2 || open ? QStringLiteral("PEDIDO")
                                                : QStringLiteral("BALCAO"));
            order.addBindValue(open ? QStringLiteral("NAO") : QStringLiteral("SIM"));
            order.addBindValue(QStringLiteral("CLIENTE %1").arg(code % kCustomers));
            order.addBindValue(phoneOf(code % kCustomers));
            order.addBindValue(37.5);
            order.addBindValue(QDate(2024, 1, 1).addDays(code / 2000));
            exec(order);
        }
        QSqlQuery customer(db.sql());
        customer.prepare(
            QStringLiteral("INSERT INTO clientes (codigo, nome, fone, endereco, "
                           "bairro, cidade, taxaentrega) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int code = 1; code <= kCustomers; ++code) {
            customer.addBindValue(code);
            customer.addBindValue(QStringLiteral("CLIENTE %1").arg(code, 5, 10, QLatin1Char('0')));
            customer.addBindValue(phoneOf(code));
            customer.addBindValue(QStringLiteral("RUA %1, %2").arg(code % 300).arg(code % 1000));
            customer.addBindValue(QStringLiteral("CENTRO"));
            customer.addBindValue(QStringLiteral("FORTALEZA"));
            customer.addBindValue(5.0);
            exec(customer);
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

using bench::timedWithEventsMs;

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
    QList<double> open, newOrder, lookUp, addItem;
    for (int run = 0; run < runs; ++run) {
        std::unique_ptr<delivery::DeliveryWindow> window;
        open.append(timedWithEventsMs([&] {
            window = std::make_unique<delivery::DeliveryWindow>(db);
            window->show();
        }));
        prompt.answer(ui::Answer::Yes);
        newOrder.append(timedWithEventsMs([&] { window->newOrder(); }));
        // A customer without an open delivery (the open ones are the last
        // 60 orders' customers).
        window->findChild<QLineEdit*>(QStringLiteral("editfone"))
            ->setText(phoneOf(1 + run * 211 % 20000));
        lookUp.append(timedWithEventsMs([&] { window->lookUpPhone(); }));
        window->itemEntry().setText(service::ItemEntryController::Field::Code,
                                    QString::number(1 + run * 37 % kProducts));
        addItem.append(timedWithEventsMs([&] { window->itemEntry().codeEntered(); }));
        // The order goes, so every run starts from the same list.
        window->cancelOrder();
        window->cancelOrder();
        window->close();
        if (prompt.records().size() != 2)
            std::printf("unexpected messages: %s\n", qPrintable(prompt.texts().join(" | ")));
        prompt.clear();
    }
    std::printf("opening the window     %7.2f ms (target <= 50)\n", bench::median(open));
    std::printf("new order              %7.2f ms\n", bench::median(newOrder));
    std::printf("telephone look-up      %7.2f ms\n", bench::median(lookUp));
    std::printf("adding an item by code %7.2f ms (target <= 16)\n", bench::median(addItem));
    return 0;
}
