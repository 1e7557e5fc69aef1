/*
 * Drives ComandaWindow with keys, clicks and queued prompt answers, then checks both the widgets
 * and the rows stored in pedidos, prodpedidos, produtos and sabores_temp. Before each slot, init
 * starts a session and seeds five products and a waiter; after it, cleanup ends that session. The
 * open helper builds the window and runs its queued first-open step before any typing. Answers are
 * queued on m_prompt before the action that asks, and its texts and records are read afterwards to
 * see what was shown. Inherited helpers such as newComanda, typeCode, retype, edit, button and
 * child carry the rest of the input.
 */
#include "comanda_window_test.h"
#include "data/dataset.h"
#include "service/comanda_window.h"
#include "service/pizza_assembly_panel.h"
#include "service/product_search_dialog.h"
#include "service_fixture.h"
#include "ui/scripted_prompt.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace velkora;
using data::Dataset;
using service::ComandaWindow;

// The comanda window on a real SQLite file, driven with keys and clicks on
// the offscreen platform; the prompt seam answers the questions.
class TestComandaWindow : public testing::ComandaWindowTest {
    Q_OBJECT

    QVariant stored(const QString& sql) { return m_fx->value(sql); }

    // Builds a new window for each call and sets the new-comanda status before show. The default
    // status is empty; newComandaFromTheSalePanel passes "A" and expects the first-open step to
    // ask about a new comanda and then move the status to "F".
    void open(const QString& status = QString()) {
        m_window = std::make_unique<ComandaWindow>();
        // The tester is parented to the window, so it is destroyed along with it. With QtTest
        // reporting, any breach of the item-model rules by the grid's model fails the running
        // test.
        new QAbstractItemModelTester(child<QTableView>("wwDBGrid1")->model(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     m_window.get());
        // This must come before show, because the show event is what queues the step that acts on
        // this status.
        m_window->setNewComandaStatus(status);
        m_window->show();
        m_window->activateWindow();
        // Key clicks sent later go to the active window, so the window has to be active before any
        // test types.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The window's first-open step (a new comanda or the table menu) is
        // queued by its show event: run it before the test types.
        QCoreApplication::sendPostedEvents();
        // sendPostedEvents delivers the queued first-open step; processEvents then handles any
        // events that the step itself raised.
        QCoreApplication::processEvents();
    }
    // Counts the lines of every comanda together. The tests that use it hold a single comanda, so
    // it reads as that comanda's line count.
    int itemCount() { return stored(QStringLiteral("SELECT count(*) FROM prodpedidos")).toInt(); }
    // Chooses a flavour in the assembly panel, types its price over when
    // given, and saves it with Enter.
    static void pickFlavour(service::PizzaAssemblyPanel* panel, const QString& name,
                            const QString& typedPrice = QString()) {
        // setEditText fills the box as typing would. Tab then moves to the price box, and QTRY
        // waits because the focus change may arrive later.
        panel->flavourBox()->setEditText(name);
        QTest::keyClick(panel->flavourBox(), Qt::Key_Tab);
        QTRY_VERIFY(panel->priceBox()->hasFocus());
        // An empty typedPrice keeps whatever price the panel shows for the chosen flavour.
        if (!typedPrice.isEmpty())
            retype(panel->priceBox(), typedPrice);
        // Enter on the price saves the flavour into the panel's scratch list. Focus returning to
        // the flavour box shows that the save finished, so the next pick can start.
        QTest::keyClick(panel->priceBox(), Qt::Key_Return);
        QTRY_VERIFY(panel->flavourBox()->hasFocus());
    }

private slots:
    // Arguments are code, name, price and group; product 7 stores grupo 3, as addingByCode checks.
    // Tests that need stock control or seeded comandas add them themselves.
    void init() {
        startSession();
        m_fx->addProduct(7, QStringLiteral("REFRIGERANTE"), 6.5, 3);
        m_fx->addProduct(25, QStringLiteral("PRATO FEITO"), 25, 2);
        m_fx->addProduct(101, QStringLiteral("PIZZA MUSSARELA"), 30, 5);
        m_fx->addProduct(102, QStringLiteral("PIZZA CALABRESA"), 36, 5);
        m_fx->addProduct(103, QStringLiteral("PIZZA PORTUGUESA"), 32, 5);
        m_fx->addWaiter(1, QStringLiteral("JOAO"));
    }
    // Ends the session after every slot, so the next init starts its own.
    void cleanup() { endSession(); }

    // F6, the change as "PAGO" is typed, the refusal below the total, the
    // means of payment and the closing that ends the window.
    void paymentPanelClosesTheComanda() {
        // Only product 25 controls stock here. Its 10 units drop to 9 for the one plate closed
        // below.
        m_fx->exec(QStringLiteral("UPDATE produtos SET controlaestoque = 1, estoque = 10 "
                                  "WHERE codigo = 25"));
        open();
        newComanda();
        typeCode(QStringLiteral("25"));
        // Two soft drinks at 6,50 each, added to the plate at 25.
        typeCode(QStringLiteral("7"), QStringLiteral("02"));
        auto* panel = child<QFrame>("pnlPgto");
        QVERIFY(!panel->isVisible());
        QTest::keyClick(m_window.get(), Qt::Key_F6);
        QVERIFY(panel->isVisible());
        // 25 + 2 × 6,50 = 38,00, shown with the Brazilian decimal comma.
        QCOMPARE(edit("eTotal")->text(), QStringLiteral("38,00"));
        QCOMPARE(edit("ePago")->text(), QStringLiteral("0,00"));
        QCOMPARE(edit("eTroco")->text(), QStringLiteral("0,00"));
        // The panel opens with the focus on PAGO, so the amount can be typed at once.
        QCOMPARE(QApplication::focusWidget(), edit("ePago"));

        retype(edit("ePago"), QStringLiteral("40"));
        // The change follows each edit of PAGO. 40 − 38 gives 2,00; next, 30,5 − 38 gives −7,50;
        // an empty PAGO counts as nothing paid and shows 0,00, not −38,00.
        QCOMPARE(edit("eTroco")->text(), QStringLiteral("2,00"));
        retype(edit("ePago"), QStringLiteral("30,5"));
        QCOMPARE(edit("eTroco")->text(), QStringLiteral("-7,50"));
        retype(edit("ePago"), QString());
        QCOMPARE(edit("eTroco")->text(), QStringLiteral("0,00"));
        retype(edit("ePago"), QStringLiteral("30,5"));

        // Yes is queued in case the closing question is asked. The refusal checked next must then
        // come from the amount check, with the comanda still open.
        m_prompt->answer(ui::Answer::Yes);
        QTest::mouseClick(button("Button2"), Qt::LeftButton);
        QCOMPARE(m_prompt->texts().last(),
                 QStringLiteral("O valor não pode ser inferior ao valor total da comanda !"));
        QVERIFY(panel->isVisible());
        QCOMPARE(stored(QStringLiteral("SELECT fechado FROM pedidos")).toString(),
                 QStringLiteral("NAO"));

        // Enter leaves "PAGO" for the means of payment without closing
        retype(edit("ePago"), QStringLiteral("50,00"));
        QTest::keyClick(edit("ePago"), Qt::Key_Return);
        // Enter moves the focus to one of the radio buttons inside RadioPagamentos, so that group
        // is the focused widget's parent.
        QCOMPARE(QApplication::focusWidget()->parent(), child<QWidget>("RadioPagamentos"));
        const QString question = QStringLiteral("ATENÇÃO\nDeseja realmente fechar esta comanda ?");
        // Exactly one closing question has been shown so far. If Enter had asked it again, the
        // count would be two.
        QCOMPARE(m_prompt->texts().count(question), 1);
        // Picks the CARTAO CREDITO radio; the closed row must then store that same text in
        // forpagamento.
        for (QRadioButton* r : child<QWidget>("RadioPagamentos")->findChildren<QRadioButton*>())
            if (r->text() == QLatin1String("CARTAO CREDITO"))
                r->click();

        // No leaves the comanda open, even though 50,00 covers the 38,00 due.
        m_prompt->answer(ui::Answer::No);
        QTest::mouseClick(button("Button2"), Qt::LeftButton);
        QCOMPARE(m_prompt->texts().last(), question);
        QCOMPARE(stored(QStringLiteral("SELECT fechado FROM pedidos")).toString(),
                 QStringLiteral("NAO"));

        m_prompt->answer(ui::Answer::Yes);
        QTest::mouseClick(button("Button2"), Qt::LeftButton);
        QCOMPARE(m_prompt->texts().last(), QStringLiteral("Comanda Fechada com sucesso!"));
        // A successful closing hides the window.
        QVERIFY(!m_window->isVisible());
        // The row stores pago 50 and troco 12, which is 50 − 38. SQLite prints these REAL values
        // as 50.0 and 12.0 inside the concatenation.
        QCOMPARE(stored(QStringLiteral("SELECT fechado || '|' || pago || '|' || troco || '|' || "
                                       "forpagamento FROM pedidos"))
                     .toString(),
                 QStringLiteral("SIM|50.0|12.0|CARTAO CREDITO"));
        QCOMPARE(
            stored(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = 25")).toDouble(),
            9.0);
    }

    // The exact total closes, with each of the eight means of payment in the
    // panel's order stored as itself; one cent short is refused.
    void paymentPanelExactAmountAndMeans_data() {
        QTest::addColumn<QString>("paid");
        QTest::addColumn<int>("means");
        // Expected is the forpagamento text that must be stored.
        QTest::addColumn<QString>("expected"); // empty: refused
        const QStringList names{"DINHEIRO",      "CHEQUE A VISTA", "CHEQUE PRE", "CARTAO CREDITO",
                                "CARTAO DEBITO", "TICKET",         "A PRAZO",    "OUTROS"};
        // Adds one row per means, named "exact, <name>". Paying 38,00 with the radio at index i
        // must store names[i], so this list has to follow the panel's button order.
        for (int i = 0; i < names.size(); ++i)
            QTest::addRow("exact, %s", qPrintable(names.at(i))) << "38,00" << i << names.at(i);
        // Pays 37,99 with the radio at index 3 (CARTAO CREDITO). This must be refused, so expected
        // stays empty.
        QTest::newRow("one cent short") << "37,99" << 3 << QString();
    }
    void paymentPanelExactAmountAndMeans() {
        QFETCH(QString, paid);
        QFETCH(int, means);
        QFETCH(QString, expected);
        open();
        newComanda();
        typeCode(QStringLiteral("25"));
        typeCode(QStringLiteral("7"), QStringLiteral("02"));
        QTest::keyClick(m_window.get(), Qt::Key_F6);
        QCOMPARE(edit("eTotal")->text(), QStringLiteral("38,00"));
        retype(edit("ePago"), paid);
        const auto radios = child<QWidget>("RadioPagamentos")->findChildren<QRadioButton*>();
        // The group's radios come back in child order, which the names list above mirrors. There
        // are eight of them.
        QCOMPARE(radios.size(), 8);
        radios.at(means)->click();
        m_prompt->answer(ui::Answer::Yes);
        QTest::mouseClick(button("Button2"), Qt::LeftButton);
        // quote() prints NULL for a pago or troco never written, which keeps it apart from a
        // stored zero.
        const QString closed = stored(QStringLiteral("SELECT fechado || '|' || quote(pago) || '|' "
                                                     "|| quote(troco) || '|' || forpagamento "
                                                     "FROM pedidos"))
                                   .toString();
        if (expected.isEmpty()) {
            QCOMPARE(m_prompt->texts().last(),
                     QStringLiteral("O valor não pode ser inferior ao valor total da comanda !"));
            QVERIFY(child<QFrame>("pnlPgto")->isVisible());
            // A refusal writes nothing. pago and troco stay NULL, and forpagamento keeps DINHEIRO,
            // the value stored when the comanda opened, even though another radio was clicked.
            QCOMPARE(closed, QStringLiteral("NAO|NULL|NULL|DINHEIRO"));
            return;
        }
        QCOMPARE(m_prompt->texts().last(), QStringLiteral("Comanda Fechada com sucesso!"));
        // 38 paid for 38 due leaves troco at 0.0.
        QCOMPARE(closed, QStringLiteral("SIM|38.0|0.0|") + expected);
    }

    // Two comandas; the one being paid is closed at another terminal before
    // "Confirma": refused, the panel closes with it, and the other comanda,
    // now current, stays open and unpaid.
    void paymentForAComandaClosedElsewhere() {
        open();
        newComanda();
        typeCode(QStringLiteral("25"));
        // A second comanda becomes current; the payment panel below is for this one, with one soft
        // drink.
        newComanda();
        typeCode(QStringLiteral("7"));
        QTest::keyClick(m_window.get(), Qt::Key_F6);
        QVERIFY(child<QFrame>("pnlPgto")->isVisible());
        // Reads the code of the comanda being paid before another connection closes it behind the
        // window.
        const double paying = m_window->comandas().asDouble(QStringLiteral("Codigo"));
        {
            // A second connection named terminal2, on the same SQLite file, acts as another
            // terminal. The block limits it to the one update, which finishes before the payment.
            data::Database otherTerminal(
                testing::sqliteConfig(m_fx->folder() + QStringLiteral("/velkora.db")),
                QStringLiteral("terminal2"));
            QSqlQuery close(otherTerminal.sql());
            // Closes the comanda being paid and marks it paid with 6.5, its single soft drink.
            QVERIFY(close.exec(
                QStringLiteral("UPDATE pedidos SET fechado = 'SIM', pago = 6.5 WHERE codigo = %1")
                    .arg(paying)));
        }
        retype(edit("ePago"), QStringLiteral("100"));
        m_prompt->answer(ui::Answer::Yes);
        // Yes answers the closing question; Ok acknowledges the message about the other terminal.
        m_prompt->answer(ui::Answer::Ok);
        QTest::mouseClick(button("Button2"), Qt::LeftButton);
        QVERIFY2(m_prompt->texts().last().contains(QStringLiteral("outro terminal")),
                 qPrintable(m_prompt->texts().last()));
        QVERIFY(!child<QFrame>("pnlPgto")->isVisible());
        QVERIFY(m_window->isVisible());
        // Comanda 1 stays open and unpaid. Comanda 2 keeps what the other terminal wrote, not the
        // 100 typed here. CAST prints the codes as whole numbers.
        QCOMPARE(
            stored(QStringLiteral(
                       "SELECT group_concat(CAST(codigo AS INTEGER) || ':' || fechado || ':' || "
                       "quote(pago), ' ') FROM (SELECT * FROM pedidos ORDER BY "
                       "codigo)"))
                .toString(),
            QStringLiteral("1:NAO:NULL 2:SIM:6.5"));
    }

    // With no comanda, the close button only shows the F5 message and the panel stays hidden. With
    // a comanda, Button5 hides the panel again and writes nothing, so pago stays NULL.
    void paymentPanelCancelsOrHasNothingToClose() {
        open();
        QTest::mouseClick(button("btnFechaComanda"), Qt::LeftButton);
        QCOMPARE(m_prompt->texts().last(),
                 QStringLiteral(
                     "Prezado Operador:\nComanda não aberta para abrir uma Nova Tecle (F5)!"));
        QVERIFY(!child<QFrame>("pnlPgto")->isVisible());

        newComanda();
        typeCode(QStringLiteral("25"));
        QTest::mouseClick(button("btnFechaComanda"), Qt::LeftButton);
        QVERIFY(child<QFrame>("pnlPgto")->isVisible());
        retype(edit("ePago"), QStringLiteral("100"));
        QTest::mouseClick(button("Button5"), Qt::LeftButton);
        QVERIFY(!child<QFrame>("pnlPgto")->isVisible());
        QVERIFY(m_window->isVisible());
        QCOMPARE(
            stored(QStringLiteral("SELECT fechado || '|' || quote(pago) FROM pedidos")).toString(),
            QStringLiteral("NAO|NULL"));
    }

    // Checks object names, captions and default field contents. It then checks that a window with
    // no comanda hides its panels and stores nothing.
    void layoutNamesAndCaptions() {
        open();
        QCOMPARE(m_window->objectName(), QStringLiteral("TfrmBalcao"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Venda Balcão / Mesas"));
        QCOMPARE(edit("mskQuantidade")->text(), QStringLiteral("01"));
        QCOMPARE(edit("fldPrecoUnitario")->text(), QStringLiteral("0,00"));
        // The code field accepts at most 13 characters.
        QCOMPARE(edit("mskCodigo")->maxLength(), 13);
        QCOMPARE(edit("edQtde")->text(), QStringLiteral("1"));
        // Table numbers use three digits with leading zeros, so the item at index 60 reads 060.
        QCOMPARE(child<QComboBox>("dblMesa")->itemText(60), QStringLiteral("060"));
        QCOMPARE(child<QComboBox>("dblMesa")->maxVisibleItems(), 8);
        QCOMPARE(button("btnnovacomanda")->text(), QStringLiteral("Nova Comanda (F5)"));
        auto* grid = child<QTableView>("wwDBGrid1");
        const QStringList titles{"Produto", "Valor", "Qtde", "SubTotal", "Imprime"};
        for (int c = 0; c < titles.size(); ++c)
            QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), titles.at(c));
        // no comanda at all: the header panel stays hidden, nothing is written
        QVERIFY(!child<QFrame>("Panel6")->isVisible());
        QVERIFY(!child<QFrame>("Panpesquisa")->isVisible());
        const auto* pizza = m_window->findChild<service::PizzaAssemblyPanel*>();
        QVERIFY(!pizza || !pizza->isVisible());
        // Recalculating with nothing open must not create a pedidos row.
        m_window->recalculate();
        QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM pedidos")).toInt(), 0);
    }

    // Comandas are seeded first, so the number the window picks can be checked against the ones
    // already taken.
    void newComandaFromTheSalePanel() {
        testing::seedOrders(m_fx->db(), {1, 2});
        testing::seedOrders(m_fx->db(), {5, 1});
        // Yes is queued for the question that the first-open step asks when the status is "A".
        m_prompt->answer(ui::Answer::Yes);
        open(QStringLiteral("A"));
        // QTRY is needed because that step runs from the event loop, after open returns.
        QTRY_COMPARE(m_window->newComandaStatus(), QStringLiteral("F"));
        QCOMPARE(m_prompt->records().first().text,
                 QStringLiteral("CONFIRMAÇÃO!\nDeseja abrir uma nova comanda ?"));
        // With the seeded comandas present, the new one is numbered 4. It opens for CONSUMIDOR,
        // paid in DINHEIRO.
        QCOMPARE(m_window->comandas().asDouble(QStringLiteral("Codigo")), 4.0);
        QCOMPARE(child<QLabel>("DBText1")->text(), QStringLiteral("4"));
        QCOMPARE(edit("EditNomeCliente")->text(), QStringLiteral("CONSUMIDOR"));
        QCOMPARE(
            stored(QStringLiteral("SELECT forpagamento FROM pedidos WHERE codigo = 4")).toString(),
            QStringLiteral("DINHEIRO"));
        QVERIFY(child<QFrame>("Panel6")->isVisible());
        // A fresh comanda is still being edited. "Grava Comanda" is enabled, and a second "Nova
        // Comanda" is not.
        QVERIFY(edit("mskCodigo")->hasFocus());
        QVERIFY(button("btngravacomanda")->isEnabled());
        QVERIFY(!button("btnnovacomanda")->isEnabled());

        // F12 is refused while the header is unsaved (a name typed);
        // "Grava Comanda" saves it
        retype(edit("EditNomeCliente"), QStringLiteral("ANA"));
        // F12 leaves the window only when the header has no unsaved change.
        QTest::keyClick(m_window.get(), Qt::Key_F12);
        QCOMPARE(m_prompt->texts().last(),
                 QStringLiteral("Alteração Nao salva favor Gravar para sair!"));
        QVERIFY(m_window->isVisible());
        QTest::mouseClick(button("btngravacomanda"), Qt::LeftButton);
        // After saving, the dataset is back in Browse, F5 is enabled again, and the next F12
        // closes the window.
        QCOMPARE(m_window->comandas().state(), Dataset::State::Browse);
        QVERIFY(button("btnnovacomanda")->isEnabled());
        QTest::keyClick(m_window.get(), Qt::Key_F12);
        QVERIFY(!m_window->isVisible());

        // the next one skips the number taken: 6
        open();
        newComanda();
        QCOMPARE(m_window->comandas().asDouble(QStringLiteral("Codigo")), 6.0);
    }

    // A comanda opened by mistake (F5, or a double click on a free table of
    // the map) and left as it was opened is not kept: leaving drops it and
    // nothing is stored. Anything typed or added keeps it, and leaving an
    // unsaved header is refused as before.
    void mistakenComandaIsNotKept_data() {
        QTest::addColumn<QString>("table"); // given by the table map
        QTest::addColumn<QString>("typed");
        // The key, F12 or Esc, that tries to leave the window.
        QTest::addColumn<int>("leaveKey");
        // kept is the pedidos count after leaving: 0 means the comanda was dropped, 1 means it
        // stayed.
        QTest::addColumn<int>("kept");
        // refused means the window stays open and shows the unsaved-header message.
        QTest::addColumn<bool>("refused");
        QTest::newRow("F12, nothing typed") << ""
                                            << "" << int(Qt::Key_F12) << 0 << false;
        QTest::newRow("Esc, nothing typed") << ""
                                            << "" << int(Qt::Key_Escape) << 0 << false;
        // A table given by the map still makes a comanda that counts as untouched.
        QTest::newRow("a free table of the map") << "007"
                                                 << "" << int(Qt::Key_F12) << 0 << false;
        // Focus passing through the discount field with nothing typed does not count as a change.
        QTest::newRow("discount left empty") << ""
                                             << "discount" << int(Qt::Key_F12) << 0 << false;
        QTest::newRow("a name typed") << ""
                                      << "name" << int(Qt::Key_F12) << 1 << true;
        QTest::newRow("an item added") << "007"
                                       << "item" << int(Qt::Key_F12) << 1 << false;
    }
    void mistakenComandaIsNotKept() {
        QFETCH(QString, table);
        QFETCH(QString, typed);
        QFETCH(int, leaveKey);
        QFETCH(int, kept);
        QFETCH(bool, refused);
        // This slot skips open(). The table and status must be set before show so the first-open
        // step sees them, and Yes answers its question.
        m_window = std::make_unique<ComandaWindow>();
        m_window->setNewComandaTable(table);
        m_window->setNewComandaStatus(QStringLiteral("A"));
        m_prompt->answer(ui::Answer::Yes);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTRY_COMPARE(m_window->newComandaStatus(), QStringLiteral("F"));
        // Opening alone stores one pedidos row, before anything is typed.
        QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM pedidos")).toInt(), 1);
        if (typed == QLatin1String("name")) {
            retype(edit("EditNomeCliente"), QStringLiteral("ANA"));
        } else if (typed == QLatin1String("item")) {
            typeCode(QStringLiteral("7"));
        } else if (typed == QLatin1String("discount")) {
            // Moves the focus into the discount field and out again, typing nothing.
            edit("DBEdit4")->setFocus();
            edit("mskCodigo")->setFocus();
        }
        QTest::keyClick(m_window.get(), Qt::Key(leaveKey));
        // The window stays visible only when leaving was refused.
        QCOMPARE(m_window->isVisible(), refused);
        if (refused)
            QCOMPARE(m_prompt->texts().last(),
                     QStringLiteral("Alteração Nao salva favor Gravar para sair!"));
        // Gives 0 when the untouched comanda was dropped on leaving, and 1 when a typed name or an
        // added item kept it.
        QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM pedidos")).toInt(), kept);
    }

    // F5 again on a new comanda left as opened replaces it: one comanda,
    // the same number.
    void secondNewComandaReplacesAnUntouchedOne() {
        open();
        newComanda();
        // The second F5 replaces the untouched first comanda: still one row, and its number 1 is
        // reused.
        newComanda();
        QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM pedidos")).toInt(), 1);
        QCOMPARE(m_window->comandas().asDouble(QStringLiteral("Codigo")), 1.0);
        typeCode(QStringLiteral("7"));
        // The first comanda now has an item, so a new F5 keeps it and opens comanda 2.
        newComanda(); // the first has an item: kept
        QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM pedidos")).toInt(), 2);
        QCOMPARE(child<QLabel>("DBText1")->text(), QStringLiteral("2"));
    }

    // An item line and its comanda's total are stored together or not at
    // all: when the total cannot be written (a full disk, a crash), the line
    // is not stored either, and the next line counts both.
    void lineAndTotalStoredTogether() {
        open();
        newComanda();
        typeCode(QStringLiteral("25"));
        // The trigger aborts any update that would raise total above 25. The plate already stored
        // makes 25, so the soft drink, which would make 31,5, fails.
        m_fx->exec(QStringLiteral(
            "CREATE TRIGGER fail_total BEFORE UPDATE OF total ON pedidos WHEN NEW.total > 25 "
            "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
        typeCode(QStringLiteral("7"));
        // Either the trigger's own message is shown, or the prompt record carries an error detail.
        QVERIFY(m_prompt->texts().last().contains(QStringLiteral("disco cheio")) ||
                !m_prompt->records().last().detail.isEmpty());
        // One line and a total of 25: the failed line was not stored either.
        QCOMPARE(itemCount(), 1);
        QCOMPARE(stored(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 25.0);
        m_fx->exec(QStringLiteral("DROP TRIGGER fail_total"));
        // With the trigger gone, the next soft drink gives 2 lines and 25 + 6,5 = 31,5, shown as
        // 31,50.
        typeCode(QStringLiteral("7"));
        QCOMPARE(itemCount(), 2);
        QCOMPARE(stored(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 31.5);
        QCOMPARE(edit("DBEdit2")->text(), QStringLiteral("31,50"));
    }

    // Answering No to "Nova Comanda" stores no row and leaves the status empty.
    void newComandaDeclined() {
        open();
        m_prompt->answer(ui::Answer::No);
        QTest::mouseClick(button("btnnovacomanda"), Qt::LeftButton);
        QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM pedidos")).toInt(), 0);
        QVERIFY(m_window->newComandaStatus().isEmpty());
    }

    void addingByCode() {
        open();
        // With no comanda open, a typed code only brings the F5 message.
        typeCode(QStringLiteral("7"));
        QCOMPARE(m_prompt->texts().last(),
                 QStringLiteral(
                     "Prezado Operador:\nComanda não aberta para abrir uma Nova Tecle (F5)!"));
        QCOMPARE(itemCount(), 0);
        newComanda();
        typeCode(QStringLiteral("7"));
        // Without a typed quantity the line gets 1. It is flagged SIM for printing and copies
        // grupo 3 from product 7.
        QCOMPARE(stored(QStringLiteral("SELECT quantidade FROM prodpedidos")).toDouble(), 1.0);
        QCOMPARE(stored(QStringLiteral("SELECT imprime FROM prodpedidos")).toString(),
                 QStringLiteral("SIM"));
        QCOMPARE(stored(QStringLiteral("SELECT grupo FROM prodpedidos")).toDouble(), 3.0);
        // the item saved the header first
        QCOMPARE(m_window->comandas().state(), Dataset::State::Browse);
        // After adding, the code field clears and the quantity goes back to 01, ready for the next
        // line.
        QVERIFY(edit("mskCodigo")->text().isEmpty());
        QCOMPARE(edit("mskQuantidade")->text(), QStringLiteral("01"));

        // Enter in "Qtd:" adds as well
        retype(edit("mskCodigo"), QStringLiteral("25"));
        // 3 × 25 = 75 for this line. The total becomes 6,5 + 75 = 81,5.
        retype(edit("mskQuantidade"), QStringLiteral("3"));
        QTest::keyClick(edit("mskQuantidade"), Qt::Key_Return);
        QCOMPARE(stored(QStringLiteral("SELECT valortotal FROM prodpedidos WHERE codproduto = 25"))
                     .toDouble(),
                 75.0);
        QCOMPARE(stored(QStringLiteral("SELECT quantidade FROM prodpedidos WHERE codproduto = 25"))
                     .toDouble(),
                 3.0);
        QCOMPARE(stored(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 81.5);
        QCOMPARE(edit("DBEdit2")->text(), QStringLiteral("81,50"));
        QCOMPARE(child<QTableView>("wwDBGrid1")->model()->rowCount(), 2);

        // An unknown code is refused with its own number in the message, and nothing is added.
        typeCode(QStringLiteral("999"));
        QCOMPARE(m_prompt->texts().last(),
                 QStringLiteral("Codigo 999 não cadastrado digite novamente!"));
        QCOMPARE(itemCount(), 2);
    }

    void badQuantities() {
        open();
        newComanda();
        // A quantity that is no number is refused before any line starts, so the items stay in
        // Browse.
        typeCode(QStringLiteral("7"), QStringLiteral("abc"));
        QCOMPARE(m_prompt->texts().last(),
                 QStringLiteral("A quantidade \"abc\" não é um número válido."));
        QCOMPARE(m_window->items().state(), Dataset::State::Browse);
        QCOMPARE(itemCount(), 0);

        // A fraction is refused too, but it leaves the line pending in Insert. Saving it stays
        // possible, and deleting does not.
        typeCode(QStringLiteral("7"), QStringLiteral("1,5"));
        QCOMPARE(m_prompt->texts().last(),
                 QStringLiteral("A quantidade \"1,5\" não é um número inteiro."));
        QCOMPARE(m_window->items().state(), Dataset::State::Insert);
        QVERIFY(button("btnGravaProduto")->isEnabled());
        QVERIFY(!button("btnExcluiProduto")->isEnabled());
        // further additions wait for the pending item
        typeCode(QStringLiteral("25"), QStringLiteral("1,5"));
        QCOMPARE(itemCount(), 0);
        // With the quantity corrected to 2, saving stores the pending line.
        retype(edit("mskQuantidade"), QStringLiteral("2"));
        QTest::mouseClick(button("btnGravaProduto"), Qt::LeftButton);
        QCOMPARE(itemCount(), 1);
        QCOMPARE(stored(QStringLiteral("SELECT quantidade FROM prodpedidos")).toDouble(), 2.0);

        // Esc in "SubTotal" drops a pending item
        typeCode(QStringLiteral("7"), QStringLiteral("0,5"));
        QCOMPARE(m_window->items().state(), Dataset::State::Insert);
        QTest::keyClick(edit("eSubTotal"), Qt::Key_Escape);
        QCOMPARE(m_window->items().state(), Dataset::State::Browse);
        QCOMPARE(itemCount(), 1);
    }

    void totalsDiscountAdditionAndCommission() {
        open();
        newComanda();
        // Two plates: 2 × 25 = 50.
        typeCode(QStringLiteral("25"), QStringLiteral("2"));
        auto* waiter = child<QComboBox>("dblGarcom");
        waiter->setCurrentIndex(waiter->findText(QStringLiteral("JOAO")));
        // activated is emitted by hand because setCurrentIndex does not emit it; the window reacts
        // to the user's choice.
        emit waiter->activated(waiter->currentIndex());
        retype(edit("DBEdit4"), QStringLiteral("5,00"));
        // Enter in the discount field moves the focus to the table field.
        QTest::keyClick(edit("DBEdit4"), Qt::Key_Return);
        QVERIFY(edit("edMesa")->hasFocus());
        retype(edit("DBEdit1"), QStringLiteral("2,00"));
        QTest::keyClick(edit("DBEdit1"), Qt::Key_Return);
        QCOMPARE(m_window->comandas().state(), Dataset::State::Browse);
        // 50 − 5 discount + 2 addition = 47.
        QCOMPARE(stored(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 47.0);
        // A tenth of 47. It is compared within 1e-12 so that floating-point rounding does not fail
        // the test.
        QVERIFY(qAbs(stored(QStringLiteral("SELECT comissao FROM pedidos")).toDouble() - 4.7) <
                1e-12);
        QCOMPARE(edit("DBEdit2")->text(), QStringLiteral("47,00"));

        // Clears the waiter and saves the header before the next item.
        waiter->setCurrentIndex(0);
        emit waiter->activated(0);
        QTest::mouseClick(button("btngravacomanda"), Qt::LeftButton);
        typeCode(QStringLiteral("7"));
        // The soft drink brings the total to 47 + 6,5 = 53,5. With no waiter, the commission stays
        // at 4,7 from before.
        QCOMPARE(stored(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 53.5);
        QVERIFY(qAbs(stored(QStringLiteral("SELECT comissao FROM pedidos")).toDouble() - 4.7) <
                1e-12);
    }

    void kitchenFlagAndRemoval() {
        open();
        newComanda();
        typeCode(QStringLiteral("7"));
        typeCode(QStringLiteral("25"));
        auto* grid = child<QTableView>("wwDBGrid1");
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, first.center());
        // The name is read from the grid, so the check does not depend on which line the grid
        // shows first.
        const QString name = grid->model()->index(0, 0).data().toString();
        const QString flagSql =
            QStringLiteral("SELECT imprime FROM prodpedidos WHERE nomeproduto = '%1'").arg(name);
        QCOMPARE(stored(flagSql).toString(), QStringLiteral("NAO"));
        // Column 4 is "Imprime"; the grid shows the flag just as it was stored.
        QCOMPARE(grid->model()->index(0, 4).data().toString(), QStringLiteral("NAO"));
        // A second double click switches the flag back to SIM.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(stored(flagSql).toString(), QStringLiteral("SIM"));

        m_prompt->answer(ui::Answer::No);
        // No to the warning-icon question keeps both lines.
        QTest::mouseClick(button("btnExcluiProduto"), Qt::LeftButton);
        QCOMPARE(itemCount(), 2);
        QCOMPARE(m_prompt->records().last().text,
                 QStringLiteral("ATENÇÃO\nDeseja excluir o produto selecionado ?"));
        QCOMPARE(m_prompt->records().last().icon, ui::Icon::Warning);
        m_prompt->answer(ui::Answer::Yes);
        QTest::mouseClick(button("btnExcluiProduto"), Qt::LeftButton);
        QCOMPARE(itemCount(), 1);
        // The total equals the one remaining line, whichever one was deleted.
        QCOMPARE(stored(QStringLiteral("SELECT total FROM pedidos")).toDouble(),
                 stored(QStringLiteral("SELECT valortotal FROM prodpedidos")).toDouble());
    }

    void secondEntryLineAndGridEditing() {
        open();
        newComanda();
        // Enter on a known code in eProduto shows its price and name.
        retype(edit("eProduto"), QStringLiteral("25"));
        QTest::keyClick(edit("eProduto"), Qt::Key_Return);
        QCOMPARE(edit("eValor")->text(), QStringLiteral("25,00"));
        QCOMPARE(child<QLabel>("lblProduto")->text(), QStringLiteral("PRATO FEITO"));
        // Text that is no product code is shown in capitals as the product name.
        retype(edit("eProduto"), QStringLiteral("bolo"));
        QTest::keyClick(edit("eProduto"), Qt::Key_Return);
        QCOMPARE(child<QLabel>("lblProduto")->text(), QStringLiteral("BOLO"));

        auto* lookup = child<QComboBox>("dblProduto");
        lookup->setFocus();
        // QTRY is used because the lookup may fill after it gets the focus. All five seeded
        // products are listed.
        QTRY_COMPARE(lookup->count(), 5);
        const int refrigerante = lookup->findText(QStringLiteral("REFRIGERANTE"));
        QVERIFY(refrigerante >= 0);
        // Choosing REFRIGERANTE writes its code 7 into both entry lines; Enter on mskCodigo then
        // adds it.
        emit lookup->activated(refrigerante);
        QCOMPARE(edit("mskCodigo")->text(), QStringLiteral("7"));
        QCOMPARE(edit("eProduto")->text(), QStringLiteral("7"));
        QTest::keyClick(edit("mskCodigo"), Qt::Key_Return);
        QCOMPARE(itemCount(), 1);

        // a sub-total typed over in the grid counts in the total
        auto* grid = child<QTableView>("wwDBGrid1");
        grid->setFocus();
        // Column 3 is SubTotal. Typing on the current cell opens its editor, and Enter in that
        // editor commits 9.
        grid->setCurrentIndex(grid->model()->index(0, 3));
        QTest::keyClicks(grid, QStringLiteral("9"));
        QTest::keyClick(grid->focusWidget(), Qt::Key_Return);
        // QTRY is used because the total is recalculated after the commit. 9 is the only line.
        QTRY_COMPARE(stored(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 9.0);
        QCOMPARE(edit("DBEdit2")->text(), QStringLiteral("9,00"));
    }

    void findingComandas() {
        testing::seedOrders(m_fx->db(), {1, 8}); // 3 and 6 closed
        // Sets names so that the search below can match several open comandas by a shared prefix.
        m_fx->exec(QStringLiteral("UPDATE pedidos SET nome = 'MARIA' WHERE codigo = 1"));
        m_fx->exec(QStringLiteral("UPDATE pedidos SET nome = 'MARCOS' WHERE codigo = 2"));
        m_fx->exec(QStringLiteral("UPDATE pedidos SET nome = 'MARTA' WHERE codigo = 3"));
        // A name holding a single quote, searched for further down.
        m_fx->exec(QStringLiteral("UPDATE pedidos SET nome = 'D''AVILA' WHERE codigo = 4"));
        // Comanda 5 becomes type PEDIDO, so the name search must leave it out.
        m_fx->exec(
            QStringLiteral("UPDATE pedidos SET tipo = 'PEDIDO', nome = 'MARIO' WHERE codigo = 5"));
        open();
        Dataset& orders = m_window->comandas();

        // Table "007" finds comanda 7, whose total is 0.
        retype(edit("edMesa"), QStringLiteral("007"));
        QTest::keyClick(edit("edMesa"), Qt::Key_Return);
        QCOMPARE(orders.asDouble(QStringLiteral("Codigo")), 7.0);
        QCOMPARE(stored(QStringLiteral("SELECT total FROM pedidos WHERE codigo = 7")).toDouble(),
                 0.0);
        // "7" without the leading zeros matches no table.
        retype(edit("edMesa"), QStringLiteral("7"));
        QTest::keyClick(edit("edMesa"), Qt::Key_Return);
        QCOMPARE(m_prompt->texts().last(), QStringLiteral("Nenhum lançamento para a mesa 7 !"));

        // F3 asks for a code in an input box captioned "Localizar " and moves to comanda 2.
        m_prompt->answerInput(QStringLiteral("2"));
        QTest::keyClick(m_window.get(), Qt::Key_F3);
        QCOMPARE(m_prompt->records().last().caption, QStringLiteral("Localizar "));
        QCOMPARE(orders.asDouble(QStringLiteral("Codigo")), 2.0);
        // Comanda 3 is closed, so F3 cannot find it.
        m_prompt->answerInput(QStringLiteral("3")); // closed
        QTest::keyClick(m_window.get(), Qt::Key_F3);
        QCOMPARE(m_prompt->texts().last(), QStringLiteral("Não localizado !!!"));
        const int asked = m_prompt->records().size();
        // A cancelled input box adds only its own record, with no "not found" message after it.
        m_prompt->answerInput(std::nullopt);
        QTest::keyClick(m_window.get(), Qt::Key_F3);
        QCOMPARE(m_prompt->records().size(), asked + 1); // only the input box

        QTest::mouseClick(button("SpeedButton2"), Qt::LeftButton);
        QVERIFY(child<QFrame>("Panpesquisa")->isVisible());
        // Lower-case typing shows in capitals.
        QTest::keyClicks(edit("EditPesquisa"), QStringLiteral("mar"));
        QCOMPARE(edit("EditPesquisa")->text(), QStringLiteral("MAR"));
        // "MAR" lists only open comandas that are not PEDIDO: MARIA and MARCOS.
        QCOMPARE(orders.recordCount(), 2); // MARIA, MARCOS: not the closed MARTA nor the delivery
        QVERIFY(orders.asString(QStringLiteral("Nome")).startsWith(QStringLiteral("MAR")));
        // Closing the search panel keeps the list filtered.
        QTest::mouseClick(button("fechapan"), Qt::LeftButton);
        QVERIFY(!child<QFrame>("Panpesquisa")->isVisible());
        QCOMPARE(orders.recordCount(), 2);

        // The quote in "D'A" matches only comanda 4.
        retype(edit("EditPesquisa"), QStringLiteral("D'A"));
        QCOMPARE(orders.recordCount(), 1);
        QCOMPARE(orders.asDouble(QStringLiteral("Codigo")), 4.0);
        edit("EditPesquisa")->clear();
        // Clearing the text gives 5: 8 seeded, minus the closed 3 and 6, minus the PEDIDO 5.
        QCOMPARE(orders.recordCount(), 5);
        // Enter looks the text up as a table among the comandas listed
        retype(edit("EditPesquisa"), QStringLiteral("002"));
        QTest::keyClick(edit("EditPesquisa"), Qt::Key_Return);
        QCOMPARE(m_prompt->texts().last(), QStringLiteral("Nenhum lançamento para a mesa 002 !"));
    }

    void tableMapOpening() {
        testing::seedOrders(m_fx->db(), {1, 5});
        m_window = std::make_unique<ComandaWindow>();
        // showTable is called before show. It returns true for table 004, which has an open
        // comanda, and false for 059.
        QVERIFY(m_window->showTable(QStringLiteral("004")));
        QVERIFY(!m_window->showTable(QStringLiteral("059")));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(child<QLabel>("DBText1")->text(), QStringLiteral("4"));
        QVERIFY(child<QFrame>("Panel6")->isVisible());
        QCOMPARE(child<QComboBox>("dblMesa")->currentText(), QStringLiteral("004"));
    }

    void pizzaHalfAndHalf() {
        open();
        newComanda();
        auto* panel = &m_window->pizzaPanel();
        auto* fraction = edit("edQtde");
        // Neither a whole quantity nor 1/5 opens the assembly panel when the focus leaves edQtde.
        for (const QString& text : {QStringLiteral("2"), QStringLiteral("1/5")}) {
            retype(fraction, text);
            edit("mskCodigo")->setFocus();
            QVERIFY(!panel->isVisible());
        }
        // 1/2 followed by Tab opens the panel with the focus on the flavour box.
        retype(fraction, QStringLiteral("1/2"));
        QTest::keyClick(fraction, Qt::Key_Tab);
        QTRY_VERIFY(panel->isVisible());
        QTRY_VERIFY(panel->flavourBox()->hasFocus());
        auto pick = [&](const QString& name, const QString& typedPrice = QString()) {
            pickFlavour(panel, name, typedPrice);
        };
        pick(QStringLiteral("PIZZA MUSSARELA"));
        // One flavour for a half-and-half pizza is refused, and the panel stays open.
        QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
        QCOMPARE(m_prompt->texts().last(),
                 QStringLiteral("A montagem da Pizza não está correta. VERIFIQUE !"));
        QVERIFY(panel->isVisible());
        // the flavour box was left empty: the focus goes back to it
        QTRY_VERIFY(panel->flavourBox()->hasFocus());
        // Enter in the price box with the flavour box empty saves nothing; the scratch list still
        // holds one flavour.
        QTest::keyClick(panel->priceBox(), Qt::Key_Return); // no flavour: nothing saved
        QCOMPARE(panel->scratch().recordCount(), 1);
        pick(QStringLiteral("PIZZA CALABRESA"));
        // Esc ends the picking and moves the focus to "Confirma".
        QTest::keyClick(panel->flavourBox(), Qt::Key_Escape);
        QVERIFY(panel->confirmButton()->hasFocus());
        QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        QSqlQuery q(m_fx->db().sql());
        QVERIFY(
            q.exec(QStringLiteral("SELECT quantidade, valor, valortotal, imprime FROM prodpedidos "
                                  "ORDER BY rid")));
        QVERIFY(q.next());
        // Each half is 0,5. Both lines carry 36, the dearer of 30 and 36, and the whole 36 sits on
        // the first line. That first line's imprime is left empty.
        QCOMPARE(q.value(0).toDouble(), 0.5);
        QCOMPARE(q.value(1).toDouble(), 36.0);
        QCOMPARE(q.value(2).toDouble(), 36.0);
        QVERIFY(q.value(3).toString().isEmpty());
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toDouble(), 36.0);
        QCOMPARE(q.value(2).toDouble(), 0.0);
        QVERIFY(!q.next());
        // The total is the one pizza's 36.
        QCOMPARE(stored(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 36.0);

        // thirds with a price typed over; then a cancelled assembly keeps its flavours
        retype(fraction, QStringLiteral("1/3"));
        QTest::keyClick(fraction, Qt::Key_Tab);
        QTRY_VERIFY(panel->flavourBox()->hasFocus());
        // MUSSARELA is typed over at 40, the dearest of 40, 36 and 32. All three lines carry valor
        // 40, and the total becomes 36 + 40 = 76.
        pick(QStringLiteral("PIZZA MUSSARELA"), QStringLiteral("40,00"));
        pick(QStringLiteral("PIZZA CALABRESA"));
        pick(QStringLiteral("PIZZA PORTUGUESA"));
        QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
        QCOMPARE(stored(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 76.0);
        QCOMPARE(
            stored(QStringLiteral("SELECT count(*) FROM prodpedidos WHERE valor = 40")).toInt(), 3);

        retype(fraction, QStringLiteral("1/4"));
        QTest::keyClick(fraction, Qt::Key_Tab);
        QTRY_VERIFY(panel->flavourBox()->hasFocus());
        pick(QStringLiteral("PIZZA MUSSARELA"));
        // Cancel stores no line: still 2 + 3 = 5. The flavour picked stays in sabores_temp.
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        QCOMPARE(itemCount(), 5);
        QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM sabores_temp")).toInt(), 1);
    }

    // Esc ends the picking and "Confirma" then refuses one flavour of two;
    // picking goes on from there, whether Esc left the list empty or
    // dropped a flavour chosen and not saved.
    void pizzaPickingGoesOnAfterEscAndRefusal_data() {
        QTest::addColumn<QString>("chosenBeforeEsc");
        QTest::newRow("Esc in an empty list") << QString();
        QTest::newRow("Esc drops an unsaved flavour") << QStringLiteral("PIZZA PORTUGUESA");
    }
    // The refusal must keep the one saved flavour, and picking must go on from the flavour box
    // afterwards.
    void pizzaPickingGoesOnAfterEscAndRefusal() {
        QFETCH(QString, chosenBeforeEsc);
        open();
        newComanda();
        auto* panel = &m_window->pizzaPanel();
        retype(edit("edQtde"), QStringLiteral("1/2"));
        QTest::keyClick(edit("edQtde"), Qt::Key_Tab);
        QTRY_VERIFY(panel->flavourBox()->hasFocus());
        pickFlavour(panel, QStringLiteral("PIZZA MUSSARELA"));
        // An empty text in the first row; PIZZA PORTUGUESA chosen but not saved in the second.
        panel->flavourBox()->setEditText(chosenBeforeEsc);
        QTest::keyClick(panel->flavourBox(), Qt::Key_Escape);
        QVERIFY(panel->confirmButton()->hasFocus());
        // Esc clears any unsaved choice, so PIZZA PORTUGUESA never reaches the list.
        QVERIFY(panel->flavourBox()->currentText().isEmpty());
        QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
        QCOMPARE(m_prompt->texts().last(),
                 QStringLiteral("A montagem da Pizza não está correta. VERIFIQUE !"));
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->scratch().recordCount(), 1);

        panel->flavourBox()->setFocus();
        QTRY_VERIFY(panel->flavourBox()->hasFocus());
        pickFlavour(panel, QStringLiteral("PIZZA CALABRESA"));
        QCOMPARE(panel->scratch().recordCount(), 2);
        QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        // The first flavour carries the 36 and the second carries 0, just as in pizzaHalfAndHalf.
        QCOMPARE(stored(QStringLiteral("SELECT group_concat(nomeproduto || '=' || valortotal, "
                                       "'|') FROM (SELECT * FROM prodpedidos ORDER BY rid)"))
                     .toString(),
                 QStringLiteral("PIZZA MUSSARELA=36.0|PIZZA CALABRESA=0.0"));
        QCOMPARE(stored(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 36.0);
    }

    void pizzaProportionalSetting() {
        // The file is written before open; the window's settings then report the proportional
        // rule. The commission text is deliberately not a number.
        writeConfig("[PIZZA]\nPRECO=PROPORCIONAL\n[ENTREGAS]\nCOMISSAO=dez\n");
        open();
        QCOMPARE(m_window->settings().pizzaPriceRule, service::PizzaPriceRule::Proportional);
        newComanda();
        auto* panel = &m_window->pizzaPanel();
        retype(edit("edQtde"), QStringLiteral("1/2"));
        QTest::keyClick(edit("edQtde"), Qt::Key_Tab);
        QTRY_VERIFY(panel->flavourBox()->hasFocus());
        for (const QString& name :
             {QStringLiteral("PIZZA MUSSARELA"), QStringLiteral("PIZZA CALABRESA")}) {
            panel->flavourBox()->setEditText(name);
            QTest::keyClick(panel->flavourBox(), Qt::Key_Tab);
            QTest::keyClick(panel->priceBox(), Qt::Key_Return);
        }
        QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
        // Proportional: 30/2 + 36/2 = 15 + 18 = 33 across the two halves.
        QCOMPARE(stored(QStringLiteral("SELECT sum(valortotal) FROM prodpedidos")).toDouble(),
                 33.0);
        QCOMPARE(stored(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 33.0);
        // a waiter with a commission percentage that is no number: told, total kept
        auto* waiter = child<QComboBox>("dblGarcom");
        // Choosing JOAO and saving brings the non-numeric commission into play. The message quotes
        // the bad value "dez".
        emit waiter->activated(waiter->findText(QStringLiteral("JOAO")));
        QTest::mouseClick(button("btngravacomanda"), Qt::LeftButton);
        m_window->recalculate();
        QVERIFY(m_prompt->texts().last().contains(QStringLiteral("\"dez\"")));
    }

    void productSearchReturnsTheCode() {
        open();
        QStringList seen; // what the dialog showed, step by step
        // The hook receives the modal search dialog in place of a plain exec. The script below
        // drives it, then the hook runs exec itself.
        m_prompt->onModal([&](QDialog& dialog) {
            // Zero delay queues the script, so it runs once dialog.exec() has started its event
            // loop.
            QTimer::singleShot(0, &dialog, [&] {
                if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }))
                    return;
                auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("EditNome"));
                auto& products = static_cast<service::ProductSearchDialog&>(dialog).products();
                QTest::keyClicks(name, QStringLiteral("pizza c"));
                // Records the name text and the product count at each step, so they can be
                // compared after exec returns.
                seen << QStringLiteral("%1 %2").arg(name->text()).arg(products.recordCount());
                QTest::keyClick(&dialog, Qt::Key_F2);
                seen << QStringLiteral("%1 %2").arg(name->text()).arg(products.recordCount());
                products.locate(QStringLiteral("Produto"), QStringLiteral("PIZZA CALABRESA"));
                QTest::keyClick(&dialog, Qt::Key_F3);
                // Rejects only if F3 left the dialog open, so exec returns and the test goes on.
                if (dialog.isVisible())
                    dialog.reject();
            });
            return dialog.exec();
        });
        QTest::keyClick(m_window.get(), Qt::Key_F1);
        QCOMPARE(m_prompt->records().last().caption, QStringLiteral("TFConsulta"));
        // "pizza c" shows as PIZZA C and matches 1 product. After F2 the text is unchanged and the
        // list holds 5 records.
        QCOMPARE(seen, (QStringList{QStringLiteral("PIZZA C 1"), QStringLiteral("PIZZA C 5")}));
        // F3 wrote the located product's code, 102, into the window's code field and put the focus
        // there.
        QCOMPARE(edit("mskCodigo")->text(), QStringLiteral("102"));
        QCOMPARE(m_window->focusWidget(), edit("mskCodigo"));
        QCOMPARE(itemCount(), 0); // nothing added until Enter
    }

    void productSearchForAnotherCaller() {
        open();
        QLineEdit deliveryCode;
        // A standalone field for the code; the window's own mskCodigo must stay empty.
        deliveryCode.setObjectName(QStringLiteral("mskCodigo"));
        // The dialog is built for another caller, identified by "E", which it shows in LbIDENT.
        service::ProductSearchDialog dialog(&deliveryCode, QStringLiteral("E"));
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("LbIDENT"))->text(), QStringLiteral("E"));
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("EditNome")),
                         QStringLiteral("REF"));
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("DBEdit1"))->text(),
                 QStringLiteral("REFRIGERANTE"));
        // Ctrl+S writes the product found for "REF", code 7, into the caller's field and accepts
        // the dialog.
        QTest::keyClick(&dialog, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(deliveryCode.text(), QStringLiteral("7"));
        QVERIFY(edit("mskCodigo")->text().isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

// Creates the application and runs each private slot, with init before and cleanup after every
// one.
QTEST_MAIN(TestComandaWindow)
#include "test_comanda_window.moc"
