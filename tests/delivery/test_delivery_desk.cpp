// The delivery window's rules on real cursors over an SQLite file, without
// widgets: numbering, the telephone look-up, the sale recorded on the
// customer, the recalculation's two branches, the change, saving and the
// two-press cancel; and how a delivery ends (confirm, cancel).
#include "base/clock.h"
#include "data/dataset.h"
#include "delivery/delivery_desk.h"
#include "delivery/delivery_ending.h"
#include "delivery/delivery_error.h"
#include "delivery/stored_delivery.h"
#include "delivery_fixture.h"
#include "service/service_error.h"

#include <QtTest>
#include <memory>

using namespace velkora;
using data::Dataset;
using delivery::DeliveryDesk;
using numbers::Money;

Q_DECLARE_METATYPE(DeliveryDesk::PhoneOutcome)

class TestDeliveryDesk : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::DeliveryFixture> m_fx;
    std::unique_ptr<Dataset> m_orders;
    std::unique_ptr<Dataset> m_items;
    std::unique_ptr<DeliveryDesk> m_desk;
    QList<bool> m_answers;    // answers to the desk's questions, in order
    QStringList m_asked;      // questions asked
    QStringList m_told;       // messages shown
    QStringList m_handedOver; // numbers handed to the customer window
    QString m_commission = QStringLiteral("10");
    const QDate m_businessDate{2026, 11, 30};

    void openDesk() {
        m_desk.reset();
        m_items.reset();
        testing::DeliveryFixture::Cursors cursors = m_fx->openCursors();
        m_orders = std::move(cursors.orders);
        m_items = std::move(cursors.items);
        delivery::DeliverySettings settings;
        settings.order.businessDateText = m_businessDate.toString(QStringLiteral("dd/MM/yyyy"));
        settings.order.commissionPercent = m_commission;
        DeliveryDesk::Hooks hooks{[this](const QString& q) {
                                      m_asked << q;
                                      return m_answers.isEmpty() ? false : m_answers.takeFirst();
                                  },
                                  [this](const QString& text) { m_told << text; },
                                  [this](const QString& phone) { m_handedOver << phone; },
                                  {}};
        m_desk = std::make_unique<DeliveryDesk>(*m_orders, *m_items, settings, hooks);
    }

    // A line of the current order, as the item entry writes it.
    void addItem(int product, double quantity, double value, double amount) {
        m_items->append();
        m_items->setValue(QStringLiteral("CodProduto"), product);
        m_items->setValue(QStringLiteral("NomeProduto"), QStringLiteral("PRODUTO"));
        m_items->setValue(QStringLiteral("Quantidade"), quantity);
        m_items->setValue(QStringLiteral("Valor"), value);
        m_items->setValue(QStringLiteral("ValorTotal"), amount);
        m_items->post();
    }
    QVariant stored(const QString& sql) { return m_fx->value(sql); }

private slots:
    void init() {
        m_fx = std::make_unique<testing::DeliveryFixture>();
        m_answers.clear();
        m_asked.clear();
        m_told.clear();
        m_handedOver.clear();
        m_commission = QStringLiteral("10");
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(20, 30, 0)));
    }
    void cleanup() {
        m_desk.reset();
        m_items.reset();
        m_orders.reset();
        m_fx.reset();
        Clock::reset();
    }

    // Comandas and deliveries share one number space: counted over every
    // order, open or closed, of either kind.
    void numberSharedWithComandas_data() {
        QTest::addColumn<int>("comandas");
        QTest::addColumn<double>("number");
        QTest::newRow("empty table") << 0 << 1.0;
        QTest::newRow("comandas 1 to 7") << 7 << 8.0;
    }
    void numberSharedWithComandas() {
        QFETCH(int, comandas);
        QFETCH(double, number);
        if (comandas)
            testing::seedOrders(m_fx->db(), {1, comandas});
        openDesk();
        m_answers << true;
        QCOMPARE(m_desk->newOrder(), std::optional<double>(number));
        QCOMPARE(m_asked, QStringList{DeliveryDesk::kNewOrderQuestion});
        QCOMPARE(m_orders->state(), Dataset::State::Edit);
        QVERIFY(!m_desk->orderButtonsEnabled());
        // stored at once, open, dated with the business date
        QCOMPARE(
            stored(
                QStringLiteral("SELECT tipo || fechado FROM pedidos WHERE codigo = %1").arg(number))
                .toString(),
            QStringLiteral("PEDIDONAO"));
        QCOMPARE(stored(QStringLiteral("SELECT data FROM pedidos WHERE codigo = %1").arg(number))
                     .toDate(),
                 m_businessDate);
    }

    // No to the question, or a header already being edited: nothing is added.
    void noNewOrder() {
        openDesk();
        m_answers << false;
        QVERIFY(!m_desk->newOrder());
        QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM pedidos")), 0);
        m_answers << true << true;
        QVERIFY(m_desk->newOrder());
        QVERIFY(!m_desk->newOrder());
        QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM pedidos")), 1);
    }

    void phoneLookUp_data() {
        QTest::addColumn<bool>("openOrder"); // the number has an open delivery
        QTest::addColumn<bool>("customer");  // a customer has the number
        QTest::addColumn<bool>("yes");       // the answer to "new order?"
        QTest::addColumn<DeliveryDesk::PhoneOutcome>("outcome");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("told");
        using O = DeliveryDesk::PhoneOutcome;
        QTest::newRow("open order, no question")
            << true << true << true << O::OpenOrderShown << 0 << QString();
        QTest::newRow("customer copied")
            << false << true << true << O::CustomerCopied << 1 << QString();
        QTest::newRow("No: told, nothing copied") << false << true << false << O::NoOrderForCopy
                                                  << 1 << DeliveryDesk::kNoOrderForCustomer;
        QTest::newRow("unknown number")
            << false << false << true << O::NotRegistered << 1 << DeliveryDesk::kUnknownPhone;
    }
    void phoneLookUp() {
        QFETCH(bool, openOrder);
        QFETCH(bool, customer);
        QFETCH(bool, yes);
        QFETCH(DeliveryDesk::PhoneOutcome, outcome);
        QFETCH(int, questions);
        QFETCH(QString, told);
        const QString phone = QStringLiteral("(85) 3333-1234");
        m_fx->addDelivery(1, QStringLiteral("OUTRO"), QStringLiteral("(85) 9999-0000"));
        if (openOrder) {
            m_fx->addDelivery(2, QStringLiteral("ANA"), QStringLiteral("(85) 3333-0000"));
            m_fx->addDelivery(3, QStringLiteral("ANA"), phone);
            m_fx->addDelivery(4, QStringLiteral("ANA"), phone, 0, QStringLiteral("SIM"));
        }
        if (customer) {
            m_fx->addCustomer(7, QStringLiteral("ANA"), phone, 5);
            m_fx->addCustomer(9, QStringLiteral("ANA PAULA"), QStringLiteral("(85) 3333-1235"), 7);
        }
        openDesk();
        m_answers << yes;
        QCOMPARE(m_desk->lookUpPhone(phone), outcome);
        QCOMPARE(m_asked.size(), questions);
        QCOMPARE(m_told, told.isEmpty() ? QStringList() : QStringList{told});
        QCOMPARE(m_handedOver, outcome == DeliveryDesk::PhoneOutcome::NotRegistered
                                   ? QStringList{phone}
                                   : QStringList());
        switch (outcome) {
        case DeliveryDesk::PhoneOutcome::OpenOrderShown:
            QCOMPARE(m_desk->currentCode(), 3.0);
            QVERIFY(m_desk->orderButtonsEnabled());
            QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM pedidos")), 4);
            break;
        case DeliveryDesk::PhoneOutcome::CustomerCopied:
            // the customer of the number, not the one beside it; fee as Acrescimo
            QCOMPARE(m_orders->asDouble(QStringLiteral("CodCli")), 7.0);
            QCOMPARE(m_orders->asString(QStringLiteral("Nome")), QStringLiteral("ANA"));
            QCOMPARE(m_orders->asString(QStringLiteral("Telefone")), phone);
            QCOMPARE(m_orders->asString(QStringLiteral("Celular")), QStringLiteral("9") + phone);
            QCOMPARE(m_orders->asString(QStringLiteral("Cidade")), QStringLiteral("FORTALEZA"));
            QCOMPARE(m_orders->asDouble(QStringLiteral("Acrescimo")), 5.0);
            break;
        default:
            QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM pedidos WHERE nome IS NOT "
                                                "NULL AND tipo = 'PEDIDO' AND codigo > 1")),
                     0);
            break;
        }
    }

    // A number with an open delivery, typed while a new order is being
    // edited: the unsaved change is dropped and the open order is shown;
    // the new order stays as it was stored.
    void lookUpLeavesAnEditedOrder() {
        m_fx->addDelivery(3, QStringLiteral("ANA"), QStringLiteral("3333"));
        openDesk();
        m_answers << true;
        QCOMPARE(m_desk->newOrder(), std::optional<double>(2)); // one order on file: 1 + 1
        m_orders->setValue(QStringLiteral("Obs1"), QStringLiteral("NAO GRAVADO"));
        QCOMPARE(m_desk->lookUpPhone(QStringLiteral("3333")),
                 DeliveryDesk::PhoneOutcome::OpenOrderShown);
        QCOMPARE(m_desk->currentCode(), 3.0);
        QCOMPARE(m_orders->state(), Dataset::State::Browse);
        QVERIFY(m_desk->orderButtonsEnabled());
        QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM pedidos WHERE obs1 IS NOT NULL")),
                 0);
        QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM pedidos")), 2);
    }

    // An empty box does nothing.
    void emptyPhone() {
        openDesk();
        QCOMPARE(m_desk->lookUpPhone(QStringLiteral("  ")), DeliveryDesk::PhoneOutcome::Nothing);
        QVERIFY(m_asked.isEmpty());
    }

    // Fee 5,00 and an item of 30,00: Total 35,00. The commission (10 %) is
    // set only when the recalculation starts from a header being edited.
    void recalculation_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<double>("commission");
        QTest::newRow("header being edited") << true << "10" << 3.5;
        QTest::newRow("saved header keeps the commission") << false << "10" << 1.25;
        QTest::newRow("saved header, percentage no number") << false << "dez" << 1.25;
    }
    void recalculation() {
        QFETCH(bool, editing);
        QFETCH(QString, percent);
        QFETCH(double, commission);
        m_commission = percent;
        m_fx->addCustomer(7, QStringLiteral("ANA"), QStringLiteral("3333"), 5);
        openDesk();
        m_answers << true;
        QCOMPARE(m_desk->lookUpPhone(QStringLiteral("3333")),
                 DeliveryDesk::PhoneOutcome::CustomerCopied);
        m_orders->setValue(QStringLiteral("Comissao"), 1.25);
        m_desk->productFound(); // saves the header
        addItem(1, 1, 30, 30);
        if (editing)
            m_orders->edit();
        const auto totals = m_desk->recalculate();
        QVERIFY(totals);
        QCOMPARE(totals->total, Money::fromCents(3500));
        QCOMPARE(totals->itemSum, Money::fromCents(3000));
        QCOMPARE(m_orders->state(), Dataset::State::Browse);
        QCOMPARE(m_fx->number(QStringLiteral("SELECT total FROM pedidos")), 35.0);
        QCOMPARE(m_fx->number(QStringLiteral("SELECT comissao FROM pedidos")), commission);
    }

    // A percentage that is no number, needed for the commission: told,
    // nothing written, the header still in edit.
    void badPercentWritesNothing() {
        m_commission = QStringLiteral("dez");
        openDesk();
        m_answers << true;
        QVERIFY(m_desk->newOrder());
        QVERIFY_THROWS_EXCEPTION(service::InputError, m_desk->recalculate());
        QCOMPARE(m_orders->state(), Dataset::State::Edit);
        QVERIFY(stored(QStringLiteral("SELECT total FROM pedidos")).isNull());
    }

    // Adding a product records the sale on the order's customer: name,
    // address, telephone and mobile from the order, today's computer date
    // (not the business date); the city is not written back. An order
    // without a customer writes no customer.
    void saleRecordedOnTheCustomer_data() {
        QTest::addColumn<bool>("matched");
        QTest::newRow("customer of the look-up") << true;
        QTest::newRow("order without customer") << false;
    }
    void saleRecordedOnTheCustomer() {
        QFETCH(bool, matched);
        m_fx->addCustomer(7, QStringLiteral("ANA"), QStringLiteral("3333"), 5,
                          QStringLiteral("CRATO"));
        openDesk();
        m_answers << true;
        if (matched)
            QCOMPARE(m_desk->lookUpPhone(QStringLiteral("3333")),
                     DeliveryDesk::PhoneOutcome::CustomerCopied);
        else
            QVERIFY(m_desk->newOrder());
        m_orders->setValue(QStringLiteral("Nome"), QStringLiteral("ANA MARIA"));
        m_orders->setValue(QStringLiteral("Telefone"), QStringLiteral("3333-9"));
        m_orders->setValue(QStringLiteral("Cidade"), QStringLiteral("SOBRAL"));
        m_desk->productFound();
        QCOMPARE(m_orders->state(), Dataset::State::Browse);
        QCOMPARE(stored(QStringLiteral("SELECT nome FROM clientes")).toString(),
                 matched ? QStringLiteral("ANA MARIA") : QStringLiteral("ANA"));
        QCOMPARE(stored(QStringLiteral("SELECT fone FROM clientes")).toString(),
                 matched ? QStringLiteral("3333-9") : QStringLiteral("3333"));
        QCOMPARE(stored(QStringLiteral("SELECT cidade FROM clientes")).toString(),
                 QStringLiteral("CRATO"));
        const QVariant lastPurchase = stored(QStringLiteral("SELECT ultimacompra FROM clientes"));
        if (matched)
            QCOMPARE(lastPurchase.toDate(), QDate(2026, 12, 17));
        else
            QVERIFY(lastPurchase.isNull());
    }

    // Leaving "Valor à ser Pago:" with the header in edit: Troco = Pago − Total.
    void change() {
        openDesk();
        m_answers << true;
        QVERIFY(m_desk->newOrder());
        m_orders->setValue(QStringLiteral("Total"), 35.0);
        m_orders->setValue(QStringLiteral("Pago"), 50.1);
        QCOMPARE(m_desk->noteChange(), std::optional<Money>(Money::fromCents(1510)));
        QCOMPARE(m_orders->asDouble(QStringLiteral("Troco")), 15.1);
        m_desk->saveHeader();
        QVERIFY(!m_desk->noteChange());
        QCOMPARE(m_fx->number(QStringLiteral("SELECT troco FROM pedidos")), 15.1);
    }

    // Paid by Pix at the door: the total exactly, no change, from a saved
    // header too (put into edit, stored with "Grava"); nothing without an
    // order.
    void paidByPix() {
        openDesk();
        QVERIFY(!m_desk->payByPix());
        m_answers << true;
        QVERIFY(m_desk->newOrder());
        m_orders->setValue(QStringLiteral("Total"), 35.1);
        m_orders->setValue(QStringLiteral("Pago"), 50.0);
        m_orders->setValue(QStringLiteral("Troco"), 14.9);
        m_desk->saveHeader();
        QCOMPARE(m_desk->payByPix(), std::optional<Money>(Money::fromCents(3510)));
        QVERIFY(m_orders->isEditing());
        m_desk->saveHeader();
        QCOMPARE(m_fx->number(QStringLiteral("SELECT pago FROM pedidos")), 35.1);
        QCOMPARE(m_fx->number(QStringLiteral("SELECT troco FROM pedidos")), 0.0);
    }

    // "Grava" saves the header as an open delivery of the business date and
    // frees the order buttons.
    void saveHeader() {
        openDesk();
        m_answers << true;
        QVERIFY(m_desk->newOrder());
        m_orders->setValue(QStringLiteral("Obs1"), QStringLiteral("SEM CEBOLA"));
        m_desk->saveHeader();
        QVERIFY(m_desk->orderButtonsEnabled());
        QCOMPARE(m_orders->state(), Dataset::State::Browse);
        QCOMPARE(stored(QStringLiteral("SELECT obs1 || tipo || fechado FROM pedidos")).toString(),
                 QStringLiteral("SEM CEBOLAPEDIDONAO"));
        QCOMPARE(stored(QStringLiteral("SELECT data FROM pedidos")).toDate(), m_businessDate);
    }

    // "Cancela": an order with three lines loses them (its total becomes the
    // fee alone); a second press deletes the order and says so.
    void cancelInTwoPresses() {
        m_fx->addCustomer(7, QStringLiteral("ANA"), QStringLiteral("3333"), 5);
        openDesk();
        m_answers << true;
        m_desk->lookUpPhone(QStringLiteral("3333"));
        m_desk->productFound();
        for (int i = 1; i <= 3; ++i)
            addItem(i, 1, 10, 10);
        m_desk->recalculate();
        QCOMPARE(m_fx->number(QStringLiteral("SELECT total FROM pedidos")), 35.0);

        QCOMPARE(m_desk->cancel(), DeliveryDesk::CancelOutcome::LinesRemoved);
        QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM prodpedidos")), 0);
        QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM pedidos")), 1);
        QCOMPARE(m_fx->number(QStringLiteral("SELECT total FROM pedidos")), 5.0);
        QVERIFY(m_told.isEmpty());

        QCOMPARE(m_desk->cancel(), DeliveryDesk::CancelOutcome::OrderRemoved);
        QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM pedidos")), 0);
        QCOMPARE(m_told, QStringList{DeliveryDesk::kCancelled});
        QVERIFY(m_desk->orderButtonsEnabled());
        QCOMPARE(m_desk->cancel(), DeliveryDesk::CancelOutcome::Nothing);
    }

    // An order confirmed at another terminal is never written again: "Grava"
    // cannot reopen it, a line cannot be added, "Cancela" deletes nothing.
    void orderConfirmedElsewhereIsNotWritten() {
        m_fx->addProduct(1, QStringLiteral("PIZZA"), 30);
        m_fx->setStock(1, 10);
        openDesk();
        m_answers << true;
        QVERIFY(m_desk->newOrder());
        m_desk->saveHeader();
        addItem(1, 1, 30, 30);
        m_orders->edit();
        m_orders->setValue(QStringLiteral("Obs1"), QStringLiteral("PORTAO AZUL"));

        delivery::delivery_ending::confirm(m_fx->db(), 1);

        QVERIFY_THROWS_EXCEPTION(delivery::DeliveryGoneError, m_desk->cancel());
        QVERIFY_THROWS_EXCEPTION(delivery::DeliveryGoneError, m_desk->saveHeader());
        m_orders->cancel();
        QVERIFY_THROWS_EXCEPTION(delivery::DeliveryGoneError, addItem(1, 1, 30, 30));
        m_items->cancel();
        QCOMPARE(stored(QStringLiteral("SELECT fechado FROM pedidos")).toString(),
                 QStringLiteral("SIM"));
        QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM prodpedidos")), 1);
        QCOMPARE(m_fx->number(QStringLiteral("SELECT estoque FROM produtos")), 9.0);
    }

    // A printout without an order says so and gives nothing to print.
    void printoutWithoutOrder() {
        openDesk();
        QVERIFY(!m_desk->orderToPrint(true));
        QCOMPARE(m_told, QStringList{DeliveryDesk::kNoOrderToPrint});
        m_fx->addDelivery(1, QStringLiteral("ANA"), QStringLiteral("3333"));
        m_fx->addLine(1, 1, 2, 12.5, 25);
        openDesk();
        const auto order = m_desk->orderToPrint(true);
        QVERIFY(order);
        QCOMPARE(order->total, Money::fromCents(2500)); // recalculated first
        QCOMPARE(order->items.size(), 1);
    }

    // Confirming lowers the stock of stock-controlled products by each
    // line's quantity (2 + 1 = 3, a flavour of a half pizza by 0,5), skips
    // products no longer registered and closes the order; a second confirm
    // (or a cancel) of it is refused and changes nothing.
    void confirmLowersStockOnce() {
        m_fx->addProduct(1, QStringLiteral("REFRIGERANTE"), 6);
        m_fx->addProduct(2, QStringLiteral("CALABRESA"), 30);
        m_fx->addProduct(3, QStringLiteral("MUSSARELA"), 34);
        m_fx->addProduct(4, QStringLiteral("GUARDANAPO"), 0);
        m_fx->setStock(1, 10);
        m_fx->setStock(2, 5);
        m_fx->setStock(3, 5);
        m_fx->setStock(4, 100, false);
        m_fx->addDelivery(8, QStringLiteral("ANA"), QStringLiteral("3333"), 76);
        m_fx->addLine(8, 1, 2, 6, 12);
        m_fx->addLine(8, 1, 1, 6, 6);
        m_fx->addLine(8, 2, 0.5, 34, 34);
        m_fx->addLine(8, 3, 0.5, 34, 0);
        m_fx->addLine(8, 4, 3, 0, 0);
        m_fx->addLine(8, 99, 1, 24, 24); // a product deleted since
        delivery::delivery_ending::confirm(m_fx->db(), 8);
        const QString stock = QStringLiteral("SELECT estoque FROM produtos WHERE codigo = %1");
        QCOMPARE(m_fx->number(stock.arg(1)), 7.0);
        QCOMPARE(m_fx->number(stock.arg(2)), 4.5);
        QCOMPARE(m_fx->number(stock.arg(3)), 4.5);
        QCOMPARE(m_fx->number(stock.arg(4)), 100.0);
        QCOMPARE(stored(QStringLiteral("SELECT fechado FROM pedidos")).toString(),
                 QStringLiteral("SIM"));
        QCOMPARE(m_fx->number(QStringLiteral("SELECT total FROM pedidos")), 76.0);

        QVERIFY_THROWS_EXCEPTION(delivery::DeliveryGoneError,
                                 delivery::delivery_ending::confirm(m_fx->db(), 8));
        QVERIFY_THROWS_EXCEPTION(delivery::DeliveryGoneError,
                                 delivery::delivery_ending::cancel(m_fx->db(), 8));
        QCOMPARE(m_fx->number(stock.arg(1)), 7.0);
        QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM prodpedidos")), 6);
    }

    // Only an open delivery ends: a comanda's number is refused.
    void comandaIsNoDelivery() {
        testing::seedOrders(m_fx->db(), {1, 1});
        QVERIFY_THROWS_EXCEPTION(delivery::DeliveryGoneError,
                                 delivery::delivery_ending::confirm(m_fx->db(), 1));
        QVERIFY_THROWS_EXCEPTION(delivery::DeliveryGoneError,
                                 delivery::delivery_ending::cancel(m_fx->db(), 1));
        QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM pedidos")), 1);
    }
};

QTEST_MAIN(TestDeliveryDesk)
#include "test_delivery_desk.moc"
