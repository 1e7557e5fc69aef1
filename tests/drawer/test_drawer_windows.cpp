/*
 * Drives the drawer windows: each test builds a dialog on its own SQLite file, fills named
 * QLineEdits, clicks named buttons, and checks both the widgets and what drawer_session or
 * drawer_close stored. Message boxes, input boxes and modal windows go through a ScriptedPrompt
 * that records them and returns answers the test queues. It is kept in scope through a
 * ui::ScopedPrompt for the whole case and cleared in init. The clock is fixed at 18:00 on kDay
 * before each test, and the onModal handlers reject every modal print or preview window.
 */
#include "base/clock.h"
#include "data/database.h"
#include "drawer/close_drawer_dialog.h"
#include "drawer/close_reprint.h"
#include "drawer/drawer_close.h"
#include "drawer/drawer_session.h"
#include "drawer/movement_dialog.h"
#include "drawer/open_drawer_dialog.h"
#include "printing/scripted_backend.h"
#include "support/test_database.h"
#include "ui/scripted_prompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

using namespace velkora;
using drawer::DrawerMovement;
using numbers::Money;
using ui::ScriptedPrompt;
namespace session = drawer::drawer_session;

namespace {

// The day drawers open on and orders are dated.
const QDate kDay(2024, 3, 15);
const QString kTerminal = QStringLiteral("CAIXA01");

// Sets a named QLineEdit's text directly. A missing widget fails the test with the field name.
void type(QWidget* dialog, const char* field, const QString& text) {
    auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(field));
    QVERIFY2(edit, field);
    edit->setText(text);
}

// Clicks a named QPushButton with the left mouse button, so its clicked handlers run as for a
// user.
void click(QWidget* dialog, const char* button) {
    auto* b = dialog->findChild<QPushButton*>(QLatin1String(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// "Forma|Esperado|Contado|Diferença" per row of the close's result.
QStringList resultRows(QWidget* dialog) {
    QStringList rows;
    // Reads the result grid named GridMeios cell by cell, in column order.
    auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("GridMeios"));
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells.append(grid->item(r, c)->text());
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

} // namespace

class TestDrawerWindows : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created in init on a fresh file and reset in cleanup.
    std::unique_ptr<data::Database> m_db;
    // Records each prompt the dialogs raise. Answers queued with answer or answerInput, and the
    // onModal handler, decide how each returns.
    ScriptedPrompt m_prompt;
    // Holds m_prompt in scope from initTestCase to cleanupTestCase.
    std::optional<ui::ScopedPrompt> m_scope;

    data::Database& db() { return *m_db; }

    void exec(const QString& sql) {
        QSqlQuery q(db().sql());
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QLatin1String(": ") + sql));
    }
    // A closed counter order paid in cash.
    void addCashOrder(double code, double paid, double change) {
        exec(QStringLiteral("INSERT INTO pedidos (codigo, data, total, pago, troco, fechado, tipo, "
                            "forpagamento, entregador, comissao, desconto, acrescimo) VALUES (%1, "
                            "'%2', %3, %4, %5, 'SIM', 'BALCAO', 'DINHEIRO', '', 0, 0, 0)")
                 .arg(code)
                 .arg(kDay.toString(Qt::ISODate))
                 .arg(paid - change)
                 .arg(paid)
                 .arg(change));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_scope.emplace(m_prompt);
    }
    void cleanupTestCase() { m_scope.reset(); }
    void init() {
        Clock::setFixed(QDateTime(kDay, QTime(18, 0)));
        m_prompt.clear();
        // One file per function and data row. Spaces in the tag are replaced by underscores, and
        // the file is removed first so each row starts empty.
        const QString path =
            m_dir.filePath(QStringLiteral("velkora-%1-%2.db")
                               .arg(QString::fromLatin1(QTest::currentTestFunction()),
                                    QString::fromLatin1(QTest::currentDataTag()))
                               .replace(QLatin1Char(' '), QLatin1Char('_')));
        QFile::remove(path);
        m_db = std::make_unique<data::Database>(testing::sqliteConfig(path));
    }
    void cleanup() {
        m_db.reset();
        Clock::reset();
    }

    void openingFund_data();
    void openingFund();
    void movement_data();
    void movement();
    void blindCountAndClose_data();
    void blindCountAndClose();
    void reprint_data();
    void reprint();
};

void TestDrawerWindows::openingFund_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<qint64>("fundCents");
    QTest::newRow("no fund") << "0,00" << true << qint64(0);
    // The dot groups thousands and the comma marks decimals, so 1.234,56 is 123456 cents.
    QTest::newRow("thousands") << "1.234,56" << true << qint64(123456);
    // Refused inputs store no drawer, so their fundCents is never compared.
    QTest::newRow("negative") << "-5,00" << false << qint64(0);
    QTest::newRow("letters") << "cem" << false << qint64(0);
    QTest::newRow("blank") << "" << false << qint64(0);
}

// The change fund is money, 0,00 or more; a refusal leaves no drawer and
// keeps the window open for a correction.
void TestDrawerWindows::openingFund() {
    QFETCH(QString, typed);
    QFETCH(bool, opened);
    QFETCH(qint64, fundCents);
    // The dialog shows the operator and terminal it was given.
    drawer::OpenDrawerDialog dialog(db(), QStringLiteral("MARIA"), kTerminal, kDay);
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("EdOperador"))->text(),
             QStringLiteral("MARIA"));
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("EdTerminal"))->text(), kTerminal);
    type(&dialog, "EdFundo", typed);
    click(&dialog, "BtOk");
    const std::optional<drawer::DrawerSession> stored = session::openAt(db(), kTerminal);
    QCOMPARE(stored.has_value(), opened);
    // The dialog is accepted only when a drawer was stored.
    QCOMPARE(dialog.result() == QDialog::Accepted, opened);
    if (opened) {
        QCOMPARE(stored->fund.cents(), fundCents);
        QCOMPARE(stored->operatorName, QStringLiteral("MARIA"));
        QVERIFY(m_prompt.records().isEmpty());
    } else {
        // A refusal raises exactly one warning box, captioned with the window's title.
        QCOMPARE(m_prompt.records().size(), 1);
        QCOMPARE(m_prompt.records().first().caption, QStringLiteral("Abrir Caixa"));
        QCOMPARE(m_prompt.records().first().icon, ui::Icon::Warning);
    }
}

void TestDrawerWindows::movement_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<qint64>("cents");
    // Kinds are kept as ints so they fit an int data column.
    const int out = int(DrawerMovement::Kind::Withdrawal);
    const int in = int(DrawerMovement::Kind::Addition);
    QTest::newRow("sangria") << out << "150,00"
                             << "ENVELOPE COFRE" << true << qint64(15000);
    QTest::newRow("suprimento") << in << "50,25"
                                << "TROCO DO BANCO" << true << qint64(5025);
    QTest::newRow("sangria of 0,00") << out << "0,00"
                                     << "COFRE" << false << qint64(0);
    QTest::newRow("negative suprimento") << in << "-10,00"
                                         << "TROCO" << false << qint64(0);
    QTest::newRow("letters") << out << "dez"
                             << "COFRE" << false << qint64(0);
    // A reason of only spaces counts as no reason.
    QTest::newRow("no reason") << out << "10,00"
                               << "  " << false << qint64(0);
}

// A withdrawal or addition is more than 0,00 and has a reason; it is
// recorded with the user, and nothing is recorded when refused.
void TestDrawerWindows::movement() {
    QFETCH(int, kind);
    QFETCH(QString, amount);
    QFETCH(QString, reason);
    QFETCH(bool, saved);
    QFETCH(qint64, cents);
    const drawer::DrawerSession open =
        session::open(db(), kTerminal, QStringLiteral("MARIA"), Money::fromCents(10000), kDay);
    ScriptedBackend spooler;
    drawer::MovementDialog dialog(db(), open, DrawerMovement::Kind(kind), QStringLiteral("JOAO"),
                                  QStringLiteral("PIZZARIA"), spooler);
    type(&dialog, "EdValor", amount);
    type(&dialog, "EdMotivo", reason);
    // The slip's print dialog comes once the movement is saved; cancelled,
    // nothing is printed and the movement stays.
    QString printDialog;
    // Stays -1 until the print dialog is shown. It then holds the number of movements already
    // stored at that moment.
    qsizetype savedBeforeDialog = -1;
    // Every modal window is rejected, so the print dialog is cancelled.
    m_prompt.onModal([&](QDialog& shown) {
        printDialog = QString::fromLatin1(shown.metaObject()->className());
        savedBeforeDialog = session::movements(db(), open.id).size();
        return int(QDialog::Rejected);
    });
    click(&dialog, "BtOk");
    const QList<DrawerMovement> stored = session::movements(db(), open.id);
    QCOMPARE(dialog.result() == QDialog::Accepted, saved);
    // No print job starts, even for an accepted movement, because the print dialog was cancelled.
    QCOMPARE(spooler.jobsStarted, 0);
    if (saved) {
        QCOMPARE(printDialog, QStringLiteral("QPrintDialog"));
        // The movement was already stored when the print dialog appeared.
        QCOMPARE(savedBeforeDialog, qsizetype(1));
        QCOMPARE(m_prompt.records().first().kind, ScriptedPrompt::Record::Kind::Modal);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(int(stored.first().kind), kind);
        QCOMPARE(stored.first().amount.cents(), cents);
        QCOMPARE(stored.first().reason, reason);
        QCOMPARE(stored.first().user, QStringLiteral("JOAO"));
    } else {
        QVERIFY(printDialog.isEmpty());
        QVERIFY(stored.isEmpty());
        QCOMPARE(m_prompt.records().size(), 1);
        // The refusal box carries the dialog's caption.
        QCOMPARE(m_prompt.records().first().caption, dialog.caption());
        QCOMPARE(m_prompt.records().first().icon, ui::Icon::Warning);
    }
}

void TestDrawerWindows::blindCountAndClose_data() {
    QTest::addColumn<QString>("counted");
    QTest::addColumn<QString>("difference");
    QTest::addColumn<bool>("needsReason");
    // Fund 100,00 + cash 250,00 - change 20,00 - sangria 150,00 + suprimento
    // 50,00: the drawer should hold 230,00.
    QTest::newRow("exact") << "230,00"
                           << "0,00" << false;
    QTest::newRow("within the limit") << "229,50"
                                      << "-0,50" << false;
    QTest::newRow("short by 2,00") << "228,00"
                                   << "-2,00" << true;
    QTest::newRow("over by 5,00") << "235,00"
                                  << "5,00" << true;
}

// The count shows no expected figure; the result does, and a difference
// above the limit cannot be saved without its reason.
void TestDrawerWindows::blindCountAndClose() {
    QFETCH(QString, counted);
    QFETCH(QString, difference);
    QFETCH(bool, needsReason);
    const drawer::DrawerSession open =
        session::open(db(), kTerminal, QStringLiteral("MARIA"), Money::fromCents(10000), kDay);
    addCashOrder(1, 150, 20);
    addCashOrder(2, 100, 0);
    session::move(db(), open.id, DrawerMovement::Kind::Withdrawal, Money::fromCents(15000),
                  QStringLiteral("COFRE"), QStringLiteral("MARIA"));
    session::move(db(), open.id, DrawerMovement::Kind::Addition, Money::fromCents(5000),
                  QStringLiteral("TROCO"), QStringLiteral("MARIA"));

    // The 100 cents here give the 1,00 limit named in the refusal text below.
    drawer::CloseDrawerDialog dialog(db(), open, QStringLiteral("MARIA"), Money::fromCents(100),
                                     QStringLiteral("PIZZARIA"));
    dialog.show();
    // The dialog must show the count page first.
    auto* pages = dialog.findChild<QStackedWidget*>();
    QWidget* count = pages->currentWidget();
    QCOMPARE(count->objectName(), QStringLiteral("PgContagem"));
    // Blind: nothing on the count page says what the drawer should hold.
    for (const QLabel* label : count->findChildren<QLabel*>())
        QVERIFY2(!label->text().contains(QStringLiteral("230")), qPrintable(label->text()));
    // Each count field starts at 0,00.
    for (const QLineEdit* edit : count->findChildren<QLineEdit*>())
        QCOMPARE(edit->text(), QStringLiteral("0,00"));

    // An unreadable count keeps the count page and raises one box, which is cleared before the
    // real count.
    type(&dialog, "EdContado_DINHEIRO", QStringLiteral("dois"));
    click(&dialog, "BtConferir");
    QCOMPARE(pages->currentWidget(), count);
    QCOMPARE(m_prompt.records().size(), 1);
    m_prompt.clear();

    type(&dialog, "EdContado_DINHEIRO", counted);
    click(&dialog, "BtConferir");
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("PgResultado"));
    // The result page shows the expected 230,00 next to the count and its difference.
    QCOMPARE(resultRows(&dialog),
             QStringList{QStringLiteral("DINHEIRO|230,00|%1|%2").arg(counted, difference)});
    // Two orders with totals 130 and 100 give an average ticket of 115,00.
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("LbPedidos"))->text(), QStringLiteral("2"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("LbTicketMedio"))->text(),
             QStringLiteral("115,00"));
    // The reason field is enabled only when the difference is above the limit: -0,50 is within
    // 1,00, while -2,00 and 5,00 are not.
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("EdMotivo"))->isEnabled(), needsReason);

    if (needsReason) {
        // Saving without a reason is refused with one box, and the drawer stays open.
        click(&dialog, "BtGravar");
        QVERIFY(session::openAt(db(), kTerminal).has_value());
        QCOMPARE(m_prompt.records().size(), 1);
        QCOMPARE(m_prompt.records().first().text,
                 QStringLiteral("A diferença passa de R$ 1,00: informe o motivo."));
        m_prompt.clear();
        type(&dialog, "EdMotivo", QStringLiteral("TROCO ERRADO"));
    }
    // The save then asks about a print preview, and answering No skips it.
    m_prompt.answer(ui::Answer::No); // no print preview
    click(&dialog, "BtGravar");
    // Fails, listing the prompt texts, if ScriptedPrompt flags any prompt as unexpected.
    QVERIFY2(!m_prompt.hasUnexpected(), qPrintable(m_prompt.texts().join(QLatin1Char('|'))));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.saved().has_value());
    QVERIFY(!session::openAt(db(), kTerminal).has_value());
    const drawer::CloseRecord stored = drawer::drawer_close::record(db(), dialog.saved()->number);
    QCOMPARE(stored.reason, needsReason ? QStringLiteral("TROCO ERRADO") : QString());
    QCOMPARE(stored.figures.line(QStringLiteral("DINHEIRO"))->difference().text(), difference);
    // The confirmation with the close number is the first prompt of the save, before the
    // print-preview question.
    QCOMPARE(m_prompt.texts().first(),
             QStringLiteral("Caixa fechado: fechamento nº %1.").arg(stored.number));
}

void TestDrawerWindows::reprint_data() {
    QTest::addColumn<bool>("closeSaved");
    QTest::addColumn<QVariant>("typed"); // null: the box cancelled
    QTest::addColumn<QString>("shown");  // the modal window, or the box's icon
    // Close 1 is the only saved close, so typing 1 reaches the preview.
    QTest::newRow("the latest close") << true << QVariant(QStringLiteral("1")) << "preview";
    QTest::newRow("cancelled") << true << QVariant() << "";
    QTest::newRow("letters") << true << QVariant(QStringLiteral("um")) << "warning";
    QTest::newRow("no such close") << true << QVariant(QStringLiteral("7")) << "error";
    // With no close saved, no number is asked for and a single information box is shown.
    QTest::newRow("nothing saved yet") << false << QVariant() << "information";
}

// "2ª via" asks the number of a saved close and shows it in the print
// preview; a number that is no saved close is refused.
void TestDrawerWindows::reprint() {
    QFETCH(bool, closeSaved);
    QFETCH(QVariant, typed);
    QFETCH(QString, shown);
    if (closeSaved) {
        const drawer::DrawerSession open =
            session::open(db(), kTerminal, QStringLiteral("MARIA"), Money::fromCents(5000), kDay);
        drawer::CloseInput input;
        input.counted.insert(QStringLiteral("DINHEIRO"), Money::fromCents(5000));
        input.user = QStringLiteral("MARIA");
        drawer::drawer_close::save(db(), open.id, input);
        // The number box's answer is queued only when a close exists, since otherwise no box is
        // expected.
        m_prompt.answerInput(typed.isNull() ? std::nullopt
                                            : std::optional<QString>(typed.toString()));
    }
    QString modal;
    m_prompt.onModal([&](QDialog& dialog) {
        modal = QString::fromLatin1(dialog.metaObject()->className());
        return int(QDialog::Rejected);
    });
    drawer::reprintClose(nullptr, db(), QStringLiteral("PIZZARIA"));
    QStringList asked;
    QStringList offered;
    // Input boxes are collected by caption and message boxes by icon name, to compare with the
    // row.
    for (const ScriptedPrompt::Record& r : m_prompt.records()) {
        if (r.kind == ScriptedPrompt::Record::Kind::Input)
            offered.append(r.caption);
        if (r.kind == ScriptedPrompt::Record::Kind::Message)
            asked.append(r.icon == ui::Icon::Warning       ? QStringLiteral("warning")
                         : r.icon == ui::Icon::Error       ? QStringLiteral("error")
                         : r.icon == ui::Icon::Information ? QStringLiteral("information")
                                                           : QStringLiteral("other"));
    }
    QCOMPARE(offered,
             closeSaved ? QStringList{QStringLiteral("2ª Via do Fechamento")} : QStringList{});
    // The preview opens without any message box.
    if (shown == QLatin1String("preview")) {
        QCOMPARE(modal, QStringLiteral("QPrintPreviewDialog"));
        QVERIFY(asked.isEmpty());
    } else {
        // In every other row no modal window opens, and at most the one expected box is shown.
        QVERIFY(modal.isEmpty());
        QCOMPARE(asked, shown.isEmpty() ? QStringList{} : QStringList{shown});
    }
}

QTEST_MAIN(TestDrawerWindows)
#include "test_drawer_windows.moc"
