/*
 * Tests the employee and supplier register windows with the clock fixed, so "today" is known. The
 * tests cover the job-title and state lists, how the chosen job title is stored and filtered,
 * dating a new supplier, the supplier cancel question, clearing the "Consulta" look-up, typing a
 * birth date into a blank picker, and which month a picker's calendar opens on. The helpers read
 * combo items and list nicknames through a separately opened dataset.
 */
#include "base/clock.h"
#include "data/dataset.h"
#include "register_fixture.h"
#include "registers/employees_window.h"
#include "registers/suppliers_window.h"
#include "window_driver.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QtTest>

using namespace velkora;
using namespace velkora::testing;
using registers::EmployeesWindow;
using registers::SuppliersWindow;
using ui::Answer;

// init fixes the clock after the environment starts, and cleanup resets the clock before checking
// the environment.
class TestStaffWindows : public QObject {
    Q_OBJECT

    RegisterTest m_test;

    // Returns the texts of the named combo box in index order.
    QStringList itemsOf(const QWidget& w, const QString& name) {
        auto* box = child<QComboBox>(w, name);
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out.append(box->itemText(i));
        return out;
    }
    // The nicknames a view of the employees lists, in nickname order.
    QStringList nicknames(const QString& filter) {
        data::Dataset staff(QStringLiteral("funcionarios.DB"), m_test.fixture->db());
        staff.setIndexName(QStringLiteral("ApelidoKey"));
        if (!filter.isEmpty()) {
            staff.setFilter(filter);
            staff.setFiltered(true);
        }
        staff.open();
        QStringList out;
        for (staff.first(); !staff.eof(); staff.next())
            out.append(staff.asString(QStringLiteral("APELIDO")));
        return out;
    }

private slots:
    void init() {
        QVERIFY(m_test.start());
        // The fixed day is used later as the new supplier's date, as the date typed on the last
        // birth-date row and as the month a blank calendar opens on.
        Clock::setFixed(QDateTime(QDate(2026, 5, 2), QTime(9, 30)));
    }
    void cleanup() {
        // The reset comes first because QVERIFY2 returns on a failure, and a later reset would
        // then be skipped.
        Clock::reset();
        QVERIFY2(m_test.finish(), qPrintable(m_test.askedTexts()));
    }

    // The job titles are compared in their shown order as one space-separated list.
    void jobTitlesAndStateCodes() {
        EmployeesWindow employees(m_test.fixture->db());
        QCOMPARE(itemsOf(employees, QStringLiteral("cbCargo")),
                 QStringLiteral("ATENDENTE BALCONISTA CAIXA COZINHEIRO ENTREGADOR FAXINEIRO GARÇOM "
                                "GERENTE PIZZAIOLO OUTROS PROPRIETÁRIO SÓCIO")
                     .split(QLatin1Char(' ')));
        SuppliersWindow suppliers(m_test.fixture->db());
        // Only the size and three positions are checked: the first code, the one at index 17 and
        // the last.
        const QStringList codes = itemsOf(suppliers, QStringLiteral("cbUF"));
        QCOMPARE(codes.size(), 28);
        QCOMPARE(codes.first(), QStringLiteral("AC"));
        QCOMPARE(codes.at(17), QStringLiteral("PR"));
        QCOMPARE(codes.last(), QStringLiteral("TO"));
    }

    // A deliverer and a waiter saved with their job titles: the deliverers'
    // list shows the deliverer alone, the waiters' list (not filtered) both.
    void employeesByJobTitle() {
        EmployeesWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        // The number is the 1-based position of the job title before the Down key is pressed.
        const QList<std::pair<QString, int>> staff{{QStringLiteral("TONHO"), 4},
                                                   {QStringLiteral("ZE"), 6}};
        for (const auto& [nickname, title] : staff) {
            m_test.prompt.answer(Answer::Yes);
            click(w, QStringLiteral("btninclui"));
            QTRY_VERIFY(child<QWidget>(w, QStringLiteral("dbeCNPJ"))->hasFocus());
            retype(w, QStringLiteral("DBEdit7"), nickname);
            auto* job = child<QComboBox>(w, QStringLiteral("cbCargo"));
            job->setFocus();
            // Index title - 1 followed by Down selects the item at index title. For 4 that goes
            // from COZINHEIRO to ENTREGADOR, and for 6 from FAXINEIRO to GARÇOM.
            job->setCurrentIndex(title - 1);
            QTest::keyClick(job, Qt::Key_Down); // the keyboard picks the next title
            click(w, QStringLiteral("btnSalva"));
            QVERIFY(!w.records().isEditing());
        }
        // Label11 counts the saved employees: 2.
        QCOMPARE(child<QLabel>(w, QStringLiteral("Label11"))->text(), QStringLiteral("2"));
        QCOMPARE(m_test.fixture
                     ->scalar(QStringLiteral("SELECT cargo FROM funcionarios WHERE "
                                             "apelido = 'TONHO'"))
                     .toString(),
                 QStringLiteral("ENTREGADOR"));
        // The filtered view lists only the deliverer, and the unfiltered one lists both in
        // nickname order.
        QCOMPARE(nicknames(QStringLiteral("CARGO='ENTREGADOR'")), QStringList{"TONHO"});
        QCOMPARE(nicknames(QString()), (QStringList{"TONHO", "ZE"}));
        QCOMPARE(m_test.fixture
                     ->scalar(QStringLiteral("SELECT cargo FROM funcionarios WHERE "
                                             "apelido = 'ZE'"))
                     .toString(),
                 QStringLiteral("GARÇOM"));
    }

    // One supplier already exists, so Label1 shows 1 before the insert and 2 after it.
    void newSupplierIsDatedToday() {
        m_test.fixture->add(QStringLiteral("fornecedores"),
                            {{"codigo", 1}, {"razaosocial", "ACME"}});
        SuppliersWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        QCOMPARE(child<QLabel>(w, QStringLiteral("Label1"))->text(), QStringLiteral("1"));
        m_test.prompt.answer(Answer::Yes);
        click(w, QStringLiteral("btninclui"));
        QCOMPARE(m_test.lastMessage(),
                 QStringLiteral("CONFIRMAÇÃO!\nConfima a inclusão de um novo fornecedor ?"));
        // The registration date comes from the fixed clock, not from the system date.
        QCOMPARE(child<QDateEdit>(w, QStringLiteral("eCadastro"))->date(), QDate(2026, 5, 2));
        QTRY_VERIFY(child<QWidget>(w, QStringLiteral("dbeCNPJ"))->hasFocus());
        // A save with every field blank is accepted.
        click(w, QStringLiteral("btnSalva")); // nothing is required
        QCOMPARE(
            m_test.fixture->scalar(QStringLiteral("SELECT COUNT(*) FROM fornecedores")).toInt(), 2);
        QCOMPARE(child<QLabel>(w, QStringLiteral("Label1"))->text(), QStringLiteral("2"));
    }

    // The question names the company in uppercase although it was typed in lowercase. Cancelling
    // returns the window to the first record, ACME.
    void supplierCancelOnInclusionNamesTheCompany() {
        m_test.fixture->add(QStringLiteral("fornecedores"),
                            {{"codigo", 1}, {"razaosocial", "ACME"}});
        SuppliersWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        m_test.prompt.answer(Answer::Yes);
        click(w, QStringLiteral("btninclui"));
        retype(w, QStringLiteral("dbeNome"), QStringLiteral("nova ltda"));
        m_test.prompt.answer(Answer::Yes);
        click(w, QStringLiteral("btnCancela"));
        QCOMPARE(m_test.lastMessage(),
                 QStringLiteral("Cancela a inclusão do fornecedor? NOVA LTDA ?"));
        QVERIFY(!w.records().isEditing());
        QCOMPARE(textOf(w, QStringLiteral("dbeNome")), QStringLiteral("ACME"));
    }

    // Choosing a supplier in "Consulta" and tabbing away leaves the window on
    // that supplier with the look-up empty.
    void consultaIsClearedWhenLeft() {
        m_test.fixture->add(QStringLiteral("fornecedores"),
                            {{"codigo", 1}, {"razaosocial", "ACME"}});
        m_test.fixture->add(QStringLiteral("fornecedores"),
                            {{"codigo", 2}, {"razaosocial", "BETA"}});
        SuppliersWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        QCOMPARE(textOf(w, QStringLiteral("dbeNome")), QStringLiteral("ACME"));
        retype(w, QStringLiteral("dblConsulta"), QStringLiteral("BE"));
        QTest::keyClick(child<QWidget>(w, QStringLiteral("dblConsulta")), Qt::Key_Return);
        QTest::keyClick(child<QWidget>(w, QStringLiteral("dblConsulta")), Qt::Key_Tab);
        QTRY_VERIFY(!child<QWidget>(w, QStringLiteral("dblConsulta"))->hasFocus());
        QCOMPARE(textOf(w, QStringLiteral("dblConsulta")), QString());
        QCOMPARE(textOf(w, QStringLiteral("dbeNome")), QStringLiteral("BETA"));
    }

    // A blank "Nascimento" is filled from the keyboard, the way the user
    // tabs into it after "Identidade"; the date is stored on Grava.
    void blankBirthDateTakesATypedDate_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("with slashes") << QStringLiteral("15/05/1990") << QDate(1990, 5, 15);
        QTest::newRow("digits only") << QStringLiteral("15051990") << QDate(1990, 5, 15);
        QTest::newRow("two-digit year") << QStringLiteral("03/11/87") << QDate(1987, 11, 3);
        QTest::newRow("today's own date") << QStringLiteral("02/05/2026") << QDate(2026, 5, 2);
    }
    void blankBirthDateTakesATypedDate() {
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        EmployeesWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        m_test.prompt.answer(Answer::Yes);
        click(w, QStringLiteral("btninclui"));
        // Two Tabs from dbeCNPJ reach the birth-date picker, and Return then moves on to the
        // admission picker.
        QTRY_COMPARE(focusedControl(w), QStringLiteral("dbeCNPJ"));
        auto* birth = child<QDateEdit>(w, QStringLiteral("dtpNascimento"));
        // The picker shows no text before anything is typed.
        QCOMPARE(birth->text().trimmed(), QString()); // blank until typed
        QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
        QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedControl(w), QStringLiteral("dtpNascimento"));
        QTest::keyClicks(w.focusWidget(), typed);
        QCOMPARE(birth->date(), expected);
        QTest::keyClick(w.focusWidget(), Qt::Key_Return);
        QCOMPARE(focusedControl(w), QStringLiteral("dtpAdmissao"));
        // The admission date stays blank when the user only passes through it, and it is stored as
        // NULL.
        QCOMPARE(child<QDateEdit>(w, QStringLiteral("dtpAdmissao"))->text().trimmed(), QString());
        click(w, QStringLiteral("btnSalva"));
        QVERIFY(!w.records().isEditing());
        QCOMPARE(
            m_test.fixture
                ->scalar(QStringLiteral("SELECT nascimento FROM funcionarios WHERE codigo = 1"))
                .toDate(),
            expected);
        QVERIFY(m_test.fixture
                    ->scalar(QStringLiteral("SELECT admissao FROM funcionarios WHERE codigo = 1"))
                    .isNull());
    }

    // The calendar of a blank picker opens on today's month (not on the
    // picker's lowest date); a filled one on its own date.
    void calendarOpensOnTodayWhenBlank() {
        m_test.fixture->add(QStringLiteral("funcionarios"),
                            {{"codigo", 1},
                             {"apelido", QStringLiteral("ZE")},
                             {"admissao", QStringLiteral("2019-08-20")}});
        EmployeesWindow w(m_test.fixture->db());
        QVERIFY(showActive(w));
        const struct {
            const char* picker;
            int year;
            int month;
        } cases[] = {{"dtpNascimento", 2026, 5}, {"dtpAdmissao", 2019, 8}};
        for (const auto& c : cases) {
            auto* picker = child<QDateEdit>(w, QLatin1String(c.picker));
            // The click is 4 pixels from the right edge, which is where the picker's drop-down
            // button sits.
            QTest::mouseClick(picker, Qt::LeftButton, {},
                              QPoint(picker->width() - 4, picker->height() / 2));
            QCalendarWidget* calendar = picker->calendarWidget();
            QTRY_VERIFY(calendar->isVisible());
            QCOMPARE(calendar->yearShown(), c.year);
            QCOMPARE(calendar->monthShown(), c.month);
            // The calendar is hidden after each case so the next picker opens its own calendar.
            calendar->window()->hide();
        }
        // Opening the calendars only to look must not start an edit.
        QVERIFY(!w.records().isEditing()); // looking is no change
    }
};

QTEST_MAIN(TestStaffWindows)
#include "test_staff_windows.moc"
