// The telephone look-up finds the caller however the number was typed or
// kept: the keys the database keeps for every customer (equal to the
// rule's, whoever writes the customer, and filled when an older database is
// opened), the customer found through the delivery desk, the pick list's
// hook when several customers share a number, and an open delivery under
// another form of its number. On SQLite, or with
// VELKORA_DELIVERY_ON_POSTGRES on the PostgreSQL test server.
#include "data/phone_keys.h"
#include "delivery/delivery_desk.h"
#include "delivery/phone_number.h"
#include "delivery_fixture.h"
#include "registers/customers_window.h"
#include "ui/scripted_prompt.h"
#include "window_driver.h"

#include "../data/test_server.h"

#include <QtTest>
#include <memory>

using namespace velkora;
using data::Dataset;
using delivery::DeliveryDesk;
using delivery::PhoneMatch;
using delivery::PhoneNumber;

// Registers the outcome enum with Qt's meta-type system so it can be carried in a QVariant.
Q_DECLARE_METATYPE(DeliveryDesk::PhoneOutcome)

namespace {

#ifdef VELKORA_DELIVERY_ON_POSTGRES
// Chosen at build time. init() and config() use it to pick the PostgreSQL server or the fixture's
// SQLite file.
constexpr bool kOnServer = true;
#else
constexpr bool kOnServer = false;
#endif

// A kept key as "rid:ddd:sub".
QString keyText(qint64 rid, const QString& area, const QString& subscriber) {
    // For example, keyText(4, "85", "32321234") gives "4:85:32321234". The two-argument arg()
    // fills %2 and %3 in one pass, so a '%' inside the area is never read as a placeholder.
    return QStringLiteral("%1:%2:%3").arg(rid).arg(area, subscriber);
}

} // namespace

class TestPhoneLookup : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::DeliveryFixture> m_fx;
    // The desk is built on references to these two datasets, so the desk must always be destroyed
    // before either of them. openDesk() and cleanup() keep that order.
    std::unique_ptr<Dataset> m_orders;
    std::unique_ptr<Dataset> m_items;
    std::unique_ptr<DeliveryDesk> m_desk;
    std::unique_ptr<ui::ScriptedPrompt> m_prompt;
    std::unique_ptr<ui::ScopedPrompt> m_scope;
    // The texts the desk passes to its ask and tell hooks, in order. init() clears them between
    // tests.
    QStringList m_asked;
    QStringList m_told;
    QList<QList<PhoneMatch>> m_offered;             // every pick list offered
    // When the outer optional is empty, openDesk() sets no chooseCustomer hook at all. When it
    // holds std::nullopt, the hook is set and answers that nobody was picked. When it holds an
    // index, the hook returns that index.
    std::optional<std::optional<qsizetype>> m_pick; // the answer; none: hook left empty

    // The same database the fixture uses, as a second connection will see it.
    // anOlderDatabaseGetsItsKeys opens it this way to trigger the upgrade.
    data::AliasConfig config() const {
        return kOnServer ? *data::test::serverConfig()
                         : testing::sqliteConfig(m_fx->folder() + QStringLiteral("/velkora.db"));
    }

    // phone: at most 15 characters (the fixture's Celular is "9" + phone,
    // and the server keeps 16).
    void addCustomer(int code, const QString& name, const QString& phone,
                     const QString& area = QString()) {
        m_fx->addCustomer(code, name, phone, code);
        // Only a null area leaves DDD alone. An empty but non-null string, such as "" from a data
        // row, still writes ddd = ''. The default QString() and the test's `none` are null.
        if (!area.isNull())
            m_fx->exec(QStringLiteral("UPDATE clientes SET ddd = '%1' WHERE codigo = %2")
                           .arg(area)
                           .arg(code));
    }

    // The old desk goes before the datasets it refers to. m_orders is replaced only after the desk
    // is reset, which destroys the previous orders dataset.
    void openDesk(const QString& shopArea = QString()) {
        m_desk.reset();
        m_items.reset();
        testing::DeliveryFixture::Cursors cursors = m_fx->openCursors();
        m_orders = std::move(cursors.orders);
        m_items = std::move(cursors.items);
        delivery::DeliverySettings settings;
        settings.order.businessDateText = QStringLiteral("17/12/2026");
        settings.order.commissionPercent = QStringLiteral("10");
        settings.areaCode = shopArea;
        DeliveryDesk::Hooks hooks;
        // Every question is recorded and answered yes, so a lookup that finds nothing goes on to
        // start a new order.
        hooks.ask = [this](const QString& q) {
            m_asked << q;
            return true;
        };
        hooks.tell = [this](const QString& text) { m_told << text; };
        // With no pick scripted, chooseCustomer stays empty. This is the "no list" case, where the
        // desk has no way to offer the matches.
        if (m_pick)
            hooks.chooseCustomer = [this](const QList<PhoneMatch>& matches) {
                m_offered << matches;
                return *m_pick;
            };
        m_desk = std::make_unique<DeliveryDesk>(*m_orders, *m_items, settings, hooks);
    }

    // The keys the database keeps, and the keys the rule gives every
    // customer as stored (Fone, with DDD as a local number's area).
    QStringList keptKeys() {
        QStringList out;
        QSqlQuery q(m_fx->db().sql());
        // If the query fails, the error text becomes the list's only entry, so the comparison with
        // ruleKeys() fails and shows it.
        if (!q.exec(QStringLiteral("SELECT rid, ddd, sub FROM %1").arg(data::PhoneKeys::kTable)))
            return {q.lastError().text()};
        while (q.next())
            out << keyText(q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString());
        // Both lists are sorted, so the comparison ignores the order the rows are stored in.
        out.sort();
        return out;
    }
    QStringList ruleKeys() {
        QStringList out;
        QSqlQuery q(m_fx->db().sql());
        if (!q.exec(QStringLiteral("SELECT rid, fone, ddd FROM clientes")))
            return {q.lastError().text()};
        while (q.next()) {
            // Recomputes each key from the stored Fone and DDD. A number the rule leaves empty
            // yields no key, so such a customer must have no kept row either.
            const PhoneNumber n =
                PhoneNumber::fromText(q.value(1).toString(), q.value(2).toString());
            if (!n.isEmpty())
                out << keyText(q.value(0).toLongLong(), n.area(), n.subscriber());
        }
        out.sort();
        return out;
    }

private slots:
    void init() {
        // init() runs before every data row, so each row gets an empty server or a fresh SQLite
        // folder.
        if (kOnServer) {
            if (!data::test::serverConfig())
                QSKIP("VELKORA_TEST_PG names no PostgreSQL server");
            const QString error = data::test::emptyServer();
            QVERIFY2(error.isEmpty(), qPrintable(error));
            m_fx = std::make_unique<testing::DeliveryFixture>(data::test::serverConfig());
        } else {
            m_fx = std::make_unique<testing::DeliveryFixture>();
        }
        m_prompt = std::make_unique<ui::ScriptedPrompt>();
        m_scope = std::make_unique<ui::ScopedPrompt>(*m_prompt);
        // The test object lives across all tests and data rows, so the hook records and the
        // scripted pick from the previous run are cleared here.
        m_asked.clear();
        m_told.clear();
        m_offered.clear();
        m_pick.reset();
    }
    void cleanup() {
        // The desk goes first, then the datasets it refers to, then the fixture under them.
        m_desk.reset();
        m_items.reset();
        m_orders.reset();
        m_fx.reset();
        // m_prompt is null when init() skipped before creating it, so the check is guarded.
        if (m_prompt)
            QVERIFY2(!m_prompt->hasUnexpected(),
                     qPrintable(m_prompt->texts().join(QLatin1String(" | "))));
        m_scope.reset();
        m_prompt.reset();
    }

    // The key the database keeps is the rule's for every form a telephone
    // and an area code are stored in, after an insert, a change of either
    // field, and a delete, written straight in SQL.
    void keptKeyIsTheRules_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("changedPhone");
        QTest::addColumn<QString>("changedArea");
        QTest::newRow("mobile") << "(85) 99876-5432"
                                << ""
                                << "9876-5432"
                                << "85";
        QTest::newRow("+55, no ninth digit") << "+5585 9876-5432"
                                             << ""
                                             << "85 3232-1234"
                                             << "";
        QTest::newRow("0xx") << "0xx85 9876-5432"
                             << ""
                             << "(0xx85)3232-1234"
                             << "CE";
        QTest::newRow("carrier") << "0 21 8598765432"
                                 << ""
                                 << "08532321234"
                                 << "085";
        QTest::newRow("local, DDD field") << "3232-1234"
                                          << "(85)"
                                          << "9876-5432"
                                          << "";
        QTest::newRow("local, DDD not an area") << "3232-1234"
                                                << "8"
                                                << "3232-1234"
                                                << "085";
        QTest::newRow("landline with a 9") << "93232-1234"
                                           << "85"
                                           << "6123-4567"
                                           << "85";
        QTest::newRow("short") << "3232-12"
                               << "85"
                               << ""
                               << "85";
        QTest::newRow("letters only") << "NAO TEM"
                                      << ""
                                      << "ligar 9876-5432"
                                      << "11";
        QTest::newRow("zeros") << "0000-0000"
                               << ""
                               << "00 0000 0001"
                               << "";
        QTest::newRow("accents and symbols")
            << QStringLiteral("ção ☎ 9876-5432") << QStringLiteral("ÇÇ") << "(85)98765432"
            << "";
        if (!kOnServer) { // the server keeps at most 16 characters in Fone
            QTest::newRow("long") << "+55 (85) 99876-5432 ramal"
                                  << ""
                                  << "(85) 3232-1234          9999"
                                  << "";
            QTest::newRow("beyond the BMP")
                << QStringLiteral("\U0001F4DE(85) 3232-1234        9") << ""
                << "x"
                << "";
        }
    }
    void keptKeyIsTheRules() {
        QFETCH(QString, phone);
        QFETCH(QString, area);
        QFETCH(QString, changedPhone);
        QFETCH(QString, changedArea);
        // Customer 1 keeps a fixed number throughout, so a trigger that writes or deletes the
        // wrong row's key shows up as a difference.
        addCustomer(1, QStringLiteral("ANA"), QStringLiteral("(85) 3333-0001"));
        addCustomer(2, QStringLiteral("BIA"), phone, area);
        // A customer written with no phone at all must get no key.
        m_fx->exec(QStringLiteral("INSERT INTO clientes (codigo, nome) VALUES (3, 'SEM FONE')"));
        QCOMPARE(keptKeys(), ruleKeys());
        m_fx->exec(
            QStringLiteral("UPDATE clientes SET fone = '%1' WHERE codigo = 2").arg(changedPhone));
        QCOMPARE(keptKeys(), ruleKeys());
        m_fx->exec(
            QStringLiteral("UPDATE clientes SET ddd = '%1' WHERE codigo = 2").arg(changedArea));
        QCOMPARE(keptKeys(), ruleKeys());
        // Clearing both fields of customer 1 removes its key.
        m_fx->exec(QStringLiteral("UPDATE clientes SET fone = NULL, ddd = NULL WHERE codigo = 1"));
        QCOMPARE(keptKeys(), ruleKeys());
        // With customer 2 deleted and customer 1 cleared, nobody has a usable phone, so the table
        // must end up empty.
        m_fx->exec(QStringLiteral("DELETE FROM clientes WHERE codigo = 2"));
        QCOMPARE(keptKeys(), ruleKeys());
        QCOMPARE(
            m_fx->count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(data::PhoneKeys::kTable)), 0);
    }

    // A database written before the keys were kept (and by a program that
    // keeps none) gets every customer's key when this program opens it, and
    // keeps them from then on.
    void anOlderDatabaseGetsItsKeys() {
        addCustomer(1, QStringLiteral("ANA"), QStringLiteral("(85) 99876-5432"));
        addCustomer(2, QStringLiteral("BIA"), QStringLiteral("3232-1234"), QStringLiteral("85"));
        // Removes everything that keeps the keys up to date. On the server, dropping the function
        // with CASCADE also drops the triggers that call it. On SQLite, the three triggers are
        // dropped by name.
        if (kOnServer)
            m_fx->exec(QStringLiteral("DROP FUNCTION velkora_phone_keys_clientes() CASCADE"));
        else
            for (const char* kind : {"insert", "update", "delete"})
                m_fx->exec(
                    QStringLiteral("DROP TRIGGER clientes_phone_%1").arg(QLatin1String(kind)));
        m_fx->exec(QStringLiteral("DROP TABLE %1").arg(data::PhoneKeys::kTable));
        // Marks the file as written by schema version 3, so the next open upgrades it.
        m_fx->exec(QStringLiteral("UPDATE velkora_schema SET version = 3"));
        // These writes happen while nothing keeps keys: a new customer, and a changed phone for
        // customer 1.
        addCustomer(3, QStringLiteral("CAROL"), QStringLiteral("+5511 8765-4321"));
        m_fx->exec(QStringLiteral("UPDATE clientes SET fone = '9123-4567' WHERE codigo = 1"));
        {
            // Opening a second connection brings the schema up to data::Schema::version. That
            // refills the keys of every customer, including the ones written while no key was
            // kept. The block closes the connection before the checks.
            data::Database other(config(), QStringLiteral("terminal2"));
            QCOMPARE(other.schemaVersion(), data::Schema::version);
        }
        QCOMPARE(keptKeys(), ruleKeys());
        // Three customers, each with a usable phone, give three keys.
        QCOMPARE(keptKeys().size(), 3);
        // A customer added after the upgrade gets its key at once, so the triggers were re-created
        // as well.
        addCustomer(4, QStringLiteral("DORA"), QStringLiteral("85 9 1111 2222"));
        QCOMPARE(keptKeys(), ruleKeys());
    }

    // Typed in any form, the customer kept in any form is found and copied.
    void typedNumberFindsTheCustomer_data() {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("keptArea"); // the customer's DDD field
        QTest::addColumn<QString>("shopArea"); // [DELIVERY] DDD
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        const QString none;
        QTest::newRow("as kept") << "(85) 99876-5432" << none << none << "(85) 99876-5432" << true;
        QTest::newRow("spaced, with the 9 apart")
            << "(85) 99876-5432" << none << none << "85 9 9876 5432" << true;
        QTest::newRow("+55") << "(85) 99876-5432" << none << none << "+55 85 99876-5432" << true;
        QTest::newRow("0xx") << "(85) 99876-5432" << none << none << "0xx85 99876-5432" << true;
        QTest::newRow("085") << "(85) 99876-5432" << none << none << "085 99876-5432" << true;
        QTest::newRow("typed without the ninth digit")
            << "(85) 99876-5432" << none << none << "(85) 9876-5432" << true;
        QTest::newRow("kept without the ninth digit")
            << "85 9876-5432" << none << none << "+55 85 99876-5432" << true;
        QTest::newRow("+55 kept") << "+5585998765432" << none << none << "(85) 9876-5432" << true;
        // A typed local number takes the shop's area. With 85 it matches ANA; with 11 it does not.
        QTest::newRow("typed local, shop in 85") << "(85) 99876-5432" << none << "85"
                                                 << "9876-5432" << true;
        QTest::newRow("typed local, shop in 11") << "(85) 99876-5432" << none << "11"
                                                 << "9876-5432" << false;
        // The customer's own DDD, 85, is used for his local number even though the shop is in 11.
        QTest::newRow("kept local with its DDD") << "3232-1234"
                                                 << "85"
                                                 << "11"
                                                 << "(85) 3232-1234" << true;
        QTest::newRow("kept local with another DDD") << "3232-1234"
                                                     << "21"
                                                     << "85"
                                                     << "(85) 3232-1234" << false;
        QTest::newRow("kept local, shop in 85") << "3232-1234" << none << "85"
                                                << "+55 85 3232-1234" << true;
        QTest::newRow("another area")
            << "(85) 99876-5432" << none << none << "(11) 99876-5432" << false;
        // Adding a 9 to a landline's eight digits does not match it.
        QTest::newRow("a landline takes no ninth digit")
            << "(85) 3232-1234" << none << none << "(85) 93232-1234" << false;
        QTest::newRow("another number")
            << "(85) 99876-5432" << none << none << "(85) 99876-5433" << false;
        QTest::newRow("no digit") << "(85) 99876-5432" << none << none << "FONE" << false;
    }
    void typedNumberFindsTheCustomer() {
        QFETCH(QString, kept);
        QFETCH(QString, keptArea);
        QFETCH(QString, shopArea);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        // The decoys share the area or some digits with the number under test, so a match has to
        // be on the whole number and not on any customer near it.
        addCustomer(3, QStringLiteral("DECOY"), QStringLiteral("(85) 3333-0003"));
        addCustomer(7, QStringLiteral("ANA"), kept, keptArea);
        addCustomer(9, QStringLiteral("DECOY 2"), QStringLiteral("99876-1111"));
        openDesk(shopArea);
        QCOMPARE(m_desk->lookUpPhone(typed), found ? DeliveryDesk::PhoneOutcome::CustomerCopied
                                                   : DeliveryDesk::PhoneOutcome::NotRegistered);
        // Without a match, CodCli reads 0 and Nome is empty.
        QCOMPARE(m_orders->asDouble(QStringLiteral("CodCli")), found ? 7.0 : 0.0);
        QCOMPARE(m_orders->asString(QStringLiteral("Nome")),
                 found ? QStringLiteral("ANA") : QString());
        // Telefone keeps the customer's number as he was registered with it.
        QCOMPARE(m_orders->asString(QStringLiteral("Telefone")), found ? kept : QString());
        // Only a failed lookup tells the caller, once, with kUnknownPhone.
        QCOMPARE(m_told, found ? QStringList() : QStringList{DeliveryDesk::kUnknownPhone});
    }

    // Two customers on one number (under two forms of it): both are offered,
    // in order of code; the one picked is copied. No pick, or no list to
    // pick from, copies nothing and says why.
    void severalCustomersOnOneNumber_data() {
        QTest::addColumn<bool>("hook");
        QTest::addColumn<int>("pick"); // -1: none
        QTest::addColumn<double>("copied");
        // Matches are offered in order of code, so index 1 is customer 12 and index 0 is customer
        // 5.
        QTest::newRow("the second picked") << true << 1 << 12.0;
        QTest::newRow("the first picked") << true << 0 << 5.0;
        QTest::newRow("none picked") << true << -1 << 0.0;
        // An index past the end of the two-entry list copies nobody, just like no pick.
        QTest::newRow("a pick beyond the list") << true << 2 << 0.0;
        QTest::newRow("no list") << false << -1 << 0.0;
    }
    void severalCustomersOnOneNumber() {
        QFETCH(bool, hook);
        QFETCH(int, pick);
        QFETCH(double, copied);
        addCustomer(12, QStringLiteral("BIA"), QStringLiteral("+5585 9876-5432"));
        addCustomer(5, QStringLiteral("ANA"), QStringLiteral("(85) 99876-5432"));
        // CAROL's number is the same apart from its area 11. With the shop in 85 she is not
        // offered.
        addCustomer(8, QStringLiteral("CAROL"), QStringLiteral("(11) 99876-5432"));
        if (hook)
            m_pick = pick < 0 ? std::nullopt : std::optional<qsizetype>(pick);
        openDesk(QStringLiteral("85"));
        QCOMPARE(m_desk->lookUpPhone(QStringLiteral("9876-5432")),
                 copied ? DeliveryDesk::PhoneOutcome::CustomerCopied
                        : DeliveryDesk::PhoneOutcome::NoCustomerChosen);
        if (hook) {
            QCOMPARE(m_offered.size(), 1);
            const QList<PhoneMatch>& offered = m_offered.constFirst();
            QCOMPARE(offered.size(), 2);
            QCOMPARE(offered.at(0).code, 5.0);
            QCOMPARE(offered.at(0).name, QStringLiteral("ANA"));
            QCOMPARE(offered.at(0).phone, QStringLiteral("(85) 99876-5432"));
            QCOMPARE(offered.at(0).address, QStringLiteral("RUA ANA"));
            QCOMPARE(offered.at(1).code, 12.0);
            QCOMPARE(offered.at(1).phone, QStringLiteral("+5585 9876-5432"));
        }
        QCOMPARE(m_orders->asDouble(QStringLiteral("CodCli")), copied);
        // Acrescimo equals the code because addCustomer passes the code as the fixture's fourth
        // argument. That value coming back shows the whole customer record was copied, not only
        // CodCli.
        QCOMPARE(m_orders->asDouble(QStringLiteral("Acrescimo")), copied);
        QCOMPARE(m_told, copied ? QStringList() : QStringList{DeliveryDesk::kNoCustomerChosen});
        // When nobody is copied, the order's Nome stays empty.
        if (copied == 0)
            QCOMPARE(m_orders->asString(QStringLiteral("Nome")), QString());
    }

    // An open delivery kept under another form of the number is brought
    // back, without a question; closed ones and comandas are not.
    void openDeliveryUnderAnotherForm_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("shown"); // 0: none
        // Orders 4 and 5 both match this number, and the desk shows order 4.
        QTest::newRow("+55, no ninth digit") << "+55 85 9876-5432" << 4.0;
        QTest::newRow("local, shop in 85") << "9876-5432" << 4.0;
        QTest::newRow("landline, 0xx") << "(0xx85) 3232-1234" << 6.0;
        QTest::newRow("only closed") << "(85) 98888-7777" << 0.0;
        QTest::newRow("another area") << "(11) 99876-5432" << 0.0;
    }
    void openDeliveryUnderAnotherForm() {
        QFETCH(QString, typed);
        QFETCH(double, shown);
        // Orders 4 and 5 are open deliveries under two forms of one mobile number. Order 6 is a
        // local landline. Orders 2 and 7 are closed. Order 8 is an open BALCAO order on the number
        // of the "only closed" row, so only a closed order or a non-delivery matches that one.
        m_fx->addDelivery(2, QStringLiteral("FECHADO"), QStringLiteral("(85) 99876-5432"), 0,
                          QStringLiteral("SIM"));
        m_fx->addDelivery(3, QStringLiteral("OUTRO"), QStringLiteral("(85) 3333-4444"));
        m_fx->addDelivery(4, QStringLiteral("ANA"), QStringLiteral("(85) 99876-5432"));
        m_fx->addDelivery(5, QStringLiteral("ANA"), QStringLiteral("85998765432"));
        m_fx->addDelivery(6, QStringLiteral("BAR"), QStringLiteral("3232-1234"));
        m_fx->addDelivery(7, QStringLiteral("FECHADO"), QStringLiteral("85 8888-7777"), 0,
                          QStringLiteral("SIM"));
        m_fx->exec(QStringLiteral("INSERT INTO pedidos (codigo, tipo, fechado, telefone) VALUES "
                                  "(8, 'BALCAO', 'NAO', '(85) 98888-7777')"));
        openDesk(QStringLiteral("85"));
        const DeliveryDesk::PhoneOutcome outcome = m_desk->lookUpPhone(typed);
        if (shown) {
            QCOMPARE(outcome, DeliveryDesk::PhoneOutcome::OpenOrderShown);
            QCOMPARE(m_desk->currentCode(), shown);
            QVERIFY(m_asked.isEmpty());
        } else {
            QCOMPARE(outcome, DeliveryDesk::PhoneOutcome::NotRegistered);
            // Finding no open delivery, the desk asks once whether to start a new order. The ask
            // hook answers yes.
            QCOMPARE(m_asked, QStringList{DeliveryDesk::kNewOrderQuestion});
            // a new order, empty, beside the seven on file
            QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM pedidos")), 8);
            QCOMPARE(m_orders->asString(QStringLiteral("Nome")), QString());
            QVERIFY(m_desk->currentCode() > 8);
        }
    }

    // The customer register changes and deletes a customer: the look-up
    // follows at once, under the new number and no longer under the old.
    void keyFollowsTheCustomerRegister() {
        addCustomer(1, QStringLiteral("ANA"), QStringLiteral("(85) 3333-0001"));
        addCustomer(2, QStringLiteral("BIA"), QStringLiteral("(85) 99876-5432"));
        {
            registers::CustomersWindow w(m_fx->db());
            QVERIFY(testing::showActive(w));
            QCOMPARE(testing::textOf(w, QStringLiteral("dbeNome")), QStringLiteral("BIA"));
            // The number is changed through the register window's own save, not through SQL, so
            // this checks the path the program uses.
            testing::retype(w, QStringLiteral("Fone"), QStringLiteral("(85) 3232-7777"));
            testing::click(w, QStringLiteral("btnSalva"));
            QCOMPARE(m_fx->value(QStringLiteral("SELECT fone FROM clientes WHERE codigo = 2"))
                         .toString(),
                     QStringLiteral("(85) 3232-7777"));
        }
        // The register's write left the kept keys equal to the rule's.
        QCOMPARE(keptKeys(), ruleKeys());
        openDesk(QStringLiteral("85"));
        // With the shop in 85, the digits typed with a space find customer 2 under the new number.
        QCOMPARE(m_desk->lookUpPhone(QStringLiteral("3232 7777")),
                 DeliveryDesk::PhoneOutcome::CustomerCopied);
        QCOMPARE(m_orders->asDouble(QStringLiteral("CodCli")), 2.0);
        m_desk.reset();
        m_items.reset();
        m_orders.reset();
        m_fx->exec(QStringLiteral("DELETE FROM pedidos")); // no open delivery to find instead

        {
            registers::CustomersWindow w(m_fx->db());
            QVERIFY(testing::showActive(w));
            QCOMPARE(testing::textOf(w, QStringLiteral("dbeNome")), QStringLiteral("BIA"));
            // Yes answers the register's delete confirmation.
            m_prompt->answer(ui::Answer::Yes);
            testing::click(w, QStringLiteral("btnExcluir"));
            QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM clientes")), 1);
        }
        QCOMPARE(keptKeys(), ruleKeys());
        openDesk(QStringLiteral("85"));
        // After the delete, neither the old number nor the new one finds anyone. m_told is cleared
        // first so each lookup's message is checked on its own.
        for (const QString& typed :
             {QStringLiteral("(85) 99876-5432"), QStringLiteral("32327777")}) {
            m_told.clear();
            QCOMPARE(m_desk->lookUpPhone(typed), DeliveryDesk::PhoneOutcome::NotRegistered);
            QCOMPARE(m_told, QStringList{DeliveryDesk::kUnknownPhone});
        }
    }
};

// Creates the QApplication the register windows need and runs every private slot as a test.
QTEST_MAIN(TestPhoneLookup)
#include "test_phone_lookup.moc"
