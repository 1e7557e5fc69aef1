// Two terminals on one comanda: this test's comanda window (terminal 1) and
// another terminal in a process of its own (comanda_worker), on an SQLite
// file or, built with VELKORA_SERVICE_ON_POSTGRES, on the PostgreSQL test
// server.
#include "../data/test_server.h"
#include "comanda_window_test.h"
#include "data/dataset.h"
#include "service/comanda_window.h"

#include <QDeadlineTimer>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

using namespace velkora;
using service::ComandaWindow;

namespace {
const QString kNoComanda =
    QStringLiteral("Prezado Operador:\nComanda não aberta para abrir uma Nova Tecle (F5)!");
}

class TestComandaTerminals : public testing::ComandaWindowTest {
    Q_OBJECT

    QString m_where; // the database, as the other terminal is told it

    QVariant stored(const QString& sql) { return m_fx->value(sql); }
    double storedNumber(const QString& sql) { return stored(sql).toDouble(); }
    // Total minus the lines' sum, discount and addition, in cents.
    qint64 totalGap(int code) {
        return qRound64(
            100 *
            storedNumber(
                QStringLiteral("SELECT COALESCE(total, 0) - (SELECT COALESCE(SUM(valortotal), 0) "
                               "FROM prodpedidos WHERE codigo = %1) + COALESCE(desconto, 0) - "
                               "COALESCE(acrescimo, 0) FROM pedidos WHERE codigo = %1")
                    .arg(code)));
    }

    void open() {
        m_window = std::make_unique<ComandaWindow>();
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void startOther(QProcess& other, const QStringList& args) {
        QStringList all{args.first(), m_where};
        all += args.mid(1);
        other.start(QStringLiteral(COMANDA_WORKER), all);
        QVERIFY2(other.waitForStarted(30000), qPrintable(other.errorString()));
    }
    // The other terminal does its work and ends; what it printed.
    QByteArray otherTerminal(const QStringList& args) {
        QProcess other;
        startOther(other, args);
        [&] { QVERIFY(other.waitForFinished(60000)); }();
        const QByteArray err = other.readAllStandardError();
        [&] { QVERIFY2(other.exitCode() == 0, err.constData()); }();
        return other.readAllStandardOutput();
    }

    void addComanda(int code, const QString& table, const QString& name) {
        m_fx->exec(QStringLiteral("INSERT INTO pedidos (codigo, tipo, fechado, mesa, nome, total, "
                                  "forpagamento) VALUES (%1, 'BALCAO', 'NAO', '%2', '%3', 0, "
                                  "'DINHEIRO')")
                       .arg(code)
                       .arg(table, name));
    }
    void findTable(const QString& table) {
        retype(edit("edMesa"), table);
        QTest::keyClick(edit("edMesa"), Qt::Key_Return);
    }

private slots:
    void init() {
#ifdef VELKORA_SERVICE_ON_POSTGRES
        if (!data::test::serverConfig())
            QSKIP("VELKORA_TEST_PG names no PostgreSQL server");
        const QString error = data::test::emptyServer();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        startSession(data::test::serverConfig());
        m_where = QStringLiteral("--server");
#else
        startSession();
        m_where = m_fx->folder() + QStringLiteral("/velkora.db");
#endif
        m_fx->addProduct(1, QStringLiteral("PRATO"), 45, 2);
        m_fx->addProduct(2, QStringLiteral("SOBREMESA"), 56, 3);
        m_fx->exec(QStringLiteral(
            "UPDATE produtos SET estoque = 10, controlaestoque = TRUE WHERE codigo IN (1, 2)"));
    }
    void cleanup() {
        endSession();
    }

    // The payment panel shows 45,00; before "Confirma" the other terminal
    // adds an item or types a discount. The closing charges what is stored
    // now: it writes nothing, shows the new total and says so; confirmed
    // again, it charges the new total and takes both items from stock.
    void closingChargesTheComandaAsStored_data() {
        QTest::addColumn<QStringList>("other");
        QTest::addColumn<QString>("newTotal");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<double>("change");
        QTest::addColumn<double>("dessertStock");
        QTest::newRow("an item added") << QStringList{"add", "1", "56", "1"} << "101,00"
                                       << "110" << 9.0 << 9.0;
        QTest::newRow("a discount typed") << QStringList{"discount", "1", "5"} << "40,00"
                                          << "50" << 10.0 << 10.0;
    }
    void closingChargesTheComandaAsStored() {
        QFETCH(QStringList, other);
        QFETCH(QString, newTotal);
        QFETCH(QString, paid);
        QFETCH(double, change);
        QFETCH(double, dessertStock);
        open();
        newComanda();
        typeCode(QStringLiteral("1"));
        QTest::keyClick(m_window.get(), Qt::Key_F6);
        QVERIFY(child<QFrame>("pnlPgto")->isVisible());
        QCOMPARE(edit("eTotal")->text(), QStringLiteral("45,00"));
        retype(edit("ePago"), QStringLiteral("50"));

        otherTerminal(other);

        m_prompt->answer(ui::Answer::Yes);
        QTest::mouseClick(button("Button2"), Qt::LeftButton);
        QCOMPARE(m_prompt->texts().last(),
                 QStringLiteral("A comanda foi alterada em outro terminal. Novo total: R$ %1. "
                                "Confira o pagamento.")
                     .arg(newTotal));
        QVERIFY(child<QFrame>("pnlPgto")->isVisible());
        QCOMPARE(edit("eTotal")->text(), newTotal);
        QCOMPARE(stored(QStringLiteral("SELECT fechado FROM pedidos")).toString(),
                 QStringLiteral("NAO"));
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM pedidos WHERE pago IS NULL")).toInt(),
                 1);
        QCOMPARE(storedNumber(QStringLiteral("SELECT SUM(estoque) FROM produtos")), 20.0);

        retype(edit("ePago"), paid);
        m_prompt->answer(ui::Answer::Yes);
        QTest::mouseClick(button("Button2"), Qt::LeftButton);
        QCOMPARE(m_prompt->texts().last(), QStringLiteral("Comanda Fechada com sucesso!"));
        QCOMPARE(stored(QStringLiteral("SELECT fechado FROM pedidos")).toString(),
                 QStringLiteral("SIM"));
        QCOMPARE(storedNumber(QStringLiteral("SELECT total FROM pedidos")),
                 QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(newTotal));
        QCOMPARE(storedNumber(QStringLiteral("SELECT troco FROM pedidos")), change);
        QCOMPARE(totalGap(1), 0);
        QCOMPARE(storedNumber(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = 1")),
                 9.0);
        QCOMPARE(storedNumber(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = 2")),
                 dessertStock);
    }

    // The window shows comanda 2; the other terminal closes it. An item typed
    // here (after a discount, in the second case) is refused and said; no
    // other comanda gets it, and the window shows no comanda instead of
    // jumping to another table, until the user chooses one.
    void itemAfterAnotherTerminalClosedTheComanda_data() {
        QTest::addColumn<bool>("discountFirst");
        QTest::newRow("an item") << false;
        QTest::newRow("a discount, then an item") << true;
    }
    void itemAfterAnotherTerminalClosedTheComanda() {
        QFETCH(bool, discountFirst);
        addComanda(1, QStringLiteral("001"), QStringLiteral("ANA"));
        addComanda(2, QStringLiteral("002"), QStringLiteral("BRUNO"));
        addComanda(3, QStringLiteral("003"), QStringLiteral("CARLA"));
        open();
        findTable(QStringLiteral("002"));
        QCOMPARE(child<QLabel>("DBText1")->text(), QStringLiteral("2"));

        otherTerminal({QStringLiteral("close"), QStringLiteral("2"), QStringLiteral("0")});

        if (discountFirst)
            retype(edit("DBEdit4"), QStringLiteral("5"));
        typeCode(QStringLiteral("1"));
        const QString refused =
            QStringLiteral("A comanda 2 foi fechada em outro terminal. Nada foi gravado.");
        QCOMPARE(m_prompt->texts().filter(refused).size(), 1);
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM prodpedidos")).toInt(), 0);
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM pedidos WHERE desconto IS NOT NULL "
                                       "OR total <> 0"))
                     .toInt(),
                 0);
        QCOMPARE(
            stored(QStringLiteral("SELECT COUNT(*) FROM pedidos WHERE fechado = 'NAO'")).toInt(),
            2);
        QVERIFY(child<QLabel>("DBText1")->text().isEmpty());
        QVERIFY(!child<QFrame>("Panel6")->isVisible());

        // typing on asks for a comanda; nothing lands anywhere
        typeCode(QStringLiteral("1"));
        QCOMPARE(m_prompt->texts().last(), kNoComanda);
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM prodpedidos")).toInt(), 0);

        // a comanda chosen takes items again
        findTable(QStringLiteral("003"));
        QCOMPARE(child<QLabel>("DBText1")->text(), QStringLiteral("3"));
        QVERIFY(child<QFrame>("Panel6")->isVisible());
        typeCode(QStringLiteral("1"));
        QCOMPARE(
            stored(QStringLiteral("SELECT COUNT(*) FROM prodpedidos WHERE codigo = 3")).toInt(), 1);
        QCOMPARE(storedNumber(QStringLiteral("SELECT total FROM pedidos WHERE codigo = 3")), 45.0);
    }

    // Terminals add lines to one comanda at the same time (this window and
    // two others): every line of each counts in the stored total.
    void linesOfEveryTerminalCountInTheTotal() {
        open();
        newComanda();
        typeCode(QStringLiteral("1"));
        const int theirs = 150;
        QProcess others[2];
        for (QProcess& other : others)
            startOther(other, {QStringLiteral("add"), QStringLiteral("1"), QStringLiteral("2.5"),
                               QString::number(theirs)});
        for (QProcess& other : others)
            QVERIFY(other.waitForReadyRead(30000));
        // Whenever it is looked at meanwhile, the stored total holds every
        // stored line.
        for (int i = 0; i < 10; ++i) {
            typeCode(QStringLiteral("1"));
            QCOMPARE(totalGap(1), 0);
        }
        const auto running = [&] {
            bool any = false;
            for (QProcess& other : others)
                any = (other.state() != QProcess::NotRunning && !other.waitForFinished(1)) || any;
            return any;
        };
        QDeadlineTimer deadline(60000);
        while (running() && !deadline.hasExpired())
            QCOMPARE(totalGap(1), 0);
        for (QProcess& other : others) {
            QCOMPARE(other.state(), QProcess::NotRunning);
            QVERIFY2(other.exitCode() == 0, other.readAllStandardError().constData());
        }
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM prodpedidos")).toInt(),
                 11 + 2 * theirs);
        QCOMPARE(totalGap(1), 0);
        QCOMPARE(storedNumber(QStringLiteral("SELECT total FROM pedidos")),
                 11 * 45 + 2 * theirs * 2.5);
        // and the payment panel shows that total
        QTest::keyClick(m_window.get(), Qt::Key_F6);
        QCOMPARE(edit("eTotal")->text(), QStringLiteral("1.245,00"));
    }

    // The other terminal is killed (kill -9) at random moments while adding
    // lines: whatever it committed, the stored total holds every committed
    // line, and closing charges exactly that.
    void killedWhileAddingLeavesTotalAndLinesTogether() {
        open();
        newComanda();
        typeCode(QStringLiteral("1"));
        for (int round = 0; round < 8; ++round) {
            QProcess other;
            startOther(other, {QStringLiteral("add"), QStringLiteral("1"), QStringLiteral("0.7"),
                               QStringLiteral("0")});
            QVERIFY(other.waitForReadyRead(30000));
            // Killed at a random moment of its writing, on purpose.
            QThread::usleep(QRandomGenerator::global()->bounded(20000));
            other.kill();
            QVERIFY(other.waitForFinished(30000));
            QCOMPARE(totalGap(1), 0);
        }
        const double total = storedNumber(QStringLiteral("SELECT total FROM pedidos"));
        QTest::keyClick(m_window.get(), Qt::Key_F6);
        retype(edit("ePago"), models_money(total));
        m_prompt->answer(ui::Answer::Yes);
        QTest::mouseClick(button("Button2"), Qt::LeftButton);
        QCOMPARE(m_prompt->texts().last(), QStringLiteral("Comanda Fechada com sucesso!"));
        QCOMPARE(storedNumber(QStringLiteral("SELECT troco FROM pedidos")), 0.0);
        QCOMPARE(totalGap(1), 0);
    }

private:
    static QString models_money(double value) {
        return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', 2);
    }
};

QTEST_MAIN(TestComandaTerminals)
#include "test_comanda_terminals.moc"
