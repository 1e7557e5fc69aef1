// The delivery window ("Terminal de Vendas") through its controls, with the
// prompt scripted, on an SQLite file or, built with
// VELKORA_DELIVERY_ON_POSTGRES, on the PostgreSQL test server. The desk's
// rules have their own tests; these follow a call from the number typed to
// the saved order, and what each key and button of the window runs.
#include "../data/test_server.h"
#include "base/app_paths.h"
#include "base/clock.h"
#include "data/dataset.h"
#include "delivery/customer_choice_dialog.h"
#include "delivery/delivery_ending.h"
#include "delivery/delivery_window.h"
#include "delivery/pix_code_dialog.h"
#include "delivery_fixture.h"
#include "registers/customers_window.h"
#include "service/pizza_assembly_panel.h"
#include "support/window_typing.h"
#include "ui/scripted_prompt.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using namespace velkora;
using delivery::DeliveryWindow;
using testing::retype;
using testing::writeConfig;
using ui::Answer;

namespace {
// The exact question that asks whether to open an order. Both newOrder() and the look-up tests
// compare against it.
const QString kNewOrder = QStringLiteral("CONFIRMAÇÃO!\nDeseja abrir um novo pedido ?");
// The fixed clock is deliberately not the business date written to the config. This way the checks
// can tell which of the two each field takes.
const QDateTime kNow(QDate(2026, 12, 18), QTime(19, 45));
} // namespace

// Each test gets a fresh fixture, products, customers and config from init(), then opens the
// window. paidByPix writes its Pix config and opens a second window, which shows the Pix button
// that the first one lacked.
class TestDeliveryWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::DeliveryFixture> m_fx;
    std::unique_ptr<ui::ScriptedPrompt> m_prompt;
    std::unique_ptr<ui::ScopedPrompt> m_scope;
    std::unique_ptr<DeliveryWindow> m_window;

    // Waits until the window is active so that key clicks reach the focused control.
    void open() {
        m_window = std::make_unique<DeliveryWindow>(m_fx->db());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    // Controls are found by their object names, the same names the assertions use.
    template <typename T> T* child(const char* name) {
        return testing::namedChild<T>(m_window.get(), name);
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(name); }
    QPushButton* button(const char* name) { return child<QPushButton>(name); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    // "Novo Pedido", the question answered Yes.
    void newOrder() {
        // The answer is queued before the click because the question is asked during the click.
        m_prompt->answer(Answer::Yes);
        click("btnNovo");
        QCOMPARE(m_prompt->records().last().text, kNewOrder);
        // After Yes the orders dataset is in Edit state, which is what the later typing depends
        // on.
        QCOMPARE(m_window->orders().state(), data::Dataset::State::Edit);
    }
    void callFrom(const QString& phone) {
        // Return in the phone box runs the customer look-up.
        retype(edit("editfone"), phone);
        QTest::keyClick(edit("editfone"), Qt::Key_Return);
    }
    // Quantity before code, because the Return on the code adds the line with the quantity then in
    // the box.
    void typeCode(const QString& code, const QString& quantity = QStringLiteral("01")) {
        retype(edit("mskQuantidade"), quantity);
        retype(edit("mskCodigo"), code);
        QTest::keyClick(edit("mskCodigo"), Qt::Key_Return);
    }
    QVariant stored(const QString& sql) { return m_fx->value(sql); }
    // Reads one field of one stored order as a number.
    double order(const char* field, int code) {
        return m_fx->number(QStringLiteral("SELECT %1 FROM pedidos WHERE codigo = %2")
                                .arg(QLatin1String(field))
                                .arg(code));
    }
    int lines() { return m_fx->count(QStringLiteral("SELECT count(*) FROM prodpedidos")); }
    // All three are disabled while an order is being edited, so this returns true only when none
    // is.
    bool orderButtonsEnabled() {
        return button("btnNovo")->isEnabled() && button("btnConsulta")->isEnabled() &&
               button("btnVenda")->isEnabled();
    }
    // Chooses a flavour in the assembly panel and saves it with Enter.
    static void pickFlavour(service::PizzaAssemblyPanel* panel, const QString& name) {
        // Tab moves to the price box and Return saves the flavour and returns focus. Both focus
        // moves are polled because they may arrive later.
        panel->flavourBox()->setEditText(name);
        QTest::keyClick(panel->flavourBox(), Qt::Key_Tab);
        QTRY_VERIFY(panel->priceBox()->hasFocus());
        QTest::keyClick(panel->priceBox(), Qt::Key_Return);
        QTRY_VERIFY(panel->flavourBox()->hasFocus());
    }

private slots:
    void init() {
#ifdef VELKORA_DELIVERY_ON_POSTGRES
        if (!data::test::serverConfig())
            QSKIP("VELKORA_TEST_PG names no PostgreSQL server");
        const QString error = data::test::emptyServer();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_fx = std::make_unique<testing::DeliveryFixture>(data::test::serverConfig());
#else
        m_fx = std::make_unique<testing::DeliveryFixture>();
#endif
        m_prompt = std::make_unique<ui::ScriptedPrompt>();
        m_scope = std::make_unique<ui::ScopedPrompt>(*m_prompt);
        // The program folder is set to the fixture's folder before the config is written and
        // before any window opens.
        AppPaths::setProgramDir(m_fx->folder());
        // The business date is not the computer's.
        writeConfig("[MOVIMENTO]\r\nDATA=01/12/2026\r\n[ENTREGAS]\r\nCOMISSAO=10\r\n");
        Clock::setFixed(kNow);
        m_fx->addProduct(10, QStringLiteral("PIZZA GRANDE"), 30);
        m_fx->addProduct(20, QStringLiteral("LASANHA"), 12.5);
        m_fx->addProduct(101, QStringLiteral("PIZZA MUSSARELA"), 30, 5);
        m_fx->addProduct(102, QStringLiteral("PIZZA CALABRESA"), 34, 5);
        // The last argument is the customer's fee: MARIA brings 5,00 and JOSE none.
        m_fx->addCustomer(1, QStringLiteral("MARIA"), QStringLiteral("3333-1111"), 5);
        m_fx->addCustomer(2, QStringLiteral("JOSE"), QStringLiteral("3333-2222"), 0);
    }
    void cleanup() {
        // The window is destroyed before the prompt check, so any message it shows while closing
        // is counted too.
        m_window.reset();
        QVERIFY2(!m_prompt->hasUnexpected(),
                 qPrintable(m_prompt->texts().join(QLatin1String(" | "))));
        m_scope.reset();
        m_prompt.reset();
        m_fx.reset();
        Clock::reset();
        AppPaths::resetProgramDir();
    }

    void layoutAtStart() {
        open();
        QCOMPARE(m_window->objectName(), QStringLiteral("TfrmVendas"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Terminal de Vendas"));
        const QList<QPair<const char*, QString>> captions{
            {"btnNovo", QStringLiteral("Novo Pedido")},
            {"btnConsulta", QStringLiteral("Ver Pedidos")},
            {"btnVenda", QStringLiteral("Venda Balcão")},
            {"btnF1", QStringLiteral("Opções")},
            {"btnF2", QStringLiteral("Total")},
            {"btnF3", QStringLiteral("Grava")},
            {"btnF4", QStringLiteral("Cancela")},
            {"btnF5", QStringLiteral("Imprime")},
            {"btnCozinha", QStringLiteral("Imprime Pedido (Cozinha)")}};
        for (const auto& [name, caption] : captions)
            QCOMPARE(button(name)->text(), caption);
        // This label shows the business date from the config.
        QCOMPARE(child<QLabel>("DataSistema")->text(), QStringLiteral("01/12/2026"));
        // Grava stays disabled while no order is open.
        QVERIFY(!button("btnF3")->isEnabled());
        QVERIFY(orderButtonsEnabled());
        QVERIFY(child<QFrame>("pnlOpcoes")->isHidden());
        QCOMPARE(edit("mskQuantidade")->text(), QStringLiteral("01"));
        // This label shows the fixed clock's date, written out in words.
        QCOMPARE(child<QLabel>("stData")->text(),
                 QStringLiteral("Data Atual: 18 de dezembro de 2026"));
        QAbstractItemModel* grid = child<QTableView>("wwDBGrid1")->model();
        QStringList titles;
        for (int c = 0; c < grid->columnCount(); ++c)
            titles << grid->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Produto", "Valor", "Qtde", "SubTotal"}));
        click("btnF1");
        QVERIFY(child<QFrame>("pnlOpcoes")->isVisible());
        click("btnSairOpcoes");
        QVERIFY(child<QFrame>("pnlOpcoes")->isHidden());
        // Esc does not close the window (only its close button does).
        QTest::keyClick(edit("editfone"), Qt::Key_Escape);
        QVERIFY(m_window->isVisible());
        click("btnFechar");
        QVERIFY(!m_window->isVisible());
    }

    // A call from a registered number to the saved order: number shared
    // with comandas, customer and fee copied, items added, the sale on the
    // customer dated by the computer's clock, saved as an open delivery.
    void takesAnOrderFromTheCall() {
        // The highest existing comanda is 7, so the new order takes 8.
        testing::seedOrders(m_fx->db(), {1, 7});
        open();
        newOrder();
        QCOMPARE(edit("Codigo")->text(), QStringLiteral("8"));
        QVERIFY(edit("editfone")->hasFocus());
        QVERIFY(!orderButtonsEnabled());
        QVERIFY(button("btnF3")->isEnabled());

        callFrom(QStringLiteral("3333-1111"));
        QCOMPARE(edit("Nome")->text(), QStringLiteral("MARIA"));
        QCOMPARE(edit("Endereco")->text(), QStringLiteral("RUA MARIA"));
        // The fee is copied from MARIA's record.
        QCOMPARE(edit("Acrescimo")->text(), QStringLiteral("5,00"));
        QVERIFY(edit("Nome")->hasFocus());
        retype(edit("Nome"), QStringLiteral("maria souza"));
        // What is typed is upper-cased.
        QCOMPARE(edit("Nome")->text(), QStringLiteral("MARIA SOUZA"));

        typeCode(QStringLiteral("10"));
        // Adding an item clears the phone box.
        QCOMPARE(edit("editfone")->text(), QString());
        QCOMPARE(lines(), 1);
        // 30 for PIZZA GRANDE plus the fee 5.
        QCOMPARE(order("total", 8), 35.0);
        QCOMPARE(edit("Total")->text(), QStringLiteral("35,00"));
        typeCode(QStringLiteral("20"), QStringLiteral("02"));
        QCOMPARE(stored(QStringLiteral("SELECT quantidade FROM prodpedidos WHERE codproduto = 20"))
                     .toDouble(),
                 2.0);
        // Two of LASANHA at 12.5 make 25, so the total becomes 35 + 25 = 60.
        QCOMPARE(stored(QStringLiteral("SELECT valortotal FROM prodpedidos WHERE codproduto = 20"))
                     .toDouble(),
                 25.0);
        QCOMPARE(stored(QStringLiteral("SELECT imprime FROM prodpedidos WHERE codproduto = 20"))
                     .toString(),
                 QString());
        // Lines take the business date from the config, not the clock.
        QCOMPARE(
            stored(QStringLiteral("SELECT data FROM prodpedidos WHERE codproduto = 20")).toDate(),
            QDate(2026, 12, 1));
        QCOMPARE(order("total", 8), 60.0);
        // The quantity returns to 01 after each line.
        QCOMPARE(edit("mskQuantidade")->text(), QStringLiteral("01"));
        // The customer took what was typed in the order, and today's date.
        QCOMPARE(stored(QStringLiteral("SELECT nome FROM clientes WHERE codigo = 1")).toString(),
                 QStringLiteral("MARIA SOUZA"));
        // The customer's last purchase takes the clock's date instead.
        QCOMPARE(
            stored(QStringLiteral("SELECT ultimacompra FROM clientes WHERE codigo = 1")).toDate(),
            kNow.date());

        retype(edit("Pago"), QStringLiteral("100,00"));
        QTest::keyClick(edit("Pago"), Qt::Key_Return);
        // 100 paid minus the total of 60.
        QCOMPARE(edit("Troco")->text(), QStringLiteral("40,00"));
        retype(edit("Obs1"), QStringLiteral("troco para cem"));
        click("btnF3");
        QVERIFY(orderButtonsEnabled());
        QVERIFY(!button("btnF3")->isEnabled());
        QCOMPARE(stored(QStringLiteral("SELECT tipo FROM pedidos WHERE codigo = 8")).toString(),
                 QStringLiteral("PEDIDO"));
        QCOMPARE(stored(QStringLiteral("SELECT fechado FROM pedidos WHERE codigo = 8")).toString(),
                 QStringLiteral("NAO"));
        // Observations are saved upper-cased.
        QCOMPARE(stored(QStringLiteral("SELECT obs1 FROM pedidos WHERE codigo = 8")).toString(),
                 QStringLiteral("TROCO PARA CEM"));
        QCOMPARE(order("troco", 8), 40.0);
        QCOMPARE(order("pago", 8), 100.0);
        QCOMPARE(m_prompt->records().size(), 1); // only the new-order question
    }

    // The commission is computed when the recalculation starts from a
    // header being edited (a fee typed and left), not from a saved one
    // ("Total").
    void commission_data() {
        QTest::addColumn<bool>("typedFee");
        QTest::addColumn<double>("commission");
        // 10% (COMISSAO=10 in the config) of the 35 total gives 3.5.
        QTest::newRow("fee typed and left") << true << 3.5;
        QTest::newRow("Total on a saved order") << false << 0.0;
    }
    void commission() {
        QFETCH(bool, typedFee);
        QFETCH(double, commission);
        open();
        newOrder();
        typeCode(QStringLiteral("10"));
        if (typedFee) {
            retype(edit("Acrescimo"), QStringLiteral("5,00"));
            QTest::keyClick(edit("Acrescimo"), Qt::Key_Tab);
        } else {
            // The fee is written straight to the database, so the recalculation starts from a
            // saved header, with no header being edited.
            m_fx->exec(QStringLiteral("UPDATE pedidos SET acrescimo = 5 WHERE codigo = 1"));
            click("btnF2");
            QVERIFY(edit("Total")->hasFocus());
        }
        // Both paths reach 30 + 5 = 35. Only the commission differs.
        QCOMPARE(order("total", 1), 35.0);
        QCOMPARE(order("comissao", 1), commission);
    }

    // A number with an open delivery brings that order back, asking nothing.
    void openOrderComesBack() {
        m_fx->addDelivery(5, QStringLiteral("ANA"), QStringLiteral("3333-9999"), 20);
        m_fx->addDelivery(6, QStringLiteral("BIA"), QStringLiteral("3333-8888"), 10);
        open();
        // The window opens on the first open delivery.
        QCOMPARE(edit("Codigo")->text(), QStringLiteral("5"));
        newOrder();
        callFrom(QStringLiteral("3333-8888"));
        // The caller's open order is shown instead of the new one being filled in.
        QCOMPARE(edit("Codigo")->text(), QStringLiteral("6"));
        QCOMPARE(edit("Nome")->text(), QStringLiteral("BIA"));
        QVERIFY(orderButtonsEnabled());
        // Only the new-order question was asked.
        QCOMPARE(m_prompt->records().size(), 1);
        // the navigator moves through the open orders
        click("btnAnterior");
        QCOMPARE(edit("Codigo")->text(), QStringLiteral("5"));
    }

    // A number nobody has: told, and the customer register opens with it;
    // leaving the box afterwards does not look it up again.
    void unknownNumberOpensTheRegister() {
        open();
        QString handed;
        // Yes answers the new-order question that a look-up asks when no order is open.
        m_prompt->answer(Answer::Yes);
        m_prompt->onModal([&](QDialog& dialog) {
            if (auto* customers = qobject_cast<registers::CustomersWindow*>(&dialog))
                handed = customers->telephone();
            // The customer register is closed without saving anything.
            return int(QDialog::Rejected);
        });
        callFrom(QStringLiteral("3222-0000"));
        QCOMPARE(handed, QStringLiteral("3222-0000"));
        const QStringList said = m_prompt->texts();
        QCOMPARE(said.at(0), kNewOrder);
        QCOMPARE(said.at(1), QStringLiteral("Telefone não encontrado no cadastro !"));
        // The three records are the question, the not-found message and the register dialog.
        QCOMPARE(m_prompt->records().size(), 3);
        edit("Nome")->setFocus();
        // Leaving the phone box asks nothing more, so no second look-up ran.
        QCOMPARE(m_prompt->records().size(), 3);
        QCOMPARE(edit("Nome")->text(), QString());
    }

    // Two customers on one number (typed in another form): the cashier
    // picks the caller from the list, and that customer is copied.
    void twoCustomersOnOneNumber() {
        m_fx->addCustomer(3, QStringLiteral("CLARA"), QStringLiteral("(85) 3333-1111"), 7);
        // The area code in the config lets the typed number match both MARIA's and CLARA's stored
        // forms.
        writeConfig("[MOVIMENTO]\r\nDATA=01/12/2026\r\n[DELIVERY]\r\nDDD=85\r\n");
        open();
        QStringList offered;
        m_prompt->answer(Answer::Yes);
        m_prompt->onModal([&](QDialog& dialog) {
            // The cast relies on the customer list being the only dialog this test opens.
            auto& list = static_cast<delivery::CustomerChoiceDialog&>(dialog);
            for (int row = 0; row < list.table()->rowCount(); ++row)
                offered << list.table()->item(row, 0)->text();
            // Row 1 is CLARA, as the offered list confirms.
            list.table()->setCurrentCell(1, 0);
            list.accept();
            return int(QDialog::Accepted);
        });
        callFrom(QStringLiteral("85 3333 1111"));
        QCOMPARE(offered, (QStringList{"MARIA", "CLARA"}));
        QCOMPARE(edit("Nome")->text(), QStringLiteral("CLARA"));
        QCOMPARE(edit("Acrescimo")->text(), QStringLiteral("7,00"));
    }

    // "No" to the new order during a look-up: said, nothing copied.
    void noOrderNothingCopied() {
        open();
        // No to the new-order question, so there is no order to copy into.
        m_prompt->answer(Answer::No);
        callFrom(QStringLiteral("3333-1111"));
        QCOMPARE(m_prompt->texts().last(),
                 QStringLiteral("Nenhum pedido está aberto: os dados do cliente não foram "
                                "copiados. Abra um novo pedido e consulte o telefone outra vez."));
        // Nothing was stored.
        QCOMPARE(m_fx->count(QStringLiteral("SELECT count(*) FROM pedidos")), 0);
        QCOMPARE(edit("Nome")->text(), QString());
        // and a code typed without an order is refused
        typeCode(QStringLiteral("10"));
        // Typing a code without an order is refused with its own message.
        QCOMPARE(m_prompt->texts().last(),
                 QStringLiteral(
                     "Prezado Operador:\nComanda não aberta para abrir uma Nova Tecle (F5)!"));
        QCOMPARE(lines(), 0);
    }

    // Two presses of "Cancela": the lines, then the order.
    void cancelInTwoPresses() {
        open();
        newOrder();
        callFrom(QStringLiteral("3333-1111"));
        for (const char* code : {"10", "20", "10"})
            typeCode(QLatin1String(code));
        QCOMPARE(lines(), 3);
        // The first press deletes the lines and asks nothing, so there is still only one prompt
        // record.
        click("btnF4");
        QCOMPARE(lines(), 0);
        QCOMPARE(m_fx->count(QStringLiteral("SELECT count(*) FROM pedidos")), 1);
        QCOMPARE(m_prompt->records().size(), 1);
        click("btnF4");
        // The second press deletes the order itself and says so.
        QCOMPARE(m_prompt->texts().last(), QStringLiteral("O pedido foi cancelado !"));
        QCOMPARE(m_fx->count(QStringLiteral("SELECT count(*) FROM pedidos")), 0);
        QCOMPARE(edit("editfone")->text(), QString());
        QVERIFY(orderButtonsEnabled());
        click("btnF4"); // nothing left: nothing happens
        // No new message follows the third press.
        QCOMPARE(m_prompt->texts().last(), QStringLiteral("O pedido foi cancelado !"));
    }

    // Half-and-half from the second line's fraction box, with this window's
    // total: the fee plus the dearest flavour once.
    void halfAndHalf() {
        open();
        newOrder();
        callFrom(QStringLiteral("3333-1111"));
        auto* fraction = edit("edQtde");
        // A fraction typed here and left with Tab opens the assembly panel.
        retype(fraction, QStringLiteral("1/2"));
        QTest::keyClick(fraction, Qt::Key_Tab);
        auto* panel = m_window->findChild<service::PizzaAssemblyPanel*>();
        QVERIFY(panel);
        QTRY_VERIFY(panel->flavourBox()->hasFocus());
        pickFlavour(panel, QStringLiteral("PIZZA MUSSARELA"));
        pickFlavour(panel, QStringLiteral("PIZZA CALABRESA"));
        QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        QSqlQuery q(m_fx->db().sql());
        QVERIFY(q.exec(QStringLiteral("SELECT quantidade, valor, valortotal FROM prodpedidos "
                                      "ORDER BY valortotal DESC")));
        // Both halves store 0.5 at the dearer flavour's price of 34. Only one line carries the 34
        // as its total.
        for (double amount : {34.0, 0.0}) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toDouble(), 0.5);
            QCOMPARE(q.value(1).toDouble(), 34.0);
            QCOMPARE(q.value(2).toDouble(), amount);
        }
        // 34 for the pizza plus MARIA's fee 5.
        QCOMPARE(order("total", 1), 39.0);
    }

    // The name search hands the customer's number to the telephone box.
    void nameSearchGivesTheNumber() {
        open();
        auto* search = child<QComboBox>("dblConsulta");
        search->setFocus();
        // Esc in the name search sends focus back to the phone box without closing the window.
        QTest::keyClick(search->lineEdit(), Qt::Key_Escape);
        QVERIFY(edit("editfone")->hasFocus());
        search->setFocus();
        QTest::keyClicks(search->lineEdit(), QStringLiteral("jo"));
        // What is typed is upper-cased.
        QCOMPARE(search->currentText(), QStringLiteral("JO"));
        QTest::keyClick(search->lineEdit(), Qt::Key_Return);
        // Return picks JOSE and puts his number in the phone box.
        QCOMPARE(edit("editfone")->text(), QStringLiteral("3333-2222"));
        QVERIFY(edit("editfone")->hasFocus());
        QVERIFY(m_window->isVisible());
    }

    // The windows opened from here, each modally.
    void opensOtherWindows_data() {
        QTest::addColumn<QString>("trigger"); // a button, or "F1"
        QTest::addColumn<QString>("window");
        QTest::newRow("Ver Pedidos") << "btnConsulta"
                                     << "TfrmConPedidos";
        QTest::newRow("Venda Balcão") << "btnVenda"
                                      << "TfrmBalcao";
        QTest::newRow("F1") << "F1"
                            << "TFConsulta";
        QTest::newRow("(F1) button") << "SpeedButton10"
                                     << "TFConsulta";
    }
    void opensOtherWindows() {
        QFETCH(QString, trigger);
        QFETCH(QString, window);
        open();
        QString identity;
        // Each window opened here is rejected at once; its identity label is read first.
        m_prompt->onModal([&](QDialog& dialog) {
            if (auto* ident = dialog.findChild<QLabel*>(QStringLiteral("LbIDENT")))
                identity = ident->text();
            return int(QDialog::Rejected);
        });
        if (trigger == QLatin1String("F1"))
            QTest::keyClick(edit("editfone"), Qt::Key_F1);
        else
            QTest::mouseClick(m_window->findChild<QAbstractButton*>(trigger), Qt::LeftButton);
        // Exactly one modal window opened, identified by its caption.
        QCOMPARE(m_prompt->records().size(), 1);
        QCOMPARE(m_prompt->records().first().caption, window);
        if (window == QLatin1String("TFConsulta"))
            QCOMPARE(identity, QStringLiteral("E"));
    }

    // A printout without an order says so and prints nothing.
    void printoutWithoutOrder_data() {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("Imprime") << "btnF5";
        QTest::newRow("Imprime Pedido (Cozinha)") << "btnCozinha";
    }
    void printoutWithoutOrder() {
        QFETCH(QString, trigger);
        open();
        // Both print triggers are clicked with the options panel open.
        click("btnF1");
        QTest::mouseClick(m_window->findChild<QPushButton*>(trigger), Qt::LeftButton);
        // The only message allowed is the no-order one.
        QCOMPARE(m_prompt->texts(),
                 QStringList{QStringLiteral("Nenhum pedido selecionado: nada foi impresso.")});
    }

    // With a Pix key the customer may pay the total by Pix: no change, and
    // the code of that total on screen; without one there is no "PIX".
    void paidByPix() {
        open();
        // With no Pix section in the config there is no PIX button.
        QVERIFY(!m_window->findChild<QPushButton*>(QStringLiteral("btnPix")));
        // The window is rebuilt after the Pix section is written, so the new config is in use.
        m_window.reset();
        writeConfig("[MOVIMENTO]\r\nDATA=01/12/2026\r\n[PIX]\r\nCHAVE=pizzaria@example.com\r\n"
                    "NOME=PIZZARIA BOA\r\nCIDADE=FORTALEZA\r\n");
        open();
        newOrder();
        callFrom(QStringLiteral("3333-1111"));
        typeCode(QStringLiteral("10"));
        retype(edit("Pago"), QStringLiteral("50,00"));
        QTest::keyClick(edit("Pago"), Qt::Key_Tab);
        // 50 paid minus the total of 35.
        QCOMPARE(edit("Troco")->text(), QStringLiteral("15,00"));
        QString payload;
        m_prompt->onModal([&](QDialog& dialog) {
            payload = static_cast<delivery::PixCodeDialog&>(dialog).payload();
            return int(QDialog::Accepted);
        });
        click("btnPix");
        QCOMPARE(m_prompt->records().last().caption, QStringLiteral("frmPix"));
        // The payload must contain the total 35.00 and the key from the config.
        QVERIFY2(payload.contains(QStringLiteral("540535.00")), qPrintable(payload));
        QVERIFY(payload.contains(QStringLiteral("pizzaria@example.com")));
        // Choosing Pix sets the paid amount to the total and the change to zero.
        QCOMPARE(edit("Pago")->text(), QStringLiteral("35,00"));
        QCOMPARE(edit("Troco")->text(), QStringLiteral("0,00"));
        click("btnF3");
        // Grava stores the Pix values.
        QCOMPARE(order("pago", 1), 35.0);
        QCOMPARE(order("troco", 1), 0.0);
    }

    // Confirmed at another terminal while on screen here: what is typed
    // is not written, and the order leaves this list.
    void confirmedElsewhere() {
        open();
        newOrder();
        callFrom(QStringLiteral("3333-1111"));
        typeCode(QStringLiteral("10"));
        // Stands for another terminal: the order is confirmed directly in the database while this
        // window still shows it.
        delivery::delivery_ending::confirm(m_fx->db(), 1);
        retype(edit("Obs1"), QStringLiteral("depois"));
        click("btnF3");
        QVERIFY(m_prompt->texts().last().contains(QStringLiteral("outro terminal")));
        QCOMPARE(stored(QStringLiteral("SELECT fechado FROM pedidos WHERE codigo = 1")).toString(),
                 QStringLiteral("SIM"));
        QCOMPARE(stored(QStringLiteral("SELECT obs1 FROM pedidos WHERE codigo = 1")).toString(),
                 QString());
        // The confirmed order leaves this window's list of open deliveries.
        QVERIFY(m_window->orders().isEmpty());
        QCOMPARE(edit("Codigo")->text(), QString());
    }
};

// QTEST_MAIN runs every test through a QApplication, which the widgets and dialogs need.
QTEST_MAIN(TestDeliveryWindow)
#include "test_delivery_window.moc"
