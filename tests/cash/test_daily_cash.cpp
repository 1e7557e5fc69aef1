// The daily cash over a real store: the search and its totals through the
// window's controls, the charts' series, and the export read back by a CSV
// reader. Built twice: on SQLite, and on the PostgreSQL server.
#include "cash_fixture.h"

#include "base/clock.h"
#include "cash/cash_charts.h"
#include "cash/cash_charts_view.h"
#include "cash/cash_date_edit.h"
#include "cash/daily_cash_window.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/test_server.h"
#include "models/dataset_model.h"
#include "support/test_database.h"
#include "support/test_files.h"
#include "ui/scripted_prompt.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

// QTest data columns and QFETCH/QTEST need these value types registered with the meta-type system;
// without it the chartSeries columns would not compile.
Q_DECLARE_METATYPE(velkora::cash::SalesGroup)
Q_DECLARE_METATYPE(velkora::cash::ProductSales)

using namespace velkora;
using velkora::cash::CashCharts;
using velkora::cash::DailyCashWindow;
using velkora::cash::ProductSales;
using velkora::cash::SalesGroup;

namespace {

// qFatal stops the whole run when an object name is missing, so a renamed control fails loudly
// instead of being dereferenced as null.
template <typename T> T* child(QWidget& w, const char* name) {
    T* found = w.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

QString labelText(QWidget& w, const char* name) {
    return child<QLabel>(w, name)->text();
}

// Reads "Codigo" row by row in model order, so each comparison checks the order of the list as
// well as its contents.
QList<int> shownCodes(DailyCashWindow& w) {
    QList<int> codes;
    const models::DatasetModel& model = w.ordersModel();
    for (int row = 0; row < model.rowCount(); ++row)
        codes.append(model.value(row, QStringLiteral("Codigo")).toInt());
    return codes;
}

} // namespace

// One database, seeded once in initTestCase, serves every test; each test builds its own window
// over it and answers dialogs through the scripted prompt.
class TestDailyCash : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<data::Database> m_db;
    ui::ScriptedPrompt m_prompt;
    // Kept optional so the scope can start once the database is seeded and end in cleanupTestCase
    // before the database is released.
    std::optional<ui::ScopedPrompt> m_scope;

    data::Database& db() { return *m_db; }

private slots:
    // A PostgreSQL build without a configured server is skipped; otherwise emptyServer() returns
    // error text, or an empty string once the server is emptied, before the seed runs.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
#ifdef VELKORA_CASH_ON_POSTGRES
        if (!data::test::serverConfig())
            QSKIP("VELKORA_TEST_PG names no PostgreSQL server");
        const QString error = data::test::emptyServer();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_db = std::make_unique<data::Database>(*data::test::serverConfig(),
                                                QStringLiteral("cash-test"));
#else
        m_db = std::make_unique<data::Database>(
            testing::sqliteConfig(m_dir.filePath(QStringLiteral("cash.db"))),
            QStringLiteral("cash-test"));
#endif
        // Seeded once: every test reads the same orders, so the expected counts and totals below
        // depend on this seed alone.
        testing::cash::seedCashDay(db());
        m_scope.emplace(m_prompt);
    }
    void cleanupTestCase() {
        m_scope.reset();
        m_db.reset();
    }
    void init() {
        // Fixes the current time at 21:00 on kToday, so the window's period buttons and default
        // dates always resolve against the same day.
        Clock::setFixed(QDateTime(testing::cash::kToday, QTime(21, 0)));
        m_prompt.clear();
    }
    void cleanup() {
        Clock::reset();
        // Fails the test if the prompt saw anything it was not scripted for, listing what it
        // showed, joined by '|'.
        QVERIFY2(!m_prompt.hasUnexpected(), qPrintable(m_prompt.texts().join(QLatin1Char('|'))));
    }

    // The window opens on today's closed orders.
    void opensOnToday() {
        DailyCashWindow w(db());
        // Checks the orders model for consistency for as long as the window lives.
        QAbstractItemModelTester tester(&w.ordersModel());
        QCOMPARE(w.windowTitle(), QStringLiteral("Caixa Diário"));
        QCOMPARE(child<cash::CashDateEdit>(w, "eInicio")->value(), testing::cash::kToday);
        QCOMPARE(child<cash::CashDateEdit>(w, "eFinal")->value(), testing::cash::kToday);
        QCOMPARE(shownCodes(w), (QList<int>{1, 2}));
        // Comandas green, deliveries blue.
        QCOMPARE(w.ordersModel().index(0, 2).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::darkGreen));
        // Row 0 is the comanda and row 1 the delivery, so column 2 is painted dark green and blue
        // respectively.
        QCOMPARE(w.ordersModel().index(1, 2).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::blue));
        // Every employee by nickname, none chosen.
        auto* employees = child<QComboBox>(w, "dblcliente");
        QVERIFY(employees->currentText().isEmpty());
        QStringList nicknames;
        for (int i = 0; i < employees->count(); ++i)
            nicknames.append(employees->itemText(i));
        // The nickname with a double quote in it is reused later to show that a search by name
        // treats the quote as part of the value.
        QCOMPARE(nicknames, (QStringList{"ANA", "BRUNO", "D\"ÁVILA"}));
    }

    // The search through the window's controls: dates from the buttons or
    // emptied, an employee typed, and what the list and the totals show.
    void search_data() {
        QTest::addColumn<QString>("button"); // a period button, or "" for "&Pesquisa"
        QTest::addColumn<bool>("emptyDates");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("commission");
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QString>("ticket");

        // The average ticket is total over orders: 85,00 / 2 = 42,50. The commission of 3,50 is
        // the delivery's alone, 10% of 35,00.
        QTest::newRow("Hoje: comanda 50,00 and delivery 35,00")
            << "rbHoje" << false << "" << QList<int>{1, 2} << "85,00"
            << "3,50"
            << "2"
            << "42,50";
        QTest::newRow("Hoje with the deliverer chosen")
            << "rbHoje" << false << "BRUNO" << QList<int>{2} << "35,00"
            << "3,50"
            << "1"
            << "35,00";
        // Order 3 is closed today but belongs to yesterday's business date, so "Ontem" finds it
        // and "Hoje" does not.
        QTest::newRow("Ontem: yesterday's business date, closed today")
            << "rbOntem" << false << "" << QList<int>{3} << "20,00"
            << "0,00"
            << "1"
            << "20,00";
        QTest::newRow("Este Mês") << "rbEsteMes" << false << "" << QList<int>{1, 2, 3} << "105,00"
                                  << "3,50"
                                  << "3"
                                  << "35,00";
        // The fixed day is in January, so the previous month is December of the year before, which
        // holds orders 5 and 6: 20,00 over 2 orders gives a ticket of 10,00.
        QTest::newRow("Mês Anterior in January: December of the year before")
            << "rbMesAnterior" << false << "" << QList<int>{5, 6} << "20,00"
            << "1,20"
            << "2"
            << "10,00";
        // With no dates every closed order is listed; code 4 is absent. The ticket is 192,90 / 7 =
        // 27,557..., shown rounded as 27,56.
        QTest::newRow("empty dates: every closed order")
            << "" << true << "" << QList<int>{1, 2, 3, 5, 6, 7, 8} << "192,90"
            << "7,49"
            << "7"
            << "27,56";
        QTest::newRow("a name with a quote is a value, not SQL")
            << "" << true << "D\"ÁVILA" << QList<int>{8} << "27,90"
            << "2,79"
            << "1"
            << "27,90";
        // No matching orders gives zero totals, and a ticket of 0,00 rather than a division by
        // zero.
        QTest::newRow("nobody's orders") << "rbHoje" << false << "NINGUEM" << QList<int>{} << "0,00"
                                         << "0,00"
                                         << "0"
                                         << "0,00";
    }
    // The employee text is typed first, so it is in place when the button or radio click runs the
    // search.
    void search() {
        QFETCH(QString, button);
        QFETCH(bool, emptyDates);
        QFETCH(QString, employee);
        QFETCH(QList<int>, codes);
        DailyCashWindow w(db());
        w.show();
        child<QComboBox>(w, "dblcliente")->setEditText(employee);
        // With focus on each date edit, the Delete key empties it; both edits must be empty for a
        // search with no date bounds.
        if (emptyDates) {
            for (const char* name : {"eInicio", "eFinal"}) {
                auto* edit = child<cash::CashDateEdit>(w, name);
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_Delete);
                QVERIFY(edit->isEmpty());
            }
        }
        if (button.isEmpty())
            QTest::mouseClick(child<QPushButton>(w, "btnPesquisa"), Qt::LeftButton);
        else
            QTest::mouseClick(child<QRadioButton>(w, qPrintable(button)), Qt::LeftButton);
        QCOMPARE(shownCodes(w), codes);
        // QTEST compares each label with the data column of the same name.
        QTEST(labelText(w, "lblTotalCaixa"), "total");
        QTEST(labelText(w, "lblComissoes"), "commission");
        QTEST(labelText(w, "lblPedidos"), "orders");
        QTEST(labelText(w, "lblTicketMedio"), "ticket");
    }

    // A double click shows the selected order's lines; "Sair" hides them.
    void detailsOfTheSelectedOrder() {
        DailyCashWindow w(db());
        w.show();
        // The window must be on screen before visualRect() gives the real geometry of the cell to
        // click.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = child<QTableView>(w, "grdPedidos");
        auto* panel = child<QWidget>(w, "pnlDetalhes");
        QVERIFY(!panel->isVisible());
        const QRect cell = grid->visualRect(grid->model()->index(1, 2));
        // The single click selects row 1 first; QTRY_VERIFY then waits until events have shown the
        // panel.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_VERIFY(panel->isVisible());
        // The orders cursor has followed the selection to order 2, whose three lines are then
        // loaded into items().
        QCOMPARE(w.orders().asInt(QStringLiteral("Codigo")), 2);
        QCOMPARE(w.items().recordCount(), 3);
        QTest::mouseClick(child<QPushButton>(w, "btnSairDetalhes"), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
    }

    // The series the charts draw, as values.
    void chartSeries_data() {
        QTest::addColumn<bool>("everyDay"); // no dates: every closed order
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QList<SalesGroup>>("byPayment");
        QTest::addColumn<QList<ProductSales>>("top");
        QTest::addColumn<SalesGroup>("comandas");
        QTest::addColumn<SalesGroup>("deliveries");
        // Amounts are in cents: 5000 is 50,00. The comanda's 5000 plus the delivery's 3500 gives
        // the day's 85,00, and a line priced 0 is still listed by quantity.
        QTest::newRow("the day") << false << QString()
                                 << QList<SalesGroup>{{"DINHEIRO", 1, 5000}, {"PIX", 1, 3500}}
                                 << QList<ProductSales>{{"PIZZA CALABRESA", 1.5, 7000},
                                                        {"REFRIGERANTE", 3, 1500},
                                                        {"PIZZA MUSSARELA", 0.5, 0}}
                                 << SalesGroup{"Balcão", 1, 5000}
                                 << SalesGroup{"Entregas", 1, 3500};
        // Filtered to BRUNO, only his delivery is left, so the counter group is shown with 0
        // orders and 0 cents rather than left out.
        QTest::newRow("the deliverer's")
            << false << "BRUNO" << QList<SalesGroup>{{"PIX", 1, 3500}}
            << QList<ProductSales>{{"PIZZA CALABRESA", 0.5, 3000},
                                   {"REFRIGERANTE", 1, 500},
                                   {"PIZZA MUSSARELA", 0.5, 0}}
            << SalesGroup{"Balcão", 0, 0} << SalesGroup{"Entregas", 1, 3500};
        // Lines of orders of several days, each line once; the open order's
        // lines left out; an order without its means of payment grouped apart.
        QTest::newRow("every closed order")
            << true << QString()
            << QList<SalesGroup>{{"DINHEIRO", 3, 9800},
                                 {"PIX", 2, 4700},
                                 {cash::kNoPayment, 1, 2790},
                                 {"CARTÃO", 1, 2000}}
            << QList<ProductSales>{{"PIZZA CALABRESA", 1.5, 7000},
                                   {"CERVEJA", 2, 2000},
                                   {"REFRIGERANTE", 3, 1500},
                                   {"PIZZA MUSSARELA", 0.5, 0}}
            << SalesGroup{"Balcão", 4, 11800} << SalesGroup{"Entregas", 3, 7490};
    }
    // The charts are built from a CashSearch directly, without the window, so the same figures are
    // checked apart from the UI.
    void chartSeries() {
        QFETCH(bool, everyDay);
        QFETCH(QString, employee);
        cash::CashSearch search{testing::cash::kToday, testing::cash::kToday, employee};
        if (everyDay)
            search.start = search.end = std::nullopt;
        const CashCharts c = cash::cashCharts(db(), search);
        QTEST(c.byPayment, "byPayment");
        QTEST(c.topProducts, "top");
        QTEST(c.comandas, "comandas");
        QTEST(c.deliveries, "deliveries");
        // Each order counts in exactly one of the 24 hourly buckets, so the buckets sum to the
        // counter total plus the delivery total.
        QCOMPARE(c.byHour.size(), 24);
        qint64 sum = 0;
        for (int h = 0; h < 24; ++h)
            sum += c.byHour.at(h).totalCents;
        QCOMPARE(sum, c.comandas.totalCents + c.deliveries.totalCents);
        QCOMPARE(c.byHour.at(19).totalCents, 3500); // the delivery, opened at 19:30
        // The 12:00 bucket holds the comanda's 5000, which drops to 0 once the search is limited
        // to the deliverer.
        QCOMPARE(c.byHour.at(12).totalCents, employee.isEmpty() ? 5000 : 0);
        QVERIFY(!c.isEmpty());
    }

    // The charts page follows the search, the employee too, and says when
    // nothing sold.
    void chartsPageFollowsTheSearch() {
        DailyCashWindow w(db());
        w.show();
        auto* pages = child<QTabWidget>(w, "pgcCaixa");
        pages->setCurrentWidget(child<QWidget>(w, "pnlGraficos"));
        // The window opens on today, so before any search the charts hold one comanda and one
        // delivery.
        QCOMPARE(w.chartsView().charts().deliveries.orders, 1);
        QCOMPARE(w.chartsView().charts().comandas.orders, 1);
        child<QComboBox>(w, "dblcliente")->setEditText(QStringLiteral("BRUNO"));
        QTest::mouseClick(child<QPushButton>(w, "btnPesquisa"), Qt::LeftButton);
        QCOMPARE(w.chartsView().charts().comandas.orders, 0);
        // The deliverer's search still has his delivery, so the page does not report "no sales".
        QVERIFY(!w.chartsView().showsNoSales());
        // BRUNO is still typed, and yesterday's only order is not his, so the charts are empty and
        // the page says so.
        QTest::mouseClick(child<QRadioButton>(w, "rbOntem"), Qt::LeftButton);
        QVERIFY(w.chartsView().charts().isEmpty());
        QVERIFY(w.chartsView().showsNoSales());
        QCOMPARE(labelText(w, "lblSemVendas"), QStringLiteral("Sem vendas no período"));
    }

    // "Exportar" writes what the list shows, read back by a CSV reader.
    void exportReadBack() {
        // The read-back needs python3, so the test is skipped where it cannot be found.
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        DailyCashWindow w(db());
        // setValue(std::nullopt) empties the dates directly, unlike search(), which uses the
        // Delete key.
        for (const char* name : {"eInicio", "eFinal"})
            child<cash::CashDateEdit>(w, name)->setValue(std::nullopt);
        child<QComboBox>(w, "dblcliente")->setEditText(QStringLiteral("D\"ÁVILA"));
        w.search();
        const QString orders = m_dir.filePath(QStringLiteral("pedidos.csv"));
        // The scripted answers are queued in order: first the file name, then OK for the
        // confirmation.
        m_prompt.answerFile(orders);
        m_prompt.answer(ui::Answer::Ok);
        w.exportOrders();
        // The name's semicolon and quotes come back as a single field. The empty payment column is
        // the order grouped under kNoPayment, and the change is 30,00 - 27,90 = 2,10.
        QCOMPARE(testing::cash::readCsv(orders),
                 (QList<QStringList>{{"Data", "Com. Nº", "Tipo", "Nome", "Total", "Pago",
                                      "Pagamento", "Troco", "Funcionário", "Comissão"},
                                     {"05/10/2024", "8", "Entrega", "PIZZA; \"DA CASA\"", "27,90",
                                      "30,00", "", "2,10", "D\"ÁVILA", "2,79"}}));
        // The file starts with a UTF-8 byte order mark, then either a quoted header or an unquoted
        // one separated by semicolons; both forms are accepted.
        QVERIFY(testing::readFile(orders).startsWith("\xEF\xBB\xBF\"Data\"") ||
                testing::readFile(orders).startsWith("\xEF\xBB\xBF"
                                                     "Data;"));

        child<QComboBox>(w, "dblcliente")->setEditText(QString());
        QTest::mouseClick(child<QRadioButton>(w, "rbHoje"), Qt::LeftButton);
        const QString items = m_dir.filePath(QStringLiteral("itens.csv"));
        m_prompt.answerFile(items);
        m_prompt.answer(ui::Answer::Ok);
        w.exportItems();
        // Order 1's lines total 40,00 + 10,00 = 50,00 and order 2's 30,00 + 0,00 + 5,00 = 35,00,
        // matching the two orders of the day.
        QCOMPARE(
            testing::cash::readCsv(items),
            (QList<QStringList>{{"Data", "Com. Nº", "Produto", "Qtde.", "Valor", "Total"},
                                {"15/01/2025", "1", "PIZZA CALABRESA", "1", "40,00", "40,00"},
                                {"15/01/2025", "1", "REFRIGERANTE", "2", "5,00", "10,00"},
                                {"15/01/2025", "2", "PIZZA CALABRESA", "0,5", "30,00", "30,00"},
                                {"15/01/2025", "2", "PIZZA MUSSARELA", "0,5", "0,00", "0,00"},
                                {"15/01/2025", "2", "REFRIGERANTE", "1", "5,00", "5,00"}}));
        // Each export ends with one message, so two exports leave two texts.
        QCOMPARE(m_prompt.texts().size(), 2); // "... exportada(s) ..." twice
    }

    // A file that cannot be written is told honestly and nothing is left.
    void exportFailureIsTold() {
        DailyCashWindow w(db());
        // The sem-pasta folder is never created, so the file cannot be opened for writing.
        const QString path = m_dir.filePath(QStringLiteral("sem-pasta/pedidos.csv"));
        m_prompt.answerFile(path);
        m_prompt.answer(ui::Answer::Ok);
        w.exportOrders();
        QCOMPARE(m_prompt.records().size(), 2);
        // The last of the two prompt records must be an error whose text begins with the message
        // naming the path, and no file may be left at that path.
        QCOMPARE(m_prompt.records().last().icon, ui::Icon::Error);
        QVERIFY2(m_prompt.records().last().text.startsWith(
                     QStringLiteral("Não foi possível criar o arquivo \"%1\"").arg(path)),
                 qPrintable(m_prompt.records().last().text));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TestDailyCash)
#include "test_daily_cash.moc"
