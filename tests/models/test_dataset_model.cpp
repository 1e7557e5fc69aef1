/*
 * Tests a table model over a dataset, together with a link that keeps a table view and the
 * dataset's cursor in step and bindings that show current-row fields in line edits. Everything
 * runs against a real SQLite file. Each test seeds and opens the orders through openOrders, often
 * assembles a shown GridForm, then drives either the cursor or the view and checks both sides. A
 * scripted prompt is installed for every test: it gives queued answers to any question the code
 * asks and records what was asked. cleanup fails the test if the prompt saw an unexpected
 * question, then tears down the prompt scope, the dataset and the database in that order.
 */
#include "data/dataset.h"
#include "models/binding_set.h"
#include "models/dataset_model.h"
#include "models/grid_cursor_link.h"
#include "models/line_edit_binding.h"
#include "support/scratch_database.h"
#include "support/statement_counter.h"
#include "support/test_database.h"
#include "ui/scripted_prompt.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace velkora;
using namespace velkora::models;
using data::Dataset;

namespace {

// The entries are, in order, Codigo, Mesa, Nome, Total and Data, so index 3 is Total. Giving it
// the Money form is what produces text such as "1.234,50" in the tests.
QList<GridColumn> orderColumns() {
    QList<GridColumn> columns{{QStringLiteral("Codigo"), QStringLiteral("Código"), 6},
                              {QStringLiteral("Mesa"), QStringLiteral("Mesa")},
                              {QStringLiteral("Nome"), QStringLiteral("Cliente"), 20},
                              {QStringLiteral("Total"), QStringLiteral("Total")},
                              {QStringLiteral("Data"), QStringLiteral("Data")}};
    columns[3].numberForm = NumberForm::Money;
    return columns;
}

// A QVERIFY failure inside this void helper returns only from the helper. The failure is still
// recorded, but the calling test keeps running.
void showAndWait(QWidget& w) {
    w.resize(640, 480);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// A form over the orders, shown: a grid tied to the cursor, checked by the
// item-model tester, and one editor bound to a field of the current row.
struct GridForm {
    // Members are built in declaration order, not in the order of this list. view is set before
    // link uses *view, and window exists before view and editor are parented to it. Teardown runs
    // in reverse: bindings and link go before the window deletes the widgets, and the tester goes
    // before the model. Reordering the fields would break this.
    explicit GridForm(Dataset& orders, const QString& editorField = QStringLiteral("Nome"))
        : model(orders, orderColumns()),
          tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest),
          link(*view, model), bindings(orders) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        layout->addWidget(editor);
        bindings.bindLineEdit(editor, editorField);
        // Clicks and key presses in the tests need the window shown and active.
        showAndWait(window);
    }
    DatasetModel model;
    QAbstractItemModelTester tester;
    QWidget window;
    QTableView* view = new QTableView(&window);
    QLineEdit* editor = new QLineEdit(&window);
    GridCursorLink link;
    BindingSet bindings;
};

} // namespace

// A grid of orders over a real SQLite file, shown on the offscreen platform.
class TestDatasetModel : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::ScratchDatabase> m_scratch;
    data::Database* m_db = nullptr;
    std::unique_ptr<Dataset> m_orders;
    ui::ScriptedPrompt m_prompt;
    std::unique_ptr<ui::ScopedPrompt> m_scope;

    // Seeds count orders with a fixed date and itemsPerOrder item rows each, then opens them
    // sorted by Codigo. The tests rely on row n holding order n+1, for example row 2 holding
    // Codigo 3.
    void openOrders(int count, int itemsPerOrder = 0) {
        testing::seedOrders(*m_db, {1, count, QDate(2024, 3, 15), itemsPerOrder});
        m_orders = std::make_unique<Dataset>(QStringLiteral("pedidos.db"), *m_db);
        m_orders->setIndexFieldNames(QStringLiteral("Codigo"));
        m_orders->open();
    }
    // Reads the display role; for an index outside the model the result is an empty string.
    static QString cell(const QAbstractItemModel& model, int row, int column) {
        return model.data(model.index(row, column)).toString();
    }

private slots:
    void init() {
        // Names this connection "terminal1"; anotherCursorsPostShowsAfterRefresh opens a second
        // one named "terminal2" on the same file.
        m_scratch = std::make_unique<testing::ScratchDatabase>(QStringLiteral("terminal1"));
        m_db = &m_scratch->db();
        // Clearing the prompt before installing the scope keeps answers or records left by an
        // earlier test out of this one.
        m_prompt.clear();
        m_scope = std::make_unique<ui::ScopedPrompt>(m_prompt);
    }
    void cleanup() {
        // The prompt is checked while everything still exists. The dataset is then freed before
        // the database it reads from.
        QVERIFY2(!m_prompt.hasUnexpected(), qPrintable(m_prompt.texts().join(QLatin1Char('|'))));
        m_scope.reset();
        m_orders.reset();
        m_scratch.reset();
    }

    // The first order's Total is changed and posted before the model is built, so the model reads
    // the stored value. The expected texts use a dot for thousands and a comma for decimals, and
    // Mesa is padded to "001".
    void showsColumnsInTheirFormats() {
        openOrders(3);
        m_orders->first();
        m_orders->edit();
        m_orders->setValue(QStringLiteral("Total"), 1234.5);
        m_orders->post();
        DatasetModel model(*m_orders, orderColumns());
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 5);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
        QCOMPARE(cell(model, 0, 0), QStringLiteral("1"));
        QCOMPARE(cell(model, 0, 1), QStringLiteral("001"));
        QCOMPARE(cell(model, 0, 3), QStringLiteral("1.234,50"));
        QCOMPARE(cell(model, 1, 3), QStringLiteral("3,00"));
        QCOMPARE(cell(model, 2, 4), QStringLiteral("15/03/2024"));
        const auto alignment = [&](int column) {
            return model.data(model.index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>();
        };
        QVERIFY(alignment(3) & Qt::AlignRight);
        QVERIFY(alignment(2) & Qt::AlignLeft);
        // Row 5 does not exist among three rows, so data must return an empty QVariant.
        QCOMPARE(model.data(model.index(5, 0)), QVariant()); // outside the view
    }

    // The window colours rows by their content (closed orders).
    void rowRuleColoursRows() {
        openOrders(4);
        DatasetModel model(*m_orders, orderColumns());
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QFont bold;
        bold.setBold(true);
        // Rows that are not closed get a default RowLook, and the test expects no BackgroundRole
        // data for them. The look of a closed row applies to every column, as the bold check on
        // column 4 shows.
        model.setRowRule([bold](const DatasetModel& m, int row) {
            RowLook look;
            if (m.value(row, QStringLiteral("Fechado")).toString() == QLatin1String("SIM")) {
                look.background = QColor(Qt::darkRed);
                look.font = bold;
            }
            return look;
        });
        QCOMPARE(model.data(model.index(2, 0), Qt::BackgroundRole).value<QColor>(),
                 QColor(Qt::darkRed)); // order 3
        QVERIFY(model.data(model.index(2, 4), Qt::FontRole).value<QFont>().bold());
        QCOMPARE(model.data(model.index(1, 0), Qt::BackgroundRole), QVariant());
    }

    // Scrolling a grid over a thousand rows to the end shows the right last
    // row and reads a few blocks of rows, not every row.
    void scrollingToTheEndReadsFewRows() {
        openOrders(1000);
        GridForm form(*m_orders);
        DatasetModel& model = form.model;
        QTableView& view = *form.view;
        QCOMPARE(model.rowCount(), 1000);

        // Counting starts after the form is shown, so only statements run by the scroll, the
        // repaint and the reads below are counted.
        testing::StatementCounter statements(*m_db);
        view.scrollToBottom();
        // QTRY_COMPARE waits for the scroll to be laid out. Taking the pixel two above the bottom
        // lands inside the last visible row rather than on its border.
        QTRY_COMPARE(view.rowAt(view.viewport()->height() - 2), 999);
        // repaint paints at once, so the rows on screen are fetched before the count is checked.
        view.viewport()->repaint();
        QCOMPARE(cell(model, 999, 2), QStringLiteral("CLIENTE 1000"));
        QCOMPARE(view.indexAt(QPoint(5, view.viewport()->height() - 2)).data().toString(),
                 QStringLiteral("1000"));
        // A screen of rows spans at most two blocks; a reader going row by
        // row would run a statement for each of the ~30 rows shown.
        QVERIFY2(statements.count() <= 3, qPrintable(QString::number(statements.count())));
        QCOMPARE(m_orders->recNo(), 0); // showing rows does not move the cursor
    }

    // A click or an arrow key moves the cursor, and the bound editors show
    // the new row; the cursor's own moves move the view's current row.
    void viewAndCursorFollowEachOther() {
        openOrders(50);
        GridForm form(*m_orders, QStringLiteral("Nome"));
        DatasetModel& model = form.model;
        QTableView* view = form.view;
        QLineEdit* nome = form.editor;
        QCOMPARE(view->currentIndex().row(), 0);

        // Clicks the centre of row 2. The link moves the cursor there (order 3), and the binding
        // refreshes the editor.
        const QRect third = view->visualRect(model.index(2, 2));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(m_orders->recNo(), 2);
        QCOMPARE(m_orders->asInt(QStringLiteral("Codigo")), 3);
        QCOMPARE(nome->text(), QStringLiteral("CLIENTE 3"));

        view->setFocus();
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(m_orders->recNo(), 3);
        QCOMPARE(nome->text(), QStringLiteral("CLIENTE 4"));

        // last and findKey move only the cursor; the view's current row and selection are expected
        // to follow. Order 10 is row 9 because rows are sorted by Codigo.
        m_orders->last();
        QCOMPARE(view->currentIndex().row(), 49);
        QVERIFY(view->selectionModel()->isRowSelected(49, {}));
        QVERIFY(m_orders->findKey(QVariant(10)));
        QCOMPARE(view->currentIndex().row(), 9);
        QCOMPARE(nome->text(), QStringLiteral("CLIENTE 10"));
    }

    // A row the form cannot leave (a value its field refuses) keeps the
    // cursor and the view where they are.
    void refusedMoveKeepsTheRow() {
        openOrders(5);
        GridForm form(*m_orders, QStringLiteral("Total"));
        DatasetModel& model = form.model;
        QTableView* view = form.view;
        QLineEdit* total = form.editor;
        // The guard runs before the link moves the cursor. When flushing the editors fails, the
        // move is refused.
        form.link.setMoveGuard([&form] { return form.bindings.flush(); });

        total->setFocus();
        total->selectAll();
        // "abc" is text that the Total field refuses.
        QTest::keyClicks(total, QStringLiteral("abc"));
        // The answers are used in order. The first goes to the failed flush when the editor loses
        // focus, the second to the guard's flush when the grid tries to move.
        m_prompt.answer(ui::Answer::Ok); // leaving the editor
        m_prompt.answer(ui::Answer::Ok); // the grid asking to move
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(model.index(3, 0)).center());
        QCOMPARE(m_prompt.records().size(), 2);
        QCOMPARE(m_orders->recNo(), 0);
        QCOMPARE(view->currentIndex().row(), 0);
        QCOMPARE(total->text(), QStringLiteral("abc"));
        // The refused value stays in the editor and the dataset stays in Edit, so the row can
        // still be corrected.
        QCOMPARE(m_orders->state(), Dataset::State::Edit);
    }

    // Another terminal's post shows after a refresh.
    void anotherCursorsPostShowsAfterRefresh() {
        openOrders(3);
        GridForm form(*m_orders);
        DatasetModel& model = form.model;
        QTableView& view = *form.view;
        // Puts the cursor on order 2, which is checked again after the refresh.
        m_orders->moveTo(1);
        {
            // terminal2's Database and Dataset are destroyed at the closing brace, before the
            // refresh. The new row's Codigo 0 sorts before order 1, so it becomes row 0. The
            // edited order 3 ends up as row 3.
            data::Database terminal2(testing::sqliteConfig(m_scratch->path()),
                                     QStringLiteral("terminal2"));
            Dataset other(QStringLiteral("PEDIDOS"), terminal2);
            other.open();
            other.append();
            other.setValue(QStringLiteral("Codigo"), 0);
            other.setValue(QStringLiteral("Nome"), QStringLiteral("NOVO"));
            other.post();
            QVERIFY(other.findKey(QVariant(3)));
            other.edit();
            other.setValue(QStringLiteral("Total"), 99.0);
            other.post();
        }
        // Before the refresh, the model does not show what the other connection wrote.
        QCOMPARE(model.rowCount(), 3);
        m_orders->refresh();
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(cell(model, 0, 2), QStringLiteral("NOVO"));
        QCOMPARE(cell(model, 3, 3), QStringLiteral("99,00"));
        // The cursor kept its row (order 2), now second after the new one.
        QCOMPARE(m_orders->asInt(QStringLiteral("Codigo")), 2);
        QCOMPARE(view.currentIndex().row(), m_orders->recNo());
        QCOMPARE(cell(model, view.currentIndex().row(), 0), QStringLiteral("2"));
    }

    // Rows the cursor adds and deletes come and go in the grid.
    void appendAndDeleteShowInTheGrid() {
        openOrders(3);
        GridForm form(*m_orders);
        DatasetModel& model = form.model;
        QTableView& view = *form.view;
        // The appended row shows at once as row 3, and the view's current row moves to it. The
        // cell below is read from the unposted edit buffer.
        m_orders->append();
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(view.currentIndex().row(), 3);
        m_orders->setValue(QStringLiteral("Codigo"), 10);
        m_orders->setValue(QStringLiteral("Nome"), QStringLiteral("BALCAO"));
        QCOMPARE(cell(model, 3, 2), QStringLiteral("BALCAO")); // the edit buffer
        m_orders->post();
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(cell(model, 3, 0), QStringLiteral("10"));
        // Removing order 2 from row 1 moves order 3 up to row 1, and the view's current row is
        // expected to stay equal to the cursor's row.
        m_orders->moveTo(1);
        m_orders->remove();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(cell(model, 1, 0), QStringLiteral("3"));
        QCOMPARE(view.currentIndex().row(), m_orders->recNo());
        m_orders->append();
        m_orders->cancel();
        QCOMPARE(model.rowCount(), 3);
    }

    // The order's items follow the order chosen in the master grid; the
    // kitchen flag and the quantity are edited in place.
    void detailGridFollowsItsMaster() {
        // Three orders with two items each. The items are filtered by the master's Codigo, so they
        // follow whichever order the orders cursor is on.
        openOrders(3, 2);
        Dataset items(QStringLiteral("prodpedidos"), *m_db);
        items.setIndexFieldNames(QStringLiteral("Codigo"));
        items.setMaster(m_orders.get(), QStringLiteral("Codigo"), QStringLiteral("Codigo"));
        items.open();
        QList<GridColumn> columns{{QStringLiteral("NomeProduto"), QStringLiteral("Produto")},
                                  {QStringLiteral("Quantidade"), QStringLiteral("Qtd")},
                                  {QStringLiteral("Imprime"), QStringLiteral("Cozinha")}};
        columns[1].numberForm = NumberForm::Quantity;
        columns[1].edit = GridColumn::Edit::Text;
        columns[2].edit = GridColumn::Edit::Check;
        DatasetModel orderModel(*m_orders, orderColumns());
        DatasetModel itemModel(items, columns);
        QAbstractItemModelTester orderTester(
            &orderModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester itemTester(&itemModel,
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* orderView = new QTableView(&form);
        auto* itemView = new QTableView(&form);
        layout->addWidget(orderView);
        layout->addWidget(itemView);
        GridCursorLink orderLink(*orderView, orderModel);
        GridCursorLink itemLink(*itemView, itemModel);
        showAndWait(form);

        QCOMPARE(itemModel.rowCount(), 2);
        QTest::mouseClick(orderView->viewport(), Qt::LeftButton, {},
                          orderView->visualRect(orderModel.index(2, 0)).center());
        QCOMPARE(m_orders->asInt(QStringLiteral("Codigo")), 3);
        QCOMPARE(itemModel.rowCount(), 2);
        QCOMPARE(itemModel.value(0, QStringLiteral("Codigo")).toInt(), 3);
        QCOMPARE(itemView->currentIndex().row(), 0);

        // In-place edits go through the cursor and are posted at once; a
        // pending edit of another row is posted first.
        items.moveTo(0);
        items.edit();
        items.setValue(QStringLiteral("Quantidade"), 2);
        QVERIFY(itemModel.setData(itemModel.index(1, 1), QStringLiteral("0,5")));
        QCOMPARE(cell(itemModel, 0, 1), QStringLiteral("2"));
        QCOMPARE(cell(itemModel, 1, 1), QStringLiteral("0,5"));
        // Unchecking a Check column is stored as 'NAO', as the count query checks. Like the
        // quantity edit, it is posted at once, which leaves the items in Browse.
        QVERIFY(itemModel.setData(itemModel.index(1, 2), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(itemModel.data(itemModel.index(1, 2), Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));
        QCOMPARE(items.state(), Dataset::State::Browse);
        QCOMPARE(testing::scalar(*m_db, QStringLiteral("SELECT count(*) FROM prodpedidos WHERE "
                                                       "codigo = 3 AND imprime = 'NAO' AND "
                                                       "quantidade = 0.5"))
                     .toInt(),
                 1);
        QCOMPARE(testing::scalar(*m_db, QStringLiteral("SELECT sum(quantidade) FROM prodpedidos "
                                                       "WHERE codigo = 3"))
                     .toDouble(),
                 2.5);

        // A quantity the field cannot take reaches the prompt; nothing changes.
        m_prompt.answer(ui::Answer::Ok);
        QVERIFY(!itemModel.setData(itemModel.index(0, 1), QStringLiteral("meia")));
        QCOMPARE(m_prompt.records().size(), 1);
        QCOMPARE(items.state(), Dataset::State::Browse);
        QCOMPARE(cell(itemModel, 0, 1), QStringLiteral("2"));

        // Moving the master back to order 1 refilters the items. Its second item is still checked,
        // because the uncheck above only changed order 3.
        m_orders->first();
        QCOMPARE(itemModel.value(0, QStringLiteral("Codigo")).toInt(), 1);
        QCOMPARE(itemModel.data(itemModel.index(1, 2), Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
    }

    // A window closing its dataset first leaves the grid empty and the
    // editors inert, without a crash.
    void gridAndEditorsOutlivingTheirDataset() {
        openOrders(5);
        GridForm form(*m_orders, QStringLiteral("Nome"));
        DatasetModel& model = form.model;
        QTableView* view = form.view;
        QLineEdit* nome = form.editor;
        // Frees the dataset while the model, link and bindings still exist. The test then expects
        // an empty model and no bindings, and the typing, repaint and click that follow must not
        // reach the freed dataset.
        m_orders.reset();
        QVERIFY(!model.hasDataset());
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(form.bindings.bindings().isEmpty());
        QTest::keyClicks(nome, QStringLiteral("x"));
        view->viewport()->repaint();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    }
};

QTEST_MAIN(TestDatasetModel)
#include "test_dataset_model.moc"
