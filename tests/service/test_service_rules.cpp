/*
 * Checks the service rules of a comanda system through Qt Test: reading quantity and fraction
 * text, pizza pricing, totals and commission, numbering of new comandas, recalculation, item
 * entry, tracking of the shown order, the snapshot behind the printouts, the kitchen flag and
 * pizza assembly. Each data-driven pair has a *_data slot that declares columns and rows, and a
 * test slot that reads them back with QFETCH in the same order. Database tests build a fresh
 * ServiceFixture, open the open-comandas view with openComandas and its items as a detail with
 * openItems, then check both the dataset state and the stored rows through SQL on the fixture.
 */
#include "service/comanda_book.h"
#include "service/comanda_snapshot.h"
#include "service/counter_bill.h"
#include "service/customer_receipt.h"
#include "service/item_entry.h"
#include "service/kitchen_ticket.h"
#include "service/pizza_assembly.h"
#include "service/pizza_pricing.h"
#include "service/quantity_text.h"
#include "service/service_error.h"
#include "service/shown_order.h"
#include "service/stored_comanda.h"
#include "service_fixture.h"

#include <QtTest>
#include <memory>

using namespace velkora;
using namespace velkora::service;
using data::Dataset;

// Registers QList<double> with the meta-type system so it can serve as a QTest column type in
// addColumn and QFETCH.
Q_DECLARE_METATYPE(QList<double>)

namespace {
// A fixed day and time are stamped on every comanda and item the tests create, so stored values do
// not depend on the clock.
const QDate kDay(2026, 12, 17);
const QTime kTime(12, 30, 0);

// Lets the test data be written as plain currency amounts, converted to Money.
numbers::Money reais(double amount) {
    return numbers::Money::fromDouble(amount);
}

// The filter, the filtering switch and the MesaKey index are all set before open(), so the first
// read already shows only open comandas. Rows of type PEDIDO are hidden by this view, as
// numbersSharedWithDeliveries shows.
std::unique_ptr<Dataset> openComandas(data::Database& db) {
    auto orders = std::make_unique<Dataset>(QStringLiteral("pedidos.db"), db);
    orders->setFilter(comanda_book::kOpenComandasFilter);
    orders->setFiltered(true);
    orders->setIndexName(QStringLiteral("MesaKey"));
    orders->open();
    return orders;
}
// Items are tied to the current comanda through Codigo as master and detail. The orders dataset is
// passed by address, so it must stay alive as long as the items dataset.
std::unique_ptr<Dataset> openItems(data::Database& db, Dataset& orders) {
    auto items = std::make_unique<Dataset>(QStringLiteral("prodpedidos.DB"), db);
    items->setMaster(&orders, QStringLiteral("Codigo"), QStringLiteral("Codigo"));
    items->open();
    return items;
}
// Posts a minimal line with only the comanda code and the line total, which is all the
// recalculation tests need to build an item sum.
void addLine(Dataset& items, double code, double amount) {
    items.append();
    items.setValue(QStringLiteral("Codigo"), code);
    items.setValue(QStringLiteral("ValorTotal"), amount);
    items.post();
}
} // namespace

// The Q_OBJECT class is declared in a .cpp file, so the moc include at the end of the file is
// required. QTEST_MAIN runs every private slot in turn.
class TestServiceRules : public QObject {
    Q_OBJECT

private slots:
    // "01" reads as 1 for both readers, "1,5" takes a decimal comma and gives 1.5 but is no whole
    // number, and letters or an empty text are refused by both.
    void quantities_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("decimal");
        QTest::addColumn<bool>("isWhole");
        QTest::newRow("leading zero") << "01" << true << 1.0 << true;
        QTest::newRow("three") << "3" << true << 3.0 << true;
        QTest::newRow("decimal comma") << "1,5" << true << 1.5 << false;
        QTest::newRow("letters") << "abc" << false << 0.0 << false;
        QTest::newRow("empty") << "" << false << 0.0 << false;
    }
    void quantities() {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, decimal);
        QFETCH(bool, isWhole);
        // A refused text must show up in the message between double quotes, so the user sees
        // exactly what was typed, including an empty text as "".
        if (isNumber) {
            QCOMPARE(quantity_text::decimal(text), decimal);
        } else {
            try {
                quantity_text::decimal(text);
                QFAIL("a text that is no number was read");
            } catch (const InputError& e) {
                QVERIFY2(e.message().contains(QLatin1Char('"') + text + QLatin1Char('"')),
                         qPrintable(e.message()));
            }
        }
        if (isWhole) {
            // Every row marked whole has an integral decimal, so int(decimal) gives the exact
            // expected count.
            QCOMPARE(quantity_text::whole(text), int(decimal));
        } else {
            try {
                quantity_text::whole(text);
                QFAIL("a text that is no whole number was read");
            } catch (const InputError& e) {
                QVERIFY(e.message().contains(text));
                // Only a text that is a number but not a whole one adds the wording about whole
                // numbers. A text that is no number at all only has to appear in the message.
                if (isNumber)
                    QVERIFY(e.message().contains(QStringLiteral("não é um número inteiro")));
            }
        }
    }

    // Only 1/2, 1/3 and 1/4 are recognised. A flavour count of 0 marks a text that must give no
    // fraction, such as a whole number, 1/5, or a trailing blank, which shows the text is not
    // trimmed.
    void fractions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flavours");
        QTest::addColumn<QString>("quantityText");
        QTest::newRow("half") << "1/2" << 2 << "0.5";
        QTest::newRow("third") << "1/3" << 3 << "0.33";
        QTest::newRow("quarter") << "1/4" << 4 << "0.25";
        QTest::newRow("whole number") << "2" << 0 << "";
        QTest::newRow("fifth") << "1/5" << 0 << "";
        QTest::newRow("blank after") << "1/2 " << 0 << "";
    }
    void fractions() {
        QFETCH(QString, text);
        QFETCH(int, flavours);
        QFETCH(QString, quantityText);
        const auto f = pizzaFractionFromText(text);
        // A fraction is expected exactly when the row names a flavour count.
        QCOMPARE(f.has_value(), flavours != 0);
        if (f) {
            QCOMPARE(f->flavours, flavours);
            QCOMPARE(f->quantityText, quantityText);
            // The quantity is stored rounded, so a third is 0.33 and not 1/3, and printing the
            // double must give the same text as quantityText.
            QCOMPARE(QString::number(f->quantity), quantityText);
        }
    }

    // With DearestFlavour every line takes the highest price and only the first line carries the
    // total: {40, 30, 35, 20} gives 40 on every line and totals {40, 0, 0, 0}, even when the
    // dearest flavour is not listed first. With Proportional each line keeps its own price and the
    // first total is the average: (30 + 36) / 2 = 33.
    void pizzaPrices_data() {
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QList<double>>("valor");
        QTest::addColumn<QList<double>>("valorTotal");
        const int dearest = int(PizzaPriceRule::DearestFlavour);
        const int proportional = int(PizzaPriceRule::Proportional);
        QTest::newRow("half and half")
            << QList<double>{30, 36} << dearest << QList<double>{36, 36} << QList<double>{36, 0};
        QTest::newRow("thirds") << QList<double>{30, 32, 32} << dearest << QList<double>{32, 32, 32}
                                << QList<double>{32, 0, 0};
        QTest::newRow("dearest first")
            << QList<double>{40, 30, 35, 20} << dearest << QList<double>{40, 40, 40, 40}
            << QList<double>{40, 0, 0, 0};
        QTest::newRow("proportional halves") << QList<double>{30, 36} << proportional
                                             << QList<double>{30, 36} << QList<double>{33, 0};
        QTest::newRow("proportional thirds")
            << QList<double>{30, 30, 30} << proportional << QList<double>{30, 30, 30}
            << QList<double>{30, 0, 0};
    }
    void pizzaPrices() {
        QFETCH(QList<double>, prices);
        QFETCH(int, rule);
        QFETCH(QList<double>, valor);
        QFETCH(QList<double>, valorTotal);
        QList<numbers::Money> amounts;
        for (double price : prices)
            amounts.append(reais(price));
        // One output line is expected per flavour price passed in.
        const auto lines = pizzaLinePrices(amounts, PizzaPriceRule(rule));
        QCOMPARE(lines.size(), prices.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QCOMPARE(lines.at(i).valor.toDouble(), valor.at(i));
            // The line total is compared with a tolerance because an averaged price comes back as
            // a double. On a failure, the Money text is printed.
            QVERIFY2(qAbs(lines.at(i).valorTotal.toDouble() - valorTotal.at(i)) < 1e-9,
                     qPrintable(lines.at(i).valorTotal.text()));
        }
    }

    // An empty setting falls back to DearestFlavour. Surrounding blanks are ignored, as "
    // proporcional " still selects Proportional.
    void priceRuleSetting() {
        QCOMPARE(pizzaPriceRuleFromSetting(QString()), PizzaPriceRule::DearestFlavour);
        QCOMPARE(pizzaPriceRuleFromSetting(QStringLiteral("MAIOR")),
                 PizzaPriceRule::DearestFlavour);
        QCOMPARE(pizzaPriceRuleFromSetting(QStringLiteral(" proporcional ")),
                 PizzaPriceRule::Proportional);
    }

    // The total is items minus discount plus addition: 50 − 5 + 2 = 47. The commission is total ×
    // percent / 100 = 47 × 10 / 100 = 4.7 and exists only when a waiter is named. The percentage
    // accepts a decimal comma, "3,3" gives 10 × 3.3 / 100 unrounded, and a non-numeric percentage
    // throws only when a waiter would earn it.
    void totals() {
        const auto withWaiter =
            comanda_book::totalsFor(reais(50), reais(5), reais(2), QStringLiteral("JOAO"), "10");
        QCOMPARE(withWaiter.total.toDouble(), 47.0);
        QVERIFY(withWaiter.commission);
        QVERIFY(qAbs(*withWaiter.commission - 4.7) < 1e-12);
        QVERIFY(
            !comanda_book::totalsFor(reais(50), reais(5), reais(2), QString(), "10").commission);
        // no rounding
        QCOMPARE(*comanda_book::totalsFor(reais(10), reais(0), reais(0), "A", "3,3").commission,
                 10 * 3.3 / 100);
        QVERIFY_THROWS_EXCEPTION(InputError,
                                 comanda_book::totalsFor(reais(1), reais(0), reais(0), "A", "dez"));
        // a bad percentage does not matter while nobody earns commission
        QCOMPARE(comanda_book::totalsFor(reais(1), reais(0), reais(0), QString(), "dez")
                     .total.toDouble(),
                 1.0);
    }

    // New codes are not simply the highest plus one. With 1, 2 and 5 stored, the first new comanda
    // gets 4, and after 4 is posted the next gets 6, because 5 is taken.
    void numbering_data() {
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("empty table") << QList<int>{} << QList<int>{1, 2};
        QTest::newRow("gap below the count") << QList<int>{1, 2, 5} << QList<int>{4, 6};
    }
    void numbering() {
        QFETCH(QList<int>, existing);
        QFETCH(QList<int>, expected);
        testing::ServiceFixture fx;
        for (int code : existing)
            testing::seedOrders(fx.db(), {code, 1});
        auto orders = openComandas(fx.db());
        for (int code : expected) {
            // openComanda returns the new code and leaves the dataset in Edit, filled with the
            // default customer name and payment. The test must post it before opening the next
            // comanda.
            QCOMPARE(comanda_book::openComanda(*orders, kDay, kTime), double(code));
            QCOMPARE(orders->state(), Dataset::State::Edit);
            QCOMPARE(orders->asDouble(QStringLiteral("Codigo")), double(code));
            QCOMPARE(orders->asString(QStringLiteral("Nome")), QStringLiteral("CONSUMIDOR"));
            QCOMPARE(orders->asString(QStringLiteral("ForPagamento")), QStringLiteral("DINHEIRO"));
            orders->post();
        }
        // Concatenating tipo and fechado checks in one value that a new comanda is a counter order
        // that is still open.
        QCOMPARE(fx.value(QStringLiteral("SELECT tipo || fechado FROM pedidos WHERE codigo = %1")
                              .arg(expected.first()))
                     .toString(),
                 QStringLiteral("BALCAONAO"));
    }

    // Delivery rows are hidden from the comanda view, whether open or closed, yet their codes
    // still count when numbering: with 1 and 2 taken, the next comanda is 3.
    void numbersSharedWithDeliveries() {
        testing::ServiceFixture fx;
        fx.exec(QStringLiteral(
            "INSERT INTO pedidos (codigo, tipo, fechado) VALUES (1, 'PEDIDO', 'NAO')"));
        fx.exec(QStringLiteral(
            "INSERT INTO pedidos (codigo, tipo, fechado) VALUES (2, 'PEDIDO', 'SIM')"));
        auto orders = openComandas(fx.db());
        QCOMPARE(orders->recordCount(), 0);
        QCOMPARE(comanda_book::openComanda(*orders, kDay, kTime), 3.0);
    }

    void recalculationAndCommission() {
        testing::ServiceFixture fx;
        auto orders = openComandas(fx.db());
        auto items = openItems(fx.db(), *orders);
        const double code = comanda_book::openComanda(*orders, kDay, kTime);
        orders->setValue(QStringLiteral("Desconto"), 5.0);
        orders->setValue(QStringLiteral("Acrescimo"), 2.0);
        orders->setValue(QStringLiteral("Entregador"), QStringLiteral("JOAO"));
        orders->post();
        addLine(*items, code, 20);
        addLine(*items, code, 30);
        // The result is optional and empty when no comanda is current. Here itemSum is 20 + 30 =
        // 50, and the stored total and commission follow the totals rule with 5 off, 2 added and
        // 10 percent.
        const auto t = comanda_book::recalculate(*orders, QStringLiteral("10"));
        QVERIFY(t);
        QCOMPARE(t->itemSum.toDouble(), 50.0);
        QCOMPARE(fx.value(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 47.0);
        QVERIFY(qAbs(fx.value(QStringLiteral("SELECT comissao FROM pedidos")).toDouble() - 4.7) <
                1e-12);

        // clearing the waiter keeps the last commission, even when the total changes
        orders->edit();
        orders->setValue(QStringLiteral("Entregador"), QString());
        orders->post();
        addLine(*items, code, 10);
        // Adding 10 raises the items to 60, so the total becomes 60 − 5 + 2 = 57. With no waiter
        // named, the stored commission is left untouched at 4.7 rather than cleared.
        comanda_book::recalculate(*orders, QStringLiteral("10"));
        QCOMPARE(fx.value(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 57.0);
        QVERIFY(qAbs(fx.value(QStringLiteral("SELECT comissao FROM pedidos")).toDouble() - 4.7) <
                1e-12);
    }

    // The only seeded comanda is closed, so the view is empty. Recalculation returns nothing,
    // leaves the dataset in Browse and keeps the seeded stored total of 4.5.
    void recalculationWithoutComandaWritesNothing() {
        testing::ServiceFixture fx;
        testing::seedOrders(fx.db(), {3, 1}); // closed: not in the view
        auto orders = openComandas(fx.db());
        auto items = openItems(fx.db(), *orders);
        QVERIFY(!comanda_book::recalculate(*orders, QStringLiteral("10")));
        QCOMPARE(orders->state(), Dataset::State::Browse);
        QCOMPARE(fx.value(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 4.5);
    }

    // Saving a header with a blank name writes the default customer name back and stores customer
    // code 0, even though 9 was set. The date passed to saveHeader replaces the one from
    // openComanda, and the record ends posted.
    void consumerAfterSave() {
        testing::ServiceFixture fx;
        auto orders = openComandas(fx.db());
        comanda_book::openComanda(*orders, kDay, kTime);
        orders->setValue(QStringLiteral("Nome"), QString());
        orders->setValue(QStringLiteral("CodCli"), 9);
        comanda_book::saveHeader(*orders, QDate(2026, 1, 2), QTime(8, 0));
        QCOMPARE(orders->state(), Dataset::State::Browse);
        QCOMPARE(fx.value(QStringLiteral("SELECT nome FROM pedidos")).toString(),
                 QStringLiteral("CONSUMIDOR"));
        QCOMPARE(fx.value(QStringLiteral("SELECT codcli FROM pedidos")).toDouble(), 0.0);
        QCOMPARE(orders->asDate(QStringLiteral("Data")), QDate(2026, 1, 2));
    }

    // The entry fields are product code, name, group, unit price, quantity text and sub-total. A
    // quantity of "1,5" is refused for a normal item.
    void itemQuantityMustBeWhole() {
        testing::ServiceFixture fx;
        auto orders = openComandas(fx.db());
        auto items = openItems(fx.db(), *orders);
        const double code = comanda_book::openComanda(*orders, kDay, kTime);
        orders->post();
        comanda_book::ItemEntry entry{7,          QStringLiteral("COCA"), 2,
                                      reais(5.0), QStringLiteral("1,5"),  reais(7.5)};
        items->append();
        QVERIFY_THROWS_EXCEPTION(InputError,
                                 comanda_book::saveItem(*items, code, entry, kDay, kTime));
        // After the refusal the record stays in Insert and nothing reaches the table, so the user
        // can correct the quantity and save again.
        QCOMPARE(items->state(), Dataset::State::Insert);
        QCOMPARE(fx.value(QStringLiteral("SELECT count(*) FROM prodpedidos")).toInt(), 0);
        entry.quantityText = QStringLiteral("3");
        entry.subTotal = reais(15);
        comanda_book::saveItem(*items, code, entry, kDay, kTime);
        QCOMPARE(items->state(), Dataset::State::Browse);
        // Packs quantity and line total into one value: 3 × 100 + 15 = 315.
        QCOMPARE(fx.value(QStringLiteral("SELECT quantidade * 100 + valortotal FROM prodpedidos"))
                     .toDouble(),
                 315.0);
    }

    // The item sub-total: unit price times quantity or fraction, to the cent.
    void itemSubTotals_data() {
        QTest::addColumn<qint64>("unitCents");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<qint64>("subTotalCents");
        QTest::newRow("units") << qint64(650) << 2.0 << qint64(1300);
        // 3199 × 0.33 = 1055.67 cents, rounded to 1056. The next row shows that half a cent, 1 ×
        // 0.5, rounds up to 1.
        QTest::newRow("third of a pizza") << qint64(3199) << 0.33 << qint64(1056);
        QTest::newRow("half, half cent up") << qint64(1) << 0.5 << qint64(1);
        QTest::newRow("thousands") << qint64(123450) << 3.0 << qint64(370350);
    }
    void itemSubTotals() {
        QFETCH(qint64, unitCents);
        QFETCH(double, quantity);
        QFETCH(qint64, subTotalCents);
        QCOMPARE(itemSubTotal(numbers::Money::fromCents(unitCents), quantity).cents(),
                 subTotalCents);
    }

    // The item entry without widgets: a product by code and quantity (main
    // line), or by code or free text with a typed value and fraction (second
    // line), gives the line that is saved.
    void itemEntry_data() {
        QTest::addColumn<QString>("line"); // "main" or "second"
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("quantity"); // main: quantity; second: value|fraction
        QTest::addColumn<double>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("unitCents");
        QTest::addColumn<qint64>("subTotalCents");
        QTest::addColumn<bool>("refused");
        // "02" is read as 2, so 2 × 2500 = 5000 cents.
        QTest::newRow("code and quantity")
            << "main"
            << "25"
            << "02" << 25.0 << "PRATO FEITO" << qint64(2500) << qint64(5000) << false;
        // 650 × 2.5 = 1625 cents, so a decimal quantity is allowed on this path, unlike in
        // saveItem.
        QTest::newRow("decimal quantity")
            << "main"
            << "7"
            << "2,5" << 7.0 << "REFRIGERANTE" << qint64(650) << qint64(1625) << false;
        // The product stays chosen after a refused quantity, and the sub-total stays 0.
        QTest::newRow("quantity no number: product taken, no sub-total")
            << "main"
            << "25"
            << "dois" << 25.0 << "PRATO FEITO" << qint64(2500) << qint64(0) << true;
        // The typed value is kept, but "1/2" is refused as a fraction on this line, while the next
        // row accepts "0,5": 3190 × 0.5 = 1595.
        QTest::newRow("product on the second line, half")
            << "second"
            << "101"
            << "30,00|1/2" << 101.0 << "PIZZA MUSSARELA" << qint64(3000) << qint64(0) << true;
        QTest::newRow("product on the second line, value and fraction")
            << "second"
            << "101"
            << "31,90|0,5" << 101.0 << "PIZZA MUSSARELA" << qint64(3190) << qint64(1595) << false;
        // Text that is not a code becomes a free-text product, and the test expects it saved under
        // code 404 with the typed name.
        QTest::newRow("free text")
            << "second"
            << "BOLO DA CASA"
            << "12,90|1" << 404.0 << "BOLO DA CASA" << qint64(1290) << qint64(1290) << false;
    }
    void itemEntry() {
        QFETCH(QString, line);
        QFETCH(QString, product);
        QFETCH(QString, quantity);
        QFETCH(double, code);
        QFETCH(QString, name);
        QFETCH(qint64, unitCents);
        QFETCH(qint64, subTotalCents);
        QFETCH(bool, refused);
        // Stands in for the product table. find returns a default Product when no code matches.
        const QList<ItemEntry::Product> register_{
            {25, QStringLiteral("PRATO FEITO"), numbers::Money::fromCents(2500)},
            {7, QStringLiteral("REFRIGERANTE"), numbers::Money::fromCents(650)},
            {101, QStringLiteral("PIZZA MUSSARELA"), numbers::Money::fromCents(3000)}};
        const auto find = [&](qlonglong c) {
            for (const ItemEntry::Product& p : register_)
                if (p.code == double(c))
                    return p;
            return ItemEntry::Product{};
        };
        ItemEntry entry;
        bool wasRefused = false;
        try {
            if (line == QLatin1String("main")) {
                // The main line dereferences codeOf directly, so its rows must use numeric product
                // text.
                entry.chooseProduct(find(*ItemEntry::codeOf(product)), quantity);
            } else {
                // On the second line, a numeric text picks a product from the register, and any
                // other text becomes free text.
                if (const auto c = ItemEntry::codeOf(product))
                    entry.showProduct(find(*c));
                else
                    entry.freeText(product);
                // The quantity column packs "value|fraction": section 0 is the typed value and the
                // rest is the fraction.
                entry.priceTyped(quantity.section(QLatin1Char('|'), 0, 0),
                                 quantity.section(QLatin1Char('|'), 1));
            }
        } catch (const InputError&) {
            wasRefused = true;
        }
        QCOMPARE(wasRefused, refused);
        // The second argument becomes the saved group, which is checked as 3.
        const comanda_book::ItemEntry saved = entry.entry(QStringLiteral("1"), 3);
        QCOMPARE(saved.productCode, code);
        QCOMPARE(saved.productName, name);
        QCOMPARE(saved.unitPrice.cents(), unitCents);
        QCOMPARE(saved.subTotal.cents(), subTotalCents);
        QCOMPARE(saved.group, 3.0);
        // clearAmounts resets the sub-total to zero but keeps the chosen product code.
        entry.clearAmounts();
        QCOMPARE(entry.entry(QString(), 0).subTotal.cents(), 0);
        QCOMPARE(entry.productCode(), code);
    }

    // The order a window shows is the one the user chose, while the cursor
    // stands on it: a cursor that moved by itself (the order left the list,
    // closed at another terminal) shows none, so nothing is written to
    // another customer's order.
    void shownOrder() {
        testing::ServiceFixture fx;
        testing::seedOrders(fx.db(), {1, 5}); // 3 closed: the list is 1, 2, 4, 5
        auto orders = openComandas(fx.db());
        // current() gives the code only while the cursor stands on the record the user chose.
        // cursor() gives the code under the cursor regardless.
        ShownOrder shown(*orders);
        const auto current = [&] { return shown.current().value_or(-1); };
        // The record the view opens on counts as chosen.
        QCOMPARE(current(), 1.0);
        shown.choose([&] { orders->next(); });
        QCOMPARE(current(), 2.0);
        // Moving without choose skips the closed code 3 and lands on 4, so no order is shown.
        orders->next(); // not asked for
        QCOMPARE(shown.cursor().value_or(-1), 4.0);
        QCOMPARE(current(), -1.0);
        orders->prior(); // back on the chosen one
        QCOMPARE(current(), 2.0);
        // a click in a grid: the move that follows at once is chosen, the next is not
        shown.chooseNextMove();
        orders->last();
        QCOMPARE(current(), 5.0);
        orders->first();
        QCOMPARE(current(), -1.0);
        // a move that fails half-way still chooses where the cursor stands
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, shown.choose([&] {
            orders->next();
            throw std::runtime_error("refused");
        }));
        QCOMPARE(current(), 2.0);
        // closed at another terminal: the list read again shows none
        fx.exec(QStringLiteral("UPDATE pedidos SET fechado = 'SIM' WHERE codigo = 2"));
        // After code 2 is closed elsewhere and the list is read again, current() is empty while
        // the cursor still stands on some record.
        orders->refresh();
        QCOMPARE(current(), -1.0);
        QVERIFY(shown.cursor().has_value());
    }

    // One read of the comanda feeds the receipt, the bill and the kitchen
    // ticket; the lines as stored are the same values.
    void snapshotFeedsEveryPrintout() {
        testing::ServiceFixture fx;
        auto orders = openComandas(fx.db());
        auto items = openItems(fx.db(), *orders);
        const double code = comanda_book::openComanda(*orders, kDay, kTime);
        orders->setValue(QStringLiteral("Mesa"), QStringLiteral("012"));
        orders->setValue(QStringLiteral("Entregador"), QStringLiteral("JOAO"));
        orders->setValue(QStringLiteral("Desconto"), 1.5);
        orders->setValue(QStringLiteral("Acrescimo"), 0.25);
        orders->setValue(QStringLiteral("Total"), 32.05);
        orders->post();
        // Sets up a drink line plus two pizza halves priced by the dearest rule, where only the
        // first half carries the 20.30 total. The sum is 13 + 20.30 + 0 = 33.30, and the total
        // 33.30 − 1.50 + 0.25 = 32.05 is set directly.
        struct Row {
            double product, quantity;
            const char* name;
            double unit, amount;
            const char* flag;
        };
        for (const Row& r : {Row{7, 2, "COCA", 6.5, 13, "SIM"},
                             Row{101, 0.5, "PIZZA MUSSARELA", 20.3, 20.3, "NAO"},
                             Row{102, 0.5, "PIZZA CALABRESA", 20.3, 0, "SIM"}}) {
            items->append();
            items->setValue(QStringLiteral("Codigo"), code);
            items->setValue(QStringLiteral("CodProduto"), r.product);
            items->setValue(QStringLiteral("Quantidade"), r.quantity);
            items->setValue(QStringLiteral("NomeProduto"), QString::fromLatin1(r.name));
            items->setValue(QStringLiteral("Valor"), r.unit);
            items->setValue(QStringLiteral("ValorTotal"), r.amount);
            items->setValue(QStringLiteral("Imprime"), QString::fromLatin1(r.flag));
            items->post();
        }
        // The snapshot converts the stored doubles to Money: a discount of 1.5 becomes 150 cents
        // and 33.3 becomes 3330.
        const ComandaSnapshot s = ComandaSnapshot::ofCursors(*orders, *items);
        QCOMPARE(s.code, code);
        QCOMPARE(s.table, QStringLiteral("012"));
        QCOMPARE(s.waiter, QStringLiteral("JOAO"));
        QCOMPARE(s.discount.cents(), 150);
        QCOMPARE(s.addition.cents(), 25);
        QCOMPARE(s.total.cents(), 3205);
        QCOMPARE(s.itemSum().cents(), 3330);
        QCOMPARE(s.items.size(), 3);
        QCOMPARE(s.items.at(1).unitPrice.cents(), 2030);
        QCOMPARE(s.items.at(1).kitchenFlag, QStringLiteral("NAO"));

        // Reading the lines through SQL must give the same order and the same values as the
        // snapshot taken from the cursors.
        const QList<stored_comanda::Line> stored = stored_comanda::lines(fx.db(), code);
        QCOMPARE(stored.size(), s.items.size());
        for (qsizetype i = 0; i < stored.size(); ++i) {
            QCOMPARE(stored.at(i).productCode, s.items.at(i).productCode);
            QCOMPARE(stored.at(i).quantity, s.items.at(i).quantity);
            QCOMPARE(stored.at(i).name, s.items.at(i).name);
            QCOMPARE(stored.at(i).unitPrice, s.items.at(i).unitPrice);
            QCOMPARE(stored.at(i).amount, s.items.at(i).amount);
            QCOMPARE(stored.at(i).kitchenFlag, s.items.at(i).kitchenFlag);
        }

        // Receipt amounts are plain doubles, and the counter bill is built here with default shop
        // details.
        const CustomerReceipt receipt = CustomerReceipt::of(s);
        QCOMPARE(receipt.itemSum, 33.3);
        QCOMPARE(receipt.total, 32.05);
        QCOMPARE(receipt.items.at(0).total, 13.0);
        const CounterBill bill = CounterBill::of(s, ShopDetails());
        QCOMPARE(bill.discount, 1.5);
        QCOMPARE(bill.items.size(), 3);
        QCOMPARE(bill.waiter, QStringLiteral("JOAO"));
        // The kitchen ticket keeps all three lines, including the one flagged NAO, and leaves the
        // flag to be read per line.
        const KitchenTicket ticket = KitchenTicket::of(s, QStringLiteral("CASA"));
        QCOMPARE(ticket.table, QStringLiteral("012"));
        QCOMPARE(ticket.items.size(), 3);
        QCOMPARE(ticket.items.at(1).kitchenFlag, QStringLiteral("NAO"));
        QCOMPARE(ticket.items.at(2).name, QStringLiteral("PIZZA CALABRESA"));
    }

    void kitchenFlag_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("printed") << "SIM"
                                 << "NAO"
                                 << "SIM";
        // An empty flag is treated as not printed, so the first toggle gives SIM.
        QTest::newRow("empty") << ""
                               << "SIM"
                               << "NAO";
    }
    void kitchenFlag() {
        QFETCH(QString, start);
        QFETCH(QString, first);
        QFETCH(QString, second);
        testing::ServiceFixture fx;
        testing::seedOrders(fx.db(), {1, 1, QDate(2026, 1, 1), 1});
        fx.exec(QStringLiteral("UPDATE prodpedidos SET imprime = '%1'").arg(start));
        auto orders = openComandas(fx.db());
        auto items = openItems(fx.db(), *orders);
        // Each toggle is written straight to the table, as the query right after it shows.
        comanda_book::toggleKitchenFlag(*items);
        QCOMPARE(fx.value(QStringLiteral("SELECT imprime FROM prodpedidos")).toString(), first);
        comanda_book::toggleKitchenFlag(*items);
        QCOMPARE(fx.value(QStringLiteral("SELECT imprime FROM prodpedidos")).toString(), second);
    }

    void pizzaConfirmation() {
        testing::ServiceFixture fx;
        auto orders = openComandas(fx.db());
        auto items = openItems(fx.db(), *orders);
        const double code = comanda_book::openComanda(*orders, kDay, kTime);
        orders->post();
        Dataset scratch(QStringLiteral("Temp.db"), fx.db());
        scratch.open();
        const PizzaFraction third = *pizzaFractionFromText(QStringLiteral("1/3"));
        // The stamp carries the comanda code, group 4 and the fixed day and time onto every
        // confirmed line.
        const pizza_assembly::OrderLineStamp stamp{code, 4, kDay, kTime};
        pizza_assembly::start(scratch);
        const QList<std::pair<QString, double>> flavours{{"MUSSARELA", 30}, {"CALABRESA", 32}};
        double productCode = 10;
        // Each flavour is posted and a new scratch record is appended, so the loop ends in Insert
        // on an empty record.
        for (const auto& [name, price] : flavours) {
            pizza_assembly::pickFlavour(scratch, third, productCode++, name, price);
            scratch.post();
            scratch.append();
        }
        // Two flavours are not enough for a third: confirm refuses, writes nothing and leaves
        // picking open.
        QVERIFY(!pizza_assembly::confirm(scratch, *items, third, stamp,
                                         PizzaPriceRule::DearestFlavour));
        QCOMPARE(fx.value(QStringLiteral("SELECT count(*) FROM prodpedidos")).toInt(), 0);
        QCOMPARE(scratch.state(), Dataset::State::Insert); // picking goes on
        pizza_assembly::pickFlavour(scratch, third, 12, QStringLiteral("PORTUGUESA"), 28);
        // A price typed over the flavour's own price counts, so the dearest is 32 instead of 30,
        // 32 and 28.
        scratch.setValue(QStringLiteral("Valor"), 32.0); // typed over
        scratch.post();
        QVERIFY(
            pizza_assembly::confirm(scratch, *items, third, stamp, PizzaPriceRule::DearestFlavour));
        QSqlQuery q(fx.db().sql());
        QVERIFY(q.exec(
            QStringLiteral("SELECT codproduto, quantidade, valor, valortotal, grupo, imprime "
                           "FROM prodpedidos ORDER BY rid")));
        // Three lines are expected with codes 10 to 12, quantity 0.33, unit price 32 and group 4.
        // Only the first carries the 32 total, and the kitchen flag is left empty.
        const QList<double> totals{32, 0, 0};
        for (int i = 0; i < 3; ++i) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toDouble(), 10.0 + i);
            QCOMPARE(q.value(1).toDouble(), 0.33);
            QCOMPARE(q.value(2).toDouble(), 32.0);
            QCOMPARE(q.value(3).toDouble(), totals.at(i));
            QCOMPARE(q.value(4).toDouble(), 4.0);
            QVERIFY(q.value(5).toString().isEmpty());
        }
        QVERIFY(!q.next());
        QCOMPARE(comanda_book::itemSum(*items).toDouble(), 32.0);
        // The scratch rows remain after confirm, each keeping the 0.33 quantity.
        QCOMPARE(fx.value(QStringLiteral("SELECT group_concat(quantidade) FROM sabores_temp"))
                     .toString(),
                 QStringLiteral("0.33,0.33,0.33"));
    }
};

// Creates the application object and runs every private slot of TestServiceRules.
QTEST_MAIN(TestServiceRules)
#include "test_service_rules.moc"
