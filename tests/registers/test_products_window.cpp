/*
 * Exercises the product and group register windows through their buttons, keys and focus. The
 * shared helpers queue answers to the confirmation prompts and read the stored values straight
 * from the database. The tests cover the proposed code, the sale price computed from cost and
 * margin, the required fields and the length limit, the group and supplier look-ups, deleting a
 * group, the forms of the cancel question, the tab order and the case-sensitive "Consulta" search.
 */
#include "data/dataset.h"
#include "register_fixture.h"
#include "registers/groups_window.h"
#include "registers/products_window.h"
#include "window_driver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

using namespace velkora;
using namespace velkora::testing;
using registers::GroupsWindow;
using registers::ProductsWindow;
using ui::Answer;

// The test starts the register environment in init and checks it in cleanup, so tests that leave
// an insert open cancel it themselves before they end.
class TestProductsWindow : public QObject {
    Q_OBJECT

    RegisterTest m_test;

    // The column and the table fill %1 and %2 first, and the code then fills %3. For example,
    // ("produtos", "venda", 1) gives SELECT venda FROM produtos WHERE codigo = 1.
    QVariant stored(const QString& table, const QString& column, int code) {
        return m_test.fixture->scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE codigo = %3").arg(column, table).arg(code));
    }
    // Inclui answered Yes; returns the code shown.
    QString include(QWidget& w) {
        // The answer must be queued before the click, because the confirmation question is asked
        // while the click is being handled.
        m_test.prompt.answer(Answer::Yes);
        click(w, QStringLiteral("btninclui"));
        return textOf(w, QStringLiteral("DBECODIGO"));
    }

private slots:
    void init() { QVERIFY(m_test.start()); }
    void cleanup() { QVERIFY2(m_test.finish(), qPrintable(m_test.askedTexts())); }

    // The code search runs first: with 1-3 and 5 taken the window offers 6
    // and stands on 5, where it stays when the question is answered No.
    void codeSearchBeforeTheQuestion() {
        for (int code : {1, 2, 3, 5})
            m_test.fixture->add(QStringLiteral("produtos"),
                                {{"codigo", code}, {"produto", QStringLiteral("P%1").arg(code)}});
        ProductsWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        // Label3 shows the number of records, 4, and not the highest code, 5.
        QCOMPARE(child<QLabel>(w, QStringLiteral("Label3"))->text(), QStringLiteral("4"));
        m_test.prompt.answer(Answer::No);
        click(w, QStringLiteral("btninclui"));
        QCOMPARE(m_test.lastMessage(),
                 QStringLiteral("CONFIRMAÇÃO!\nConfima a inclusão de um novo produto ?"));
        // After the question is answered No, nothing is being edited, but the cursor remains on
        // record 5, where the code search stopped.
        QVERIFY(!w.records().isEditing());
        QCOMPARE(textOf(w, QStringLiteral("DBECODIGO")), QStringLiteral("5"));
        // The count of 4 proposes 5, which is already taken, so the search steps on to 6.
        QCOMPARE(include(w), QStringLiteral("6"));
        QTRY_VERIFY(child<QWidget>(w, QStringLiteral("DBECODIGO"))->hasFocus());
        m_test.prompt.answer(Answer::Yes);
        click(w, QStringLiteral("btnCancela"));
        // The new product has no description yet, so nothing appears between the colon and the
        // question mark.
        QCOMPARE(m_test.lastMessage(), QStringLiteral("Cancela a inclusão do produto? 6 :  ?"));
        QVERIFY(!w.records().isEditing());
        // Cancelling the insert returns the window to the first record.
        QCOMPARE(textOf(w, QStringLiteral("DBECODIGO")), QStringLiteral("1"));
    }

    // The sale price is cost × (1 + margin/100). 10 at 50% gives 15, and 3,33 at 33% gives 4.4289,
    // which displays as 4,43 but is stored unrounded. An empty cost gives 0.
    void salePriceFromTheMargin_data() {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stored");
        QTest::newRow("10 at 50%") << "10,00"
                                   << "50"
                                   << "15,00" << 15.0;
        QTest::newRow("3,33 at 33% kept unrounded") << "3,33"
                                                    << "33"
                                                    << "4,43" << 4.4289;
        QTest::newRow("empty cost") << ""
                                    << "25"
                                    << "0,00" << 0.0;
    }
    void salePriceFromTheMargin() {
        QFETCH(QString, cost);
        QFETCH(QString, margin);
        QFETCH(QString, shown);
        QFETCH(double, stored);
        ProductsWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        QCOMPARE(include(w), QStringLiteral("1"));
        retype(w, QStringLiteral("dbeDescricaoGeral"), QStringLiteral("pizza"));
        retype(w, QStringLiteral("DBECUSTO"), cost);
        retype(w, QStringLiteral("DBEdit3"), margin);
        // Leaving the margin with Enter is what triggers the computation, and focus must then land
        // on the price field.
        pressEnter(w); // leaving "Margem %"
        QTRY_VERIFY(child<QWidget>(w, QStringLiteral("DBEdit4"))->hasFocus());
        QCOMPARE(textOf(w, QStringLiteral("DBEdit4")), shown);
        click(w, QStringLiteral("btnSalva"));
        QVERIFY(!w.records().isEditing());
        // A tolerance is used because 3.33 × 1.33 is not exact in binary floating point.
        QVERIFY(
            qAbs(this->stored(QStringLiteral("produtos"), QStringLiteral("venda"), 1).toDouble() -
                 stored) < 1e-9);
        // The description was typed in lowercase and is stored in uppercase.
        QCOMPARE(this->stored(QStringLiteral("produtos"), QStringLiteral("produto"), 1).toString(),
                 QStringLiteral("PIZZA"));
    }

    // The seeded price of 3.5 deliberately disagrees with cost 2 at margin 100, which would give
    // 4.0. Leaving the margin while only browsing must not recompute the price or start an edit.
    void leavingTheMarginWhileBrowsingChangesNothing() {
        m_test.fixture->add(QStringLiteral("produtos"), {{"codigo", 1},
                                                         {"produto", "SUCO"},
                                                         {"custo", 2.0},
                                                         {"margem", 100.0},
                                                         {"venda", 3.5}});
        ProductsWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        auto* margin = child<QLineEdit>(w, QStringLiteral("DBEdit3"));
        margin->setFocus();
        QTRY_VERIFY(margin->hasFocus());
        pressEnter(w);
        QTRY_VERIFY(!margin->hasFocus());
        QVERIFY(!w.records().isEditing());
        QCOMPARE(textOf(w, QStringLiteral("DBEdit4")), QStringLiteral("3,50"));
        QCOMPARE(stored(QStringLiteral("produtos"), QStringLiteral("venda"), 1).toDouble(), 3.5);
    }

    // An empty price is refused while a price of 0,00 is accepted, so an empty price is not
    // treated as zero.
    void requiredDescriptionAndPrice_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("saved");
        QTest::newRow("price 0,00 accepted") << "AGUA"
                                             << "0,00" << true;
        QTest::newRow("empty price refused") << "AGUA"
                                             << "" << false;
        QTest::newRow("empty description refused") << ""
                                                   << "5,00" << false;
    }
    void requiredDescriptionAndPrice() {
        QFETCH(QString, description);
        QFETCH(QString, price);
        QFETCH(bool, saved);
        ProductsWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        include(w);
        retype(w, QStringLiteral("dbeDescricaoGeral"), description);
        retype(w, QStringLiteral("DBEdit4"), price);
        click(w, QStringLiteral("btnSalva"));
        QCOMPARE(m_test.fixture->scalar(QStringLiteral("SELECT COUNT(*) FROM produtos")).toInt(),
                 saved ? 1 : 0);
        // A refused save leaves the insert open, so the test checks the message and the focus and
        // then cancels, answering Yes to the cancel question.
        if (!saved) {
            QCOMPARE(m_test.lastMessage(),
                     QStringLiteral("Os campos em destaque são obrigatórios !"));
            QTRY_VERIFY(child<QWidget>(w, QStringLiteral("dbeDescricaoGeral"))->hasFocus());
            m_test.prompt.answer(Answer::Yes);
            click(w, QStringLiteral("btnCancela"));
        }
    }

    // Forty characters are typed, and the field keeps only the first 36.
    void descriptionTakesAtMost36Characters() {
        ProductsWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        include(w);
        retype(w, QStringLiteral("dbeDescricaoGeral"), QString(40, QLatin1Char('X')));
        QCOMPARE(textOf(w, QStringLiteral("dbeDescricaoGeral")).size(), 36);
        m_test.prompt.answer(Answer::Yes);
        click(w, QStringLiteral("btnCancela"));
    }

    // The group and supplier look-ups list names in Portuguese order and
    // write the chosen record's code.
    void groupAndSupplierLookups() {
        m_test.fixture->add(QStringLiteral("grupos"), {{"codigo", 1}, {"grupo", "ZZ"}});
        m_test.fixture->add(QStringLiteral("grupos"), {{"codigo", 2}, {"grupo", "ÁGUAS"}});
        m_test.fixture->add(QStringLiteral("grupos"), {{"codigo", 3}, {"grupo", "BEBIDAS"}});
        m_test.fixture->add(QStringLiteral("fornecedores"),
                            {{"codigo", 7}, {"razaosocial", "ACME"}});
        ProductsWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        auto* groups = child<QComboBox>(w, QStringLiteral("DBLGRUPO"));
        QCOMPARE(groups->itemText(0), QStringLiteral("ÁGUAS"));
        QCOMPARE(groups->itemText(1), QStringLiteral("BEBIDAS"));
        include(w);
        retype(w, QStringLiteral("dbeDescricaoGeral"), QStringLiteral("COCA"));
        retype(w, QStringLiteral("DBEdit4"), QStringLiteral("5,00"));
        groups->setFocus();
        // The test does not depend on which item Down selects. It needs only a valid index, whose
        // item data is then compared with the stored group code.
        QTest::keyClick(groups, Qt::Key_Down); // to the next item: BEBIDAS? from none: the first
        const int chosen = groups->currentIndex();
        QVERIFY(chosen >= 0);
        auto* suppliers = child<QComboBox>(w, QStringLiteral("DBLFORNECEDOR"));
        suppliers->setFocus();
        // ACME (code 7) is the only supplier, so Down can select only that one.
        QTest::keyClick(suppliers, Qt::Key_Down);
        click(w, QStringLiteral("btnSalva"));
        QCOMPARE(stored(QStringLiteral("produtos"), QStringLiteral("grupo"), 1).toDouble(),
                 groups->itemData(chosen).toDouble());
        QCOMPARE(stored(QStringLiteral("produtos"), QStringLiteral("fornecedor"), 1).toInt(), 7);
    }

    // The product still refers to group 1 after the group is deleted, so the delete removes
    // nothing else.
    void deletingAGroupLeavesItsProducts() {
        m_test.fixture->add(QStringLiteral("grupos"), {{"codigo", 1}, {"grupo", "PIZZAS"}});
        m_test.fixture->add(QStringLiteral("produtos"),
                            {{"codigo", 1}, {"produto", "CALABRESA"}, {"grupo", 1}});
        GroupsWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Cadastro de Grupos de Produtos"));
        // The groups window has no Label3, unlike the products window.
        QVERIFY(!child<QLabel>(w, QStringLiteral("Label3")));
        m_test.prompt.answer(Answer::Yes);
        click(w, QStringLiteral("btnExcluir"));
        QCOMPARE(m_test.lastMessage(),
                 QStringLiteral("ATENÇÃO\nDeseja realmente excluir este grupo ?"));
        QCOMPARE(m_test.fixture->scalar(QStringLiteral("SELECT COUNT(*) FROM grupos")).toInt(), 0);
        QCOMPARE(stored(QStringLiteral("produtos"), QStringLiteral("grupo"), 1).toInt(), 1);
    }

    // Cancela on an edited group discards the edit after the common question;
    // on a new group it asks with the code and the name.
    void groupCancelForms() {
        m_test.fixture->add(QStringLiteral("grupos"), {{"codigo", 1}, {"grupo", "PIZZAS"}});
        GroupsWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        retype(w, QStringLiteral("dbeDescricaoGeral"), QStringLiteral("MASSAS"));
        m_test.prompt.answer(Answer::Yes);
        click(w, QStringLiteral("btnCancela"));
        QCOMPARE(m_test.lastMessage(), QStringLiteral("Cancela o cadastro ?"));
        QCOMPARE(textOf(w, QStringLiteral("dbeDescricaoGeral")), QStringLiteral("PIZZAS"));
        // One group exists, so the proposal is 2.
        QCOMPARE(include(w), QStringLiteral("2"));
        QTRY_VERIFY(child<QWidget>(w, QStringLiteral("dbeDescricaoGeral"))->hasFocus());
        // The text is typed in lowercase and shown uppercase in the question. Answering No keeps
        // the insert open, so the save that follows stores DOCES.
        QTest::keyClicks(w.focusWidget(), QStringLiteral("doces"));
        m_test.prompt.answer(Answer::No);
        click(w, QStringLiteral("btnCancela"));
        QCOMPARE(m_test.lastMessage(), QStringLiteral("Cancela a inclusão do grupo? 2 : DOCES ?"));
        QVERIFY(w.records().isEditing());
        click(w, QStringLiteral("btnSalva"));
        QCOMPARE(stored(QStringLiteral("grupos"), QStringLiteral("grupo"), 2).toString(),
                 QStringLiteral("DOCES"));
    }

    // Tab and Enter walk the record panel in its tab order, "Controla
    // Estoque" last: a description typed after the code goes to the
    // description, and its blank does not tick the check box.
    void tabOrderKeepsTheStockCheckLast_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    // Inclui puts focus on the code field. One key press moves to the description, and the name is
    // then typed there.
    void tabOrderKeepsTheStockCheckLast() {
        QFETCH(int, key);
        ProductsWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        QCOMPARE(include(w), QStringLiteral("1"));
        QTRY_COMPARE(focusedControl(w), QStringLiteral("DBECODIGO"));
        QTest::keyClick(w.focusWidget(), Qt::Key(key));
        QTest::keyClicks(w.focusWidget(), QStringLiteral("PIZZA CALABRESA"));
        QCOMPARE(textOf(w, QStringLiteral("dbeDescricaoGeral")), QStringLiteral("PIZZA CALABRESA"));
        auto* stockCheck = child<QCheckBox>(w, QStringLiteral("wwCheckBox1"));
        // The name contains a space. If it had reached the check box, the space would have ticked
        // it.
        QVERIFY(!stockCheck->isChecked());

        QStringList walked{focusedControl(w)};
        // Seven more key presses from the description reach the check box, giving the eight names
        // expected below.
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(w.focusWidget(), Qt::Key(key));
            walked.append(focusedControl(w));
        }
        QCOMPARE(walked,
                 (QStringList{QStringLiteral("dbeDescricaoGeral"), QStringLiteral("DBLGRUPO"),
                              QStringLiteral("DBLFORNECEDOR"), QStringLiteral("DBECUSTO"),
                              QStringLiteral("DBEdit3"), QStringLiteral("DBEdit4"),
                              QStringLiteral("DBEdit7"), QStringLiteral("wwCheckBox1")}));
        QVERIFY(!stockCheck->isChecked());
        // Space ticks the box once focus is on it, which shows that the earlier blank never
        // reached it.
        QTest::keyClick(stockCheck, Qt::Key_Space);
        QVERIFY(stockCheck->isChecked());
    }

    // The product "Consulta" searches case-sensitively, as typed (accents
    // included); a beginning no product has is said so and the window stays.
    void consultaSearchesAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("capitals") << "CAL"
                                  << "CALABRESA"
                                  << "";
        QTest::newRow("to the last letter") << "CALZONE"
                                            << "CALZONE"
                                            << "";
        QTest::newRow("accent as stored") << "ÁGUA"
                                          << "ÁGUA MINERAL"
                                          << "";
        QTest::newRow("small letters") << "cal"
                                       << "PIZZA DOCE"
                                       << "Nenhum registro começa com “cal”.";
        QTest::newRow("accent left out") << "AGUA"
                                         << "PIZZA DOCE"
                                         << "Nenhum registro começa com “AGUA”.";
    }
    void consultaSearchesAsTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        // Codes 1 to 4 are given in list order, so PIZZA DOCE is code 4.
        int code = 0;
        for (const char* name : {"CALZONE", "ÁGUA MINERAL", "CALABRESA", "PIZZA DOCE"})
            m_test.fixture->add(QStringLiteral("produtos"),
                                {{"codigo", ++code}, {"produto", QString::fromUtf8(name)}});
        ProductsWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        // The window opens standing on PIZZA DOCE, which is also where a failed search leaves it.
        QCOMPARE(textOf(w, QStringLiteral("dbeDescricaoGeral")), QStringLiteral("PIZZA DOCE"));
        auto* consulta = child<QLineEdit>(w, QStringLiteral("wwDBLookupComboDlg1"));
        consulta->setFocus();
        typeText(consulta, typed);
        QTest::keyClick(consulta, Qt::Key_Return);
        QCOMPARE(textOf(w, QStringLiteral("dbeDescricaoGeral")), shown);
        // The prompts are joined with '|', so an empty expected message means no prompt appeared
        // at all.
        QCOMPARE(m_test.prompt.texts().join(QLatin1Char('|')), message);
    }
};

QTEST_MAIN(TestProductsWindow)
#include "test_products_window.moc"
