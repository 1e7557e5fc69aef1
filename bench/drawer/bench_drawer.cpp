// Speed of closing a drawer's shift of 2,000 orders (cash, card and Pix
// comandas, cash deliveries of four deliverers, two movements) with
// 1,000,000 orders on file: the close takes its orders in, numbers itself,
// works out the expected figures, commissions and settlement, and saves
// them, in one write transaction. Each run closes a shift of its own day.
// Prints the median close, within 50 ms, beside the floor: the shift's
// orders read straight through the engine's C API.
//
//   bench_drawer [--runs N] [--orders N] [--database FILE | --pg [user@]host:port/db]

#include "base/clock.h"
#include "bench_support.h"
#include "data/database.h"
#include "drawer/drawer_close.h"
#include "drawer/drawer_session.h"
#include "floor.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdio>
#include <stdexcept>

using namespace velkora;

namespace {

// Serves both as a shift's order count and as the number of history orders put on each day.
constexpr int kShiftOrders = 2000;
const QDate kFirstDay(2024, 1, 1);

// Gives the day after the last seeded history day: with 1,000,000 orders the last code falls on
// day 1,000,000 / 2000 = 500, so this returns kFirstDay plus 501 days.
QDate historyEnd(int orders) {
    return kFirstDay.addDays(orders / kShiftOrders + 1);
}

// The history: closed comandas and deliveries, 2,000 a day.
void seed(data::Database& db, int orders) {
    bench::writeUntracked(db, [&] {
        QSqlQuery order(db.sql());
        order.prepare(QStringLiteral("INSERT INTO pedidos (codigo, tipo, fechado, nome, total, "
                                     "pago, troco, forpagamento, data) VALUES (?, ?, 'SIM', ?, "
                                     "37.5, 40, 2.5, 'DINHEIRO', ?)"));
        for (int code = 1; code <= orders; ++code) {
            order.addBindValue(code);
            order.addBindValue(code % 2 ? QStringLiteral("PEDIDO") : QStringLiteral("BALCAO"));
            order.addBindValue(QStringLiteral("CLIENTE %1").arg(code));
            // Integer division puts codes 1 to 1,999 on the first day and every later block of
            // 2,000 on the next day.
            order.addBindValue(kFirstDay.addDays(code / kShiftOrders));
            bench::exec(order);
        }
    });
}

// One shift's orders on day, coded from `from`.
void addShift(data::Database& db, double from, const QDate& day) {
    // The first entry is the cash means; the shift's cash tests compare against it.
    static const QStringList means{QStringLiteral("DINHEIRO"), QStringLiteral("CARTAO CREDITO"),
                                   QStringLiteral("CARTAO DEBITO"), QStringLiteral("PIX")};
    db.writeTransaction([&] {
        QSqlQuery order(db.sql());
        order.prepare(QStringLiteral("INSERT INTO pedidos (codigo, tipo, fechado, nome, total, "
                                     "pago, troco, forpagamento, entregador, comissao, desconto, "
                                     "data) VALUES (?, ?, 'SIM', 'CLIENTE', 42.3, ?, ?, ?, ?, "
                                     "4.23, 1, ?)"));
        for (int i = 0; i < kShiftOrders; ++i) {
            // Every third order is a delivery and is always paid in cash; the others cycle through
            // the four means by i % 4, so i = 4 is a cash comanda and i = 1 a credit-card one.
            const bool delivery = i % 3 == 0;
            const QString how = delivery ? means.first() : means.at(i % means.size());
            const bool cash = how == means.first();
            order.addBindValue(from + i);
            order.addBindValue(delivery ? QStringLiteral("PEDIDO") : QStringLiteral("BALCAO"));
            // Cash orders pay 50.00 and get 7.70 change, which nets to the 42.30 total; other
            // means pay the exact total.
            order.addBindValue(cash ? 50.0 : 42.3);
            order.addBindValue(cash ? 7.7 : 0.0);
            order.addBindValue(how);
            // Since 3 and 4 share no factor, the deliveries (i a multiple of 3) cycle through all
            // four deliverers, while comandas (i % 6 in 1, 2, 4, 5) name four waiters.
            order.addBindValue(delivery ? QStringLiteral("ENTREGADOR %1").arg(i % 4)
                                        : QStringLiteral("GARCOM %1").arg(i % 6));
            order.addBindValue(day);
            bench::exec(order);
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        bench::SeededDatabase seeded;
        bench::openSeeded(app, seeded, 15, seed);
        data::Database& db = data::Database::main();
        const auto floor = bench::Floor::open(seeded.config);
        // Statement 1 reads a session's closed orders through caixa_pedidos, so it finds them only
        // once the close has taken them in; it is therefore timed after each save.
        floor->prepare(1, "SELECT p.forpagamento, p.pago, p.troco, p.total, p.desconto, "
                          "p.acrescimo, p.comissao, p.entregador, p.tipo FROM pedidos p JOIN "
                          "caixa_pedidos c ON c.pedido = p.codigo WHERE c.sessao = $1 AND "
                          "p.fechado = 'SIM'");
        QSqlQuery top(db.sql());
        top.exec(QStringLiteral("SELECT MAX(codigo) FROM pedidos"));
        // On an empty table MAX gives NULL, read as 0, so codes start at 1; each run's shift then
        // takes the next 2,000 codes.
        double next = top.next() ? top.value(0).toDouble() + 1 : 1;
        top.finish();
        // Runs on days after every drawer the database already holds.
        QSqlQuery last(db.sql());
        last.exec(QStringLiteral("SELECT COUNT(*) FROM caixa_sessoes"));
        // Each earlier run opened one session on its own day, so skipping as many days as there
        // are sessions, plus one, past the history keeps this run's day clear of theirs. With
        // 1,000,000 orders and 3 sessions, the first run lands 505 days after kFirstDay.
        QDate day = historyEnd(seeded.orders).addDays(last.next() ? last.value(0).toInt() + 1 : 1);
        last.finish();

        QList<double> closing, floorRead;
        int orders = 0;
        for (int run = 0; run < seeded.runs; ++run, day = day.addDays(1)) {
            addShift(db, next, day);
            next += kShiftOrders;
            // The clock is pinned to 08:00 for the opening and movements and to 23:00 for the
            // close, so every timestamp falls inside the run's day.
            Clock::setFixed(QDateTime(day, QTime(8, 0)));
            const auto s = drawer::drawer_session::open(db, QStringLiteral("BENCH"),
                                                        QStringLiteral("OPERADOR"),
                                                        numbers::Money::fromCents(10000), day);
            // The drawer opens with 100.00, then 150.00 is withdrawn and 50.00 added: the two
            // movements of the shift.
            drawer::drawer_session::move(db, s.id, drawer::DrawerMovement::Kind::Withdrawal,
                                         numbers::Money::fromCents(15000), QString(),
                                         QStringLiteral("OPERADOR"));
            drawer::drawer_session::move(db, s.id, drawer::DrawerMovement::Kind::Addition,
                                         numbers::Money::fromCents(5000), QString(),
                                         QStringLiteral("OPERADOR"));
            Clock::setFixed(QDateTime(day, QTime(23, 0)));
            drawer::CloseInput input;
            input.user = QStringLiteral("OPERADOR");
            input.reason = QStringLiteral("CONFERIDO");
            input.counted = {{QStringLiteral("DINHEIRO"), numbers::Money::fromCents(100)}};
            drawer::CloseRecord record;
            closing << bench::timedMs(
                [&] { record = drawer::drawer_close::save(db, s.id, input); });
            // Kept only to label the printed line with the number of orders the close counted.
            orders = record.figures.orders;
            const QByteArray session = QByteArray::number(s.id);
            floorRead << bench::timedMs([&] { floor->run(1, {session}); });
        }
        // Adds the shifts the runs wrote to the seeded history.
        std::printf("orders on file          %d\n", seeded.orders + seeded.runs * kShiftOrders);
        std::printf("closing a shift of %d  %7.2f ms (floor: reading its orders %.2f ms)\n", orders,
                    bench::median(closing), bench::median(floorRead));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
