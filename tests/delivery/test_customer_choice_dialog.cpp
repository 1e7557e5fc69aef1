// The pick list offered when several customers have the number typed,
// shown through the prompt seam and driven as a user would.
#include "delivery/customer_choice_dialog.h"
#include "ui/scripted_prompt.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace velkora;
using delivery::PhoneMatch;

// Each data row opens the real pick list through the scripted prompt, records what it shows, plays
// the row's keys or clicks on it, and checks the index chooseCustomer returns.
class TestCustomerChoiceDialog : public QObject {
    Q_OBJECT

    ui::ScriptedPrompt m_prompt;

private slots:
    // Runs before each row: forgets earlier scripts and sends prompts to the scripted one.
    void init() {
        m_prompt.clear();
        ui::Prompt::install(&m_prompt);
    }
    // Removes the prompt before checking, so a failed check still leaves nothing installed that
    // points at this member; hasUnexpected catches prompts that no script handled.
    void cleanup() {
        ui::Prompt::install(nullptr);
        QVERIFY(!m_prompt.hasUnexpected());
    }

    // The pick list: Enter or a double click chooses the current line, Esc
    // or Cancelar chooses none.
    void pickList_data() {
        // action is a space-separated list of steps read by pickList: enter, down, escape, cancel,
        // or dclick:N for row N.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("chosen"); // -1: none
        QTest::newRow("Enter on the first line") << "enter" << 0;
        QTest::newRow("down, Enter") << "down enter" << 1;
        QTest::newRow("double click on the third") << "dclick:2" << 2;
        // Down then Esc still yields none, because moving the current line does not choose it.
        QTest::newRow("Esc") << "down escape" << -1;
        QTest::newRow("Cancelar") << "cancel" << -1;
    }
    void pickList() {
        QFETCH(QString, action);
        QFETCH(int, chosen);
        const QList<PhoneMatch> matches{
            {5, QStringLiteral("ANA"), QStringLiteral("(85) 99876-5432"), QStringLiteral("RUA A")},
            {12, QStringLiteral("BIA"), QStringLiteral("85 9876-5432"), QStringLiteral("RUA B")},
            {13, QStringLiteral("CAROL"), QStringLiteral("9876-5432"), QStringLiteral("RUA C")}};
        QStringList shown;
        // Script for the dialog chooseCustomer shows: put it on screen, wait until it is exposed,
        // then drive it and return an int result.
        m_prompt.onModal([&](QDialog& dialog) {
            dialog.show();
            // If the window never appears, the script answers Rejected, so rows expecting a choice
            // fail on the comparison below instead of hanging.
            if (!QTest::qWaitForWindowExposed(&dialog))
                return int(QDialog::Rejected);
            auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("grdClientes"));
            // The table is read before any step, so shown holds the initial contents whatever the
            // action; each line is column 0|1|2.
            for (int r = 0; r < table->rowCount(); ++r)
                shown << table->item(r, 0)->text() + QLatin1Char('|') + table->item(r, 1)->text() +
                             QLatin1Char('|') + table->item(r, 2)->text();
            // The header line goes first, e.g. Nome|Fone|Endereço.
            shown.prepend(table->horizontalHeaderItem(0)->text() + QLatin1Char('|') +
                          table->horizontalHeaderItem(1)->text() + QLatin1Char('|') +
                          table->horizontalHeaderItem(2)->text());
            for (const QString& step : action.split(QLatin1Char(' '))) {
                if (step == QLatin1String("enter"))
                    QTest::keyClick(table, Qt::Key_Return);
                else if (step == QLatin1String("down"))
                    QTest::keyClick(table, Qt::Key_Down);
                else if (step == QLatin1String("escape"))
                    QTest::keyClick(table, Qt::Key_Escape);
                else if (step == QLatin1String("cancel"))
                    QTest::mouseClick(
                        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                        Qt::LeftButton);
                else if (step.startsWith(QLatin1String("dclick:"))) {
                    // mid(7) drops the seven characters of dclick:, so dclick:2 gives row 2, the
                    // CAROL line.
                    const int row = step.mid(7).toInt();
                    const QRect cell = table->visualItemRect(table->item(row, 0));
                    // A double click begins with a click, which makes the line current.
                    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
                    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
                }
            }
            // result() reports how the steps left the dialog.
            return dialog.result();
        });
        // Expects the index into matches, e.g. down enter gives 1 (BIA), or nullopt when chosen is
        // -1.
        QCOMPARE(delivery::chooseCustomer(nullptr, matches),
                 chosen < 0 ? std::nullopt : std::optional<qsizetype>(chosen));
        // All three matches appear in the order given, under the three column titles.
        QCOMPARE(shown, (QStringList{QStringLiteral("Nome|Fone|Endereço"),
                                     QStringLiteral("ANA|(85) 99876-5432|RUA A"),
                                     QStringLiteral("BIA|85 9876-5432|RUA B"),
                                     QStringLiteral("CAROL|9876-5432|RUA C")}));
    }
};

// QTEST_MAIN runs every private slot as a test, with init and cleanup around each, and each
// pickList_data row as its own run.
QTEST_MAIN(TestCustomerChoiceDialog)
#include "test_customer_choice_dialog.moc"
