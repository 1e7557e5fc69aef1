/*
 * Drives the customers register window through its widgets against a temporary SQLite database.
 * Each test seeds rows through the fixture, opens the window, clicks buttons and types keys, then
 * checks widget text, the dataset's state, the texts the scripted prompt recorded and the stored
 * rows. init fixes the clock at 14 March 2026 11:00, so the date on a new record is known. cleanup
 * fails any test that left a question unanswered. Each answer is given to the prompt before the
 * click that raises its question.
 */
#include "base/clock.h"
#include "data/dataset.h"
#include "register_fixture.h"
#include "registers/customers_window.h"
#include "registers/lookup_list_dialog.h"
#include "registers/portuguese_order.h"
#include "window_driver.h"

#include <QDateEdit>
#include <QLabel>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

using namespace velkora;
using namespace velkora::testing;
using registers::CustomersWindow;
using ui::Answer;

class TestCustomersWindow : public QObject {
    Q_OBJECT

    RegisterTest m_test;

    // Writes straight into the table, bypassing the window. Column names are lower case.
    void addCustomer(int code, const QString& name, const QString& phone) {
        m_test.fixture->add(QStringLiteral("clientes"),
                            {{"codigo", code}, {"nome", name}, {"fone", phone}});
    }
    // Column and code are formatted into the SQL: stored("nome", 4) runs "SELECT nome FROM
    // clientes WHERE codigo = 4".
    QVariant stored(const QString& column, int code) {
        return m_test.fixture->scalar(
            QStringLiteral("SELECT %1 FROM clientes WHERE codigo = %2").arg(column).arg(code));
    }
    // The first column of every line the list holds, fetching the rest as
    // the user would: Ctrl+End until nothing more comes.
    static QStringList columnOf(QTableView& table, int column = 0) {
        QAbstractItemModel* model = table.model();
        // The guard stops after 10000 key presses, so a model that keeps reporting more to fetch
        // cannot hang the test.
        for (int guard = 0; guard < 10000 && model->canFetchMore({}); ++guard)
            QTest::keyClick(&table, Qt::Key_End, Qt::ControlModifier);
        QStringList out;
        // rowCount covers only the rows fetched so far, which is why the loop above runs first.
        for (int r = 0; r < model->rowCount(); ++r)
            out.append(model->index(r, column).data().toString());
        return out;
    }
    // Counted from the table itself, independent of the window's count label.
    int customerCount() {
        return m_test.fixture->scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt();
    }

private slots:
    void init() {
        // If start fails, QVERIFY returns from init and the test function is not run.
        QVERIFY(m_test.start());
        Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(11, 0)));
    }
    void cleanup() {
        Clock::reset();
        // finish runs even after a failed test. Its message is every asked text joined by "|", so
        // an unanswered question can be read in the failure.
        QVERIFY2(m_test.finish(), qPrintable(m_test.askedTexts()));
    }

    void opensOnTheLastCustomerWithTheCount() {
        addCustomer(1, QStringLiteral("ANA"), QStringLiteral("1111"));
        addCustomer(2, QStringLiteral("BIA"), QStringLiteral("2222"));
        CustomersWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        QCOMPARE(w.objectName(), QStringLiteral("TfrmCadClientes"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Cadastro de Clientes"));
        // Label8 holds the row count (2 here). The window opens on the last row, BIA.
        QCOMPARE(child<QLabel>(w, QStringLiteral("Label8"))->text(), QStringLiteral("2"));
        QCOMPARE(textOf(w, QStringLiteral("dbeNome")), QStringLiteral("BIA"));
        // Right after opening, only Inclui is enabled, not Salva or Cancela.
        QVERIFY(child<QWidget>(w, QStringLiteral("btninclui"))->isEnabled());
        QVERIFY(!child<QWidget>(w, QStringLiteral("btnSalva"))->isEnabled());
        QVERIFY(!child<QWidget>(w, QStringLiteral("btnCancela"))->isEnabled());
    }

    // A new customer: code from the count, today's date, the telephone handed
    // over; a second inclusion with the same telephone is refused on Grava.
    void includesWithTheTelephoneHandedOver() {
        // Codes 1, 2 and 5 give three rows. The new code expected below is 4 (three rows plus
        // one), not the highest code plus one.
        addCustomer(1, QStringLiteral("ANA"), QStringLiteral("1111"));
        addCustomer(2, QStringLiteral("BIA"), QStringLiteral("2222"));
        addCustomer(5, QStringLiteral("EVA"), QStringLiteral("5555"));
        // The third argument is the telephone the window hands to each new record.
        CustomersWindow w(m_test.fixture->db(), nullptr, QStringLiteral("3232-4545"));
        QVERIFY(showActive(w));
        m_test.prompt.answer(Answer::Yes);
        click(w, QStringLiteral("btninclui"));
        QCOMPARE(m_test.prompt.texts().last(),
                 QStringLiteral("CONFIRMAÇÃO!\nConfima um novo cadastro ?"));
        // 3 rows + 1 = 4.
        QCOMPARE(textOf(w, QStringLiteral("DBEdit9")), QStringLiteral("4"));
        QCOMPARE(textOf(w, QStringLiteral("Fone")), QStringLiteral("3232-4545"));
        QCOMPARE(child<QDateEdit>(w, QStringLiteral("eCadastro"))->date(), QDate(2026, 3, 14));
        // The focus may rest on a child of the date edit rather than on the edit itself, so either
        // counts.
        QTRY_VERIFY(child<QWidget>(w, QStringLiteral("eCadastro"))->hasFocus() ||
                    child<QWidget>(w, QStringLiteral("eCadastro"))->isAncestorOf(w.focusWidget()));
        QVERIFY(!child<QWidget>(w, QStringLiteral("btninclui"))->isEnabled());
        QVERIFY(child<QWidget>(w, QStringLiteral("btnSalva"))->isEnabled());

        // Typed in small letters, then read back in capitals.
        retype(w, QStringLiteral("dbeNome"), QStringLiteral("joana"));
        QCOMPARE(textOf(w, QStringLiteral("dbeNome")), QStringLiteral("JOANA"));
        click(w, QStringLiteral("btnSalva"));
        QCOMPARE(stored(QStringLiteral("nome"), 4).toString(), QStringLiteral("JOANA"));
        QCOMPARE(stored(QStringLiteral("fone"), 4).toString(), QStringLiteral("3232-4545"));
        // With JOANA saved there are four rows, so the label reads 4.
        QCOMPARE(child<QLabel>(w, QStringLiteral("Label8"))->text(), QStringLiteral("4"));
        QTRY_VERIFY(child<QWidget>(w, QStringLiteral("btninclui"))->hasFocus());

        m_test.prompt.answer(Answer::Yes);
        click(w, QStringLiteral("btninclui"));
        QCOMPARE(textOf(w, QStringLiteral("Fone")), QStringLiteral("3232-4545"));
        // Four rows give 5, but EVA already holds 5, so the test expects 6: a code already in use
        // is passed over.
        QCOMPARE(textOf(w, QStringLiteral("DBEdit9")), QStringLiteral("6"));
        click(w, QStringLiteral("btnSalva"));
        // The same telephone as JOANA is refused. The record stays in Insert with the focus on
        // Fone, and the count stays at 4.
        QCOMPARE(m_test.lastMessage(), QStringLiteral("Cliente/Telefone já cadastrado !!!"));
        QCOMPARE(w.records().state(), data::Dataset::State::Insert);
        QTRY_VERIFY(child<QWidget>(w, QStringLiteral("Fone"))->hasFocus());
        QCOMPARE(customerCount(), 4);
    }

    // Editing BIA to ANA's telephone is saved without any question: the prompt records stay empty.
    void changedTelephoneOfAnExistingCustomerIsAccepted() {
        addCustomer(1, QStringLiteral("ANA"), QStringLiteral("1111"));
        addCustomer(2, QStringLiteral("BIA"), QStringLiteral("2222"));
        CustomersWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        retype(w, QStringLiteral("Fone"), QStringLiteral("1111"));
        QCOMPARE(w.records().state(), data::Dataset::State::Edit);
        click(w, QStringLiteral("btnSalva"));
        QCOMPARE(stored(QStringLiteral("fone"), 2).toString(), QStringLiteral("1111"));
        QCOMPARE(m_test.prompt.records().size(), 0);
    }

    // Empty table: the first code is 1. A save without a telephone shows the required-fields
    // message and stores nothing until Fone is filled in.
    void requiredCodeAndTelephone() {
        CustomersWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        m_test.prompt.answer(Answer::Yes);
        click(w, QStringLiteral("btninclui"));
        QCOMPARE(textOf(w, QStringLiteral("DBEdit9")), QStringLiteral("1"));
        retype(w, QStringLiteral("dbeNome"), QStringLiteral("SEM FONE"));
        click(w, QStringLiteral("btnSalva"));
        QCOMPARE(m_test.lastMessage(), QStringLiteral("Os campos em destaque são obrigatórios !"));
        QCOMPARE(w.records().state(), data::Dataset::State::Insert);
        QCOMPARE(customerCount(), 0);
        retype(w, QStringLiteral("Fone"), QStringLiteral("4444"));
        click(w, QStringLiteral("btnSalva"));
        QCOMPARE(customerCount(), 1);
    }

    void cancelDiscardsAnEditAfterTheQuestion_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes discards") << true;
        QTest::newRow("no keeps the edit pending") << false;
    }
    // Yes leaves editing and shows ANA again. No keeps OUTRA in the field with the edit still
    // pending. The table keeps ANA either way.
    void cancelDiscardsAnEditAfterTheQuestion() {
        QFETCH(bool, yes);
        addCustomer(1, QStringLiteral("ANA"), QStringLiteral("1111"));
        CustomersWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        retype(w, QStringLiteral("dbeNome"), QStringLiteral("OUTRA"));
        m_test.prompt.answer(yes ? Answer::Yes : Answer::No);
        click(w, QStringLiteral("btnCancela"));
        QCOMPARE(m_test.lastMessage(), QStringLiteral("Cancela o cadastro ?"));
        QCOMPARE(w.records().isEditing(), !yes);
        QCOMPARE(textOf(w, QStringLiteral("dbeNome")),
                 yes ? QStringLiteral("ANA") : QStringLiteral("OUTRA"));
        QCOMPARE(stored(QStringLiteral("nome"), 1).toString(), QStringLiteral("ANA"));
        // Without this, closing the window would raise the pending-record question with no answer
        // given, and finish would fail.
        if (!yes) { // settle it so the window closes quietly
            m_test.prompt.answer(Answer::Yes);
            click(w, QStringLiteral("btnCancela"));
        }
    }

    void deleteAsksAndShowsTheCount_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("left");
        QTest::newRow("yes") << true << 1;
        QTest::newRow("no") << false << 2;
    }
    // The window opens on BIA, so Yes deletes BIA and leaves one row, and the count label follows.
    void deleteAsksAndShowsTheCount() {
        QFETCH(bool, yes);
        QFETCH(int, left);
        addCustomer(1, QStringLiteral("ANA"), QStringLiteral("1111"));
        addCustomer(2, QStringLiteral("BIA"), QStringLiteral("2222"));
        CustomersWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        m_test.prompt.answer(yes ? Answer::Yes : Answer::No);
        click(w, QStringLiteral("btnExcluir"));
        QCOMPARE(m_test.lastMessage(),
                 QStringLiteral("ATENÇÃO\nDeseja realmente excluir este cliente ?"));
        QCOMPARE(m_test.prompt.records().last().icon, ui::Icon::Warning);
        QCOMPARE(customerCount(), left);
        QCOMPARE(child<QLabel>(w, QStringLiteral("Label8"))->text(), QString::number(left));
    }

    // The date picker reads a two-digit year from 1950: 50-99 are 1950-1999,
    // 00-49 are 2000-2049. The year holds however the picker is left. Digits
    // typed from the day on fill day, month and year in turn.
    void dateTakesTwoDigitYearsFrom1950_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("yearOnly");
        QTest::addColumn<int>("leaveKey");
        QTest::addColumn<QDate>("expected");
        // The leaving key is stored as an int. Key_G is only a marker: the test presses Alt+G in
        // place of typing it.
        const int enter = Qt::Key_Return;
        const int tab = Qt::Key_Tab;
        const int save = Qt::Key_G; // Alt+G, the focus stays in the picker
        // Day 01, month 02, year 49 gives 2049-02-01.
        QTest::newRow("49 is 2049") << "010249" << false << enter << QDate(2049, 2, 1);
        QTest::newRow("50 is 1950") << "010250" << false << enter << QDate(1950, 2, 1);
        QTest::newRow("99 is 1999, Tab") << "311299" << false << tab << QDate(1999, 12, 31);
        QTest::newRow("00 is 2000, saved") << "010100" << false << save << QDate(2000, 1, 1);
        QTest::newRow("07 is 2007") << "150807" << false << enter << QDate(2007, 8, 15);
        // A four-digit year is taken as typed, so 1949 stays 1949 and is not mapped.
        QTest::newRow("four digits kept") << "15061949" << false << enter << QDate(1949, 6, 15);
        // Only the year section is typed, so the day and month stay those of the seeded
        // 2026-03-10.
        QTest::newRow("year section 49") << "49" << true << enter << QDate(2049, 3, 10);
        QTest::newRow("year section 50, saved") << "50" << true << save << QDate(1950, 3, 10);
    }
    void dateTakesTwoDigitYearsFrom1950() {
        QFETCH(QString, typed);
        QFETCH(bool, yearOnly);
        QFETCH(int, leaveKey);
        QFETCH(QDate, expected);
        // The seeded date gives the year-only rows their day 10 and month 3.
        m_test.fixture->add(QStringLiteral("clientes"), {{"codigo", 1},
                                                         {"nome", QStringLiteral("ANA")},
                                                         {"fone", QStringLiteral("1111")},
                                                         {"datacadastro", QDate(2026, 3, 10)}});
        CustomersWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        auto* date = child<QDateEdit>(w, QStringLiteral("eCadastro"));
        QCOMPARE(date->date(), QDate(2026, 3, 10));
        date->setFocus();
        QTRY_VERIFY(date->hasFocus());
        // Typing starts at the selected section: the year alone, or the day, with the month and
        // year following.
        date->setSelectedSection(yearOnly ? QDateTimeEdit::YearSection : QDateTimeEdit::DaySection);
        QTest::keyClicks(date, typed);
        // Alt+G saves while the picker keeps the focus. The other branch leaves the picker first,
        // checks the date, then clicks Salva.
        if (leaveKey == Qt::Key_G) {
            QTest::keyClick(date, Qt::Key_G, Qt::AltModifier);
        } else {
            QTest::keyClick(date, Qt::Key(leaveKey));
            QTRY_VERIFY(!date->hasFocus());
            QCOMPARE(date->date(), expected);
            click(w, QStringLiteral("btnSalva"));
        }
        // Either way of saving must bring the dataset back to Browse.
        QTRY_COMPARE(w.records().state(), data::Dataset::State::Browse);
        QCOMPARE(date->date(), expected);
        // The date is checked in three places: the widget, the dataset field and the stored
        // column.
        QCOMPARE(w.records().asDate(QStringLiteral("DataCadastro")), expected);
        QCOMPARE(stored(QStringLiteral("datacadastro"), 1).toDate(), expected);
    }

    void enterMovesToTheNextControlWithoutTyping() {
        addCustomer(1, QStringLiteral("ANA"), QStringLiteral("1111"));
        CustomersWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        auto* cpf = child<QLineEdit>(w, QStringLiteral("dbeCPF"));
        cpf->setFocus();
        QTRY_VERIFY(cpf->hasFocus());
        // Enter on CPF moves to RG, and Tab from RG moves to Nome. No text is typed and the
        // dataset never starts an edit.
        QTest::keyClick(cpf, Qt::Key_Return);
        QTRY_VERIFY(child<QWidget>(w, QStringLiteral("dbeRG"))->hasFocus());
        QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(child<QWidget>(w, QStringLiteral("dbeNome"))->hasFocus());
        QCOMPARE(cpf->text(), QString());
        QVERIFY(!w.records().isEditing());
    }

    // The customer code is a 16-bit number: the 32,768th customer is refused
    // with a message saying the codes are used up, and nothing is added.
    void aFullRegisterSaysSo() {
        QSqlQuery q(m_test.fixture->db().sql());
        // The recursive CTE inserts codes 1 to 32767, each with a telephone equal to its code,
        // which fills every positive 16-bit code.
        QVERIFY(q.exec(QStringLiteral(
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 32767) "
            "INSERT INTO clientes (codigo, fone) SELECT x, x FROM n")));
        CustomersWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        m_test.prompt.answer(Answer::Yes);
        // The inclusion is refused at once: no edit starts and the count stays at 32767.
        click(w, QStringLiteral("btninclui"));
        QVERIFY2(m_test.lastMessage().startsWith(QStringLiteral("Não há mais códigos livres")),
                 qPrintable(m_test.lastMessage()));
        QVERIFY(!w.records().isEditing());
        QCOMPARE(customerCount(), 32767);
    }

    void closingWithAPendingRecordAsks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("storedName");
        // Answer is kept as an int in the data. Yes saves NOVO and closes, No discards and closes,
        // Cancel keeps the window open with the edit pending.
        QTest::newRow("save") << int(Answer::Yes) << true << "NOVO";
        QTest::newRow("discard") << int(Answer::No) << true << "ANA";
        QTest::newRow("stay") << int(Answer::Cancel) << false << "ANA";
    }
    void closingWithAPendingRecordAsks() {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QString, storedName);
        addCustomer(1, QStringLiteral("ANA"), QStringLiteral("1111"));
        CustomersWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        retype(w, QStringLiteral("dbeNome"), QStringLiteral("NOVO"));
        m_test.prompt.answer(Answer(answer));
        w.close();
        // The close question offers three buttons.
        QCOMPARE(m_test.prompt.records().last().buttons, ui::Buttons::YesNoCancel);
        QCOMPARE(w.isVisible(), !closes);
        QCOMPARE(stored(QStringLiteral("nome"), 1).toString(), storedName);
        // The window is still open with a pending edit, so Saída with No discards the edit and
        // lets it close.
        if (!closes) {
            m_test.prompt.answer(Answer::No);
            click(w, QStringLiteral("btnsaida"));
            QVERIFY(!w.isVisible());
        }
    }

    // "Consulta": a typed beginning and Enter, or a pick from the list in
    // Portuguese order, moves the window to that customer.
    void consultaFindsByTheNameBeginning() {
        // Inserted out of order. ALVARO and ÁLVARO differ only by an accent.
        addCustomer(1, QStringLiteral("ZECA"), QStringLiteral("1"));
        addCustomer(2, QStringLiteral("ÁLVARO"), QStringLiteral("2"));
        addCustomer(3, QStringLiteral("ANTONIO"), QStringLiteral("3"));
        addCustomer(4, QStringLiteral("ALVARO"), QStringLiteral("4"));
        CustomersWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        // ANT plus Enter goes to ANTONIO, and the box keeps the typed text.
        retype(w, QStringLiteral("dblConsulta"), QStringLiteral("ANT"));
        QTest::keyClick(child<QWidget>(w, QStringLiteral("dblConsulta")), Qt::Key_Return);
        QCOMPARE(textOf(w, QStringLiteral("dbeNome")), QStringLiteral("ANTONIO"));
        QCOMPARE(textOf(w, QStringLiteral("dblConsulta")), QStringLiteral("ANT"));

        QStringList listed;
        // The handler stands in for the list dialog's run: it reads the list, selects its second
        // line and accepts.
        m_test.prompt.onModal([&](QDialog& d) {
            auto* table = d.findChild<QTableView*>(QStringLiteral("grdLista"));
            listed = columnOf(*table);
            table->setCurrentIndex(table->model()->index(1, 0));
            return int(QDialog::Accepted);
        });
        child<QLineEdit>(w, QStringLiteral("dblConsulta"))->clear();
        click(w, QStringLiteral("dblConsultaBotao"));
        // ALVARO and ÁLVARO have the same folded key. The tie falls to plain string comparison,
        // where A sorts before Á.
        QCOMPARE(listed, (QStringList{QStringLiteral("ALVARO"), QStringLiteral("ÁLVARO"),
                                      QStringLiteral("ANTONIO"), QStringLiteral("ZECA")}));
        QCOMPARE(textOf(w, QStringLiteral("dbeNome")), QStringLiteral("ÁLVARO"));
        QCOMPARE(textOf(w, QStringLiteral("DBEdit9")), QStringLiteral("2"));
    }

    // The list holds every customer, not the first two hundred, in Portuguese
    // order: "ÁGUA VIVA LTDA" beside "AGUA", "JOSÉ" among the "JOS" names.
    // Typing in its box narrows it at once, regardless of case and accents.
    void consultaListsEveryCustomerInPortugueseOrder() {
        QStringList names;
        // 257 padded names, "CLIENTE 000" to "CLIENTE 256", put the register past two hundred
        // rows, so the whole list needs more fetching.
        for (int i = 0; i < 257; ++i)
            names.append(QStringLiteral("CLIENTE %1").arg(i, 3, 10, QLatin1Char('0')));
        names << QStringLiteral("ÁGUA VIVA LTDA") << QStringLiteral("JOSÉ DE ALENCAR")
              << QStringLiteral("AGUA BOA") << QStringLiteral("JOSEFA") << QStringLiteral("ZILDA")
              << QStringLiteral("josé lima") << QStringLiteral("ÉDER");
        for (int i = 0; i < names.size(); ++i)
            addCustomer(i + 1, names.at(i), QString::number(1000 + i));
        QStringList expected = names;
        // The expected order is by folded key, then by the raw string, the same tie-break the list
        // is checked against.
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            const QString ka = registers::portuguese_order::foldKey(a);
            const QString kb = registers::portuguese_order::foldKey(b);
            return ka != kb ? ka < kb : a < b;
        });
        // The keys "AGUA BOA" and "AGUA VIVA LTDA" put the plain name first.
        QCOMPARE(expected.first(), QStringLiteral("AGUA BOA"));
        QCOMPARE(expected.at(1), QStringLiteral("ÁGUA VIVA LTDA"));

        CustomersWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        QStringList listed, narrowed, phones;
        QString nothing;
        bool nothingListed = false;
        m_test.prompt.onModal([&](QDialog& d) {
            // Shown, so that the visibility of the no-match label can be read.
            d.show();
            auto* table = d.findChild<QTableView*>(QStringLiteral("grdLista"));
            listed = columnOf(*table);
            auto* filter = d.findChild<QLineEdit*>(QStringLiteral("edtFiltro"));
            // "jose" keeps the three names whose keys begin JOSE. A blank sorts before F, so JOSÉ
            // DE ALENCAR and josé lima come before JOSEFA.
            QTest::keyClicks(filter, QStringLiteral("jose"));
            narrowed = columnOf(*table);
            // Column 1 holds the telephones. The first one belongs to JOSÉ DE ALENCAR, 1000 plus
            // its index.
            phones = columnOf(*table, 1);
            // "josex" matches nothing: the list is empty and the label quotes the text typed.
            QTest::keyClicks(filter, QStringLiteral("x"));
            nothingListed = table->model()->rowCount() == 0;
            auto* label = d.findChild<QLabel*>(QStringLiteral("lblNenhum"));
            nothing = label->isVisible() ? label->text() : QString();
            // Backspace brings back "jose". Down then moves from the box to the second line, josé
            // lima, which the window shows after accepting.
            QTest::keyClick(filter, Qt::Key_Backspace);
            QTest::keyClick(filter, Qt::Key_Down); // from the box to the second line
            return int(QDialog::Accepted);
        });
        click(w, QStringLiteral("dblConsultaBotao"));
        QCOMPARE(listed.size(), names.size());
        QCOMPARE(listed, expected);
        QCOMPARE(narrowed, (QStringList{QStringLiteral("JOSÉ DE ALENCAR"),
                                        QStringLiteral("josé lima"), QStringLiteral("JOSEFA")}));
        QCOMPARE(phones.first(), QString::number(1000 + names.indexOf("JOSÉ DE ALENCAR")));
        QVERIFY(nothingListed);
        QCOMPARE(nothing, QStringLiteral("Nenhum registro começa com “josex”."));
        QCOMPARE(textOf(w, QStringLiteral("dbeNome")), QStringLiteral("josé lima"));
    }

    // Enter in "Consulta" goes to the first name, in Portuguese order, that
    // begins with the text, whatever its case and accents; a beginning no
    // customer has is said so, and the window stays where it was.
    void consultaFindsRegardlessOfCaseAndAccents_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // the name the window shows after Enter
        QTest::addColumn<QString>("message");
        QTest::newRow("capitals") << "JOSE"
                                  << "JOSÉ DA SILVA"
                                  << "";
        QTest::newRow("small letters, no accent") << "jose"
                                                  << "JOSÉ DA SILVA"
                                                  << "";
        QTest::newRow("accent typed on a plain name") << "Água"
                                                      << "AGUA SANTA"
                                                      << "";
        QTest::newRow("accented name by plain letters") << "eder"
                                                        << "ÉDER"
                                                        << "";
        // Nothing begins with "xavier": the message is shown and the window stays on ZECA, the
        // last row.
        QTest::newRow("nothing begins so") << "xavier"
                                           << "ZECA"
                                           << "Nenhum registro começa com “xavier”.";
        // The leading blank is kept, so " jose" matches no name.
        QTest::newRow("a blank first") << " jose"
                                       << "ZECA"
                                       << "Nenhum registro começa com “ jose”.";
    }
    void consultaFindsRegardlessOfCaseAndAccents() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        addCustomer(1, QStringLiteral("JOSÉ DA SILVA"), QStringLiteral("1"));
        addCustomer(2, QStringLiteral("JOSUÉ"), QStringLiteral("2"));
        addCustomer(3, QStringLiteral("AGUA SANTA"), QStringLiteral("3"));
        addCustomer(4, QStringLiteral("ÉDER"), QStringLiteral("4"));
        addCustomer(5, QStringLiteral("ZECA"), QStringLiteral("5"));
        CustomersWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        // The window opens on the last row, ZECA.
        QCOMPARE(textOf(w, QStringLiteral("dbeNome")), QStringLiteral("ZECA"));
        auto* consulta = child<QLineEdit>(w, QStringLiteral("dblConsulta"));
        consulta->setFocus();
        typeText(consulta, typed);
        QCOMPARE(consulta->text(), typed);
        QTest::keyClick(consulta, Qt::Key_Return);
        QCOMPARE(textOf(w, QStringLiteral("dbeNome")), shown);
        // An empty expected message means no question or message was shown at all.
        QCOMPARE(m_test.prompt.texts().join(QLatin1Char('|')), message);
        QCOMPARE(consulta->text(), typed);
    }

    // After Inclui the "Cadastro" date takes a typed day and month, also
    // when the question box had the window's focus and the picker had been
    // typed into before.
    void includedDateTakesTypedDayAndMonth_data() {
        QTest::addColumn<bool>("afterQuestionBox");
        QTest::newRow("window stays active") << false;
        QTest::newRow("question box took the focus") << true;
    }
    // Two inclusions in turn, so the second one finds a picker that has already been typed into.
    void includedDateTakesTypedDayAndMonth() {
        QFETCH(bool, afterQuestionBox);
        addCustomer(1, QStringLiteral("ANA"), QStringLiteral("1111"));
        CustomersWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        // A separate widget takes the active window away from w before Inclui, as the question box
        // does.
        QWidget box; // what the question box does to the window's focus
        for (const auto& [typed, expected] :
             {std::pair{QStringLiteral("20/01/2025"), QDate(2025, 1, 20)},
              std::pair{QStringLiteral("05/02/2026"), QDate(2026, 2, 5)}}) {
            if (afterQuestionBox)
                QVERIFY(showActive(box));
            m_test.prompt.answer(Answer::Yes);
            click(w, QStringLiteral("btninclui"));
            if (afterQuestionBox) {
                box.hide();
                QVERIFY(showActive(w));
            }
            QTRY_COMPARE(focusedControl(w), QStringLiteral("eCadastro"));
            // The date is typed as plain characters into whatever holds the focus, which must be
            // the picker.
            QTest::keyClicks(w.focusWidget(), typed);
            auto* date = child<QDateEdit>(w, QStringLiteral("eCadastro"));
            QCOMPARE(date->date(), expected);
            // The telephone is "9" plus the day (920, then 95), so the second save is not refused
            // as a duplicate telephone.
            retype(w, QStringLiteral("Fone"), QStringLiteral("9%1").arg(expected.day()));
            click(w, QStringLiteral("btnSalva"));
            QVERIFY(!w.records().isEditing());
            // The new code is read from DBEdit9 after the save to find the stored row.
            QCOMPARE(
                stored(QStringLiteral("datacadastro"), textOf(w, QStringLiteral("DBEdit9")).toInt())
                    .toDate(),
                expected);
        }
    }
};

QTEST_MAIN(TestCustomersWindow)
#include "test_customers_window.moc"
