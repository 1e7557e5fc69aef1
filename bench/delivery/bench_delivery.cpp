// Speed of the delivery rules over a database of 1,000,000 orders (closed
// deliveries and comandas, plus 40 open deliveries), 32,767 customers whose
// telephones are kept in every usual form, and 2,000 products that control
// their stock. Prints the median of:
//   - the telephone look-up (the open deliveries of the number, then the
//     customers through the kept keys, copied into the order being
//     edited), for each form of number typed, and the same look-up landing
//     on an open delivery; target 2 ms on SQLite, 5 ms on PostgreSQL;
//   - the same two queries straight through libsqlite3 / libpq (the floor);
//   - confirming a delivery of 10 lines (stock of 10 products and the order
//     closed, one write transaction); target 20 ms.
//
//   bench_delivery [--runs N] [--orders N] [--database FILE | --pg [user@]host:port/db]
// With --database, an existing file is used as it is (no seeding).

#include "bench_support.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/dialect.h"
#include "data/phone_keys.h"
#include "data/schema.h"
#include "delivery/delivery_desk.h"
#include "delivery/delivery_ending.h"
#include "delivery/phone_number.h"
#include "delivery/stored_delivery.h"
#include "floor.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace velkora;

namespace {

using bench::exec;

// Used as the modulus that spreads order telephones and look-up targets over customers 1 to 32767.
constexpr int kCustomers = 32767; // the customer code is a 16-bit number
constexpr int kOpenDeliveries = 40;
constexpr int kProducts = 2000;
constexpr int kLines = 10;

// Customer i's mobile, subscriber digits "9" + 8 digits.
QString mobileDigits(int i) {
    // Pads 87000000 + 7i to eight digits, so every customer gets a different nine-digit number.
    // For example, i = 1 gives "987000007", and i = 32767 gives "987229369", which is still eight
    // digits after the 9.
    return QStringLiteral("9%1").arg(87000000 + i * 7, 8, 10, QLatin1Char('0'));
}

// The telephone of customer i, in one of the forms staff write it in.
QString keptPhone(int i) {
    const QString m = mobileDigits(i);
    // The remainder of i by 5 picks the written form. With i = 1 and m = "987000007": case 0 would
    // give "(85) 98700-0007", case 1 gives "85 8700-0007", case 3 gives "8700-0007", and the
    // landline case gives "(85) 3700-0007".
    switch (i % 5) {
    case 0:
        return QStringLiteral("(85) %1-%2").arg(m.left(5), m.mid(5));
    case 1:
        return QStringLiteral("85 %1-%2").arg(m.mid(1, 4), m.mid(5)); // no ninth digit
    case 2:
        return QStringLiteral("+5585 %1-%2").arg(m.left(5), m.mid(5));
    case 3:
        return QStringLiteral("%1-%2").arg(m.mid(1, 4), m.mid(5)); // local
    default:
        return QStringLiteral("(85) 3%1-%2").arg(m.mid(2, 3), m.mid(5)); // landline
    }
}

void seed(data::Database& db, int orders) {
    bench::writeUntracked(db, [&] {
        QSqlQuery order(db.sql());
        order.prepare(QStringLiteral("INSERT INTO pedidos (codigo, tipo, fechado, mesa, nome, "
                                     "telefone, total, data) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int code = 1; code <= orders; ++code) {
            // Only the last 40 codes are open. With 1,000,000 orders, these are codes 999,961 to
            // 1,000,000.
            const bool open = code > orders - kOpenDeliveries;
            // Open orders are always deliveries. Among the closed orders, odd codes are deliveries
            // and even codes are counter comandas.
            const bool delivery = open || code % 2;
            order.addBindValue(code);
            order.addBindValue(delivery ? QStringLiteral("PEDIDO") : QStringLiteral("BALCAO"));
            order.addBindValue(open ? QStringLiteral("NAO") : QStringLiteral("SIM"));
            order.addBindValue(
                QStringLiteral("%1").arg((code - 1) % 60 + 1, 3, 10, QLatin1Char('0')));
            order.addBindValue(QStringLiteral("CLIENTE %1").arg(code));
            // Each delivery carries the kept telephone of customer code % 32767 + 1. Comandas get
            // an empty string.
            order.addBindValue(delivery ? keptPhone(code % kCustomers + 1) : QString());
            order.addBindValue(37.5);
            // The date moves forward one day for every 2000 codes.
            order.addBindValue(QDate(2024, 1, 1).addDays(code / 2000));
            exec(order);
        }
        QSqlQuery customer(db.sql());
        customer.prepare(QStringLiteral("INSERT INTO clientes (codigo, nome, fone, endereco, "
                                        "bairro, cidade, taxaentrega) VALUES (?, ?, ?, ?, "
                                        "'CENTRO', 'FORTALEZA', 5)"));
        for (int i = 1; i <= kCustomers; ++i) {
            customer.addBindValue(i);
            customer.addBindValue(QStringLiteral("CLIENTE %1").arg(i));
            customer.addBindValue(keptPhone(i));
            customer.addBindValue(QStringLiteral("RUA %1, %2").arg(i).arg(i % 900));
            exec(customer);
        }
        QSqlQuery product(db.sql());
        product.prepare(QStringLiteral("INSERT INTO produtos (codigo, produto, venda, grupo, "
                                       "controlaestoque, estoque) VALUES (?, ?, ?, 1, ?, "
                                       "1000000)"));
        const data::TableDef& products = data::Schema::table(QStringLiteral("produtos"));
        // The stock-control flag is converted by the active dialect instead of being bound as a
        // literal, because its stored form depends on the backend.
        const QVariant yes =
            db.dialect().toDb(*products.field(QStringLiteral("ControlaEstoque")), true);
        for (int code = 1; code <= kProducts; ++code) {
            product.addBindValue(code);
            product.addBindValue(QStringLiteral("PRODUTO %1").arg(code, 4, 10, QLatin1Char('0')));
            product.addBindValue(5 + code % 40);
            product.addBindValue(yes);
            exec(product);
        }
    });
}

using bench::median;

// An open delivery of kLines lines, written straight in SQL; its code.
double openDeliveryWithLines(data::Database& db, double code, int run) {
    // The order and its lines are written in one transaction before any timing starts, so the
    // later confirm finds a complete open delivery.
    db.writeTransaction([&] {
        QSqlQuery order(db.sql());
        order.prepare(QStringLiteral("INSERT INTO pedidos (codigo, tipo, fechado, nome, total) "
                                     "VALUES (?, 'PEDIDO', 'NAO', 'BENCH', 125)"));
        order.addBindValue(code);
        exec(order);
        QSqlQuery item(db.sql());
        item.prepare(QStringLiteral("INSERT INTO prodpedidos (codigo, codproduto, nomeproduto, "
                                    "quantidade, valor, valortotal) "
                                    "VALUES (?, ?, 'PRODUTO', 1, 12.5, 12.5)"));
        for (int line = 0; line < kLines; ++line) {
            item.addBindValue(code);
            // Product codes step by 7 modulo 2000, so the ten lines of a run are distinct
            // products. Run 0 uses 1, 8, …, 64, and run 1 starts at 71.
            item.addBindValue(1 + (run * kLines + line) * 7 % kProducts);
            exec(item);
        }
    });
    // Returns the code it was given, so the caller can pass it straight on to confirm.
    return code;
}

QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    // Keeps the first three space-separated fields. If /proc/loadavg cannot be opened, it returns
    // "?".
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::SeededDatabase setup;
    try {
        // Any failure while opening or seeding is printed to stderr and ends the program with
        // status 1.
        bench::openSeeded(app, setup, 51, seed);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const int runs = setup.runs;
    data::Database& db = data::Database::main();
    std::printf("%s, load average %s; %d timed runs each\n",
                db.dialect().isSqlite() ? "SQLite" : "PostgreSQL", qPrintable(loadAverage()), runs);

    data::Dataset orders(QStringLiteral("pedidos.db"), db);
    // The desk works on a dataset that shows only open deliveries. The lines dataset follows the
    // current order through Codigo.
    orders.setFilter(delivery::stored_delivery::kOpenDeliveriesFilter);
    orders.setFiltered(true);
    orders.open();
    data::Dataset items(QStringLiteral("prodpedidos.DB"), db);
    items.setIndexName(QStringLiteral("CodigoKey"));
    items.setMaster(&orders, QStringLiteral("Codigo"), QStringLiteral("Codigo"));
    items.open();
    delivery::DeliverySettings settings;
    settings.order.businessDateText = QStringLiteral("17/12/2026");
    settings.order.commissionPercent = QStringLiteral("10");
    // This area code matches every seeded telephone that is written with an area. It is also the
    // default given to PhoneNumber::fromText in the floor and open-delivery paths.
    settings.areaCode = QStringLiteral("85");
    int picks = 0;
    delivery::DeliveryDesk::Hooks hooks;
    // Every question is answered yes. When a pick list appears, the first match is taken and the
    // pick is counted, so the run never waits on input.
    hooks.ask = [](const QString&) { return true; };
    hooks.chooseCustomer = [&picks](const QList<delivery::PhoneMatch>&) {
        ++picks;
        return std::optional<qsizetype>(0);
    };
    delivery::DeliveryDesk desk(orders, items, settings, hooks);

    // The forms a caller's number is typed in, for customers spread over
    // the register (none of them has an open delivery).
    struct Form {
        const char* label;
        QString (*typed)(const QString& mobile);
    };
    // Every form except the last one is built from the same mobile number, so those look-ups
    // should reach the customer. The last form always types area 11, and no seeded telephone is
    // written with that area.
    const QList<Form> forms{
        {"(85) 99876-5432",
         [](const QString& m) { return QStringLiteral("(85) %1-%2").arg(m.left(5), m.mid(5)); }},
        {"+55 85 9876-5432",
         [](const QString& m) {
             return QStringLiteral("+55 85 %1-%2").arg(m.mid(1, 4), m.mid(5));
         }},
        {"9876-5432 (local)",
         [](const QString& m) { return QStringLiteral("%1-%2").arg(m.mid(1, 4), m.mid(5)); }},
        {"unknown number", [](const QString&) { return QStringLiteral("(11) 2345-6789"); }},
    };
    const std::unique_ptr<bench::Floor> floor = bench::Floor::open(setup.config);
    // Query 1 fetches every open delivery's telephone. The floor parses each one, as a look-up
    // must before it can compare numbers.
    floor->prepare(1, "SELECT codigo, telefone FROM pedidos WHERE fechado = 'NAO' AND "
                      "tipo = 'PEDIDO' ORDER BY codigo");
    // At the call below, $3 is bound to an empty value, so keys with an empty ddd match alongside
    // those with the typed area.
    floor->prepare(2, "SELECT c.codigo, c.nome, c.endereco, c.referencia, c.bairro, c.cidade, "
                      "c.fone, c.celular, c.taxaentrega FROM velkora_phone_keys k JOIN clientes "
                      "c ON c.rid = k.rid WHERE k.sub = $1 AND k.ddd IN ($2, $3) "
                      "ORDER BY c.codigo, c.rid");
    // Collects values from the floor rows so that their work has a visible result. It is printed
    // as the checksum.
    double sink = 0;

    // The look-ups copy a found customer into this new order, so it must exist before the loop.
    desk.newOrder(); // the look-ups copy into this order, being edited
    for (const Form& form : forms) {
        QList<double> times;
        QList<double> floors;
        int copied = 0;
        for (int run = 0; run < runs; ++run) {
            // Spreads the targets over the register. Run 0 uses customer 1, run 1 uses 642, and
            // run 2 uses 1283.
            const int customer = 1 + (run * 641) % kCustomers;
            const QString typed = form.typed(mobileDigits(customer));
            times.append(bench::timedMs([&] {
                if (desk.lookUpPhone(typed) == delivery::DeliveryDesk::PhoneOutcome::CustomerCopied)
                    ++copied;
            }));
            floors.append(bench::timedMs([&] {
                // Parses every open delivery's telephone, then runs the key query with the typed
                // number's subscriber and area.
                floor->run(1, {}, [&](const bench::Floor::Row& row) {
                    sink += delivery::PhoneNumber::fromText(QString::fromUtf8(row.text(1)))
                                .subscriber()
                                .size();
                    return true;
                });
                const delivery::PhoneNumber n = delivery::PhoneNumber::fromText(typed, u"85");
                floor->run(2, {n.subscriber().toLatin1(), n.area().toLatin1(), QByteArray()},
                           [&](const bench::Floor::Row& row) {
                               sink += row.number(0);
                               return true;
                           });
            }));
        }
        // The multiplier is the median look-up time divided by the median floor time.
        std::printf("telephone look-up, %-18s %6.2f ms (floor %.2f ms, x%.1f); %d of %d copied\n",
                    form.label, median(times), median(floors), median(times) / median(floors),
                    copied, runs);
    }
    // Cancels the order that the first loop copied into, so the open-delivery look-ups start with
    // no edit pending.
    orders.cancel();
    {
        QList<double> times;
        int shown = 0;
        for (int run = 0; run < runs; ++run) {
            QSqlQuery q(db.sql());
            // The telephone list is read outside the timed region on each run. Empty telephones
            // are left out.
            q.exec(QStringLiteral("SELECT telefone FROM pedidos WHERE fechado = 'NAO' AND tipo = "
                                  "'PEDIDO' AND telefone <> '' ORDER BY codigo"));
            QStringList phones;
            while (q.next())
                phones << q.value(0).toString();
            // Typed in another form than kept: 0xx, area code, all nine digits.
            const delivery::PhoneNumber kept =
                delivery::PhoneNumber::fromText(phones.at(run % phones.size()), u"85");
            // For example, a kept "(85) 98700-0007" becomes "0xx85 987000007", so the match cannot
            // depend on the two strings being equal.
            const QString typed = QStringLiteral("0xx%1 %2").arg(kept.area(), kept.subscriber());
            times.append(bench::timedMs([&] {
                if (desk.lookUpPhone(typed) == delivery::DeliveryDesk::PhoneOutcome::OpenOrderShown)
                    ++shown;
            }));
        }
        std::printf("telephone look-up, open delivery     %6.2f ms; %d of %d shown\n",
                    median(times), shown, runs);
    }

    QList<double> confirms;
    double code = 0;
    {
        QSqlQuery top(db.sql());
        top.exec(QStringLiteral("SELECT MAX(codigo) FROM pedidos"));
        top.next();
        // New orders take codes above the current maximum, so they never collide with seeded rows.
        // Each run then adds its run number to that code.
        code = top.value(0).toDouble() + 1;
    }
    for (int run = 0; run < runs; ++run) {
        // The order is built outside the timer, so only the confirm is measured.
        const double order = openDeliveryWithLines(db, code + run, run);
        confirms.append(bench::timedMs([&] { delivery::delivery_ending::confirm(db, order); }));
    }
    std::printf("confirming a delivery of %d lines   %6.2f ms (slowest %.2f ms)\n", kLines,
                median(confirms), *std::max_element(confirms.begin(), confirms.end()));
    // A pick count of zero means no look-up produced a pick list.
    std::printf("(pick lists answered: %d; checksum %.0f)\n", picks, sink);
    return 0;
}
