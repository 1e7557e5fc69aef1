// The comanda window's rules on real cursors over an SQLite file, without
// widgets: opening and leaving a comanda, the totals, finding comandas, the
// state of the buttons, a comanda closed at another terminal, the payment
// hand-off and the receipt; the questions answered by a script.
#include "base/clock.h"
#include "data/database.h"
#include "data/dataset.h"
#include "service/comanda_desk.h"
#include "service/item_entry_controller.h"
#include "service_fixture.h"

#include <QSqlQuery>
#include <QtTest>
#include <memory>

using namespace velkora;
using data::Dataset;
using numbers::Money;
using service::ComandaDesk;
using Field = service::ItemEntryController::Field;

// Runs ComandaDesk against a fresh SQLite file for every test row and checks both what the desk
// reports and what ends up stored. Each test calls openDesk, which opens the desk's cursors under
// m_window and routes every hook through the test: questions and warnings take their answer from
// the m_answers queue and are logged in m_asked, while messages and store errors go to m_told. A
// test therefore queues its answers before a call and compares the logs afterwards. openComanda
// and addItem drive the desk as the keyboard would. elsewhere commits SQL over a second connection
// to the same file, which changes rows underneath the desk's cursors. Each _data function feeds
// rows to the body of the same name through QFETCH.
Q_DECLARE_METATYPE(ComandaDesk::Move)

namespace {
// Refusal expected when the amount paid is below the stored total, as in the "one cent short"
// payment row.
const QString kBelowTotal =
    QStringLiteral("O valor não pode ser inferior ao valor total da comanda !");
// Ending that the one message after a comanda closed at another terminal must have; it is checked
// with endsWith, so the leading part of the message can vary.
const QString kChooseAgain =
    QStringLiteral("\nEscolha a comanda (Pesquisa Mesa, F3) ou abra uma nova (F5).");
} // namespace

class TestComandaDesk : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::ServiceFixture> m_fx;
    // Reset after m_desk in cleanup, so the desk goes before the cursors it was built on.
    std::unique_ptr<QObject> m_window; // owns the cursors, as the window does
    // Raw pointers into cursors parented to m_window; set by openDesk and nulled in cleanup.
    Dataset* m_orders = nullptr;
    Dataset* m_items = nullptr;
    std::unique_ptr<ComandaDesk> m_desk;
    // An empty queue answers No to any further question; see the answer lambda in openDesk.
    QList<bool> m_answers;                 // answers to the desk's questions, in order
    QStringList m_asked;                   // questions asked
    QStringList m_told;                    // messages shown, store errors included
    // Every announcement is kept; the buttons test compares only the last one.
    QList<ComandaDesk::Buttons> m_buttons; // as the desk announced them
    // Read by openDesk into the settings, so a test must set it before openDesk; init restores
    // "10" for each row.
    QString m_commission = QStringLiteral("10");

    // Reads a single value straight from the file through the fixture, not through the desk's
    // cursors, so it shows what was actually committed.
    QVariant stored(const QString& sql) { return m_fx->value(sql); }
    // Counts every row of pedidos, open or closed.
    int comandaCount() { return stored(QStringLiteral("SELECT count(*) FROM pedidos")).toInt(); }

    // The desk over the cursors the comanda window opens.
    void openDesk() {
        // Each call makes a new parent, and the cursors opened under it are released when it is
        // destroyed.
        m_window = std::make_unique<QObject>();
        const ComandaDesk::Cursors cursors = ComandaDesk::openCursors(m_window.get());
        m_orders = cursors.orders;
        m_items = cursors.items;
        service::ServiceSettings settings;
        // The business date is deliberately a day before the fixed clock (18/12/2026 21:15), so
        // newComandaAsksFirst can see that the comanda stores 2026-12-17 from the settings and not
        // the clock's date.
        settings.businessDateText = QStringLiteral("17/12/2026");
        settings.commissionPercent = m_commission;
        settings.message1 = QStringLiteral("OBRIGADO");
        settings.message2 = QStringLiteral("VOLTE SEMPRE");
        ComandaDesk::Hooks hooks;
        // One lambda serves both ask and warn, so every kind of question consumes the same queue
        // in call order and lands in m_asked.
        const auto answer = [this](const QString& q) {
            m_asked << q;
            return m_answers.isEmpty() ? false : m_answers.takeFirst();
        };
        hooks.ask = answer;
        hooks.warn = answer;
        hooks.tell = [this](const QString& text) { m_told << text; };
        // Failures share tell, so a store error shows up in m_told and breaks any test that
        // expects that list to be empty.
        hooks.fail = hooks.tell;
        m_desk =
            std::make_unique<ComandaDesk>(*m_orders, *m_items, *cursors.products, settings, hooks);
        // Connected after construction, so whatever the constructor may announce is not recorded.
        connect(m_desk.get(), &ComandaDesk::buttonsChanged, this,
                [this](ComandaDesk::Buttons b) { m_buttons << b; });
    }
    // "Nova Comanda", answered Yes; the comanda opened.
    double openComanda(const QString& table = QString()) {
        // Queues Yes before the call because newComanda asks kNewComandaQuestion first; returns -1
        // when the comanda was declined or none is current.
        m_answers << true;
        const bool opened = m_desk->newComanda(table);
        return opened && m_desk->current() ? *m_desk->current() : -1;
    }
    // A product by its code and quantity, as Enter in "Codigo:" adds it.
    void addItem(const QString& code, const QString& quantity = QStringLiteral("01")) {
        // Quantity is written before the code and Enter, so the line is added with it; the default
        // "01" adds one unit.
        service::ItemEntryController& entry = m_desk->itemEntry();
        entry.setText(Field::Quantity, quantity);
        entry.setText(Field::Code, code);
        entry.codeEntered();
    }
    // A statement run by another terminal on the same file.
    void elsewhere(const QString& sql) {
        // A second Database with its own connection name on the same velkora.db file, so the
        // statement is committed outside the desk's cursors.
        data::Database other(testing::sqliteConfig(m_fx->folder() + QStringLiteral("/velkora.db")),
                             QStringLiteral("terminal2"));
        QSqlQuery q(other.sql());
        // Being in a void helper, a failed QVERIFY2 returns only from this helper; the message
        // names the statement that failed.
        QVERIFY2(q.exec(sql), qPrintable(sql));
    }

private slots:
    // Runs before every row, so each row gets a new file and comanda numbers start again at 1.
    // With product 25 at 25 and product 7 at 6.5, the usual order of one 25 plus two 7 totals 25 +
    // 2×6.5 = 38.
    void init() {
        m_fx = std::make_unique<testing::ServiceFixture>();
        m_fx->addProduct(7, QStringLiteral("REFRIGERANTE"), 6.5, 3);
        m_fx->addProduct(25, QStringLiteral("PRATO FEITO"), 25, 2);
        m_fx->addWaiter(1, QStringLiteral("JOAO"));
        m_answers.clear();
        m_asked.clear();
        m_told.clear();
        m_buttons.clear();
        m_commission = QStringLiteral("10");
        // The fixed clock lets receipt compare printedAt with Clock::now exactly.
        Clock::setFixed(QDateTime(QDate(2026, 12, 18), QTime(21, 15, 0)));
    }
    // Drops any edit the test left open before the desk and cursors go, then destroys desk, window
    // and fixture in that order and releases the fixed clock.
    void cleanup() {
        if (m_orders && m_orders->isEditing())
            m_orders->cancel();
        m_desk.reset();
        m_window.reset();
        m_orders = m_items = nullptr;
        m_fx.reset();
        Clock::reset();
    }

    // "Nova Comanda" asks first; Yes opens a comanda, stored at once with
    // the business date and the table given, shown and in edit.
    void newComandaAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("table");
        // The declined row checks that nothing is stored and nothing is current.
        QTest::newRow("declined") << false << QString();
        QTest::newRow("counter") << true << QString();
        QTest::newRow("from the table map") << true << QStringLiteral("007");
    }
    void newComandaAsksFirst() {
        QFETCH(bool, yes);
        QFETCH(QString, table);
        openDesk();
        m_answers << yes;
        QCOMPARE(m_desk->newComanda(table), yes);
        // Exactly one question is asked and nothing is told, whether the answer is Yes or No.
        QCOMPARE(m_asked, QStringList{ComandaDesk::kNewComandaQuestion});
        QCOMPARE(m_told, QStringList());
        if (!yes) {
            QCOMPARE(comandaCount(), 0);
            QCOMPARE(m_desk->current(), std::nullopt);
            return;
        }
        // The first comanda on a fresh file is number 1.
        QCOMPARE(m_desk->current(), std::optional<double>(1));
        QCOMPARE(m_orders->state(), Dataset::State::Edit);
        // coalesce turns a null mesa into '', so the counter row compares as
        // "|2026-12-17|BALCAO|NAO"; tipo is BALCAO even when a table is given.
        QCOMPARE(stored(QStringLiteral("SELECT coalesce(mesa, '') || '|' || data || '|' || tipo || "
                                       "'|' || fechado FROM pedidos"))
                     .toString(),
                 table + QStringLiteral("|2026-12-17|BALCAO|NAO"));
        QCOMPARE(m_desk->header().table, table);
    }

    // Leaving keeps a comanda only when something was done with it; a header
    // still being typed keeps the window open.
    void leavingKeepsOnlyWhatWasTouched_data() {
        QTest::addColumn<QString>("done");
        QTest::addColumn<bool>("mayLeave");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("nothing") << "" << true << 0 << QStringList();
        // A name written on the cursor without Grava leaves a header pending: leaving is refused,
        // the comanda stays stored and kUnsavedHeader is told.
        QTest::newRow("name typed, not saved")
            << "name" << false << 1 << QStringList{ComandaDesk::kUnsavedHeader};
        QTest::newRow("saved with Grava") << "save" << true << 1 << QStringList();
        QTest::newRow("an item added") << "item" << true << 1 << QStringList();
    }
    void leavingKeepsOnlyWhatWasTouched() {
        QFETCH(QString, done);
        QFETCH(bool, mayLeave);
        QFETCH(int, kept);
        QFETCH(QStringList, told);
        openDesk();
        // openComanda stores the row at once, so kept = 0 in the "nothing" row means mayLeave
        // deleted it.
        QCOMPARE(openComanda(), 1.0);
        // setValue goes straight to the cursor, which the new comanda left in edit, so the header
        // is pending but not saved.
        if (done == QLatin1String("name"))
            m_orders->setValue(QStringLiteral("Nome"), QStringLiteral("MARIA"));
        else if (done == QLatin1String("save"))
            QVERIFY(m_desk->saveComanda());
        else if (done == QLatin1String("item"))
            addItem(QStringLiteral("25"));
        QCOMPARE(m_desk->mayLeave(), mayLeave);
        QCOMPARE(comandaCount(), kept);
        QCOMPARE(m_told, told);
    }

    // A second "Nova Comanda" drops the first (and its number) only when it
    // is untouched.
    void secondNewComanda_data() {
        QTest::addColumn<bool>("itemInFirst");
        QTest::addColumn<double>("second");
        QTest::addColumn<QString>("stored");
        // An untouched first comanda is dropped and its number reused, so the second is 1 again
        // and only "1" is stored; with an item in the first, the second becomes 2 and both are
        // kept.
        QTest::newRow("first untouched") << false << 1.0 << "1";
        QTest::newRow("first with an item") << true << 2.0 << "1,2";
    }
    void secondNewComanda() {
        QFETCH(bool, itemInFirst);
        QFETCH(double, second);
        QFETCH(QString, stored);
        openDesk();
        openComanda();
        if (itemInFirst)
            addItem(QStringLiteral("7"));
        QCOMPARE(openComanda(), second);
        // CAST makes the codes join as plain integers, so the list reads "1,2".
        QCOMPARE(this->stored(QStringLiteral("SELECT group_concat(CAST(codigo AS INTEGER)) FROM "
                                             "(SELECT codigo FROM pedidos ORDER BY codigo)"))
                     .toString(),
                 stored);
    }

    // Leaving the discount or the addition saves the header and recomputes
    // the total, and the commission while a waiter is chosen; a percentage
    // that is no number is told when a waiter needs it.
    void totals_data() {
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("addition");
        QTest::addColumn<QString>("waiter");
        QTest::addColumn<QString>("percent");
        // Stored values after rounding to two places, as total|commission.
        QTest::addColumn<QString>("stored"); // total|commission
        QTest::addColumn<QString>("shownTotal");
        QTest::addColumn<bool>("told");
        QTest::newRow("items only") << "0"
                                    << "0"
                                    << ""
                                    << "10"
                                    << "38.0|0.0"
                                    << "38,00" << false;
        // Items 38 minus discount 5 plus addition 2.5 gives 35.5; with no waiter the commission
        // stays 0.
        QTest::newRow("discount and addition") << "5"
                                               << "2.5"
                                               << ""
                                               << "10"
                                               << "35.5|0.0"
                                               << "35,50" << false;
        // The commission is taken after the discount: 38 − 5 = 33, and 10% of 33 is 3.3.
        QTest::newRow("waiter, 10%") << "5"
                                     << "0"
                                     << "JOAO"
                                     << "10"
                                     << "33.0|3.3"
                                     << "33,00" << false;
        // 15% of 38 gives 5.7.
        QTest::newRow("waiter, 15%") << "0"
                                     << "0"
                                     << "JOAO"
                                     << "15"
                                     << "38.0|5.7"
                                     << "38,00" << false;
        // A percentage that is no number is not told while no waiter is chosen.
        QTest::newRow("no waiter, bad percent") << "0"
                                                << "0"
                                                << ""
                                                << "dez"
                                                << "38.0|0.0"
                                                << "38,00" << false;
        // With a waiter, the bad percentage is told and the commission stays 0, while the total is
        // still stored.
        QTest::newRow("waiter, bad percent") << "0"
                                             << "0"
                                             << "JOAO"
                                             << "dez"
                                             << "38.0|0.0"
                                             << "38,00" << true;
    }
    void totals() {
        QFETCH(QString, discount);
        QFETCH(QString, addition);
        QFETCH(QString, waiter);
        QFETCH(QString, percent);
        QFETCH(QString, stored);
        QFETCH(QString, shownTotal);
        QFETCH(bool, told);
        m_commission = percent;
        openDesk();
        openComanda();
        addItem(QStringLiteral("25"));
        // Two units of product 7 at 6.5 make 13, so the items come to 38.
        addItem(QStringLiteral("7"), QStringLiteral("02"));
        QCOMPARE(m_told, QStringList());
        if (!waiter.isEmpty())
            m_desk->writeHeader(QStringLiteral("Entregador"), waiter);
        // The cursor may be out of edit after writeHeader, so it is put back in edit before the
        // values are written.
        if (!m_orders->isEditing())
            m_orders->edit();
        m_orders->setValue(QStringLiteral("Desconto"), discount.toDouble());
        m_orders->setValue(QStringLiteral("Acrescimo"), addition.toDouble());
        m_desk->discountOrAdditionLeft();
        // Leaving the field saves the header, which takes the cursor out of edit.
        QCOMPARE(m_orders->isEditing(), false);
        // coalesce turns a null comissao into 0 for the rows without a waiter.
        QCOMPARE(this->stored(QStringLiteral("SELECT round(total, 2) || '|' || "
                                             "round(coalesce(comissao, 0), 2) FROM pedidos"))
                     .toString(),
                 stored);
        QCOMPARE(m_told.contains(QStringLiteral("O percentual de comissão \"dez\" das "
                                                "configurações ([ENTREGAS] COMISSAO) não é um "
                                                "número.")),
                 told);
        // The shown total uses a decimal comma, e.g. 38 shows as "38,00".
        QCOMPARE(m_desk->header().total, shownTotal);
        // A line added later is stored, and the percentage is told again.
        m_told.clear();
        // A third line (one more 7) after the save; it must be stored, and the bad percentage is
        // told once more only in the waiter row.
        addItem(QStringLiteral("7"));
        QCOMPARE(this->stored(QStringLiteral("SELECT count(*) FROM prodpedidos")).toInt(), 3);
        QCOMPARE(m_told.size(), told ? 1 : 0);
    }

    // Finding a comanda by table, by number and by the customer's name: the
    // one found is shown; none found is told and the shown one stays.
    void finding_data() {
        QTest::addColumn<QString>("by");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("shown");
        QTest::addColumn<QString>("told");
        // Setup below stores tables 001, 005 and 003 as comandas 1, 2 and 3, so table 005 finds
        // comanda 2.
        QTest::newRow("table") << "table"
                               << "005" << 2.0 << "";
        // No comanda for 009: comanda 3 stays shown and the message names the table typed.
        QTest::newRow("table without a comanda")
            << "table"
            << "009" << 3.0 << "Nenhum lançamento para a mesa 009 !";
        QTest::newRow("number") << "number"
                                << "1" << 1.0 << "";
        // Surrounding spaces are ignored, so " 2 " finds comanda 2.
        QTest::newRow("number padded") << "number"
                                       << " 2 " << 2.0 << "";
        // An unknown number and text that is no number both give kNotFound and leave comanda 3
        // shown.
        QTest::newRow("number not open") << "number"
                                         << "99" << 3.0 << ComandaDesk::kNotFound;
        QTest::newRow("not a number") << "number"
                                      << "dois" << 3.0 << ComandaDesk::kNotFound;
        // "MAR" finds comanda 2, the one named MARIA.
        QTest::newRow("name") << "name"
                              << "MAR" << 2.0 << "";
    }
    void finding() {
        QFETCH(QString, by);
        QFETCH(QString, typed);
        QFETCH(double, shown);
        QFETCH(QString, told);
        openDesk();
        for (const char* table : {"001", "005", "003"}) {
            openComanda(QLatin1String(table));
            if (QLatin1String(table) == QLatin1String("005"))
                m_orders->setValue(QStringLiteral("Nome"), QStringLiteral("MARIA"));
            QVERIFY(m_desk->saveComanda());
        }
        // The last comanda opened and saved is the one shown before the search.
        QCOMPARE(m_desk->current(), std::optional<double>(3));
        if (by == QLatin1String("table"))
            m_desk->findTable(typed);
        else if (by == QLatin1String("number"))
            m_desk->findNumber(typed);
        else
            m_desk->filterByName(typed);
        QCOMPARE(m_desk->current(), std::optional<double>(shown));
        QCOMPARE(m_told, told.isEmpty() ? QStringList() : QStringList{told});
    }

    // The navigator moves over the open comandas in table order.
    void navigator_data() {
        QTest::addColumn<ComandaDesk::Move>("move");
        QTest::addColumn<double>("shown");
        QTest::newRow("first") << ComandaDesk::Move::First << 1.0;
        // Every move starts from Last (comanda 3): Prior gives 2, and Next at the end stays on 3.
        QTest::newRow("prior") << ComandaDesk::Move::Prior << 2.0;
        QTest::newRow("next, at the end") << ComandaDesk::Move::Next << 3.0;
        QTest::newRow("last") << ComandaDesk::Move::Last << 3.0;
    }
    void navigator() {
        QFETCH(ComandaDesk::Move, move);
        QFETCH(double, shown);
        openDesk();
        for (const char* table : {"001", "002", "003"}) {
            openComanda(QLatin1String(table));
            QVERIFY(m_desk->saveComanda());
        }
        m_desk->move(ComandaDesk::Move::Last);
        m_desk->move(move);
        QCOMPARE(m_desk->current(), std::optional<double>(shown));
        // The header follows the cursor, so its code matches the current comanda.
        QCOMPARE(m_desk->header().code, std::optional<double>(shown));
    }

    // "Nova Comanda" and "Imprime" while the header is not being edited,
    // "Grava" while it is, the navigator when there is a comanda to move
    // over; every change announced.
    void buttons_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("navigate");
        // Steps are cumulative: a row with n steps runs the first n lambdas of the step array in
        // the test body.
        QTest::newRow("no comanda") << 0 << true << false << false;
        QTest::newRow("new comanda") << 1 << false << true << false;
        QTest::newRow("saved") << 2 << true << false << true;
        // Choosing a table puts the header back in edit, so the buttons return to the "new
        // comanda" state.
        QTest::newRow("table chosen") << 3 << false << true << false;
        QTest::newRow("saved again") << 4 << true << false << true;
    }
    void buttons() {
        QFETCH(int, steps);
        QFETCH(bool, open);
        QFETCH(bool, save);
        QFETCH(bool, navigate);
        openDesk();
        // Steps run in order on the same desk, one per row count.
        const std::function<void()> step[] = {
            [this] { openComanda(); },
            [this] { QVERIFY(m_desk->saveComanda()); },
            [this] { m_desk->writeHeader(QStringLiteral("Mesa"), QStringLiteral("004")); },
            [this] { QVERIFY(m_desk->saveComanda()); },
        };
        for (int i = 0; i < steps; ++i)
            step[i]();
        const ComandaDesk::Buttons expected{.open = open, .save = save, .navigate = navigate};
        QVERIFY(m_desk->buttons() == expected);
        // With no step, nothing needs to have been announced; otherwise the last announcement must
        // match the state.
        if (steps > 0) {
            QVERIFY(!m_buttons.isEmpty());
            QVERIFY(m_buttons.last() == expected);
        }
    }

    // A comanda closed at another terminal: whatever is done with it next
    // writes nothing, drops what was pending and says to choose again.
    void closedAtAnotherTerminal_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("kitchen flag") << "kitchen";
        QTest::newRow("table chosen, saved") << "table";
        QTest::newRow("name typed, saved") << "name";
        QTest::newRow("recalculation") << "recalculate";
        QTest::newRow("item added") << "item";
    }
    void closedAtAnotherTerminal() {
        QFETCH(QString, step);
        openDesk();
        // Comanda 1 is saved, and comanda 2 stays shown with one line of product 25 when it is
        // closed at the other terminal.
        openComanda(QStringLiteral("001"));
        QVERIFY(m_desk->saveComanda());
        openComanda(QStringLiteral("002"));
        addItem(QStringLiteral("25"));
        QCOMPARE(m_told, QStringList());
        elsewhere(QStringLiteral("UPDATE pedidos SET fechado = 'SIM' WHERE codigo = 2"));
        // What is stored of the closed comanda: its table, total and lines.
        const auto closed = [this] {
            // Joins table, stored total and each line's imprime flag written in front of its line
            // total.
            return stored(QStringLiteral("SELECT mesa || '|' || total || '|' || (SELECT "
                                         "group_concat(coalesce(imprime, '') || valortotal) FROM "
                                         "prodpedidos WHERE codigo = 2) FROM pedidos "
                                         "WHERE codigo = 2"))
                .toString();
        };
        const QString before = closed();
        // "SIM25.0" is the single line with imprime SIM followed by its 25.0 total.
        QCOMPARE(before, QStringLiteral("002|25.0|SIM25.0"));
        if (step == QLatin1String("kitchen"))
            m_desk->toggleKitchenFlag();
        else if (step == QLatin1String("recalculate"))
            QVERIFY(!m_desk->recalculate());
        else if (step == QLatin1String("item"))
            addItem(QStringLiteral("7"));
        else {
            if (step == QLatin1String("table")) {
                // Writing the same table it already has still goes through the save that must be
                // refused.
                m_desk->writeHeader(QStringLiteral("Mesa"), QStringLiteral("002"));
            } else {
                m_orders->edit();
                m_orders->setValue(QStringLiteral("Nome"), QStringLiteral("MARIA"));
            }
            QVERIFY(!m_desk->saveComanda());
        }
        // Exactly one message, whichever step met the closed comanda.
        QCOMPARE(m_told.size(), 1);
        QVERIFY2(m_told.first().endsWith(kChooseAgain), qPrintable(m_told.first()));
        // The cursor fell on the other comanda: none is shown, not that one.
        QCOMPARE(m_desk->current(), std::nullopt);
        QVERIFY(m_desk->showsAnother());
        QCOMPARE(m_desk->header().code, std::nullopt);
        QCOMPARE(m_desk->header().total, QString());
        QVERIFY(!m_orders->isEditing());
        // The pending item code is dropped too.
        QCOMPARE(m_desk->itemEntry().text(Field::Code), QString());
        // The closed comanda's stored table, total and lines are left exactly as before.
        QCOMPARE(closed(), before);
    }

    // "Fecha Comanda": the total charged is the stored one; the exact
    // amount closes, one cent short is refused, and a total changed at
    // another terminal before "Confirma" is refused and announced.
    void payment_data() {
        QTest::addColumn<bool>("comanda");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("changedElsewhere"); // the new line total, or none
        // quote shows a null pago or troco as NULL, so an unclosed comanda compares as
        // "NAO|NULL|NULL|DINHEIRO".
        QTest::addColumn<QString>("closed");           // fechado|pago|troco|forpagamento
        QTest::addColumn<QString>("told");
        QTest::newRow("no comanda") << false << ""
                                    << ""
                                    << "" << service::kNoOrderOpen;
        QTest::newRow("exact") << true << "38,00"
                               << ""
                               << "SIM|38.0|0.0|CARTAO DEBITO" << ComandaDesk::kClosed;
        // Paying 50,00 on 38,00 stores 12,00 as change.
        QTest::newRow("more, with change") << true << "50,00"
                                           << ""
                                           << "SIM|50.0|12.0|CARTAO DEBITO" << ComandaDesk::kClosed;
        // 37,99 is refused, and the means stays the default DINHEIRO.
        QTest::newRow("one cent short") << true << "37,99"
                                        << ""
                                        << "NAO|NULL|NULL|DINHEIRO" << kBelowTotal;
        QTest::newRow("total changed elsewhere") << true << "38,00"
                                                 << "30"
                                                 << "NAO|NULL|NULL|DINHEIRO"
                                                 << "";
    }
    void payment() {
        QFETCH(bool, comanda);
        QFETCH(QString, paid);
        QFETCH(QString, changedElsewhere);
        QFETCH(QString, closed);
        QFETCH(QString, told);
        openDesk();
        if (!comanda) {
            // With no comanda, no payment is offered and kNoOrderOpen is told.
            QCOMPARE(m_desk->payment().has_value(), false);
            QCOMPARE(m_told, QStringList{told});
            return;
        }
        openComanda();
        addItem(QStringLiteral("25"));
        addItem(QStringLiteral("7"), QStringLiteral("02"));
        const auto due = m_desk->payment();
        QVERIFY(due);
        // 3800 cents, the 38,00 of the two lines.
        QCOMPARE(due->total, Money::fromCents(3800));
        QCOMPARE(due->means, QStringLiteral("DINHEIRO"));
        QCOMPARE(due->comanda, 1.0);
        if (!changedElsewhere.isEmpty())
            elsewhere(QStringLiteral("UPDATE prodpedidos SET valortotal = %1, valor = %1 "
                                     "WHERE codproduto = 25")
                          .arg(changedElsewhere));
        QList<Money> announced;
        connect(m_desk.get(), &ComandaDesk::paymentTotalChanged, this,
                [&](Money total) { announced << total; });
        // The total passed is the one shown when the payment opened; the close checks it against
        // what is stored.
        const bool done =
            m_desk->close(*Money::parse(paid), QStringLiteral("CARTAO DEBITO"), due->total);
        // Closing succeeds only in the rows that expect kClosed.
        QCOMPARE(done, told == ComandaDesk::kClosed);
        if (done)
            m_told << ComandaDesk::kClosed; // the window says it once the panel is gone
        QCOMPARE(stored(QStringLiteral("SELECT fechado || '|' || quote(pago) || '|' || "
                                       "quote(troco) || '|' || forpagamento FROM pedidos"))
                     .toString(),
                 closed);
        if (changedElsewhere.isEmpty()) {
            QCOMPARE(announced, QList<Money>());
            QCOMPARE(m_told, QStringList{told});
        } else {
            QCOMPARE(announced, QList<Money>{Money::fromCents(4300)});
            // The total-changed message is counted but its wording is not fixed here.
            QCOMPARE(m_told.size(), 1);
        }
    }

    // The payment applies to the comanda it was opened for: a move to
    // another announces it outdated; a move without a payment does not.
    void paymentOutdatedByAMove_data() {
        QTest::addColumn<bool>("paying");
        QTest::addColumn<int>("outdated");
        QTest::newRow("paying, moved") << true << 1;
        QTest::newRow("not paying, moved") << false << 0;
    }
    void paymentOutdatedByAMove() {
        QFETCH(bool, paying);
        QFETCH(int, outdated);
        openDesk();
        // Comandas 1 and 2 are stored, and comanda 2 is the one shown.
        for (const char* table : {"001", "002"}) {
            openComanda(QLatin1String(table));
            QVERIFY(m_desk->saveComanda());
        }
        int announced = 0;
        connect(m_desk.get(), &ComandaDesk::paymentOutdated, this, [&] { ++announced; });
        if (paying)
            QVERIFY(m_desk->payment());
        // Two moves, to comanda 1 and back to 2, still announce the payment outdated only once.
        m_desk->move(ComandaDesk::Move::First);
        m_desk->move(ComandaDesk::Move::Last);
        QCOMPARE(announced, outdated);
    }

    // The customer receipt of the comanda on screen carries the shop's name
    // and the settings' messages; it is known by its comanda while printing.
    void receipt() {
        openDesk();
        // With no comanda shown, there is no receipt document.
        QCOMPARE(m_desk->receiptDocument(), std::nullopt);
        openComanda(QStringLiteral("012"));
        addItem(QStringLiteral("25"));
        QVERIFY(m_desk->recalculate());
        const auto printout = m_desk->receipt(QStringLiteral("PIZZARIA BELLA"), {});
        QVERIFY(printout);
        QCOMPARE(printout->receipt.companyName, QStringLiteral("PIZZARIA BELLA"));
        QCOMPARE(printout->receipt.code, 1.0);
        QCOMPARE(printout->receipt.table, QStringLiteral("012"));
        // The receipt's total is the one 25 line after recalculate.
        QCOMPARE(printout->receipt.total, 25.0);
        QCOMPARE(printout->receipt.message1, QStringLiteral("OBRIGADO"));
        QCOMPARE(printout->receipt.message2, QStringLiteral("VOLTE SEMPRE"));
        QCOMPARE(printout->receipt.printedAt, Clock::now());
        QCOMPARE(printout->receipt.pix.has_value(), false);
        // While printing, the document is named after its comanda.
        QCOMPARE(m_desk->receiptDocument(), std::optional<QString>(QStringLiteral("comanda 1")));
    }
};

// Builds a main with a core application and no widgets, which is enough for the desk and its
// cursors.
QTEST_GUILESS_MAIN(TestComandaDesk)
#include "test_comanda_desk.moc"
