/*
 * Drives a BindingSet through real widgets on an order form bound to a scratch SQLite "pedidos"
 * table. It checks what each editor shows as the dataset moves, and when typed text reaches the
 * row being edited and then the file. init gives each test fresh state: a new seeded scratch
 * database, an open Dataset ordered by Codigo, a ScriptedPrompt under a ScopedPrompt, and a shown,
 * active OrderForm. Typing puts the dataset in Edit, and leaving an editor writes into the row. A
 * post, a move or a refresh writes the row to the file. Refused values and rows reach the scripted
 * prompt, and cleanup fails the test if that prompt saw anything unexpected.
 */
#include "data/data_error.h"
#include "data/dataset.h"
#include "models/binding_set.h"
#include "models/check_box_binding.h"
#include "models/combo_lookup_binding.h"
#include "models/date_edit_binding.h"
#include "models/line_edit_binding.h"
#include "support/scratch_database.h"
#include "support/test_database.h"
#include "ui/scripted_prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace velkora;
using namespace velkora::models;
using data::Dataset;

// An order form: editors bound to the fields of "pedidos", on a real SQLite
// file, driven through real widgets.
class OrderForm : public QWidget {
public:
    // Members are built in declaration order, so every widget exists before bindings is
    // constructed and before this body binds them. Nome is set to upper case and Total to the
    // money form. Data gets two editors, a masked line edit and a date picker, which must follow
    // each other.
    explicit OrderForm(Dataset& orders) : bindings(orders) {
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w :
             std::initializer_list<QWidget*>{nome, mesa, total, data, dataPicker, fechado, other})
            layout->addWidget(w);
        bindings.bindLineEdit(nome, QStringLiteral("Nome"))->setUpperCase(true);
        bindings.bindLineEdit(mesa, QStringLiteral("Mesa"));
        bindings.bindLineEdit(total, QStringLiteral("Total"))->setNumberForm(NumberForm::Money);
        bindings.bindMaskedEdit(data, QStringLiteral("Data"), QStringLiteral("!99/99/0000;1;_"));
        bindings.bindDateEdit(dataPicker, QStringLiteral("Data"));
        bindings.bindCheckBox(fechado, QStringLiteral("Fechado"));
    }
    QLineEdit* nome = new QLineEdit(this);
    QLineEdit* mesa = new QLineEdit(this);
    QLineEdit* total = new QLineEdit(this);
    QLineEdit* data = new QLineEdit(this);
    QDateEdit* dataPicker = new QDateEdit(this);
    QCheckBox* fechado = new QCheckBox(this);
    QLineEdit* other = new QLineEdit(this); // somewhere to move the focus to
    // Declared after the widgets, so it is destroyed before QWidget deletes them as children of
    // this form.
    BindingSet bindings;
};

class TestFieldBindings : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::ScratchDatabase> m_scratch;
    // Points into m_scratch and is valid only while m_scratch lives.
    data::Database* m_db = nullptr;
    std::unique_ptr<Dataset> m_orders;
    std::unique_ptr<OrderForm> m_form;
    ui::ScriptedPrompt m_prompt;
    // While this scope exists, prompts are recorded in m_prompt, whose records the tests count and
    // read.
    std::unique_ptr<ui::ScopedPrompt> m_scope;

    // Reads the column straight from the file with SQL, bypassing the dataset, so it shows only
    // what was posted and not what sits in the row being edited.
    QVariant stored(const QString& column, int code) {
        return testing::scalar(
            *m_db,
            QStringLiteral("SELECT %1 FROM pedidos WHERE codigo = %2").arg(column).arg(code));
    }
    // Moves the keyboard focus into w and out again, as a user leaving it.
    void leave(QWidget* w) {
        w->setFocus();
        // QTRY_VERIFY keeps processing events until the focus has arrived, so the focus-out really
        // reaches w before the test goes on.
        QTRY_VERIFY(w->hasFocus());
        m_form->other->setFocus();
        QTRY_VERIFY(m_form->other->hasFocus());
    }
    // Selecting all and deleting first makes the new text replace the old instead of adding to it.
    // Each key goes through the editor's own key handling, as a user's would.
    static void retype(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

private slots:
    void init() {
        m_scratch = std::make_unique<testing::ScratchDatabase>();
        m_db = &m_scratch->db();
        // The tests below rely on this seed: codes 1 to 5, code 1 showing CLIENTE 1 with total
        // 1,50 and date 15/03/2024, and code 3 closed.
        testing::seedOrders(*m_db, {1, 5, QDate(2024, 3, 15)});
        m_orders = std::make_unique<Dataset>(QStringLiteral("pedidos.db"), *m_db);
        m_orders->setIndexFieldNames(QStringLiteral("Codigo"));
        m_orders->open();
        // The prompt is cleared and its scope made before the form, so anything shown while
        // binding goes to this test's script.
        m_prompt.clear();
        m_scope = std::make_unique<ui::ScopedPrompt>(m_prompt);
        m_form = std::make_unique<OrderForm>(*m_orders);
        m_form->show();
        m_form->activateWindow();
        // Focus-based tests need an active window, and init stops here if the window never becomes
        // active.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    // Tears down in reverse order: the form and its bindings go before the dataset they use, and
    // the dataset before the scratch database that m_db points into.
    void cleanup() {
        QVERIFY2(!m_prompt.hasUnexpected(), qPrintable(m_prompt.texts().join(QLatin1Char('|'))));
        m_form.reset();
        m_scope.reset();
        m_orders.reset();
        m_scratch.reset();
    }

    // Each dataset move refreshes every bound editor without any focus change. After close the
    // editors empty, and the masked date keeps only its literals, "//".
    void everyMoveShowsTheRow() {
        QCOMPARE(m_form->nome->text(), QStringLiteral("CLIENTE 1"));
        QCOMPARE(m_form->total->text(), QStringLiteral("1,50"));
        QCOMPARE(m_form->data->text(), QStringLiteral("15/03/2024"));
        QCOMPARE(m_form->dataPicker->date(), QDate(2024, 3, 15));
        QVERIFY(!m_form->fechado->isChecked());
        m_orders->last();
        QCOMPARE(m_form->nome->text(), QStringLiteral("CLIENTE 5"));
        QCOMPARE(m_form->mesa->text(), QStringLiteral("005"));
        QCOMPARE(m_form->total->text(), QStringLiteral("7,50"));
        m_orders->prior();
        m_orders->prior(); // code 3: closed
        QVERIFY(m_form->fechado->isChecked());
        m_orders->close();
        QCOMPARE(m_form->nome->text(), QString());
        QCOMPARE(m_form->data->text(), QStringLiteral("//"));
    }

    // Typed text is upper case, cut to the field's width, and leaving the
    // editor writes it into the row being edited.
    void typingEditsAndLeavingWrites() {
        // The first key typed into a bound editor puts the dataset in Edit. The row keeps the old
        // value until the editor is left.
        QCOMPARE(m_orders->state(), Dataset::State::Browse);
        retype(m_form->nome, QStringLiteral("maria"));
        QCOMPARE(m_orders->state(), Dataset::State::Edit);
        QCOMPARE(m_form->nome->text(), QStringLiteral("MARIA"));
        QCOMPARE(m_orders->asString(QStringLiteral("Nome")), QStringLiteral("CLIENTE 1"));
        retype(m_form->mesa, QStringLiteral("0123"));
        // Mesa is 3 wide, so the fourth typed character is dropped and 0123 shows as 012.
        QCOMPARE(m_form->mesa->text(), QStringLiteral("012"));
        leave(m_form->nome);
        leave(m_form->mesa);
        QCOMPARE(m_orders->asString(QStringLiteral("Nome")), QStringLiteral("MARIA"));
        QCOMPARE(m_orders->asString(QStringLiteral("Mesa")), QStringLiteral("012"));
        // Leaving wrote into the row only, and the file keeps the old name until bindings.post().
        QCOMPARE(stored(QStringLiteral("nome"), 1).toString(), QStringLiteral("CLIENTE 1"));
        QVERIFY(m_form->bindings.post());
        QCOMPARE(stored(QStringLiteral("nome"), 1).toString(), QStringLiteral("MARIA"));
        QCOMPARE(m_orders->state(), Dataset::State::Browse);
    }

    // Text pasted or typed with control characters (a drawer kick, a cut,
    // a bell, a tab or line break copied from a spreadsheet) never reaches
    // the field: breaks and tabs become blanks, the others are left out.
    void controlCharactersAreKeptOut_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("drawer kick ESC p")
            << QStringLiteral("maria\x1Bp") + QChar(0) + QStringLiteral("\x19\x19")
            << QStringLiteral("MARIAP");
        QTest::newRow("cut GS V B") << QStringLiteral("ana\x1DVB") << QStringLiteral("ANAVB");
        QTest::newRow("bell and DEL") << QStringLiteral("jo\x07"
                                                        "ao\x7F")
                                      << QStringLiteral("JOAO");
        QTest::newRow("C1 control")
            << QStringLiteral("li") + QChar(0x9B) + QStringLiteral("a") << QStringLiteral("LIA");
        // Tab, CR and LF each become one blank, so the CR LF pair leaves two blanks between MARIA
        // and SILVA.
        QTest::newRow("tab and line break")
            << QStringLiteral("ana\tmaria\r\nsilva") << QStringLiteral("ANA MARIA  SILVA");
    }
    void controlCharactersAreKeptOut() {
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        // Ctrl+V over a full selection replaces the whole name with the pasted text, filtered and
        // upper-cased.
        QApplication::clipboard()->setText(pasted);
        m_form->nome->setFocus();
        m_form->nome->selectAll();
        QTest::keyClick(m_form->nome, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_form->nome->text(), shown);
        QCOMPARE(m_orders->state(), Dataset::State::Edit);
        // and typed into an edit whose validator a window replaced
        retype(m_form->mesa, QStringLiteral("1"));
        // With the validator gone, only the binding filters text inserted by code: the escape
        // character is left out and 1 followed by 2 is stored as 12.
        m_form->mesa->setValidator(nullptr);
        m_form->mesa->insert(QStringLiteral("\x1B"
                                            "2"));
        leave(m_form->nome);
        leave(m_form->mesa);
        QVERIFY(m_form->bindings.post());
        QCOMPARE(stored(QStringLiteral("nome"), 1).toString(), shown);
        QCOMPARE(stored(QStringLiteral("mesa"), 1).toString(), QStringLiteral("12"));
    }

    void escapeCancelsAndRestores() {
        retype(m_form->nome, QStringLiteral("joao"));
        retype(m_form->total, QStringLiteral("99,90"));
        leave(m_form->total);
        QCOMPARE(m_orders->asDouble(QStringLiteral("Total")), 99.9);
        // Escape in one editor cancels the whole row. Total was already written as 99.9 when left,
        // yet it shows 1,50 again and the file is untouched.
        QTest::keyClick(m_form->nome, Qt::Key_Escape);
        QCOMPARE(m_orders->state(), Dataset::State::Browse);
        QCOMPARE(m_form->nome->text(), QStringLiteral("CLIENTE 1"));
        QCOMPARE(m_form->total->text(), QStringLiteral("1,50"));
        QCOMPARE(stored(QStringLiteral("total"), 1).toDouble(), 1.5);
    }

    // With post-on-leave, leaving the editor writes the row to the file at once and returns to
    // Browse. The editor then shows the money form of the stored value.
    void leavingPostsWhenTheWindowSaysSo() {
        m_form->bindings.setPostOnLeave(true);
        retype(m_form->total, QStringLiteral("1.234,50"));
        leave(m_form->total);
        QCOMPARE(m_orders->state(), Dataset::State::Browse);
        QCOMPARE(stored(QStringLiteral("total"), 1).toDouble(), 1234.5);
        QCOMPARE(m_form->total->text(), QStringLiteral("1.234,50"));
    }

    // post() takes the text still in an editor the user has not left.
    void postFlushesPendingText() {
        // Neither editor is left. post reads their pending text itself: ANA after upper-casing,
        // and 12.5 parsed from 12,5.
        retype(m_form->nome, QStringLiteral("ana"));
        retype(m_form->total, QStringLiteral("12,5"));
        QVERIFY(m_form->bindings.post());
        QCOMPARE(stored(QStringLiteral("nome"), 1).toString(), QStringLiteral("ANA"));
        QCOMPARE(stored(QStringLiteral("total"), 1).toDouble(), 12.5);
    }

    // Text typed in an editor the user never left (a toolbar button takes
    // no focus) is in the row whoever posts it: the window through the
    // dataset, a numbered post, a move or a refresh.
    void anyPostTakesTextStillBeingTyped_data() {
        QTest::addColumn<QString>("how");
        for (const char* how : {"post", "postWithNewCode", "next", "refresh"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    // nome keeps the focus throughout, so no focus-out ever writes its text. The dataset's own
    // post, postWithNewCode, next or refresh must take it. postWithNewCode on the appended row
    // gives 6, one past the seeded codes, and no prompt may appear.
    void anyPostTakesTextStillBeingTyped() {
        QFETCH(QString, how);
        m_form->nome->setFocus();
        QTRY_VERIFY(m_form->nome->hasFocus());
        int code = 1;
        if (how == QLatin1String("postWithNewCode")) {
            m_orders->append();
            retype(m_form->nome, QStringLiteral("ana"));
            code = int(m_orders->postWithNewCode());
            QCOMPARE(code, 6);
        } else {
            retype(m_form->nome, QStringLiteral("ana"));
            QCOMPARE(m_orders->state(), Dataset::State::Edit);
            if (how == QLatin1String("post"))
                m_orders->post();
            else if (how == QLatin1String("next"))
                m_orders->next();
            else
                m_orders->refresh();
        }
        QVERIFY(m_form->nome->hasFocus());
        QCOMPARE(m_orders->state(), Dataset::State::Browse);
        QCOMPARE(stored(QStringLiteral("nome"), code).toString(), QStringLiteral("ANA"));
        QCOMPARE(m_prompt.records().size(), 0);
    }

    // A value the field cannot hold stops a post made elsewhere: the caller
    // gets the field's message and shows it, once (the message box taking
    // the window's focus does not make the editor write and report it
    // again); nothing is written and the editor keeps the text.
    void refusedValueStopsAPostMadeElsewhere_data() {
        QTest::addColumn<QString>("how");
        for (const char* how : {"post", "next"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    // Focus stays in total while nome is typed into, so the refused text is still pending when the
    // post or move is tried from the dataset.
    void refusedValueStopsAPostMadeElsewhere() {
        QFETCH(QString, how);
        m_form->total->setFocus();
        QTRY_VERIFY(m_form->total->hasFocus());
        retype(m_form->nome, QStringLiteral("ana"));
        retype(m_form->total, QStringLiteral("doze"));
        // Exactly one Ok is scripted, for the single error box shown in the catch.
        m_prompt.answer(ui::Answer::Ok);
        try {
            if (how == QLatin1String("post"))
                m_orders->post();
            else
                m_orders->next();
            QFAIL("the refused value was posted");
        } catch (const data::DataError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("não é um número válido")),
                     qPrintable(e.message()));
            // As the window shows it: the box takes the window's focus.
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(m_form->total, &out);
            ui::Prompt::error(m_form.get(), QStringLiteral("Velkora"), e.message());
        }
        QCOMPARE(m_prompt.records().size(), 1);
        QCOMPARE(m_orders->state(), Dataset::State::Edit);
        QCOMPARE(m_orders->asInt(QStringLiteral("Codigo")), 1);
        QCOMPARE(m_form->total->text(), QStringLiteral("doze"));
        QCOMPARE(m_form->nome->text(), QStringLiteral("ANA"));
        // Nothing was written: the file keeps both the old total and the old name, while the row
        // stays in Edit on code 1.
        QCOMPARE(stored(QStringLiteral("total"), 1).toDouble(), 1.5);
        QCOMPARE(stored(QStringLiteral("nome"), 1).toString(), QStringLiteral("CLIENTE 1"));

        // Corrected, the same post goes through.
        retype(m_form->total, QStringLiteral("12"));
        m_orders->post();
        QCOMPARE(stored(QStringLiteral("total"), 1).toDouble(), 12.0);
        QCOMPARE(stored(QStringLiteral("nome"), 1).toString(), QStringLiteral("ANA"));
        QCOMPARE(m_prompt.records().size(), 1);
    }

    // Bindings gone, their editors post nothing and the dataset posts as
    // before.
    void destroyedBindingSetLeavesNoHook() {
        // The editor outlives the bindings here. After reset its typed text must no longer be
        // written, so the later post stores Mesa but leaves the seeded name.
        QLineEdit editor;
        auto bindings = std::make_unique<BindingSet>(*m_orders);
        bindings->bindLineEdit(&editor, QStringLiteral("Nome"));
        QTest::keyClicks(&editor, QStringLiteral(" X"));
        QCOMPARE(m_orders->state(), Dataset::State::Edit);
        bindings.reset();
        m_orders->setValue(QStringLiteral("Mesa"), QStringLiteral("042"));
        m_orders->post();
        QCOMPARE(stored(QStringLiteral("mesa"), 1).toString(), QStringLiteral("042"));
        QCOMPARE(stored(QStringLiteral("nome"), 1).toString(), QStringLiteral("CLIENTE 1"));
    }

    // A value the field cannot hold reaches the prompt; the editor keeps it
    // and the row stays unposted.
    void refusedValueReachesThePrompt_data() {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number") << "total"
                                      << "12.5"
                                      << "não é um número válido";
        QTest::newRow("letters") << "total"
                                 << "doze"
                                 << "não é um número válido";
        // 31/02/2024 fills the mask but is no date, and 150320 leaves two required year digits
        // empty.
        QTest::newRow("no such date") << "data"
                                      << "31022024"
                                      << "não é uma data válida";
        QTest::newRow("incomplete date") << "data"
                                         << "150320"
                                         << "está incompleto";
    }
    // The cursor returns to 0 after the delete, so the masked date fills from its first position.
    // Moving the focus makes the binding refuse the text and show one error box. post then fails
    // and shows a second, while the editor text and the file stay unchanged.
    void refusedValueReachesThePrompt() {
        QFETCH(QString, editor);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QLineEdit* edit = editor == QLatin1String("total") ? m_form->total : m_form->data;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, typed);
        const QString shown = edit->displayText();
        m_prompt.answer(ui::Answer::Ok);
        m_form->other->setFocus();
        QTRY_COMPARE(m_prompt.records().size(), 1);
        QVERIFY2(m_prompt.records().first().text.contains(message),
                 qPrintable(m_prompt.records().first().text));
        QCOMPARE(m_prompt.records().first().icon, ui::Icon::Error);
        QCOMPARE(edit->displayText(), shown);

        m_prompt.answer(ui::Answer::Ok);
        QVERIFY(!m_form->bindings.post());
        QCOMPARE(m_prompt.records().size(), 2);
        QCOMPARE(m_orders->state(), Dataset::State::Edit);
        QCOMPARE(edit->displayText(), shown);
        QCOMPARE(stored(QStringLiteral("total"), 1).toDouble(), 1.5);
        QCOMPARE(stored(QStringLiteral("data"), 1).toString(), QStringLiteral("2024-03-15"));
    }

    // A row the table refuses (a code another order has) stays in edit with
    // what was typed, and the refusal reaches the prompt.
    void refusedPostKeepsTheRowInEdit() {
        QLineEdit codigo;
        // A further editor bound to an existing set shows the current row at once, here code 1.
        m_form->bindings.bindLineEdit(&codigo, QStringLiteral("Codigo"));
        QCOMPARE(codigo.text(), QStringLiteral("1"));
        retype(&codigo, QStringLiteral("2"));
        retype(m_form->nome, QStringLiteral("repetido"));
        m_prompt.answer(ui::Answer::Ok);
        QVERIFY(!m_form->bindings.post());
        QCOMPARE(m_prompt.records().size(), 1);
        QVERIFY2(m_prompt.records().first().text.contains(QStringLiteral("duplicado")),
                 qPrintable(m_prompt.records().first().text));
        QCOMPARE(m_orders->state(), Dataset::State::Edit);
        QCOMPARE(codigo.text(), QStringLiteral("2"));
        QCOMPARE(m_form->nome->text(), QStringLiteral("REPETIDO"));
        QCOMPARE(stored(QStringLiteral("nome"), 1).toString(), QStringLiteral("CLIENTE 1"));
        // With a free code, 6, the same row posts and the name lands under the new code.
        retype(&codigo, QStringLiteral("6"));
        QVERIFY(m_form->bindings.post());
        QCOMPARE(stored(QStringLiteral("nome"), 6).toString(), QStringLiteral("REPETIDO"));
    }

    // Writing through the masked edit moves the picker too. A picker change is in the row without
    // leaving it. The file stores the date as 2024-04-02, while the masked edit shows it day
    // first.
    void maskedDateAndPickerWrite() {
        m_form->data->setFocus();
        m_form->data->selectAll();
        QTest::keyClick(m_form->data, Qt::Key_Delete);
        m_form->data->setCursorPosition(0);
        QTest::keyClicks(m_form->data, QStringLiteral("01042024"));
        leave(m_form->data);
        QCOMPARE(m_orders->asDate(QStringLiteral("Data")), QDate(2024, 4, 1));
        QCOMPARE(m_form->dataPicker->date(), QDate(2024, 4, 1)); // the other editor follows
        m_form->dataPicker->setFocus();
        m_form->dataPicker->setDate(QDate(2024, 4, 2)); // as a pick from the calendar
        QVERIFY(m_form->bindings.post());
        QCOMPARE(stored(QStringLiteral("data"), 1).toString(), QStringLiteral("2024-04-02"));
        QCOMPARE(m_form->data->text(), QStringLiteral("02/04/2024"));
    }

    // A check box writes into the row as soon as it is clicked, with no focus change, and checked
    // is stored as SIM.
    void checkBoxWritesAtOnce() {
        QTest::mouseClick(m_form->fechado, Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(m_orders->state(), Dataset::State::Edit);
        QCOMPARE(m_orders->asString(QStringLiteral("Fechado")), QStringLiteral("SIM"));
        QVERIFY(m_form->bindings.post());
        QCOMPARE(stored(QStringLiteral("fechado"), 1).toString(), QStringLiteral("SIM"));
    }

    // Without auto-edit, typing changes nothing until the window edits.
    void withoutAutoEditEditorsWaitForTheWindow() {
        // With auto-edit off, editors turn read-only, and clicks on the box change nothing until
        // bindings.edit() succeeds. cancel makes them read-only again.
        m_form->bindings.setAutoEdit(false);
        QVERIFY(m_form->nome->isReadOnly());
        QTest::keyClicks(m_form->nome, QStringLiteral("x"));
        QTest::mouseClick(m_form->fechado, Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(m_orders->state(), Dataset::State::Browse);
        QCOMPARE(m_form->nome->text(), QStringLiteral("CLIENTE 1"));
        QVERIFY(!m_form->fechado->isChecked());
        QVERIFY(m_form->bindings.edit());
        QVERIFY(!m_form->nome->isReadOnly());
        // end(false) puts the cursor after the text without selecting it, so x is added to the
        // name.
        m_form->nome->end(false);
        QTest::keyClicks(m_form->nome, QStringLiteral("x"));
        QCOMPARE(m_form->nome->text(), QStringLiteral("CLIENTE 1X"));
        m_form->bindings.cancel();
        QVERIFY(m_form->nome->isReadOnly());
    }

    // Typing on an empty table starts a new row; its values show as typed.
    void typingOnAnEmptyViewAppends() {
        // The filter matches no row, so the editors are empty and typing must insert a new row
        // instead of editing. Escape then drops that row.
        m_orders->setFilter(QStringLiteral("NOME='NINGUEM'"));
        m_orders->setFiltered(true);
        QVERIFY(m_orders->isEmpty());
        QCOMPARE(m_form->nome->text(), QString());
        retype(m_form->nome, QStringLiteral("novo"));
        QCOMPARE(m_orders->state(), Dataset::State::Insert);
        QCOMPARE(m_form->nome->text(), QStringLiteral("NOVO"));
        QTest::keyClick(m_form->nome, Qt::Key_Escape);
        QCOMPARE(m_orders->state(), Dataset::State::Browse);
        QCOMPARE(m_form->nome->text(), QString());
    }

    // A field the window's code sets shows at once.
    void fieldSetByCodeShows() {
        m_orders->edit();
        // A value set by code reaches the money editor at once: 42.0 shows as 42,00.
        m_orders->setValue(QStringLiteral("Total"), 42.0);
        QCOMPARE(m_form->total->text(), QStringLiteral("42,00"));
    }

    // A product's group picked by name from the groups table; the product
    // keeps the group's code. The list follows the groups' table.
    void lookupPicksAKeyFromAnotherTable() {
        Dataset groups(QStringLiteral("grupos"), *m_db);
        // Ordering groups by name is what makes BEBIDAS, not PIZZAS, the first item in the combo.
        groups.setIndexFieldNames(QStringLiteral("Grupo"));
        groups.open();
        for (const auto& [code, name] :
             {std::pair{1, "PIZZAS"}, std::pair{2, "BEBIDAS"}, std::pair{3, "LANCHES"}}) {
            groups.append();
            groups.setValue(QStringLiteral("Codigo"), code);
            groups.setValue(QStringLiteral("Grupo"), QString::fromLatin1(name));
            groups.post();
        }
        Dataset products(QStringLiteral("produtos"), *m_db);
        products.setIndexFieldNames(QStringLiteral("Codigo"));
        products.open();
        products.append();
        products.setValue(QStringLiteral("Codigo"), 10);
        products.setValue(QStringLiteral("Produto"), QStringLiteral("CALABRESA"));
        products.setValue(QStringLiteral("Grupo"), 1);
        products.post();

        QComboBox combo;
        BindingSet bindings(products);
        // recNo is taken before binding, to show that filling the list does not move the groups'
        // cursor.
        const int groupRow = groups.recNo();
        bindings.bindLookup(&combo, QStringLiteral("Grupo"), groups, QStringLiteral("Grupo"),
                            QStringLiteral("Codigo"));
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.itemText(0), QStringLiteral("BEBIDAS")); // the list's own order
        QCOMPARE(combo.currentText(), QStringLiteral("PIZZAS"));
        QCOMPARE(groups.recNo(), groupRow); // reading the list leaves the groups' cursor alone

        combo.setCurrentIndex(combo.findText(QStringLiteral("LANCHES")));
        // Qt emits activated only on user interaction, so it is emitted here; setCurrentIndex
        // alone does not raise it.
        emit combo.activated(combo.currentIndex()); // as the user's pick
        QCOMPARE(products.state(), Dataset::State::Edit);
        // The product stores the picked group's code, 3 for LANCHES, not its name.
        QCOMPARE(products.asInt(QStringLiteral("Grupo")), 3);
        QVERIFY(bindings.post());
        QCOMPARE(testing::scalar(*m_db, QStringLiteral("SELECT grupo FROM produtos")).toInt(), 3);

        // A group posted after binding appears in the combo, and the current pick stays on
        // LANCHES.
        groups.append();
        groups.setValue(QStringLiteral("Codigo"), 4);
        groups.setValue(QStringLiteral("Grupo"), QStringLiteral("DOCES"));
        groups.post();
        QCOMPARE(combo.count(), 4);
        QCOMPARE(combo.currentText(), QStringLiteral("LANCHES"));

        // A code with no group shows no pick.
        products.edit();
        products.setValue(QStringLiteral("Grupo"), 99);
        // 99 matches no group code, so the combo shows no item. Cancelling restores code 3 and its
        // name.
        QCOMPARE(combo.currentIndex(), -1);
        products.cancel();
        QCOMPARE(combo.currentText(), QStringLiteral("LANCHES"));
    }
};

// QTEST_MAIN creates the QApplication that these widget, clipboard and focus tests need, and runs
// each slot with init and cleanup around it.
QTEST_MAIN(TestFieldBindings)
#include "test_field_bindings.moc"
