// The cash drawer's rules on an SQLite file or, built with
// VELKORA_DRAWER_ON_POSTGRES, on the PostgreSQL test server; other
// terminals closing at the same time are processes of their own
// (drawer_worker).
#include "../data/test_server.h"
#include "base/clock.h"
#include "data/data_error.h"
#include "data/database.h"
#include "data/drawer_tables.h"
#include "data/schema.h"
#include "drawer/cancel_audit.h"
#include "drawer/drawer_close.h"
#include "drawer/drawer_error.h"
#include "drawer/drawer_session.h"
#include "drawer/shift_figures.h"
#include "support/test_database.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <set>

using namespace velkora;
using drawer::CloseInput;
using drawer::DrawerMovement;
using drawer::ShiftFigures;
using numbers::Money;
namespace session = drawer::drawer_session;
namespace closing = drawer::drawer_close;

namespace {

// Builds Money through Money::fromDouble, so tests can write amounts as plain numbers. For
// example, reais(45.5) and reais(1) serve as amounts and as the difference limit.
Money reais(double amount) {
    return Money::fromDouble(amount);
}

// A closed order as the comanda and delivery windows leave it.
struct Order {
    Order() = default;
    // With three arguments an order is a plain BALCAO sale with no person and no commission. The
    // last three arguments describe delivery and waiter orders.
    Order(const QString& m, double p, double c, const QString& t = QStringLiteral("BALCAO"),
          const QString& who = QString(), double fee = 0)
        : means(m), paid(p), change(c), type(t), person(who), commission(fee) {}
    // Payment means written to forpagamento. An empty means is counted as cash by the close, as
    // the third expectedPerMeans row shows.
    QString means;
    // addOrder derives the order total as paid minus change, so paid and change are both given in
    // reais.
    double paid = 0;
    double change = 0;
    QString type = QStringLiteral("BALCAO");
    // Name written to the entregador column: the deliverer on PEDIDO orders, or the waiter on
    // BALCAO orders in delivererSettlement.
    QString person;
    // Written to comissao. The close sums it per person into its commission lines.
    double commission = 0;
};
using Orders = QList<Order>;
using Amounts = QMap<QString, Money>;

// The business day of every test. init fixes the clock at 18:00 on it, and orders and drawers
// default to it.
const QDate kDay(2024, 3, 15);

} // namespace

// Registers Order and Amounts so QTest can hold them in data columns. Orders is a QList of a
// registered type.
Q_DECLARE_METATYPE(Order)
Q_DECLARE_METATYPE(Amounts)

class TestDrawerRules : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created in init and again by reopen. Reset whenever worker processes must write the store
    // without this connection, and reset in cleanup.
    std::unique_ptr<data::Database> m_db;
    // The SQLite file path, or --server on PostgreSQL. It is handed to drawer_worker so the other
    // processes reach the same store.
    QString m_where;
    // Next pedidos codigo. init resets it to 1, so each test's orders are numbered 1, 2, 3 in
    // insertion order.
    int m_nextCode = 1;

    data::Database& db() { return *m_db; }

    // Runs a statement that must succeed. On failure the driver's error and the SQL become the
    // test's message.
    void exec(const QString& sql) {
        QSqlQuery q(db().sql());
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QLatin1String(": ") + sql));
    }
    // Runs sql and gives the store's refusal, empty when it ran.
    QString refusal(const QString& sql) {
        // The store's own checks are tested this way, bypassing drawer_session and drawer_close.
        QSqlQuery q(db().sql());
        return q.exec(sql) ? QString() : q.lastError().text();
    }

    // Inserts a closed order with no discount or surcharge and returns its codigo for attachOrder.
    // For example, paid 150 with change 20 stores total 130, pago 150 and troco 20.
    double addOrder(const Order& o, const QDate& day = kDay) {
        const double code = m_nextCode++;
        const double total = o.paid - o.change;
        exec(QStringLiteral("INSERT INTO pedidos (codigo, data, total, pago, troco, fechado, tipo, "
                            "forpagamento, entregador, comissao, desconto, acrescimo) VALUES (%1, "
                            "'%2', %3, %4, %5, 'SIM', '%6', '%7', '%8', %9, 0, 0)")
                 .arg(code)
                 .arg(day.toString(Qt::ISODate))
                 .arg(total)
                 .arg(o.paid)
                 .arg(o.change)
                 .arg(o.type, o.means, o.person)
                 .arg(o.commission));
        return code;
    }

    // Opens a drawer for MARIA. session::open throws DrawerError when the terminal already has an
    // open drawer, as oneOpenDrawerPerTerminal checks.
    drawer::DrawerSession openDrawer(const QString& terminal, double fund,
                                     const QDate& day = kDay) {
        return session::open(db(), terminal, QStringLiteral("MARIA"), reais(fund), day);
    }

    // Close input for MARIA with a 1,00 difference limit. A counted line whose difference is
    // larger than that needs a reason before save accepts it.
    CloseInput input(const Amounts& counted = {}, const QString& reason = {}) {
        CloseInput in;
        in.counted = counted;
        in.reason = reason;
        in.user = QStringLiteral("MARIA");
        in.differenceLimit = reais(1);
        return in;
    }

    // Another terminal closing a drawer, by its terminal ("close") or id
    // ("close-id"), in a process of its own.
    QProcess* closeElsewhere(const QString& mode, const QString& which) {
        // Parented to the test object, so Qt deletes the process with it. The worker gets the
        // mode, the store location and the terminal or drawer id as its three arguments.
        auto* other = new QProcess(this);
        other->start(QStringLiteral(DRAWER_WORKER), {mode, m_where, which});
        return other;
    }
    // Connects again to the same store after m_db was reset: the same SQLite file, or the test
    // server.
    void reopen() {
#ifdef VELKORA_DRAWER_ON_POSTGRES
        m_db = std::make_unique<data::Database>(*data::test::serverConfig());
#else
        m_db = std::make_unique<data::Database>(testing::sqliteConfig(m_where));
#endif
    }

private slots:
    void init() {
        // A fixed clock makes opening, movement, cancellation and close times predictable. Tests
        // move it forward themselves where time matters.
        Clock::setFixed(QDateTime(kDay, QTime(18, 0)));
        m_nextCode = 1;
#ifdef VELKORA_DRAWER_ON_POSTGRES
        if (!data::test::serverConfig())
            QSKIP("VELKORA_TEST_PG names no PostgreSQL server");
        // Empties the server first, so rows from an earlier test or run cannot leak into this one.
        const QString error = data::test::emptyServer();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_db = std::make_unique<data::Database>(*data::test::serverConfig());
        m_where = QStringLiteral("--server");
#else
        QVERIFY(m_dir.isValid());
        // One SQLite file per test function. It is removed first, so every data row starts from a
        // freshly created schema.
        m_where = m_dir.filePath(
            QStringLiteral("velkora-%1.db").arg(QString::fromLatin1(QTest::currentTestFunction())));
        QFile::remove(m_where);
        m_db = std::make_unique<data::Database>(testing::sqliteConfig(m_where));
#endif
    }
    void cleanup() {
        // The connection is closed before the next init removes or empties the store.
        m_db.reset();
        Clock::reset();
    }

    // Each row gives the fund, the orders, a withdrawal and an addition, the counted amount per
    // means, and the expected figure and difference per means. In the first row cash is 100 + 250
    // - 20 - 150 + 50 = 230, so counting 228 gives -2,00.
    void expectedPerMeans_data() {
        const QString cash = ShiftFigures::kCash;
        QTest::addColumn<double>("fund");
        QTest::addColumn<Orders>("orders");
        QTest::addColumn<double>("withdrawal");
        QTest::addColumn<double>("deposit");
        QTest::addColumn<Amounts>("counted");
        QTest::addColumn<Amounts>("expected");
        QTest::addColumn<Amounts>("difference");
        const QString credit = QStringLiteral("CARTAO CREDITO");
        const QString pix = QStringLiteral("PIX");
        // Cash sales 250,00 with 20,00 change; a card and a Pix sale.
        QTest::newRow("cash, card and pix")
            << 100.0 << Orders{{cash, 150, 20}, {cash, 100, 0}, {credit, 80, 0}, {pix, 45.5, 0}}
            << 150.0 << 50.0 << Amounts{{cash, reais(228)}, {credit, reais(80)}, {pix, reais(45.5)}}
            << Amounts{{cash, reais(230)}, {credit, reais(80)}, {pix, reais(45.5)}}
            << Amounts{{cash, reais(-2)}, {credit, Money()}, {pix, Money()}};
        // Expected cash is 50 - 20 + 5 = 35. Counting 40 gives +5,00.
        QTest::newRow("no sale: the fund and the movements")
            << 50.0 << Orders{} << 20.0 << 5.0 << Amounts{{cash, reais(40)}}
            << Amounts{{cash, reais(35)}} << Amounts{{cash, reais(5)}};
        // The 30 order with no means joins the fund of 10 as cash, 40 in all. The 12,34 card sale
        // is expected, but nothing is counted for it, so its difference is -12,34.
        QTest::newRow("an order without a means is cash")
            << 10.0 << Orders{{QString(), 30, 0}, {credit, 12.34, 0}} << 0.0 << 0.0
            << Amounts{{cash, reais(40)}} << Amounts{{cash, reais(40)}, {credit, reais(12.34)}}
            << Amounts{{cash, Money()}, {credit, reais(-12.34)}};
    }
    void expectedPerMeans() {
        QFETCH(double, fund);
        QFETCH(Orders, orders);
        QFETCH(double, withdrawal);
        QFETCH(double, deposit);
        QFETCH(Amounts, counted);
        QFETCH(Amounts, expected);
        QFETCH(Amounts, difference);
        for (const Order& o : orders)
            addOrder(o);
        // A copy of the first order dated the day before, or a default empty order when the row
        // has none. The drawer opened on kDay must leave it out, so the order count stays
        // orders.size().
        addOrder(orders.value(0), kDay.addDays(-1)); // closed before: not this shift's
        const drawer::DrawerSession s = openDrawer(QStringLiteral("CAIXA1"), fund);
        // Movements are only made for positive amounts, since move refuses zero, as the refusals
        // rows show.
        if (withdrawal > 0)
            session::move(db(), s.id, DrawerMovement::Kind::Withdrawal, reais(withdrawal),
                          QStringLiteral("ENVELOPE"), QStringLiteral("MARIA"));
        if (deposit > 0)
            session::move(db(), s.id, DrawerMovement::Kind::Addition, reais(deposit),
                          QStringLiteral("TROCO"), QStringLiteral("MARIA"));

        // As the operator sees it before saving, and as the close saved it.
        const ShiftFigures preview = ShiftFigures::of(db(), s, counted);
        const drawer::CloseRecord saved =
            closing::save(db(), s.id, input(counted, QStringLiteral("CONTAGEM CONFERIDA")));
        // The preview, the record save returns, and the record read back by number must agree on
        // every figure.
        for (const ShiftFigures& f :
             {preview, saved.figures, closing::record(db(), saved.number).figures}) {
            QCOMPARE(f.orders, int(orders.size()));
            // Cash is the first means line in each case here, even when it had no sales, as in the
            // second row.
            QCOMPARE(f.means.constFirst().means, ShiftFigures::kCash);
            // The list holds exactly the expected means, so no extra line may appear.
            QCOMPARE(f.means.size(), expected.size());
            for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
                const drawer::MeansLine* line = f.line(it.key());
                QVERIFY2(line, qPrintable(it.key()));
                // Amounts are compared through text(), so the formatted value must match as well
                // as the amount.
                QCOMPARE(line->expected.text(), it.value().text());
                QCOMPARE(line->difference().text(), difference.value(it.key()).text());
            }
        }
        // The reason given to save is kept with the record.
        QCOMPARE(closing::record(db(), saved.number).reason, QStringLiteral("CONTAGEM CONFERIDA"));
    }

    void refusals_data() {
        // kind is cast to DrawerMovement::Kind. Rows with 0 expect the sangria message and rows
        // with 1 the suprimento message.
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("sangria of zero")
            << 0 << 0.0 << QStringLiteral("O valor da sangria deve ser maior que zero.");
        QTest::newRow("negative sangria")
            << 0 << -5.0 << QStringLiteral("O valor da sangria deve ser maior que zero.");
        QTest::newRow("suprimento of zero")
            << 1 << 0.0 << QStringLiteral("O valor do suprimento deve ser maior que zero.");
        // An empty message means move must succeed and record exactly one movement.
        QTest::newRow("half a cent rounds to one cent and is taken") << 1 << 0.005 << QString();
    }
    void refusals() {
        QFETCH(int, kind);
        QFETCH(double, amount);
        QFETCH(QString, message);
        const auto s = openDrawer(QStringLiteral("CAIXA1"), 0);
        // Either move succeeds, which only an empty message allows, or it throws DrawerError with
        // the expected text and records nothing.
        try {
            session::move(db(), s.id, DrawerMovement::Kind(kind), reais(amount), QString(),
                          QStringLiteral("MARIA"));
            QVERIFY2(message.isEmpty(), "taken");
            QCOMPARE(session::movements(db(), s.id).size(), 1);
        } catch (const drawer::DrawerError& e) {
            QCOMPARE(e.message(), message);
            QVERIFY(session::movements(db(), s.id).isEmpty());
        }
    }

    void oneOpenDrawerPerTerminal() {
        const auto first = openDrawer(QStringLiteral("CAIXA1"), 100);
        // A second open on the same terminal is refused while the first is open.
        QVERIFY_THROWS_EXCEPTION(drawer::DrawerError, openDrawer(QStringLiteral("CAIXA1"), 5));
        // The store itself refuses a second open drawer, whoever writes it.
        QVERIFY(!refusal(QStringLiteral("INSERT INTO caixa_sessoes (terminal, operador, aberto_em, "
                                        "desde, fundo) VALUES ('CAIXA1', 'X', 'x', 'x', 0)"))
                     .isEmpty());
        // Another terminal can still open its own drawer.
        QCOMPARE(openDrawer(QStringLiteral("CAIXA2"), 5).terminal, QStringLiteral("CAIXA2"));
        // openAt finds the first CAIXA1 drawer with its fund of 100.
        QCOMPARE(session::openAt(db(), QStringLiteral("CAIXA1"))->fund, reais(100));
        // Once closed, the drawer frees its terminal, refuses a second close, and refuses further
        // movements.
        closing::save(db(), first.id, input({{ShiftFigures::kCash, reais(100)}}));
        QVERIFY(!session::openAt(db(), QStringLiteral("CAIXA1")));
        QVERIFY_THROWS_EXCEPTION(
            drawer::DrawerError,
            closing::save(db(), first.id, input({{ShiftFigures::kCash, reais(100)}})));
        QVERIFY_THROWS_EXCEPTION(drawer::DrawerError,
                                 session::move(db(), first.id, DrawerMovement::Kind::Addition,
                                               reais(1), QString(), QStringLiteral("MARIA")));
        // After the close CAIXA1 can open a new drawer.
        QCOMPARE(openDrawer(QStringLiteral("CAIXA1"), 0).terminal, QStringLiteral("CAIXA1"));
    }

    // A difference above the limit needs a reason; nothing is saved without it.
    void differenceNeedsReason() {
        // Expected cash is fund 100 plus the 50 sale, so 150. Counting 148 is 2,00 short, above
        // the 1,00 limit. Counting 149 is exactly 1,00 short and needs no reason.
        addOrder({ShiftFigures::kCash, 50, 0});
        const auto s = openDrawer(QStringLiteral("CAIXA1"), 100);
        const Amounts short2{{ShiftFigures::kCash, reais(148)}};
        QVERIFY(closing::needsReason(ShiftFigures::of(db(), s, short2), reais(1)));
        QVERIFY(!closing::needsReason(
            ShiftFigures::of(db(), s, {{ShiftFigures::kCash, reais(149)}}), reais(1)));
        try {
            closing::save(db(), s.id, input(short2));
            QFAIL("saved without a reason");
        } catch (const drawer::DrawerError& e) {
            QCOMPARE(e.message(), QStringLiteral("Informe o motivo da diferença no caixa."));
        }
        // The refused save leaves the drawer open and takes no close number.
        QVERIFY(session::find(db(), s.id).isOpen());
        QVERIFY(closing::latestNumbers(db(), 5).isEmpty());
        // With a reason the same count is saved, and it gets the first number.
        const auto saved = closing::save(db(), s.id, input(short2, QStringLiteral("TROCO ERRADO")));
        QCOMPARE(saved.number, 1);
        QCOMPARE(saved.figures.line(ShiftFigures::kCash)->difference(), reais(-2));
    }

    // Whatever writes to the store, a saved close and what it keeps stay.
    void savedCloseRefusesChanges_data() {
        // Each statement targets a table of the close, the drawer, its movements and orders, the
        // numbering, or the cancellation audit.
        QTest::addColumn<QString>("statement");
        QTest::newRow("close total") << QStringLiteral("UPDATE caixa_fechamentos SET vendas = 1");
        QTest::newRow("close deleted") << QStringLiteral("DELETE FROM caixa_fechamentos");
        QTest::newRow("counted changed")
            << QStringLiteral("UPDATE caixa_contagens SET contado = 0");
        QTest::newRow("count deleted") << QStringLiteral("DELETE FROM caixa_contagens");
        QTest::newRow("settlement changed")
            << QStringLiteral("UPDATE caixa_entregadores SET devolvido = 0");
        QTest::newRow("commission deleted") << QStringLiteral("DELETE FROM caixa_comissoes");
        QTest::newRow("closed drawer reopened")
            << QStringLiteral("UPDATE caixa_sessoes SET fechado_em = NULL, numero = NULL");
        QTest::newRow("drawer deleted") << QStringLiteral("DELETE FROM caixa_sessoes");
        QTest::newRow("movement changed")
            << QStringLiteral("UPDATE caixa_movimentos SET valor = 1");
        // Selects every drawer, and the only one is closed by then.
        QTest::newRow("movement added to a closed drawer")
            << QStringLiteral("INSERT INTO caixa_movimentos (sessao, tipo, valor, motivo, usuario, "
                              "momento) SELECT id, 'SANGRIA', 100, '', '', '' FROM caixa_sessoes");
        QTest::newRow("order moved to another close")
            << QStringLiteral("UPDATE caixa_pedidos SET sessao = sessao + 1");
        QTest::newRow("order taken out") << QStringLiteral("DELETE FROM caixa_pedidos");
        QTest::newRow("sequence set back")
            << QStringLiteral("UPDATE caixa_numeracao SET ultimo = 0");
        QTest::newRow("sequence deleted") << QStringLiteral("DELETE FROM caixa_numeracao");
        QTest::newRow("audit changed")
            << QStringLiteral("UPDATE caixa_cancelamentos SET valor = 0");
        QTest::newRow("audit deleted") << QStringLiteral("DELETE FROM caixa_cancelamentos");
    }
    void savedCloseRefusesChanges() {
        QFETCH(QString, statement);
        // A PEDIDO order for JOAO of 40 with commission 4, so the saved close has a deliverer line
        // and a commission to protect.
        addOrder({ShiftFigures::kCash, 40, 0, QStringLiteral("PEDIDO"), QStringLiteral("JOAO"), 4});
        const auto s = openDrawer(QStringLiteral("CAIXA1"), 10);
        session::move(db(), s.id, DrawerMovement::Kind::Withdrawal, reais(5), QString(),
                      QStringLiteral("MARIA"));
        // Recorded at the fixed 18:00 clock, inside the shift, so the close lists it and its row
        // is covered.
        drawer::cancel_audit::record(db(), 9, QStringLiteral("PIZZA"), reais(30),
                                     QStringLiteral("MARIA"), QStringLiteral("DESISTIU"));
        // Counted 45 is fund 10 + 40 - 5 withdrawn, and JOAO returns the 40 he collected, so no
        // reason is needed.
        CloseInput in = input({{ShiftFigures::kCash, reais(45)}});
        in.returned = {{QStringLiteral("JOAO"), reais(40)}};
        const auto saved = closing::save(db(), s.id, in);
        // The first means line, cash, as read back before the statement runs.
        const QString before =
            closing::record(db(), saved.number).figures.means.constFirst().counted.text();

        const QString refused = refusal(statement);
        // The failure must carry the store's own refusal text, DrawerTables::kRefusal, not some
        // other error such as a missing column.
        QVERIFY2(refused.contains(QString::fromUtf8(data::DrawerTables::kRefusal)),
                 qPrintable(refused));
        // Reading the close back shows that its count, order, deliverer line and cancellation
        // survived, and the drawer is still closed.
        const drawer::CloseRecord after = closing::record(db(), saved.number);
        QCOMPARE(after.figures.means.constFirst().counted.text(), before);
        QCOMPARE(after.figures.orders, 1);
        QCOMPARE(after.figures.deliverers.size(), 1);
        QCOMPARE(after.figures.cancellations.size(), 1);
        QVERIFY(!session::find(db(), s.id).isOpen());
    }

    // An order closed after a close belongs to the next drawer, also one
    // opened on a later day, and no order is counted by two closes.
    void orderAfterCloseGoesToNext() {
        addOrder({ShiftFigures::kCash, 20, 0});
        const auto first = openDrawer(QStringLiteral("CAIXA1"), 0);
        // The first close counts the 20 order and takes number 1.
        const auto one = closing::save(db(), first.id, input({{ShiftFigures::kCash, reais(20)}}));
        // Dated kDay but added after the first close, so it belongs to the next drawer.
        addOrder({QStringLiteral("PIX"), 7, 0}); // late on the same day
        // Moves the clock to 09:00 the next day, when the second drawer opens.
        Clock::setFixed(QDateTime(kDay.addDays(1), QTime(9, 0)));
        addOrder({ShiftFigures::kCash, 3, 0}, kDay.addDays(1));
        const auto second = openDrawer(QStringLiteral("CAIXA1"), 0, kDay.addDays(1));
        // The second close expects both the 3 cash sale of its own day and the 7 Pix sale left
        // over from the day before.
        const auto two = closing::save(
            db(), second.id,
            input({{ShiftFigures::kCash, reais(3)}, {QStringLiteral("PIX"), reais(7)}}));
        QCOMPARE(one.number, 1);
        QCOMPARE(two.number, 2);
        QCOMPARE(closing::record(db(), 1).figures.orders, 1);
        QCOMPARE(closing::record(db(), 1).figures.sales, reais(20));
        const drawer::CloseRecord next = closing::record(db(), 2);
        QCOMPARE(next.figures.orders, 2);
        QCOMPARE(next.figures.line(QStringLiteral("PIX"))->expected, reais(7));
        QCOMPARE(next.figures.line(ShiftFigures::kCash)->expected, reais(3));
        // latestNumbers lists the newest close first, limited to the count asked for.
        QCOMPARE(closing::latestNumbers(db(), 5), (QList<qint64>{2, 1}));
    }

    // Orders closed while no drawer was in use, days after the last close,
    // are not taken in by the next drawer.
    void ordersOfDaysWithoutDrawerStayOut() {
        const auto first = openDrawer(QStringLiteral("CAIXA1"), 0);
        // Closed on kDay with nothing counted and no orders.
        closing::save(db(), first.id, input());
        addOrder({ShiftFigures::kCash, 9, 0}, kDay.addDays(5));
        addOrder({ShiftFigures::kCash, 4, 0}, kDay.addDays(29));
        addOrder({ShiftFigures::kCash, 2, 0}, kDay.addDays(30));
        Clock::setFixed(QDateTime(kDay.addDays(30), QTime(9, 0)));
        const auto next = openDrawer(QStringLiteral("CAIXA1"), 0, kDay.addDays(30));
        // The new drawer's since date is the day before it opens, not the day after the last
        // close. So the day-5 order stays out, while the day-29 and day-30 orders count: 4 + 2 =
        // 6.
        QCOMPARE(next.since, kDay.addDays(29));
        const auto saved = closing::save(db(), next.id, input({{ShiftFigures::kCash, reais(6)}}));
        QCOMPARE(saved.figures.orders, 2);
        QCOMPARE(saved.figures.sales, reais(6));
    }

    // An order linked to a terminal's drawer is counted there, not by the
    // drawer of another terminal that closes first.
    void attachedOrderStaysWithItsDrawer() {
        const auto a = openDrawer(QStringLiteral("CAIXA1"), 0);
        const auto b = openDrawer(QStringLiteral("CAIXA2"), 0);
        // The 11 order is tied to CAIXA2 through the codigo addOrder returns.
        session::attachOrder(db(), QStringLiteral("CAIXA2"),
                             addOrder({ShiftFigures::kCash, 11, 0}));
        // This order is attached to no drawer.
        addOrder({ShiftFigures::kCash, 5, 0});
        // CAIXA1 closes first and takes only the unattached 5. The attached 11 waits for CAIXA2's
        // close.
        QCOMPARE(closing::save(db(), a.id, input({{ShiftFigures::kCash, reais(5)}})).figures.sales,
                 reais(5));
        QCOMPARE(closing::save(db(), b.id, input({{ShiftFigures::kCash, reais(11)}})).figures.sales,
                 reais(11));
    }

    void delivererSettlement() {
        const QString pedido = QStringLiteral("PEDIDO");
        const QString joao = QStringLiteral("JOAO");
        const QString ze = QStringLiteral("ZE");
        // JOAO's two deliveries: 50 paid with 8 change, and 30. That makes 80 to collect, 8
        // change, and fees 4,2 + 3 = 7,2.
        addOrder({ShiftFigures::kCash, 50, 8, pedido, joao, 4.2});
        addOrder({ShiftFigures::kCash, 30, 0, pedido, joao, 3});
        // ZE collects 100 with 25,5 change. His Pix delivery below adds nothing to collect, but
        // its fee still counts.
        addOrder({ShiftFigures::kCash, 100, 25.5, pedido, ze, 7.45});
        addOrder({QStringLiteral("PIX"), 60, 0, pedido, ze, 6}); // nothing to collect
        // A counter order for ANA with commission 3,3 becomes a waiter commission.
        addOrder(
            {ShiftFigures::kCash, 33, 0, QStringLiteral("BALCAO"), QStringLiteral("ANA"), 3.3});
        const auto s = openDrawer(QStringLiteral("CAIXA1"), 0);
        // Nothing is counted, so the cash line differs by far more than the limit. The reason lets
        // the close be saved.
        CloseInput in = input({}, QStringLiteral("ENTREGADORES NA RUA"));
        in.returned = {{joao, reais(80)}, {ze, reais(90)}};
        const auto saved = closing::save(db(), s.id, in);
        struct Expected {
            QString name;
            int deliveries;
            double collect, change, fees, back, returned, difference;
        };
        // Expected back equals the amount to collect, and the difference is returned minus
        // expected back: ZE returns 90 of 100, so -10.
        const QList<Expected> expected{{joao, 2, 80, 8, 7.2, 80, 80, 0},
                                       {ze, 1, 100, 25.5, 7.45, 100, 90, -10}};
        // Checked both on the returned figures and on the close read back by number.
        for (const auto& f : {saved.figures, closing::record(db(), saved.number).figures}) {
            QCOMPARE(f.deliverers.size(), expected.size());
            for (int i = 0; i < expected.size(); ++i) {
                const drawer::DelivererLine& d = f.deliverers.at(i);
                const Expected& e = expected.at(i);
                QCOMPARE(d.deliverer, e.name);
                QCOMPARE(d.deliveries, e.deliveries);
                QCOMPARE(d.toCollect, reais(e.collect));
                QCOMPARE(d.change, reais(e.change));
                QCOMPARE(d.fees, reais(e.fees));
                QCOMPARE(d.expectedBack, reais(e.back));
                QCOMPARE(d.returned, reais(e.returned));
                QCOMPARE(d.difference(), reais(e.difference));
            }
            // Commissions per waiter and deliverer, card and Pix deliveries too.
            QCOMPARE(f.commissions.size(), 3);
            QCOMPARE(f.commissions.at(0).kind + f.commissions.at(0).person,
                     QStringLiteral("ENTREGADORJOAO"));
            // ZE's deliverer commission is 7,45 + 6 = 13,45, including the fee of the Pix
            // delivery.
            QCOMPARE(f.commissions.at(1).amount, reais(13.45));
            QCOMPARE(f.commissions.at(2).kind + f.commissions.at(2).person,
                     QStringLiteral("GARCOMANA"));
            // The average ticket is the sum of the order totals (paid minus change) over the five
            // orders: 239,5 / 5 = 47,90.
            QCOMPARE(f.averageTicket(), reais((42 + 30 + 74.5 + 60 + 33) / 5.0));
        }
    }

    void cancellationsListedWithTheirShift() {
        const auto s = openDrawer(QStringLiteral("CAIXA1"), 0);
        // The drawer opened at 18:00 by init's clock, so a 17:00 cancellation lies before the
        // shift.
        Clock::setFixed(QDateTime(kDay, QTime(17, 0))); // before the drawer opened
        drawer::cancel_audit::record(db(), 3, QString(), reais(12), QStringLiteral("ANA"),
                                     QStringLiteral("ANTES"));
        Clock::setFixed(QDateTime(kDay, QTime(19, 15)));
        drawer::cancel_audit::record(db(), 4, QStringLiteral("REFRIGERANTE"), reais(6.5),
                                     QStringLiteral("MARIA"), QStringLiteral("CLIENTE DESISTIU"));
        Clock::setFixed(QDateTime(kDay, QTime(20, 0)));
        // The close at 20:00 ends the shift's window.
        const auto saved = closing::save(db(), s.id, input());
        Clock::setFixed(QDateTime(kDay, QTime(20, 30))); // after the close
        // Recorded after the close, so it falls outside this shift.
        drawer::cancel_audit::record(db(), 5, QString(), reais(1), QStringLiteral("ANA"),
                                     QStringLiteral("DEPOIS"));
        const auto listed = closing::record(db(), saved.number).figures.cancellations;
        // Only order 4's cancellation, at 19:15, falls between the opening and the close.
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.at(0).order, 4.0);
        QCOMPARE(listed.at(0).item, QStringLiteral("REFRIGERANTE"));
        QCOMPARE(listed.at(0).amount, reais(6.5));
        QCOMPARE(listed.at(0).user, QStringLiteral("MARIA"));
        QCOMPARE(listed.at(0).at, QDateTime(kDay, QTime(19, 15)));
        QCOMPARE(listed.at(0).reason, QStringLiteral("CLIENTE DESISTIU"));
    }

    // A database of the version before the drawer gets its tables, with
    // what it held, when this version opens it.
    void aVersionThreeDatabaseGetsTheDrawer() {
        addOrder({ShiftFigures::kCash, 20, 0});
        // Dropping every drawer table, plus the two drawer functions on PostgreSQL, leaves the
        // store as version 3 had it, with the order still in pedidos.
        for (const char* table : {"caixa_contagens", "caixa_entregadores", "caixa_comissoes",
                                  "caixa_fechamentos", "caixa_movimentos", "caixa_pedidos",
                                  "caixa_sessoes", "caixa_numeracao", "caixa_cancelamentos"})
            exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
#ifdef VELKORA_DRAWER_ON_POSTGRES
        exec(QStringLiteral("DROP FUNCTION velkora_caixa_recusa()"));
        exec(QStringLiteral("DROP FUNCTION velkora_caixa_movimento()"));
#endif
        // Marking schema version 3 makes the next open apply the later upgrades.
        exec(QStringLiteral("UPDATE velkora_schema SET version = 3"));
        // Confirms the drawer tables are really gone before reopening.
        QVERIFY(!refusal(QStringLiteral("SELECT 1 FROM caixa_sessoes")).isEmpty());
        m_db.reset();
        // Opening again must bring the store up to the current schema version.
        reopen();
        QCOMPARE(db().schemaVersion(), data::Schema::version);
        const auto s = openDrawer(QStringLiteral("CAIXA1"), 10);
        // Counting 30 is fund 10 plus the 20 order, and that order from before the upgrade is
        // counted.
        const auto saved = closing::save(db(), s.id, input({{ShiftFigures::kCash, reais(30)}}));
        QCOMPARE(saved.number, 1);
        QCOMPARE(saved.figures.sales, reais(20));
        // The recreated tables refuse deletes of a saved close again.
        QVERIFY(!refusal(QStringLiteral("DELETE FROM caixa_fechamentos")).isEmpty());
    }

    // Terminals closing at the same moment, each in its own process, get
    // distinct numbers from the one sequence, and every order is counted
    // by exactly one of the closes.
    void terminalsClosingAtOnce() {
        const int terminals = 4;
        // Twenty cash orders of 1,00 on kDay, none attached to a drawer.
        for (int i = 0; i < 20; ++i)
            addOrder({ShiftFigures::kCash, 1, 0});
        // Each terminal has one open drawer for its worker to close.
        for (int t = 1; t <= terminals; ++t)
            openDrawer(QStringLiteral("CAIXA%1").arg(t), 0);
        // Released before the workers start, and reopened only after all four have finished.
        m_db.reset(); // the workers write freely
        QList<QProcess*> others;
        for (int t = 1; t <= terminals; ++t)
            others.append(
                closeElsewhere(QStringLiteral("close"), QStringLiteral("CAIXA%1").arg(t)));
        std::set<qint64> numbers;
        for (QProcess* other : others) {
            // Each worker has up to 120 seconds. It prints its close number on standard output and
            // exits 0 on success.
            QVERIFY(other->waitForFinished(120000));
            const QByteArray out = other->readAllStandardOutput();
            QVERIFY2(other->exitCode() == 0, other->readAllStandardError().constData());
            numbers.insert(out.trimmed().toLongLong());
        }
        // Four distinct numbers, 1 to 4: none given twice and none skipped.
        QCOMPARE(numbers, (std::set<qint64>{1, 2, 3, 4}));
        reopen();
        int counted = 0;
        for (qint64 n : numbers)
            counted += closing::record(db(), n).figures.orders;
        // The 20 orders are split among the four closes, with none counted twice or left out.
        QCOMPARE(counted, 20);
    }
    // Two terminals closing one drawer at the same moment: one close is
    // saved, the others are told the drawer is already closed. On
    // PostgreSQL the sequence is held until all three wait, so they do
    // close at once.
    void oneDrawerClosedTwiceAtOnce() {
        addOrder({ShiftFigures::kCash, 8, 0});
        const auto s = openDrawer(QStringLiteral("CAIXA1"), 0);
#ifdef VELKORA_DRAWER_ON_POSTGRES
        // An open transaction holds the numbering row locked, so every worker that reaches it has
        // to wait.
        exec(QStringLiteral("BEGIN"));
        exec(QStringLiteral("SELECT ultimo FROM caixa_numeracao FOR UPDATE"));
        // A second connection named probe watches the lock waits while the main connection keeps
        // its transaction open.
        data::Database probe(*data::test::serverConfig(), QStringLiteral("probe"));
#else
        // On SQLite the connection is released for the three workers.
        m_db.reset();
#endif
        QList<QProcess*> others;
        for (int i = 0; i < 3; ++i)
            others.append(closeElsewhere(QStringLiteral("close-id"), QString::number(s.id)));
#ifdef VELKORA_DRAWER_ON_POSTGRES
        const QString waiting = QStringLiteral(
            "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
            "wait_event_type = 'Lock'");
        // Polls for up to 60 seconds until three sessions wait on a lock, so all three workers are
        // held. Only then does the COMMIT release them together.
        QTRY_COMPARE_WITH_TIMEOUT(testing::scalar(probe, waiting).toInt(), 3, 60000);
        exec(QStringLiteral("COMMIT"));
#endif
        QStringList numbers, refusals;
        for (QProcess* other : others) {
            QVERIFY(other->waitForFinished(120000));
            // A successful worker prints its number. A refused one exits non-zero with its message
            // on standard error.
            if (other->exitCode() == 0)
                numbers << QString::fromUtf8(other->readAllStandardOutput().trimmed());
            else
                refusals << QString::fromUtf8(other->readAllStandardError().trimmed());
        }
        // Exactly one close, number 1, is saved. The other two workers are told the drawer is
        // closed and are given that number.
        QCOMPARE(numbers, QStringList{QStringLiteral("1")});
        QCOMPARE(refusals.size(), 2);
        for (const QString& refusal : refusals)
            QVERIFY2(
                refusal.startsWith(QStringLiteral("Este caixa já foi fechado (fechamento nº 1).")),
                qPrintable(refusal));
        // On PostgreSQL this drops the connection that committed, and reopen connects fresh.
        m_db.reset();
        reopen();
        QCOMPARE(closing::latestNumbers(db(), 5), QList<qint64>{1});
        // The single saved close holds the 8 order.
        QCOMPARE(closing::record(db(), 1).figures.sales, reais(8));
    }
};

QTEST_GUILESS_MAIN(TestDrawerRules)
#include "test_drawer_rules.moc"
