#include "base/clock.h"
#include "data/dataset.h"
#include "service/comanda_book.h"
#include "service/comanda_guard.h"
#include "service/item_entry_controller.h"
#include "service/pizza_pricing.h"
#include "service_fixture.h"

#include <QSqlQuery>
#include <QtTest>
#include <memory>

using namespace velkora;
using namespace velkora::service;
using data::Dataset;
using Field = ItemEntryController::Field;

namespace {
const QDate kDay(2026, 12, 17);
const QString kWasNotOpen = kNoOrderOpen;
} // namespace

// The item entry without widgets: a host like an order window (an order
// cursor, its lines, the products), the fields typed through setText and
// the keys' operations called directly, on a real SQLite file.
class TestItemEntry : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::ServiceFixture> m_fx;
    std::unique_ptr<Dataset> m_orders;
    std::unique_ptr<Dataset> m_items;
    std::unique_ptr<Dataset> m_products;
    std::unique_ptr<ItemEntryController> m_entry;
    QStringList m_told;
    QList<Field> m_focus;
    QStringList m_pizzas;
    QStringList m_steps;       // what the host was asked, in order
    bool m_orderOpen = true;   // a comanda is on screen
    bool m_headerSaves = true; // the header post succeeds
    bool m_assembling = false; // a pizza assembly is under way
    QString m_kitchenFlag = QStringLiteral("SIM");
    bool m_removeAnswer = true; // the answer to the removal question

    QVariant stored(const QString& sql) { return m_fx->value(sql); }
    int lineCount() { return stored(QStringLiteral("SELECT count(*) FROM prodpedidos")).toInt(); }
    // The stored lines: "code|name|quantity|unit|total|kitchen", in order.
    QString lines() {
        return stored(
                   QStringLiteral(
                       "SELECT group_concat(CAST(codproduto AS INTEGER) || '|' || nomeproduto || "
                       "'|' || quantidade || '|' || valor || '|' || valortotal || '|' || "
                       "coalesce(imprime, ''), ' ') FROM (SELECT * FROM prodpedidos ORDER BY rid)"))
            .toString();
    }

    // The controller over a new comanda, hosted as the test's fields say.
    void start() {
        m_orders = std::make_unique<Dataset>(QStringLiteral("pedidos.db"), m_fx->db());
        m_orders->setFilter(comanda_book::kOpenComandasFilter);
        m_orders->setFiltered(true);
        m_orders->open();
        m_items = std::make_unique<Dataset>(QStringLiteral("prodpedidos.DB"), m_fx->db());
        m_items->setMaster(m_orders.get(), QStringLiteral("Codigo"), QStringLiteral("Codigo"));
        m_items->open();
        m_products = std::make_unique<Dataset>(QStringLiteral("produtos.DB"), m_fx->db());
        m_products->open();
        comanda_book::openComanda(*m_orders, kDay, Clock::time());

        ItemEntryController::Host host;
        host.items = m_items.get();
        host.products = m_products.get();
        host.orderCode = [this]() -> std::optional<double> {
            if (!m_orderOpen)
                return std::nullopt;
            return m_orders->asDouble(QStringLiteral("Codigo"));
        };
        host.postHeader = [this] {
            m_steps << QStringLiteral("header");
            if (m_headerSaves && m_orders->isEditing())
                m_orders->post();
            return m_headerSaves;
        };
        host.linesChanged = [this] { m_steps << QStringLiteral("saved %1").arg(lineCount()); };
        host.tell = [this](const QString& text) { m_told << text; };
        host.ask = [this](const QString& question) {
            m_steps << QStringLiteral("asked");
            m_told << question;
            return m_removeAnswer;
        };
        host.startPizza = [this](const QString& fraction) { m_pizzas << fraction; };
        host.assemblingPizza = [this] { return m_assembling; };
        host.kitchenFlag = m_kitchenFlag;
        host.businessDate = kDay;
        m_entry = std::make_unique<ItemEntryController>(std::move(host));
        connect(m_entry.get(), &ItemEntryController::focusWanted,
                [this](Field field) { m_focus << field; });
    }

private slots:
    void init() {
        m_fx = std::make_unique<testing::ServiceFixture>();
        m_fx->addProduct(7, QStringLiteral("REFRIGERANTE"), 6.5, 3);
        m_fx->addProduct(25, QStringLiteral("PRATO FEITO"), 25, 2);
        m_fx->addProduct(101, QStringLiteral("PIZZA MUSSARELA"), 30, 5);
        m_told.clear();
        m_focus.clear();
        m_pizzas.clear();
        m_steps.clear();
        m_orderOpen = true;
        m_headerSaves = true;
        m_assembling = false;
        m_kitchenFlag = QStringLiteral("SIM");
        m_removeAnswer = true;
    }
    void cleanup() {
        m_entry.reset();
        m_products.reset();
        m_items.reset();
        m_orders.reset();
        m_fx.reset();
    }

    // Enter in "Codigo:": the line stored, the message, and what the fields
    // show afterwards.
    void codeEntered_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("orderOpen");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");
        // the fields afterwards: code | quantity | unit price | sub-total | product
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("pending");
        QTest::newRow("code and quantity") << "25"
                                           << "02" << true << ""
                                           << "25|PRATO FEITO|2.0|25.0|50.0|SIM"
                                           << "|01|0,00|0|PRATO FEITO" << false;
        QTest::newRow("blanks around the code") << " 7 "
                                                << "01" << true << ""
                                                << "7|REFRIGERANTE|1.0|6.5|6.5|SIM"
                                                << "|01|0,00|0|REFRIGERANTE" << false;
        QTest::newRow("unknown code")
            << "999"
            << "03" << true << "Codigo 999 não cadastrado digite novamente!"
            << ""
            << "|01|0,00|0|" << false;
        QTest::newRow("a name instead of a code")
            << "COCA"
            << "01" << true << "Codigo COCA não cadastrado digite novamente!"
            << ""
            << "|01|0,00|0|" << false;
        QTest::newRow("no code") << ""
                                 << "02" << true << "Codigo  não cadastrado digite novamente!"
                                 << ""
                                 << "|01|0,00|0|" << false;
        QTest::newRow("no order open") << "25"
                                       << "02" << false << kWasNotOpen << ""
                                       << "|02|0,00|0|" << false;
        QTest::newRow("quantity no number")
            << "25"
            << "abc" << true << "A quantidade \"abc\" não é um número válido."
            << ""
            << "25|abc|25,00|0|PRATO FEITO" << false;
        QTest::newRow("quantity zero")
            << "25"
            << "0" << true << "A quantidade \"0\" deve ser maior que zero."
            << ""
            << "25|0|25,00|0|PRATO FEITO" << false;
        QTest::newRow("quantity negative")
            << "25"
            << "-2" << true << "A quantidade \"-2\" deve ser maior que zero."
            << ""
            << "25|-2|25,00|0|PRATO FEITO" << false;
        QTest::newRow("quantity not whole: the line waits")
            << "7"
            << "1,5" << true << "A quantidade \"1,5\" não é um número inteiro."
            << ""
            << "7|1,5|6,50|9,75|REFRIGERANTE" << true;
    }
    void codeEntered() {
        QFETCH(QString, code);
        QFETCH(QString, quantity);
        QFETCH(bool, orderOpen);
        QFETCH(QString, message);
        QFETCH(QString, line);
        QFETCH(QString, fields);
        QFETCH(bool, pending);
        start();
        m_orderOpen = orderOpen;
        m_entry->setText(Field::Quantity, quantity);
        m_entry->setText(Field::Code, code);
        m_entry->codeEntered();
        QCOMPARE(m_told.join(QLatin1Char('/')), message);
        QCOMPARE(lines(), line);
        const QStringList shown{m_entry->text(Field::Code), m_entry->text(Field::Quantity),
                                m_entry->text(Field::UnitPrice), m_entry->text(Field::SubTotal),
                                m_entry->text(Field::ProductName)};
        QCOMPARE(shown.join(QLatin1Char('|')), fields);
        QCOMPARE(m_items->state() == Dataset::State::Insert, pending);
        // the focus goes back to the code after a line or a refusal of the code
        const bool codeRefused =
            message.startsWith(QLatin1String("Codigo")) || message == kWasNotOpen;
        QCOMPARE(m_focus.contains(Field::Code), line.isEmpty() ? codeRefused : true);
    }

    // Enter in "Qtd:" adds as Enter in "Codigo:" does; with no code it only
    // moves to the code, and with no order open "Qtd:" starts over.
    void quantityEntered_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("orderOpen");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("quantityAfter");
        QTest::newRow("adds") << "25" << true << "" << 1 << "01";
        QTest::newRow("no code: only to the code") << " " << true << "" << 0 << "03";
        QTest::newRow("no order open") << "25" << false << kWasNotOpen << 0 << "01";
    }
    void quantityEntered() {
        QFETCH(QString, code);
        QFETCH(bool, orderOpen);
        QFETCH(QString, message);
        QFETCH(int, lines);
        QFETCH(QString, quantityAfter);
        start();
        m_orderOpen = orderOpen;
        m_entry->setText(Field::Code, code);
        m_entry->setText(Field::Quantity, QStringLiteral("03"));
        m_entry->quantityEntered();
        QCOMPARE(m_told.join(QLatin1Char('/')), message);
        QCOMPARE(lineCount(), lines);
        QCOMPARE(m_entry->text(Field::Quantity), quantityAfter);
        QCOMPARE(m_focus, QList<Field>{Field::Code});
    }

    // The second line prepares the product (by code or as free text) and
    // its value and fraction; the line is then added by the hidden "Inclui"
    // (addLine) with the quantity of "Qtd:".
    void secondLine_data() {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("value"); // empty: not typed
        QTest::addColumn<QString>("fraction");
        QTest::addColumn<QString>("message");
        // value field | unit price | sub-total | product, after leaving the value
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("line"); // after addLine
        QTest::newRow("product by code, its price") << "101"
                                                    << ""
                                                    << "1"
                                                    << ""
                                                    << "30,00|30,00|0|PIZZA MUSSARELA"
                                                    << "101|PIZZA MUSSARELA|1.0|30.0|0.0|SIM";
        QTest::newRow("product by code, value typed over, half")
            << "101"
            << "31,90"
            << "0,5"
            << ""
            << "31,90|31,90|15,95|PIZZA MUSSARELA"
            << "101|PIZZA MUSSARELA|1.0|31.9|15.95|SIM";
        QTest::newRow("free text") << "BOLO DA CASA"
                                   << "12,90"
                                   << "1"
                                   << ""
                                   << "12,90|12,90|12,90|BOLO DA CASA"
                                   << "404|BOLO DA CASA|1.0|12.9|12.9|SIM";
        QTest::newRow("free text with blanks around") << "  SUCO  "
                                                      << "8"
                                                      << "2"
                                                      << ""
                                                      << "8|8,00|16,00|SUCO"
                                                      << "404|SUCO|1.0|8.0|16.0|SIM";
        QTest::newRow("value no number: amounts kept")
            << "101"
            << "trinta"
            << "1"
            << "A quantidade \"trinta\" não é um número válido."
            << "trinta|30,00|0|PIZZA MUSSARELA"
            << "101|PIZZA MUSSARELA|1.0|30.0|0.0|SIM";
        QTest::newRow("fraction no number: amounts kept")
            << "BOLO"
            << "10"
            << "meia"
            << "A quantidade \"meia\" não é um número válido."
            << "10|0,00|0|BOLO"
            << "404|BOLO|1.0|0.0|0.0|SIM";
    }
    void secondLine() {
        QFETCH(QString, product);
        QFETCH(QString, value);
        QFETCH(QString, fraction);
        QFETCH(QString, message);
        QFETCH(QString, fields);
        QFETCH(QString, line);
        start();
        m_entry->setText(Field::Fraction, fraction);
        m_entry->setText(Field::ProductText, product);
        m_entry->productTextEntered();
        if (!value.isEmpty()) {
            m_entry->setText(Field::Value, value);
            m_entry->valueLeft();
        }
        QCOMPARE(m_told.join(QLatin1Char('/')), message);
        const QStringList shown{m_entry->text(Field::Value), m_entry->text(Field::UnitPrice),
                                m_entry->text(Field::SubTotal), m_entry->text(Field::ProductName)};
        QCOMPARE(shown.join(QLatin1Char('|')), fields);
        QCOMPARE(lineCount(), 0); // the second line adds nothing by itself
        m_entry->addLine();
        QCOMPARE(lines(), line);
        // the second line starts over for the next product
        QCOMPARE(m_entry->text(Field::ProductText), QString());
        QCOMPARE(m_entry->text(Field::Value), QString());
        QCOMPARE(m_entry->text(Field::Fraction), QStringLiteral("1"));
    }

    // A code of the second line that no product has changes nothing: the
    // product prepared before stays.
    void secondLineUnknownCodeKeepsTheProduct() {
        start();
        m_entry->setText(Field::ProductText, QStringLiteral("7"));
        m_entry->productTextEntered();
        m_entry->setText(Field::ProductText, QStringLiteral("999"));
        m_entry->productTextEntered();
        QVERIFY(m_told.isEmpty());
        QCOMPARE(m_entry->entry().productCode(), 7.0);
        QCOMPARE(m_entry->text(Field::ProductName), QStringLiteral("REFRIGERANTE"));
        QCOMPARE(m_entry->text(Field::Value), QStringLiteral("6,50"));
    }

    // Leaving the fraction field with a pizza fraction starts the host's
    // assembly, once the header is saved; anything else starts nothing.
    void pizzaFraction_data() {
        QTest::addColumn<QString>("fraction");
        QTest::addColumn<bool>("orderOpen");
        QTest::addColumn<bool>("headerSaves");
        QTest::addColumn<bool>("assembling");
        QTest::addColumn<QString>("started");
        QTest::addColumn<QString>("message");
        QTest::newRow("half") << "1/2" << true << true << false << "1/2"
                              << "";
        QTest::newRow("third") << "1/3" << true << true << false << "1/3"
                               << "";
        QTest::newRow("quarter") << "1/4" << true << true << false << "1/4"
                                 << "";
        QTest::newRow("a whole quantity") << "2" << true << true << false << ""
                                          << "";
        QTest::newRow("a fifth") << "1/5" << true << true << false << ""
                                 << "";
        QTest::newRow("blank after") << "1/2 " << true << true << false << ""
                                     << "";
        QTest::newRow("no order open") << "1/2" << false << true << false << "" << kWasNotOpen;
        QTest::newRow("header refused") << "1/2" << true << false << false << ""
                                        << "";
        QTest::newRow("assembly under way") << "1/3" << true << true << true << ""
                                            << "";
    }
    void pizzaFraction() {
        QFETCH(QString, fraction);
        QFETCH(bool, orderOpen);
        QFETCH(bool, headerSaves);
        QFETCH(bool, assembling);
        QFETCH(QString, started);
        QFETCH(QString, message);
        start();
        m_orderOpen = orderOpen;
        m_headerSaves = headerSaves;
        m_assembling = assembling;
        m_entry->setText(Field::Fraction, fraction);
        m_entry->fractionLeft();
        QCOMPARE(m_pizzas.join(QLatin1Char(',')), started);
        QCOMPARE(m_told.join(QLatin1Char('/')), message);
        // the header is saved before an assembly starts, and only then
        QCOMPARE(m_steps.contains(QStringLiteral("header")),
                 orderOpen && !assembling && pizzaFractionFromText(fraction).has_value());
    }

    // The host's steps around a line: the header is posted first, a header
    // refused or an order changed meanwhile adds nothing, and the host's
    // recalculation runs once the line is stored.
    void stepsAroundAddingALine_data() {
        QTest::addColumn<bool>("headerSaves");
        QTest::addColumn<bool>("orderChangesOnPost");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("lines");
        QTest::newRow("added") << true << false << "header,saved 1" << 1;
        QTest::newRow("header refused") << false << false << "header" << 0;
        QTest::newRow("another order shown meanwhile") << true << true << "header" << 0;
    }
    void stepsAroundAddingALine() {
        QFETCH(bool, headerSaves);
        QFETCH(bool, orderChangesOnPost);
        QFETCH(QString, steps);
        QFETCH(int, lines);
        start();
        m_headerSaves = headerSaves;
        if (orderChangesOnPost)
            connect(m_orders.get(), &Dataset::afterPost, this, [this] { m_orderOpen = false; });
        m_entry->setText(Field::Code, QStringLiteral("25"));
        m_entry->codeEntered();
        QCOMPARE(m_steps.join(QLatin1Char(',')), steps);
        QCOMPARE(lineCount(), lines);
        QCOMPARE(m_items->state(), Dataset::State::Browse);
    }

    // The remove button asks first; Yes removes the current line and the
    // host recalculates; with no line nothing is asked.
    void removeLine_data() {
        QTest::addColumn<int>("linesBefore");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("left");
        QTest::newRow("yes") << 2 << true << "asked,saved 1"
                             << "25|PRATO FEITO|1.0|25.0|25.0|SIM";
        QTest::newRow("no") << 2 << false << "asked"
                            << "25|PRATO FEITO|1.0|25.0|25.0|SIM 7|REFRIGERANTE|1.0|6.5|6.5|SIM";
        QTest::newRow("no line") << 0 << true << ""
                                 << "";
    }
    void removeLine() {
        QFETCH(int, linesBefore);
        QFETCH(bool, answer);
        QFETCH(QString, steps);
        QFETCH(QString, left);
        start();
        for (const char* code : {"25", "7"}) {
            if (lineCount() == linesBefore)
                break;
            m_entry->setText(Field::Code, QLatin1String(code));
            m_entry->codeEntered();
        }
        m_steps.clear();
        m_told.clear();
        m_removeAnswer = answer;
        m_items->last();
        m_entry->removeLine();
        QCOMPARE(m_steps.join(QLatin1Char(',')), steps);
        QCOMPARE(m_told.join(QLatin1Char('/')), steps.isEmpty() ? QString() : kRemoveLineQuestion);
        QCOMPARE(lines(), left);
    }

    // The kitchen flag of a line added by code is the host's: "SIM" on a
    // comanda, left empty on a delivery.
    void kitchenFlagOfTheHost_data() {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("comanda") << "SIM"
                                 << "'SIM'";
        QTest::newRow("delivery") << ""
                                  << "NULL";
    }
    void kitchenFlagOfTheHost() {
        QFETCH(QString, flag);
        QFETCH(QString, quoted);
        m_kitchenFlag = flag;
        start();
        m_entry->setText(Field::Code, QStringLiteral("7"));
        m_entry->codeEntered();
        QCOMPARE(stored(QStringLiteral("SELECT quote(imprime) FROM prodpedidos")).toString(),
                 quoted);
    }

    // A line whose quantity is not whole waits: further codes add nothing,
    // "Grava" saves it with the quantity retyped, Esc drops it; a line
    // refused by "Grava" keeps every field as typed.
    void pendingLine() {
        start();
        m_entry->setText(Field::Quantity, QStringLiteral("1,5"));
        m_entry->setText(Field::Code, QStringLiteral("25"));
        m_entry->codeEntered();
        QCOMPARE(m_items->state(), Dataset::State::Insert);
        m_entry->setText(Field::Code, QStringLiteral("7"));
        m_entry->codeEntered();
        QCOMPARE(lineCount(), 0);
        m_entry->setText(Field::Quantity, QStringLiteral("0"));
        m_entry->saveLine();
        QCOMPARE(m_told.last(), QStringLiteral("A quantidade \"0\" deve ser maior que zero."));
        QCOMPARE(m_items->state(), Dataset::State::Insert);
        QCOMPARE(m_entry->text(Field::Quantity), QStringLiteral("0"));
        m_entry->setText(Field::Quantity, QStringLiteral("3"));
        m_entry->saveLine();
        // the line waiting was the refrigerant looked up last, at its price
        QCOMPARE(lines(), QStringLiteral("7|REFRIGERANTE|3.0|6.5|9.75|SIM"));
        QCOMPARE(m_entry->text(Field::Quantity), QStringLiteral("01"));

        m_entry->setText(Field::Quantity, QStringLiteral("2,5"));
        m_entry->setText(Field::Code, QStringLiteral("25"));
        m_entry->codeEntered();
        QCOMPARE(m_items->state(), Dataset::State::Insert);
        m_entry->cancelLine();
        QCOMPARE(m_items->state(), Dataset::State::Browse);
        QCOMPARE(lineCount(), 1);
        m_entry->saveLine(); // nothing pending: nothing happens
        QCOMPARE(lineCount(), 1);
    }

    // The view mirrors the fields: a change is said once, and writing the
    // same text again says nothing (no echo between a control and the entry).
    void fieldChangesAreSaidOnce() {
        start();
        QList<std::pair<Field, QString>> said;
        connect(m_entry.get(), &ItemEntryController::textChanged, [&](Field f, const QString& t) {
            said.append({f, t});
        });
        m_entry->setText(Field::Code, QStringLiteral("25"));
        m_entry->setText(Field::Code, QStringLiteral("25"));
        QCOMPARE(said.size(), 1);
        m_entry->codeEntered();
        QVERIFY(said.contains(std::pair{Field::Code, QString()}));
        QVERIFY(said.contains(std::pair{Field::SubTotal, QStringLiteral("25,00")}));
        QCOMPARE(said.last(), (std::pair{Field::Code, QString()}));
    }

    // Two terminals on one comanda: a line of the other terminal counts in
    // the total stored with this one's; a comanda the other terminal closed
    // takes no line, and the fields stay as typed until the host resets.
    void otherTerminal_data() {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("total");
        QTest::newRow("a line added there")
            << "INSERT INTO prodpedidos (codigo, codproduto, nomeproduto, quantidade, valor, "
               "valortotal) VALUES (1, 7, 'REFRIGERANTE', 1, 6.5, 6.5)"
            << "" << 2 << 31.5;
        QTest::newRow("closed there") << "UPDATE pedidos SET fechado = 'SIM' WHERE codigo = 1"
                                      << "A comanda 1 foi fechada em outro terminal. Nada foi "
                                         "gravado."
                                      << 0 << 0.0;
    }
    void otherTerminal() {
        QFETCH(QString, elsewhere);
        QFETCH(QString, message);
        QFETCH(int, lines);
        QFETCH(double, total);
        start();
        m_orders->post();
        ComandaGuard guard(*m_orders, *m_items, QStringLiteral("10"));
        {
            data::Database terminal2(
                testing::sqliteConfig(m_fx->folder() + QStringLiteral("/velkora.db")),
                QStringLiteral("terminal2"));
            QSqlQuery q(terminal2.sql());
            QVERIFY(q.exec(elsewhere));
        }
        m_entry->setText(Field::Code, QStringLiteral("25"));
        m_entry->codeEntered();
        QCOMPARE(m_told.join(QLatin1Char('/')), message);
        QCOMPARE(lineCount(), lines);
        QCOMPARE(stored(QStringLiteral("SELECT total FROM pedidos")).toDouble(), total);
        if (message.isEmpty())
            return;
        QCOMPARE(m_entry->text(Field::Code), QStringLiteral("25"));
        m_entry->reset();
        QCOMPARE(m_items->state(), Dataset::State::Browse);
        QCOMPARE(m_entry->text(Field::Code), QString());
        QCOMPARE(m_entry->text(Field::SubTotal), QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestItemEntry)
#include "test_item_entry.moc"
