#include "data/data_error.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/sql_query.h"
#include "dataset_fixture.h"
#include "support/statement_counter.h"

#include <QAbstractItemModelTester>
#include <QAbstractTableModel>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace velkora::data;
using test::addRow;

// The smallest table model over a cursor: one column, every notification
// forwarded, so QAbstractItemModelTester checks them against the rows.
class RowsModel : public QAbstractTableModel {
public:
    RowsModel(Dataset& ds, int field) : m_ds(ds), m_field(field) {
        connect(&ds, &Dataset::rowsAboutToBeInserted, this,
                [this](int f, int l) { beginInsertRows({}, f, l); });
        connect(&ds, &Dataset::rowsInserted, this, [this] { endInsertRows(); });
        connect(&ds, &Dataset::rowsAboutToBeRemoved, this,
                [this](int f, int l) { beginRemoveRows({}, f, l); });
        connect(&ds, &Dataset::rowsRemoved, this, [this] { endRemoveRows(); });
        connect(&ds, &Dataset::rowChanged, this,
                [this](int r) { emit dataChanged(index(r, 0), index(r, 0)); });
        connect(&ds, &Dataset::viewAboutToBeReset, this, [this] { beginResetModel(); });
        connect(&ds, &Dataset::viewReset, this, [this] { endResetModel(); });
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_ds.rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 1;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return m_ds.rowValue(index.row(), m_field);
    }

private:
    Dataset& m_ds;
    int m_field;
};

// The cursor as a grid reads it: positions, rows read without moving, and
// the notifications a table model needs. A second connection to the same
// database stands for another terminal.
class TestDatasetRows : public QObject {
    Q_OBJECT

    test::Terminals m_terminals;
    Database* m_db = nullptr;
    Database* m_other = nullptr;

    // Products 1..count named P001, P002, ... in one transaction.
    void seedProducts(int count) {
        Dataset ds(QStringLiteral("produtos.db"), *m_db);
        ds.open();
        m_db->writeTransaction([&] {
            for (int code = 1; code <= count; ++code)
                addRow(ds, {{"Codigo", code},
                            {"Produto", QStringLiteral("P%1").arg(code, 3, 10, QLatin1Char('0'))}});
        });
    }

    // The same rows through one prepared insert: a view longer than the
    // rows listed with their values, seeded in little time on both engines.
    void seedProductsFast(int count) {
        m_db->writeTransaction([&] {
            QSqlQuery q(m_db->sql());
            QVERIFY(
                q.prepare(QStringLiteral("INSERT INTO produtos (codigo, produto) VALUES (?, ?)")));
            for (int code = 1; code <= count; ++code) {
                q.bindValue(0, double(code));
                q.bindValue(1, QStringLiteral("P%1").arg(code, 3, 10, QLatin1Char('0')));
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
        });
    }

    static QString name(Dataset& ds, int row) {
        return ds.rowValue(row, ds.fieldIndex(QStringLiteral("Produto"))).toString();
    }

    // Every row notification, with the row count the cursor gives at that
    // moment (and the current row after a reset).
    static void record(Dataset& ds, QStringList& log) {
        const auto entry = [&ds, &log](const QString& text) {
            log << QStringLiteral("%1 n%2").arg(text).arg(ds.rowCount());
        };
        const auto pair = [](const char* what, int first, int last) {
            return QStringLiteral("%1 %2 %3").arg(QLatin1String(what)).arg(first).arg(last);
        };
        connect(&ds, &Dataset::rowsAboutToBeInserted, &ds,
                [=](int f, int l) { entry(pair("aboutToInsert", f, l)); });
        connect(&ds, &Dataset::rowsInserted, &ds,
                [=](int f, int l) { entry(pair("inserted", f, l)); });
        connect(&ds, &Dataset::rowsAboutToBeRemoved, &ds,
                [=](int f, int l) { entry(pair("aboutToRemove", f, l)); });
        connect(&ds, &Dataset::rowsRemoved, &ds,
                [=](int f, int l) { entry(pair("removed", f, l)); });
        connect(&ds, &Dataset::rowChanged, &ds,
                [=](int r) { entry(QStringLiteral("changed %1").arg(r)); });
        connect(&ds, &Dataset::viewAboutToBeReset, &ds,
                [&log] { log << QStringLiteral("aboutToReset"); });
        connect(&ds, &Dataset::viewReset, &ds,
                [=, &ds] { entry(QStringLiteral("reset r%1").arg(ds.recNo())); });
        connect(&ds, &Dataset::currentRowChanged, &ds,
                [&log](int r) { log << QStringLiteral("current %1").arg(r); });
    }

private slots:
    void init() {
        VELKORA_OPEN_TERMINALS(m_terminals);
        m_db = m_terminals.first.get();
        m_other = m_terminals.second.get();
    }
    void cleanup() { m_terminals.close(); }

    void rowsAreReadWithoutMovingTheCursor() {
        seedProducts(100);
        Dataset ds(QStringLiteral("produtos.db"), *m_db);
        ds.open();
        QSignalSpy scrolled(&ds, &Dataset::afterScroll);
        QSignalSpy current(&ds, &Dataset::currentRowChanged);
        const int codigo = ds.fieldIndex(QStringLiteral("Codigo"));

        QCOMPARE(ds.rowCount(), 100);
        QCOMPARE(ds.recNo(), 0);
        QCOMPARE(name(ds, 57), QStringLiteral("P058"));
        QCOMPARE(ds.rowValue(99, codigo).toInt(), 100);
        QCOMPARE(ds.rowValue(99, codigo).userType(), QMetaType::Double); // the field's kind
        QVERIFY(ds.rowValue(100, codigo).isNull());
        QVERIFY(ds.rowValue(-1, codigo).isNull());
        QVERIFY(!ds.rowIdAt(100));
        QVERIFY_THROWS_EXCEPTION(DataError, ds.rowValue(0, 99));
        QCOMPARE(scrolled.count(), 0);
        QCOMPARE(ds.asInt("Codigo"), 1);

        ds.moveTo(57);
        QCOMPARE(scrolled.count(), 1);
        QCOMPARE(ds.recNo(), 57);
        QCOMPARE(ds.asString("Produto"), QStringLiteral("P058"));
        QCOMPARE(ds.rowId(), ds.rowIdAt(57));
        QCOMPARE(current.last().at(0).toInt(), 57);
        ds.moveTo(500); // clamped to the last row
        QCOMPARE(ds.recNo(), 99);
        ds.next();
        QVERIFY(ds.eof());

        // The row being edited shows its buffer; the others their stored values.
        ds.edit();
        ds.setValue(QStringLiteral("Produto"), QStringLiteral("NOVO"));
        QCOMPARE(name(ds, 99), QStringLiteral("NOVO"));
        QCOMPARE(name(ds, 98), QStringLiteral("P099"));
        ds.cancel();
        QCOMPARE(name(ds, 99), QStringLiteral("P100"));

        // The row being added shows after the last one.
        ds.append();
        QCOMPARE(ds.rowCount(), 101);
        QCOMPARE(ds.recNo(), 100);
        QVERIFY(ds.rowValue(100, codigo).isNull());
        ds.setValue(QStringLiteral("Codigo"), 500);
        QCOMPARE(ds.rowValue(100, codigo).toInt(), 500);
        QVERIFY(!ds.rowIdAt(100));
        ds.cancel();
        QCOMPARE(ds.rowCount(), 100);
        QCOMPARE(ds.recNo(), 99);

        // Closed: no rows, no position.
        ds.close();
        QCOMPARE(ds.rowCount(), 0);
        QCOMPARE(ds.recNo(), -1);
        QVERIFY(ds.rowValue(0, codigo).isNull());
    }

    // A screen of rows is read with its block: another terminal's change
    // shows after a refresh, and a new walk from first() reads the rows anew.
    void rowsAreReadInBlocksUntilTheViewIsReadAgain() {
        seedProducts(80);
        Dataset ds(QStringLiteral("produtos.db"), *m_db);
        ds.open();
        QCOMPARE(name(ds, 0), QStringLiteral("P001"));
        QVERIFY(
            QSqlQuery(m_other->sql())
                .exec(QStringLiteral("UPDATE produtos SET produto = 'MUDOU' WHERE codigo = 31")));
        QCOMPARE(name(ds, 30), QStringLiteral("P031")); // read with row 0's block
        QCOMPARE(name(ds, 70), QStringLiteral("P071")); // another block, read now

        ds.refresh();
        QCOMPARE(name(ds, 30), QStringLiteral("MUDOU"));

        QVERIFY(
            QSqlQuery(m_other->sql())
                .exec(QStringLiteral("UPDATE produtos SET produto = 'OUTRA' WHERE codigo = 31")));
        ds.first();
        for (int i = 0; i < 30; ++i)
            ds.next();
        QCOMPARE(ds.asString("Produto"), QStringLiteral("OUTRA"));
        QCOMPARE(name(ds, 30), QStringLiteral("OUTRA"));
    }

    // A statement is prepared once per connection: a query written again
    // and a second cursor on the table run what the first prepared, so
    // each step is one statement, on PostgreSQL one round trip (no PREPARE
    // before it, no DEALLOCATE after it).
    void statementsArePreparedOncePerConnection() {
        seedProducts(10);
        const QString text = QStringLiteral("SELECT Produto FROM produtos WHERE Codigo = :codigo");
        const auto lookUp = [&](int code) {
            SqlQuery q(*m_db);
            q.setSql(text);
            q.setParam(QStringLiteral("codigo"), code);
            q.open();
            return q.asString(QStringLiteral("Produto"));
        };
        const auto walk = [&] {
            Dataset ds(QStringLiteral("produtos.db"), *m_db);
            ds.open();
            QStringList names;
            for (ds.first(); !ds.eof(); ds.next())
                names.append(ds.asString("Produto"));
            return names.size();
        };
        QCOMPARE(lookUp(3), QStringLiteral("P003"));
        QCOMPARE(walk(), 10);
        const int prepared = m_db->statements().prepareCount();

        velkora::testing::StatementCounter counter(*m_db);
        QCOMPARE(lookUp(4), QStringLiteral("P004"));
        QCOMPARE(counter.count(), 1);
        counter.reset();
        // The first row on opening and on first() (on SQLite its id, then
        // the row), and the view's list with its rows' values (on SQLite the
        // ids, then the values).
        QCOMPARE(walk(), 10);
#ifdef VELKORA_DATASET_ON_POSTGRES
        QCOMPARE(counter.count(), 3);
#else
        QCOMPARE(counter.count(), 6);
#endif
        QCOMPARE(m_db->statements().prepareCount(), prepared);
    }

    // Each script on a view of three groups (10 A, 20 B, 30 C), read by a grid
    // and standing on 20, gives these notifications, each with the row count
    // at that moment.
    void notificationsForGrids_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("append") << "append"
                                << QStringList{"aboutToInsert 3 3 n3", "inserted 3 3 n4",
                                               "current 3"};
        QTest::newRow("append, cancel")
            << "append cancel"
            << QStringList{"aboutToInsert 3 3 n3", "inserted 3 3 n4", "current 3",
                           "aboutToRemove 3 3 n4", "removed 3 3 n3",  "current 1"};
        QTest::newRow("append, post in place")
            << "append key40 post"
            << QStringList{"aboutToInsert 3 3 n3", "inserted 3 3 n4", "current 3", "changed 3 n4",
                           "changed 3 n4"};
        QTest::newRow("append, post elsewhere")
            << "append key15 post"
            << QStringList{"aboutToInsert 3 3 n3", "inserted 3 3 n4", "current 3",
                           "changed 3 n4",         "aboutToReset",    "reset r1 n4"};
        QTest::newRow("edit, post in place")
            << "edit name post" << QStringList{"changed 1 n3", "changed 1 n3", "changed 1 n3"};
        QTest::newRow("edit, post moves the row")
            << "edit key5 post"
            << QStringList{"changed 1 n3", "changed 1 n3", "aboutToReset", "reset r0 n3"};
        QTest::newRow("edit, cancel")
            << "edit name cancel" << QStringList{"changed 1 n3", "changed 1 n3", "changed 1 n3"};
        QTest::newRow("remove") << "remove"
                                << QStringList{"aboutToRemove 1 1 n3", "removed 1 1 n2"};
        QTest::newRow("remove the last row")
            << "last remove"
            << QStringList{"current 2", "aboutToRemove 2 2 n3", "removed 2 2 n2", "current 1"};
        QTest::newRow("moves") << "next first find30"
                               << QStringList{"current 2", "current 0", "current 2"};
        QTest::newRow("filter") << "filter" << QStringList{"aboutToReset", "reset r0 n1"};
        QTest::newRow("refresh") << "refresh" << QStringList{"aboutToReset", "reset r1 n3"};
        QTest::newRow("a row another terminal added, found")
            << "other25 find25" << QStringList{"aboutToReset", "reset r2 n4", "current 2"};
    }
    void notificationsForGrids() {
        QFETCH(QString, script);
        QFETCH(QStringList, events);
        Dataset ds(QStringLiteral("grupos.db"), *m_db);
        ds.open();
        for (const auto& [code, text] : {std::pair{10, "A"}, {20, "B"}, {30, "C"}})
            addRow(ds, {{"Codigo", code}, {"Grupo", QString::fromLatin1(text)}});
        QVERIFY(ds.findKey(20));
        QCOMPARE(ds.rowCount(), 3); // a grid reads the view
        QCOMPARE(ds.recNo(), 1);

        QStringList log;
        record(ds, log);
        Dataset other(QStringLiteral("grupos.db"), *m_other);
        other.open();
        for (const QString& op : script.split(QLatin1Char(' '))) {
            const int number = QStringView(op).mid(op.indexOf(QRegularExpression("\\d"))).toInt();
            if (op == QLatin1String("append"))
                ds.append();
            else if (op == QLatin1String("edit"))
                ds.edit();
            else if (op == QLatin1String("name"))
                ds.setValue(QStringLiteral("Grupo"), QStringLiteral("NOVO"));
            else if (op.startsWith(QLatin1String("key")))
                ds.setValue(QStringLiteral("Codigo"), number);
            else if (op == QLatin1String("post"))
                ds.post();
            else if (op == QLatin1String("cancel"))
                ds.cancel();
            else if (op == QLatin1String("remove"))
                ds.remove();
            else if (op == QLatin1String("first"))
                ds.first();
            else if (op == QLatin1String("last"))
                ds.last();
            else if (op == QLatin1String("next"))
                ds.next();
            else if (op.startsWith(QLatin1String("find")))
                QVERIFY(ds.findKey(number));
            else if (op == QLatin1String("filter"))
                ds.setFilter(QStringLiteral("Grupo='B'")), ds.setFiltered(true);
            else if (op == QLatin1String("refresh"))
                ds.refresh();
            else if (op.startsWith(QLatin1String("other")))
                addRow(other, {{"Codigo", number}, {"Grupo", "X"}});
            else
                QFAIL(qPrintable(op));
        }
        QCOMPARE(log.join(QLatin1Char('|')), events.join(QLatin1Char('|')));
    }

    // Every kind of change, checked by Qt's model tester through a model
    // that only forwards the cursor's notifications.
    void aTableModelStaysConsistent() {
        seedProducts(70);
        Dataset ds(QStringLiteral("produtos.db"), *m_db);
        ds.open();
        RowsModel model(ds, ds.fieldIndex(QStringLiteral("Produto")));
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        Dataset other(QStringLiteral("produtos.db"), *m_other);
        other.open();
        const auto check = [&](int rows, const QString& shown) {
            QCOMPARE(model.rowCount(), rows);
            QCOMPARE(model.data(model.index(ds.recNo(), 0), Qt::DisplayRole).toString(), shown);
        };
        ds.moveTo(40);
        ds.append();
        ds.setValue(QStringLiteral("Codigo"), 100);
        ds.setValue(QStringLiteral("Produto"), QStringLiteral("NO FIM"));
        ds.post(); // sorts last: stays in place
        check(71, QStringLiteral("NO FIM"));
        ds.append();
        ds.setValue(QStringLiteral("Codigo"), 0.5);
        ds.post(); // sorts first
        check(72, QString());
        ds.append();
        ds.cancel();
        ds.moveTo(10);
        ds.edit();
        ds.setValue(QStringLiteral("Produto"), QStringLiteral("MUDOU"));
        ds.post();
        check(72, QStringLiteral("MUDOU"));
        ds.remove();
        ds.last();
        ds.remove();
        check(70, QStringLiteral("P070"));
        addRow(other, {{"Codigo", 35.5}, {"Produto", "DO OUTRO"}});
        QVERIFY(ds.findKey(35.5));
        check(71, QStringLiteral("DO OUTRO"));
        ds.setIndexName(QStringLiteral("ProdutoKey"));
        ds.setFilter(QStringLiteral("Produto='P00*'"));
        ds.setFiltered(true);
        check(9, QStringLiteral("P001"));
        ds.refresh();
        ds.close();
        QCOMPARE(model.rowCount(), 0);
    }

    // More than 256 rows: positions come from an index of the row ids. A
    // view of up to RowReader::listedValuesLimit rows is listed with its
    // rows' values; a longer one by its ids, its rows read by blocks.
    void walkingALongViewToTheEndAndBack_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("listed with the values") << 300;
        QTest::newRow("listed by ids") << RowReader::listedValuesLimit + 1;
    }
    void walkingALongViewToTheEndAndBack() {
        QFETCH(int, count);
        if (count > 1000)
            seedProductsFast(count);
        else
            seedProducts(count);
        Dataset ds(QStringLiteral("produtos.db"), *m_db);
        ds.open();
        QList<int> forward;
        for (ds.first(); !ds.eof(); ds.next())
            forward.append(ds.asInt("Codigo"));
        QList<int> backward;
        for (ds.last(); !ds.bof(); ds.prior())
            backward.prepend(ds.asInt("Codigo"));
        QList<int> expected;
        for (int code = 1; code <= count; ++code)
            expected.append(code);
        QCOMPARE(forward, expected);
        QCOMPARE(backward, expected);

        QVERIFY(ds.findKey(count - 30));
        QCOMPARE(ds.recNo(), count - 31);
        ds.next();
        QCOMPARE(ds.asInt("Codigo"), count - 29);
        ds.prior();
        ds.prior();
        QCOMPARE(ds.asInt("Codigo"), count - 31);
        QCOMPARE(name(ds, count - 1), QStringLiteral("P%1").arg(count, 3, 10, QLatin1Char('0')));
    }

    // A write transaction that fails rolls back what the cursor posted in it:
    // the cursor shows what the database holds, not the undone values.
    void aRolledBackTransactionLeavesNoTrace() {
        Dataset ds(QStringLiteral("grupos.db"), *m_db);
        Dataset reader(QStringLiteral("grupos.db"), *m_db);
        ds.open();
        addRow(ds, {{"Codigo", 1}, {"Grupo", "PIZZAS"}});
        reader.open();
        QCOMPARE(ds.rowCount(), 1);
        QSignalSpy reset(&ds, &Dataset::viewReset);
        QVERIFY_THROWS_EXCEPTION(DataError, m_db->writeTransaction([&] {
            ds.edit();
            ds.setValue(QStringLiteral("Grupo"), QStringLiteral("DESFEITO"));
            ds.post();
            addRow(ds, {{"Codigo", 2}, {"Grupo", "NOVO"}});
            reader.refresh(); // reads the changes inside the transaction
            QCOMPARE(reader.recordCount(), 2);
            throw DataError(QStringLiteral("falhou"));
        }));
        QVERIFY(reset.count() > 0);
        QCOMPARE(test::scalar(*m_db, QStringLiteral("SELECT COUNT(*) FROM grupos")).toInt(), 1);
        QCOMPARE(ds.rowCount(), 1);
        QCOMPARE(ds.asString("Grupo"), QStringLiteral("PIZZAS"));
        QCOMPARE(ds.rowValue(0, ds.fieldIndex(QStringLiteral("Grupo"))).toString(),
                 QStringLiteral("PIZZAS"));
        QCOMPARE(reader.recordCount(), 1);
        QCOMPARE(reader.asString("Grupo"), QStringLiteral("PIZZAS"));
    }
};

QTEST_GUILESS_MAIN(TestDatasetRows)
#include "test_dataset_rows.moc"
