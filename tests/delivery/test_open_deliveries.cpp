// The open deliveries ("Pedidos em Aberto") through its widgets, with the
// prompt scripted, on an SQLite file or, built with
// VELKORA_DELIVERY_ON_POSTGRES, on the PostgreSQL test server; another
// terminal is a process of its own (delivery_worker).
#include "../data/test_server.h"
#include "data/dataset.h"
#include "delivery/open_deliveries_window.h"
#include "delivery_fixture.h"
#include "models/dataset_model.h"
#include "support/window_typing.h"
#include "ui/scripted_prompt.h"

#include <QAbstractItemModelTester>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace velkora;
using delivery::OpenDeliveriesWindow;

namespace {
// The exact text the scripted prompt records for the confirm question, a title and the question
// joined by a newline. confirm() compares the prompt's texts with it, so a change to the window's
// wording must be made here too.
const QString kConfirm = QStringLiteral("ATENÇÃO\nConfirma a Entrega ?");
const QString kCancel = QStringLiteral("ATENÇÃO\nCancela o Pedido ?");
} // namespace

// A Qt Test class. Each private slot is a test. init() runs before each test or data row and
// cleanup() after it, so every test starts with a fresh fixture, prompt, window and model testers.
class TestOpenDeliveries : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::DeliveryFixture> m_fx;
    // Holds the scripted answers and records every prompt shown. m_scope installs it by reference
    // for as long as the scope lives, so cleanup() must reset m_scope before m_prompt.
    std::unique_ptr<ui::ScriptedPrompt> m_prompt;
    std::unique_ptr<ui::ScopedPrompt> m_scope;
    std::unique_ptr<OpenDeliveriesWindow> m_window;
    // One tester for the orders grid's model and one for the lines grid's model. They check the
    // models' signals and invariants while the tests drive the window. cleanup() destroys them
    // before the window that owns the models.
    std::unique_ptr<QAbstractItemModelTester> m_testers[2];
    QString m_where; // the database, as the other terminal is told it

    // Builds the window on the fixture's database and shows it. It waits until the window is
    // exposed so that clicks and visualRect() hit real geometry. Tests seed first and open
    // afterwards, because the window loads its lists when it is built.
    void open() {
        m_window = std::make_unique<OpenDeliveriesWindow>(m_fx->db());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The testers are attached only after the window is shown. From then on they watch every
        // later change: a selection, the refresh after a confirm or cancel, or the refresh after a
        // refusal.
        m_testers[0] = std::make_unique<QAbstractItemModelTester>(grid("grdPedidos")->model());
        m_testers[1] = std::make_unique<QAbstractItemModelTester>(grid("grdProdutos")->model());
    }
    template <typename T> T* child(const char* name) {
        return testing::namedChild<T>(m_window.get(), name);
    }
    QTableView* grid(const char* name) { return child<QTableView>(name); }
    QPushButton* button(const char* name) { return child<QPushButton>(name); }
    // Reads a cell through the model's display role, so the comparisons see the text as the grid
    // formats it, such as "52,00" for a total of 52 or "0,5" for a quantity.
    QString cell(const char* gridName, int row, int column) {
        QAbstractItemModel* model = grid(gridName)->model();
        return model->data(model->index(row, column)).toString();
    }
    // Moves the current index to column 0 of the given row. The lines grid follows the current
    // order, which is how listsTheOpenDeliveries switches from order 5's three lines to order 6's
    // one.
    void selectRow(int row) {
        QTableView* g = grid("grdPedidos");
        g->setCurrentIndex(g->model()->index(row, 0));
    }

    // Two open deliveries with lines, a comanda and a closed delivery;
    // products 1 and 2 control their stock (10 each).
    void seed() {
        m_fx->addProduct(1, QStringLiteral("REFRIGERANTE"), 6);
        m_fx->addProduct(2, QStringLiteral("CALABRESA"), 34);
        // Both stocks start at 10. This is the baseline every stock comparison is measured from:
        // 10 means untouched.
        m_fx->setStock(1, 10);
        m_fx->setStock(2, 10);
        testing::seedOrders(m_fx->db(), {1, 1});
        m_fx->addDelivery(5, QStringLiteral("ANA"), QStringLiteral("3333-1111"), 52);
        // Order 5 has three lines. Product 1 appears in two of them, with quantities 2 and 1, and
        // product 2 in one, with quantity 0.5. Their totals, 12 + 6 + 34, add up to the order's
        // total of 52. Confirming therefore takes product 1 from 10 to 7 and product 2 from 10 to
        // 9.5.
        m_fx->addLine(5, 1, 2, 6, 12);
        m_fx->addLine(5, 1, 1, 6, 6);
        m_fx->addLine(5, 2, 0.5, 34, 34);
        m_fx->addDelivery(6, QStringLiteral("BRUNO"), QStringLiteral("3333-2222"), 34);
        m_fx->addLine(6, 2, 1, 34, 34);
        // Order 7 is already closed ("SIM"), so the open list shows only orders 5 and 6.
        m_fx->addDelivery(7, QStringLiteral("CARLA"), QStringLiteral("3333-3333"), 10,
                          QStringLiteral("SIM"));
    }
    double stock(int product) {
        return m_fx->number(
            QStringLiteral("SELECT estoque FROM produtos WHERE codigo = %1").arg(product));
    }
    QString closed(int order) {
        return m_fx
            ->value(QStringLiteral("SELECT fechado FROM pedidos WHERE codigo = %1").arg(order))
            .toString();
    }

    // Another terminal ends order `code`; its exit code and what it said.
    std::pair<int, QByteArray> otherTerminal(const QString& mode, int code) {
        // Runs the worker as a separate process with the mode, the database location and the order
        // code. It waits up to 30 s for the start and 60 s for the end. If either wait fails, it
        // returns -1 with the process's error text, so QVERIFY2 prints why. Otherwise it returns
        // the worker's stdout followed by its stderr.
        QProcess other;
        other.start(QStringLiteral(DELIVERY_WORKER), {mode, m_where, QString::number(code)});
        if (!other.waitForStarted(30000) || !other.waitForFinished(60000))
            return {-1, other.errorString().toUtf8()};
        return {other.exitCode(), other.readAllStandardOutput() + other.readAllStandardError()};
    }

    // Makes the store fail when product 2's stock is written.
    void failOnProduct2() {
#ifdef VELKORA_DELIVERY_ON_POSTGRES
        // PostgreSQL needs a trigger function that raises the error. The trigger below calls it
        // only for rows whose code is 2, so updates to product 1 still succeed. Any such update
        // made earlier in the same confirmation must then be undone for
        // failureHalfWayWritesNothing to pass.
        m_fx->exec(QStringLiteral(
            "CREATE FUNCTION falha() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'disco cheio'; "
            "END $$ LANGUAGE plpgsql"));
        m_fx->exec(QStringLiteral("CREATE TRIGGER falha BEFORE UPDATE ON produtos FOR EACH ROW "
                                  "WHEN (NEW.codigo = 2) EXECUTE FUNCTION falha()"));
#else
        // SQLite's version of the same trigger. RAISE(ABORT) stops the statement with the message
        // 'disco cheio' only when product 2's row is updated.
        m_fx->exec(QStringLiteral("CREATE TRIGGER falha BEFORE UPDATE ON produtos WHEN "
                                  "NEW.codigo = 2 BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
#endif
    }

private slots:
    void init() {
#ifdef VELKORA_DELIVERY_ON_POSTGRES
        // With no server configured, the PostgreSQL build skips each test rather than failing it.
        // emptyServer() returns an error text, which is empty on success.
        if (!data::test::serverConfig())
            QSKIP("VELKORA_TEST_PG names no PostgreSQL server");
        const QString error = data::test::emptyServer();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_fx = std::make_unique<testing::DeliveryFixture>(data::test::serverConfig());
        m_where = QStringLiteral("--server");
#else
        m_fx = std::make_unique<testing::DeliveryFixture>();
        // The worker opens the same SQLite file as the fixture. Both terminals therefore share one
        // database, just as they share the server in the PostgreSQL build.
        m_where = m_fx->folder() + QStringLiteral("/velkora.db");
#endif
        m_prompt = std::make_unique<ui::ScriptedPrompt>();
        m_scope = std::make_unique<ui::ScopedPrompt>(*m_prompt);
    }
    // Teardown order matters. The testers go before the window whose models they watch. The window
    // goes before the prompt check, so a prompt raised while it closes is still caught and fails
    // the test, listing every text shown. The scope goes before the prompt it refers to, and the
    // fixture goes last.
    void cleanup() {
        for (auto& tester : m_testers)
            tester.reset();
        m_window.reset();
        QVERIFY2(!m_prompt->hasUnexpected(),
                 qPrintable(m_prompt->texts().join(QLatin1String(" | "))));
        m_scope.reset();
        m_prompt.reset();
        m_fx.reset();
    }

    // The open deliveries only, with their columns; the selected order's
    // lines beside them.
    void listsTheOpenDeliveries() {
        seed();
        open();
        QCOMPARE(m_window->objectName(), QStringLiteral("TfrmConPedidos"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Pedidos em Aberto"));
        QCOMPARE(button("btnConfirma")->text(), QStringLiteral("Confirma Entrega"));
        QCOMPARE(button("btnCancela")->text(), QStringLiteral("Cancela o Pedido"));
        QAbstractItemModel* orders = grid("grdPedidos")->model();
        // Two rows, for orders 5 and 6. Closed order 7 is not listed.
        QCOMPARE(orders->rowCount(), 2);
        QStringList titles;
        for (int c = 0; c < orders->columnCount(); ++c)
            titles << orders->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Nome", "Fone", "Total", "Entregador"}));
        QCOMPARE(cell("grdPedidos", 0, 0), QStringLiteral("ANA"));
        QCOMPARE(cell("grdPedidos", 0, 2), QStringLiteral("52,00"));
        QCOMPARE(cell("grdPedidos", 1, 1), QStringLiteral("3333-2222"));
        QAbstractItemModel* items = grid("grdProdutos")->model();
        // With no selection made, the lines grid already shows the first order's three lines. Row
        // 2 is the half unit of product 2.
        QCOMPARE(items->rowCount(), 3);
        QCOMPARE(cell("grdProdutos", 2, 1), QStringLiteral("0,5"));
        // Selecting order 6 reloads the lines grid with its single line.
        selectRow(1);
        QCOMPARE(items->rowCount(), 1);
        QCOMPARE(cell("grdProdutos", 0, 0), QStringLiteral("PRODUTO 2"));
    }

    // Confirmed: stock lowered by each line (2 + 1 = 3, the half pizza by
    // 0,5), the order closed and gone from the list, the delivery window
    // told. Answered No: nothing written.
    void confirm_data() {
        QTest::addColumn<bool>("yes");
        // Each data row runs confirm() once, answering Yes or No to the question.
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void confirm() {
        QFETCH(bool, yes);
        seed();
        open();
        QSignalSpy told(m_window.get(), &OpenDeliveriesWindow::deliveryConfirmed);
        // The answer is queued before the click, because the window asks while the click is being
        // handled.
        m_prompt->answer(yes ? ui::Answer::Yes : ui::Answer::No);
        QTest::mouseClick(button("btnConfirma"), Qt::LeftButton);
        QCOMPARE(m_prompt->texts(), QStringList{kConfirm});
        QCOMPARE(m_prompt->records().first().icon, ui::Icon::Warning);
        // With Yes, product 1 loses 2 + 1 and goes from 10 to 7, and product 2 loses 0.5 and goes
        // from 10 to 9.5. With No, both stay at 10.
        QCOMPARE(stock(1), yes ? 7.0 : 10.0);
        QCOMPARE(stock(2), yes ? 9.5 : 10.0);
        QCOMPARE(closed(5), yes ? QStringLiteral("SIM") : QStringLiteral("NAO"));
        // Confirming closes the order but leaves its stored total of 52 unchanged.
        QCOMPARE(m_fx->number(QStringLiteral("SELECT total FROM pedidos WHERE codigo = 5")), 52.0);
        QCOMPARE(grid("grdPedidos")->model()->rowCount(), yes ? 1 : 2);
        QCOMPARE(told.size(), yes ? 1 : 0);
        if (yes) {
            // The signal's first argument is the confirmed order's code, read here as a double.
            QCOMPARE(told.first().first().toDouble(), 5.0);
            // Order 5 has left the list, so BRUNO's order 6 moves up to row 0.
            QCOMPARE(cell("grdPedidos", 0, 0), QStringLiteral("BRUNO"));
        }
    }

    // Cancelled: the order and its lines deleted in one step, stock as it was.
    void cancel() {
        seed();
        open();
        m_prompt->answer(ui::Answer::Yes);
        QTest::mouseClick(button("btnCancela"), Qt::LeftButton);
        QCOMPARE(m_prompt->texts(), QStringList{kCancel});
        QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM pedidos WHERE codigo = 5")), 0);
        QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM prodpedidos WHERE codigo = 5")),
                 0);
        // The only line left is order 6's. Cancelling removed all three of order 5's lines and no
        // other order's.
        QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM prodpedidos")), 1); // order 6's
        // Cancelling never touched the stock, so both products still read the seeded 10.
        QCOMPARE(stock(1), 10.0);
        QCOMPARE(stock(2), 10.0);
        QCOMPARE(grid("grdPedidos")->model()->rowCount(), 1);
    }

    // With no open delivery the buttons are off, nothing is asked or
    // written, and a double click shows no details.
    void emptyList() {
        testing::seedOrders(m_fx->db(), {1, 2});
        open();
        QVERIFY(!button("btnConfirma")->isEnabled());
        QVERIFY(!button("btnCancela")->isEnabled());
        // Calling the slots directly gets past the disabled buttons. The methods themselves must
        // therefore do nothing when no order is listed: no prompt and no write.
        m_window->confirmDelivery();
        m_window->cancelOrder();
        m_window->showDetails();
        QVERIFY(m_prompt->records().isEmpty());
        QVERIFY(!child<QFrame>("pnlDetalhes")->isVisible());
        // The rows testing::seedOrders wrote are still open. None was closed or deleted by the
        // three calls.
        QCOMPARE(m_fx->count(QStringLiteral("SELECT COUNT(*) FROM pedidos WHERE fechado = 'NAO'")),
                 2);
    }

    // A double click shows the selected order's details; "Sair" hides them.
    void details() {
        seed();
        // Gives order 6 an address, district and time, so every details field has a value to
        // check.
        m_fx->exec(QStringLiteral("UPDATE pedidos SET endereco = 'RUA B, 10', bairro = 'CENTRO', "
                                  "hora = '19:45:00' WHERE codigo = 6"));
        open();
        selectRow(1);
        QTableView* g = grid("grdPedidos");
        const QRect cellRect = g->visualRect(g->model()->index(1, 0));
        // A single press on the cell first, as a user's would come, then the double click.
        // QTRY_VERIFY below keeps polling until the panel appears.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellRect.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cellRect.center());
        QTRY_VERIFY(child<QFrame>("pnlDetalhes")->isVisible());
        QCOMPARE(child<QLineEdit>("edNome")->text(), QStringLiteral("BRUNO"));
        QCOMPARE(child<QLineEdit>("edEndereco")->text(), QStringLiteral("RUA B, 10"));
        QCOMPARE(child<QLineEdit>("edBairro")->text(), QStringLiteral("CENTRO"));
        // Only the start is compared, because the time may be shown with its seconds.
        QVERIFY(child<QLineEdit>("edHora")->text().startsWith(QStringLiteral("19:45")));
        QVERIFY(child<QLineEdit>("edNome")->isReadOnly());
        QTest::mouseClick(button("btnSair"), Qt::LeftButton);
        QVERIFY(!child<QFrame>("pnlDetalhes")->isVisible());
    }

    // The store fails half-way (when the second product's stock is
    // written): the message says so and every row is as it was, the first
    // product's stock and the open order included.
    void failureHalfWayWritesNothing() {
        seed();
        failOnProduct2();
        open();
        m_prompt->answer(ui::Answer::Yes);
        QTest::mouseClick(button("btnConfirma"), Qt::LeftButton);
        // Two prompts: the confirm question, then the error message.
        QCOMPARE(m_prompt->records().size(), 2);
        QCOMPARE(m_prompt->records().last().icon, ui::Icon::Error);
        // Every value equals the seed. The product 1 update that had succeeded before the failure
        // has been rolled back along with the rest.
        QCOMPARE(stock(1), 10.0);
        QCOMPARE(stock(2), 10.0);
        QCOMPARE(closed(5), QStringLiteral("NAO"));
        QCOMPARE(grid("grdPedidos")->model()->rowCount(), 2);
    }

    // The window shows order 5; another terminal confirms (or cancels) it
    // first. Confirming here is refused and said; stock is lowered once.
    void endedAtAnotherTerminal_data() {
        QTest::addColumn<QString>("other");
        // Product 1's stock after both terminals have acted. A confirm at the other terminal
        // lowers it once, from 10 to 7. A cancel there leaves it at 10.
        QTest::addColumn<double>("stockAfter");
        QTest::newRow("confirmed there") << "confirm" << 7.0;
        QTest::newRow("cancelled there") << "cancel" << 10.0;
    }
    void endedAtAnotherTerminal() {
        QFETCH(QString, other);
        QFETCH(double, stockAfter);
        seed();
        open();
        // The worker ends order 5 after the window has loaded it. The window still shows order 5
        // when Confirm is clicked.
        const auto [exitCode, said] = otherTerminal(other, 5);
        QVERIFY2(exitCode == 0, said.constData());
        QSignalSpy told(m_window.get(), &OpenDeliveriesWindow::deliveryConfirmed);
        m_prompt->answer(ui::Answer::Yes);
        QTest::mouseClick(button("btnConfirma"), Qt::LeftButton);
        QCOMPARE(m_prompt->texts().last(),
                 QStringLiteral("O pedido 5 foi confirmado ou cancelado em outro terminal. "
                                "Nada foi gravado."));
        // The refused confirmation emits no deliveryConfirmed. Product 1's stock is exactly what
        // the other terminal left, so it was not lowered a second time here.
        QCOMPARE(told.size(), 0);
        QCOMPARE(stock(1), stockAfter);
        // After the refusal the window reloads its list, and order 5 is gone from it whether it
        // was closed or deleted.
        QCOMPARE(grid("grdPedidos")->model()->rowCount(), 1);
        QCOMPARE(cell("grdPedidos", 0, 0), QStringLiteral("BRUNO"));
    }

    // Two terminals confirm the same order at the same moment: one closes
    // it, the other is refused; the stock is lowered once.
    void twoTerminalsConfirmAtOnce() {
        seed();
        // Both workers are started before either is waited on, so their confirmations of order 5
        // overlap.
        QProcess others[2];
        for (QProcess& other : others)
            other.start(QStringLiteral(DELIVERY_WORKER),
                        {QStringLiteral("confirm"), m_where, QStringLiteral("5")});
        int confirmed = 0;
        int refused = 0;
        for (QProcess& other : others) {
            QVERIFY(other.waitForFinished(60000));
            const QByteArray said = other.readAllStandardOutput() + other.readAllStandardError();
            if (other.exitCode() == 0) {
                ++confirmed;
            } else {
                // A loser that exits with a non-zero code must say "outro terminal". Otherwise the
                // test prints its whole output.
                QVERIFY2(said.contains("outro terminal"), said.constData());
                ++refused;
            }
        }
        QCOMPARE(confirmed, 1);
        QCOMPARE(refused, 1);
        // The stocks show a single confirmation: product 1 is 10 − 3 = 7 and product 2 is 10 − 0.5
        // = 9.5.
        QCOMPARE(stock(1), 7.0);
        QCOMPARE(stock(2), 9.5);
        QCOMPARE(closed(5), QStringLiteral("SIM"));
    }
};

// Creates the QApplication the widgets need and runs every private slot as a test.
QTEST_MAIN(TestOpenDeliveries)
#include "test_open_deliveries.moc"
