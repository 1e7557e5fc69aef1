/*
 * Tests the Dataset table cursor against a database kept in a temporary directory, reached through
 * two Database connections named terminal1 and terminal2, so that one connection can change rows
 * the other then reads. init builds fresh connections for every test slot, and cleanup drops them
 * in reverse order before the directory goes. The helpers seedOrders, codes and scalar load a
 * known set of pedidos rows, walk a view with first/next/eof, and read one stored value straight
 * through SQL so the test can check what was written. Data-driven slots pair a _data table of
 * filters, scripts or conditions with a body that replays each row. When
 * VELKORA_DATASET_ON_POSTGRES is defined, init needs a configured server, and extra slots read the
 * server's plans for the statements the connection keeps.
 */
#include "data/data_error.h"
#include "data/database.h"
#include "data/dataset.h"
#include "dataset_fixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace velkora::data;
using test::addRow;

// The table cursor on a real SQLite file; a second connection to the same
// file stands for another terminal.
class TestDataset : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The connection under test (terminal1); seeding, scalar reads and plan probes all go through
    // it.
    std::unique_ptr<Database> m_db;
    // The second connection (terminal2), built from the same config, so its posts land in the same
    // store that m_db reads.
    std::unique_ptr<Database> m_other;

    // Both connections and Database::openMain take this config, so all of them point at one store
    // kept in m_dir.
    AliasConfig config() const { return test::databaseConfig(*m_dir); }

    // The codes of the view, in order, walked with first/next/eof.
    static QList<int> codes(Dataset& ds, const QString& field = QStringLiteral("Codigo")) {
        // Returns one value per row in view order, so an empty view gives an empty list.
        QList<int> out;
        // The loop reads only after first or next has left eof false, and it leaves the cursor
        // parked on the last row with eof set.
        for (ds.first(); !ds.eof(); ds.next())
            out.append(ds.asInt(field));
        return out;
    }

    // Reads through the connection itself and not through a Dataset, so the result is what was
    // stored, not what a cursor buffers.
    QVariant scalar(const QString& sql) { return test::scalar(*m_db, sql); }

    // Seven orders covering names with quotes and case, states, kinds,
    // empty tables and totals, and dates across a year end.
    void seedOrders() {
        // The rows are posted through a Dataset on the main connection, so width cuts and type
        // checks apply to the seed as well.
        Dataset ds(QStringLiteral("pedidos.db"), *m_db);
        ds.open();
        // Entregador defaults to empty text; only rows 5, 6 and 7 name one, which the Entregador
        // filters and conditions depend on.
        const auto row = [&](int code, const QString& nome, const char* fechado, const char* tipo,
                             const QVariant& mesa, const QVariant& total, const QDate& data,
                             const QString& entregador = {}) {
            // addRow comes from the fixture; the test uses it for every row it adds to a view.
            addRow(ds, {{"Codigo", code},
                        {"Nome", nome},
                        {"Fechado", fechado},
                        {"Tipo", tipo},
                        {"Mesa", mesa},
                        {"Total", total},
                        {"Data", data},
                        {"Entregador", entregador}});
        };
        // One transaction for the lot; the cursor posts inside it.
        m_db->writeTransaction([&] {
            // Row 1 is open, at the counter, on table 007, with total 10: the lower bound of the
            // number range filter and the row that "Total <> 10" drops.
            row(1, "D'AVILA", "NAO", "BALCAO", "007", 10.0, QDate(2024, 3, 1));
            // Row 2 has a null Mesa and row 5 has empty text, and "Mesa = ''" matches both: a null
            // table reads the same as an empty one.
            row(2, "D'AVILA JR", "NAO", "PEDIDO", QVariant(), 25.5, QDate(2024, 3, 2));
            // Its name differs from row 1 only by case, which is how the filters show that prefix
            // and equality tests are case-sensitive.
            row(3, "d'avila", "SIM", "BALCAO", "003", 50.0, QDate(2024, 3, 2));
            // A null Total: "Total <> 10" still keeps this row, and the number range filter leaves
            // it out.
            row(4, "DAVI", "NAO", "BALCAO", "001", QVariant(), QDate(2024, 3, 3));
            row(5, "CONSUMIDOR", "SIM", "PEDIDO", "", 99.0, QDate(2024, 3, 3), "JOAO");
            row(6, "CONSUMIDOR", "SIM", "BALCAO", "010", 5.0, QDate(2024, 3, 4), "MARIA");
            // The only 2023 date, used by the filters and conditions that cross the year end.
            row(7, "ANTIGO", "SIM", "BALCAO", "002", 7.0, QDate(2023, 12, 15), "JOAO");
        });
    }

private slots:
    // Runs before each slot, so every slot starts from an empty store and new connections.
    void init() {
#ifdef VELKORA_DATASET_ON_POSTGRES
        // Without a configured server, the PostgreSQL build skips each slot instead of failing it.
        if (!test::serverConfig())
            QSKIP("VELKORA_TEST_PG names no PostgreSQL server");
        // emptyServer reports failure as text; empty text means the server was cleared.
        const QString error = test::emptyServer();
        QVERIFY2(error.isEmpty(), qPrintable(error));
#endif
        m_dir = std::make_unique<QTemporaryDir>();
        // Every later step writes under this directory, so the slot stops here if it could not be
        // made.
        QVERIFY(m_dir->isValid());
        m_db = std::make_unique<Database>(config(), QStringLiteral("terminal1"));
        m_other = std::make_unique<Database>(config(), QStringLiteral("terminal2"));
    }
    // Connections close before the directory is removed, the reverse of the order init built them
    // in.
    void cleanup() {
        m_other.reset();
        m_db.reset();
        m_dir.reset();
    }

    // Table names resolve with any case and with or without a .db ending, while navigation and
    // index choice are checked on produtos.
    void tableNamesAndNavigation() {
        for (const char* name : {"Produtos.DB", "PRODUTOS", "produtos.db", "produtos"}) {
            Dataset ds(QString::fromLatin1(name), *m_db);
            QCOMPARE(ds.table().name, QStringLiteral("produtos"));
        }
        // An unknown table fails when the Dataset is constructed, not later when it is opened.
        QVERIFY_THROWS_EXCEPTION(DataError, Dataset(QStringLiteral("estoque.db"), *m_db));

        Dataset ds(QStringLiteral("Produtos.DB"), *m_db);
        // A new Dataset starts Inactive, and any move on it throws until open.
        QCOMPARE(ds.state(), Dataset::State::Inactive);
        QVERIFY_THROWS_EXCEPTION(DataError, ds.first());
        ds.open();
        QVERIFY(ds.isActive());
        // An open empty view is at bof and at eof at once, and next leaves it there.
        QVERIFY(ds.isEmpty() && ds.eof() && ds.bof());
        QCOMPARE(ds.recordCount(), 0);
        ds.next();
        QVERIFY(ds.eof());

        // Rows go in as 30, 10, 20 and are read back as 10, 20, 30, the primary key order.
        for (int code : {30, 10, 20})
            addRow(ds, {{"Codigo", code}, {"Produto", QStringLiteral("P%1").arg(code)}});
        QCOMPARE(ds.recordCount(), 3);
        ds.first();
        QVERIFY(ds.bof() && !ds.eof());
        QCOMPARE(ds.asInt("codigo"), 10); // primary key order, field name in any case
        ds.next();
        QCOMPARE(ds.asInt("CODIGO"), 20);
        QVERIFY(!ds.bof() && !ds.eof());
        // The first next moves from 20 to 30; the second only sets eof, and the cursor stays on
        // 30.
        ds.next();
        ds.next();
        QVERIFY(ds.eof());
        QCOMPARE(ds.asInt("Codigo"), 30); // stays on the last row
        ds.prior();
        QCOMPARE(ds.asInt("Codigo"), 20);
        // From 20, one prior reaches 10 and the second sets bof without moving.
        ds.prior();
        ds.prior();
        QVERIFY(ds.bof());
        QCOMPARE(ds.asInt("Codigo"), 10);
        // last also sets eof, the same way a next past the end does.
        ds.last();
        QVERIFY(ds.eof());
        QCOMPARE(ds.asString("Produto"), QStringLiteral("P30"));
        ds.prior();
        QCOMPARE(ds.asInt("Codigo"), 20);

        // An order by a field list, and a find-key on two fields of it.
        addRow(ds, {{"Codigo", 5}, {"Produto", "P20"}});
        ds.setIndexFieldNames(QStringLiteral("produto; Codigo"));
        // An order given as a field list reports no index name.
        QCOMPARE(ds.indexName(), QString());
        QCOMPARE(codes(ds), (QList<int>{10, 5, 20, 30}));
        // Two values must match both fields. A single value matches on Produto alone and lands on
        // the first P20 in order, code 5.
        QVERIFY(ds.findKey(QVariantList{"P20", 20}));
        QCOMPARE(ds.asInt("Codigo"), 20);
        QVERIFY(ds.findKey(QVariantList{"P20"}));
        QCOMPARE(ds.asInt("Codigo"), 5);
        // This miss leaves the cursor on code 5, so the remove below deletes that row.
        QVERIFY(!ds.findKey(QVariantList{"P20", 6}));
        // Every name in the list must be a field of the table; Preco is not one, so the call
        // throws.
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setIndexFieldNames(QStringLiteral("Produto;Preco")));
        ds.remove();

        // Index names match in any case and are reported in their stored spelling, together with
        // the fields they order by.
        ds.setIndexName(QStringLiteral("produtokey"));
        QCOMPARE(ds.indexName(), QStringLiteral("ProdutoKey"));
        QCOMPARE(ds.indexFieldNames(), QStringList{QStringLiteral("Produto")});
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setIndexName(QStringLiteral("NadaKey")));
        QVERIFY_THROWS_EXCEPTION(DataError, ds.value(QStringLiteral("Preco")));
        ds.close();
        QVERIFY(!ds.isActive());
        // After close, recordCount is 0, not the count seen while open.
        QCOMPARE(ds.recordCount(), 0);
    }

    // Each script of operations gives its notifications in order.
    void notifications_data() {
        // Each script is a space-separated list of operations; events is the exact order of
        // signals and state names it must produce.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("append, post")
            << "append set post" << QStringList{"state Insert", "afterInsert", "field",
                                                "state Browse", "afterPost",   "afterScroll"};
        QTest::newRow("append, cancel")
            << "append cancel"
            << QStringList{"state Insert", "afterInsert", "state Browse", "afterCancel",
                           "afterScroll"};
        QTest::newRow("edit, post")
            << "edit set post" << QStringList{"state Edit",   "afterEdit", "field",
                                              "state Browse", "afterPost", "afterScroll"};
        QTest::newRow("edit, cancel")
            << "edit cancel"
            << QStringList{"state Edit", "afterEdit", "state Browse", "afterCancel", "afterScroll"};
        // Moving off an edit with nothing set cancels it, so afterCancel comes before the
        // afterScroll of the move.
        QTest::newRow("edit, nothing set, move")
            << "edit next" << QStringList{"state Edit",  "afterEdit",   "state Browse",
                                          "afterCancel", "afterScroll", "afterScroll"};
        // Once a value is set, the same move posts the row before it scrolls.
        QTest::newRow("edit, set, move posts")
            << "edit set next"
            << QStringList{"state Edit", "afterEdit",   "field",      "state Browse",
                           "afterPost",  "afterScroll", "afterScroll"};
        QTest::newRow("delete") << "remove" << QStringList{"afterDelete", "afterScroll"};
        QTest::newRow("delete while editing")
            << "edit remove"
            << QStringList{"state Edit", "afterEdit", "state Browse", "afterDelete", "afterScroll"};
        // Removing a row that was never posted cancels the insert instead of deleting anything.
        QTest::newRow("delete the row being added")
            << "append remove"
            << QStringList{"state Insert", "afterInsert", "state Browse", "afterCancel",
                           "afterScroll"};
        // close also emits afterScroll, after afterClose.
        QTest::newRow("close") << "close"
                               << QStringList{"state Inactive", "afterClose", "afterScroll"};
    }
    void notifications() {
        QFETCH(QString, script);
        QFETCH(QStringList, events);
        // The two seed rows are added and the cursor placed before any connection, so setup
        // signals stay out of the log.
        Dataset ds(QStringLiteral("grupos.db"), *m_db);
        ds.open();
        addRow(ds, {{"Codigo", 1}, {"Grupo", "PIZZAS"}});
        addRow(ds, {{"Codigo", 2}, {"Grupo", "BEBIDAS"}});
        ds.first();

        QStringList log;
        // QMetaEnum::fromType only works when State is registered with the meta-object system;
        // valueToKey gives names such as "Insert" and "Browse".
        connect(&ds, &Dataset::stateChanged, this, [&](Dataset::State s) {
            log << QStringLiteral("state ") +
                       QString::fromLatin1(
                           QMetaEnum::fromType<Dataset::State>().valueToKey(int(s)));
        });
        connect(&ds, &Dataset::afterInsert, this, [&] { log << "afterInsert"; });
        connect(&ds, &Dataset::afterEdit, this, [&] { log << "afterEdit"; });
        connect(&ds, &Dataset::afterPost, this, [&] { log << "afterPost"; });
        connect(&ds, &Dataset::afterCancel, this, [&] { log << "afterCancel"; });
        connect(&ds, &Dataset::afterDelete, this, [&] { log << "afterDelete"; });
        connect(&ds, &Dataset::afterScroll, this, [&] { log << "afterScroll"; });
        connect(&ds, &Dataset::afterClose, this, [&] { log << "afterClose"; });
        connect(&ds, &Dataset::fieldChanged, this, [&] { log << "field"; });

        // Codes start at 10 so an inserted row never clashes with seed rows 1 and 2.
        int code = 10;
        for (const QString& op : script.split(QLatin1Char(' '))) {
            if (op == QLatin1String("append"))
                ds.append();
            else if (op == QLatin1String("edit"))
                ds.edit();
            else if (op == QLatin1String("set") && ds.state() == Dataset::State::Insert)
                ds.setValue(QStringLiteral("Codigo"), code++); // the key a new row needs
            else if (op == QLatin1String("set"))
                ds.setValue(QStringLiteral("Grupo"), QStringLiteral("G%1").arg(code++));
            else if (op == QLatin1String("post"))
                ds.post();
            else if (op == QLatin1String("cancel"))
                ds.cancel();
            else if (op == QLatin1String("next"))
                ds.next();
            else if (op == QLatin1String("remove"))
                ds.remove();
            else if (op == QLatin1String("close"))
                ds.close();
        }
        QCOMPARE(log, events);
    }

    // Checks which operations each state allows, and shows that edit on an empty view starts an
    // insert.
    void stateRules() {
        Dataset ds(QStringLiteral("grupos.db"), *m_db);
        ds.open();
        // Setting a field needs edit or insert state.
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setValue(QStringLiteral("Grupo"), "X"));
        QVERIFY_THROWS_EXCEPTION(DataError, ds.remove());
        // Editing an empty view adds a row.
        ds.edit();
        QCOMPARE(ds.state(), Dataset::State::Insert);
        ds.setValue(QStringLiteral("Codigo"), 1);
        ds.setValue(QStringLiteral("Grupo"), QStringLiteral("PIZZAS"));
        QCOMPARE(ds.asString("Grupo"), QStringLiteral("PIZZAS")); // reads the edit buffer
        ds.post();
        QCOMPARE(ds.state(), Dataset::State::Browse);
        ds.edit();
        ds.setValue(QStringLiteral("Grupo"), QStringLiteral("MASSAS"));
        // cancel drops the buffered MASSAS; both the cursor and the stored row keep PIZZAS.
        ds.cancel();
        QCOMPARE(ds.asString("Grupo"), QStringLiteral("PIZZAS"));
        QCOMPARE(scalar("SELECT grupo FROM grupos").toString(), QStringLiteral("PIZZAS"));
    }

    // Filters are read against the seven orders from seedOrders. Without an index, rows come in
    // code order; with MesaKey, in table order.
    void filters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QList<int>>("expected");
        // Rows 1 and 4 are open at the counter; row 2 is open but PEDIDO. Under MesaKey, row 4
        // (001) comes before row 1 (007).
        QTest::newRow("open comandas") << "FECHADO='NAO' and TIPO='BALCAO'"
                                       << "" << QList<int>{1, 4};
        QTest::newRow("open comandas by table") << "FECHADO='NAO' and TIPO='BALCAO'"
                                                << "MesaKey" << QList<int>{4, 1};
        // A doubled quote inside the literal stands for one quote, so this matches only row 1's
        // name.
        QTest::newRow("quote in name") << "Nome='D''AVILA'"
                                       << "" << QList<int>{1};
        // A trailing * turns equality into a prefix test: D'AVILA and D'AVILA JR match, while
        // lower-case d'avila does not.
        QTest::newRow("begins with") << "Nome='D''AVILA*'"
                                     << "" << QList<int>{1, 2};
        QTest::newRow("begins with, case-sensitive") << "nome='d''avila*'"
                                                     << "" << QList<int>{3};
        QTest::newRow("star alone") << "Nome='*'"
                                    << "" << QList<int>{1, 2, 3, 4, 5, 6, 7};
        // 10 and 25.5 fall in [10, 50); row 3's 50 is excluded by the strict bound.
        QTest::newRow("number range") << "Total >= 10 and Total < 50"
                                      << "" << QList<int>{1, 2};
        QTest::newRow("not equal keeps empty") << "Total <> 10"
                                               << "" << QList<int>{2, 3, 4, 5, 6, 7};
        QTest::newRow("empty table number") << "Mesa = ''"
                                            << "" << QList<int>{2, 5};
        QTest::newRow("not") << "not (Tipo='PEDIDO')"
                             << "" << QList<int>{1, 3, 4, 6, 7};
        // Dates are day/month/year: 03/03/2024 is 3 March, which keeps rows 4 and 5 (3 March) and
        // row 6 (4 March).
        QTest::newRow("date") << "Data >= '03/03/2024'"
                              << "" << QList<int>{4, 5, 6};
        QTest::newRow("date before year end") << "Data < '01/01/2024'"
                                              << "" << QList<int>{7};
        // and binds tighter than or: (BALCAO and NAO) gives 1 and 4, and Entregador JOAO adds 5
        // and 7.
        QTest::newRow("or") << "Tipo='BALCAO' and Fechado='NAO' or Entregador='JOAO'"
                            << "" << QList<int>{1, 4, 5, 7};
        // Of the two CONSUMIDOR rows, only row 5 is closed with a total above 50 (99).
        QTest::newRow("parentheses") << "Nome = 'CONSUMIDOR' and (Fechado='SIM' and Total > 50)"
                                     << "" << QList<int>{5};
        // The doubled quotes keep the whole text as one name literal, which no row has, so the
        // view is empty.
        QTest::newRow("injection") << "Nome='x'' or ''1''=''1'"
                                   << "" << QList<int>{};
        QTest::newRow("no filter") << ""
                                   << "" << QList<int>{1, 2, 3, 4, 5, 6, 7};
    }
    // Index and filter are set before open, and the count must agree with the walked list.
    void filters() {
        QFETCH(QString, filter);
        QFETCH(QString, index);
        QFETCH(QList<int>, expected);
        seedOrders();
        Dataset ds(QStringLiteral("PEDIDOS"), *m_db);
        ds.setIndexName(index);
        ds.setFilter(filter);
        ds.setFiltered(true);
        ds.open();
        QCOMPARE(codes(ds), expected);
        QCOMPARE(ds.recordCount(), expected.size());
        // Turning filtering off shows all seven rows again while the filter text stays set.
        ds.setFiltered(false);
        QCOMPARE(ds.recordCount(), 7);
    }

    // A filter that cannot be read throws and leaves the filter text and view that were in effect.
    void invalidFilterKeepsTheView() {
        seedOrders();
        Dataset ds(QStringLiteral("pedidos.db"), *m_db);
        ds.setFilter(QStringLiteral("FECHADO='NAO' and TIPO='BALCAO'"));
        ds.setFiltered(true);
        ds.open();
        // An unknown field, a dangling and, a statement separator, and text that is not a date.
        for (const char* bad : {"XPTO='1'", "FECHADO='NAO' and",
                                "FECHADO='NAO'; DELETE FROM pedidos", "Data = 'amanha'"}) {
            try {
                ds.setFilter(QString::fromLatin1(bad));
                // Reached only if setFilter accepted the text; the name of the bad filter becomes
                // the failure message.
                QFAIL(bad);
            } catch (const DataError& e) {
                QVERIFY2(e.message().startsWith(QStringLiteral("Filtro inválido")),
                         qPrintable(e.message()));
            }
        }
        QCOMPARE(ds.filter(), QStringLiteral("FECHADO='NAO' and TIPO='BALCAO'"));
        QCOMPARE(codes(ds), (QList<int>{1, 4}));
    }

    // Condition lines use double quotes and upper-case fields and apply on top of FECHADO='SIM',
    // which alone leaves rows 3, 5, 6 and 7.
    void conditions_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("none") << QStringList{} << QList<int>{3, 5, 6, 7};
        // Both ends are inclusive: 2 March keeps row 3 and 3 March keeps row 5; row 6 (4 March)
        // falls outside.
        QTest::newRow("period") << QStringList{"DATA >= \"02/03/2024\"", "DATA <= \"03/03/2024\""}
                                << QList<int>{3, 5};
        QTest::newRow("one day") << QStringList{"DATA >= \"04/03/2024\"", "DATA <= \"04/03/2024\""}
                                 << QList<int>{6};
        QTest::newRow("from") << QStringList{"DATA >= \"03/03/2024\""} << QList<int>{5, 6};
        // From 1 December 2023 to 2 March 2024 catches row 7 (15 Dec 2023) and row 3 (2 March).
        QTest::newRow("across year end")
            << QStringList{"DATA >= \"01/12/2023\"", "DATA <= \"02/03/2024\""} << QList<int>{3, 7};
        QTest::newRow("employee") << QStringList{"ENTREGADOR = \"JOAO\""} << QList<int>{5, 7};
        QTest::newRow("employee and period")
            << QStringList{"DATA >= \"01/03/2024\"", "ENTREGADOR = \"JOAO\""} << QList<int>{5};
        // Parentheses, no space before the number, and a trailing space are all accepted: row 3 is
        // the only closed order totalling 50.
        QTest::newRow("code in parentheses") << QStringList{"(TOTAL =50) "} << QList<int>{3};
        // The closed rows in 2024 are dated 2 March or later, so a range ending on 1 March leaves
        // nothing.
        QTest::newRow("nothing") << QStringList{"DATA <= \"01/03/2024\"", "DATA >= \"01/01/2024\""}
                                 << QList<int>{};
        // The quoted or stays inside the compared value, so the line narrows the view to no rows
        // instead of widening it.
        QTest::newRow("quoted injection")
            << QStringList{"ENTREGADOR = \"JOAO\" or \"1\"=\"1\""} << QList<int>{};
    }
    void conditions() {
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, expected);
        seedOrders();
        Dataset ds(QStringLiteral("pedidos.db"), *m_db);
        ds.setFilter(QStringLiteral("FECHADO='SIM'"));
        ds.setFiltered(true);
        ds.open();
        ds.setConditions(lines);
        // setConditions only stores the lines; the view keeps its four filtered rows until
        // applyConditions.
        QCOMPARE(ds.recordCount(), 4); // not yet applied
        ds.applyConditions();
        QCOMPARE(codes(ds), expected);
        // A refused list leaves the one in effect.
        ds.addCondition(QStringLiteral("DATA >= \"31/02/2024\""));
        QVERIFY_THROWS_EXCEPTION(DataError, ds.applyConditions());
        QCOMPARE(codes(ds), expected);
        // With the list cleared, applying leaves only the filter: four rows.
        ds.clearConditions();
        ds.applyConditions();
        QCOMPARE(ds.recordCount(), 4);
    }

    // A detail on prodpedidos follows the current order through Codigo, in CodigoKey order.
    void masterDetailFollowsTheMaster() {
        seedOrders();
        Dataset orders(QStringLiteral("pedidos.db"), *m_db);
        Dataset lines(QStringLiteral("prodpedidos.DB"), *m_db);
        orders.open();
        lines.open();
        const auto line = [&](int order, double value) {
            addRow(lines, {{"Codigo", order}, {"NomeProduto", "X"}, {"ValorTotal", value}});
        };
        line(1, 10);
        line(1, 2.5);
        line(2, 7);
        line(3, 1);
        line(3, 2);
        line(3, 3);

        // The detail's index leads with the link field, Codigo, the field the master passes to it.
        lines.setIndexName(QStringLiteral("CodigoKey"));
        lines.setMaster(&orders, QStringLiteral("Codigo"), QStringLiteral("Codigo"));
        const auto sum = [&] {
            double total = 0;
            for (lines.first(); !lines.eof(); lines.next())
                total += lines.asDouble("ValorTotal");
            return total;
        };
        orders.first();
        QCOMPARE(lines.recordCount(), 2);
        QCOMPARE(sum(), 12.5);
        orders.next();
        QCOMPARE(lines.recordCount(), 1);
        QCOMPARE(sum(), 7.0);
        QVERIFY(orders.findKey(3));
        QCOMPARE(lines.recordCount(), 3);
        QCOMPARE(sum(), 6.0);
        orders.next(); // order 4 has no lines
        QVERIFY(lines.isEmpty());
        QCOMPARE(lines.recordCount(), 0);

        // A line added in the detail belongs to the master's current order.
        lines.append();
        QCOMPARE(lines.asInt("Codigo"), 4);
        lines.setValue(QStringLiteral("ValorTotal"), 4.5);
        lines.post();
        QCOMPARE(lines.recordCount(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM prodpedidos WHERE codigo = 4").toInt(), 1);

        // A new master row has no lines yet.
        orders.append();
        QVERIFY(lines.isEmpty());
        orders.cancel();
        QCOMPARE(lines.recordCount(), 1);

        // The master's filter moves it, and the detail follows.
        orders.setFilter(QStringLiteral("Fechado='SIM'"));
        orders.setFiltered(true);
        QCOMPARE(orders.asInt("Codigo"), 3);
        QCOMPARE(lines.recordCount(), 3);
        // Closing the master empties the detail.
        orders.close();
        QVERIFY(lines.isEmpty());
    }

    // Pending detail edits are posted before the master moves, and a detail post that fails keeps
    // the master where it was.
    void detailChangesSettleBeforeTheMasterMoves() {
        Dataset products(QStringLiteral("produtos.db"), *m_db);
        Dataset parts(QStringLiteral("ProdCompostos.db"), *m_db);
        products.open();
        parts.open();
        addRow(products, {{"Codigo", 1}, {"Produto", "PIZZA"}});
        addRow(products, {{"Codigo", 2}, {"Produto", "COMBO"}});
        addRow(parts, {{"CodPrincipal", 1}, {"Produto", "MASSA"}});
        addRow(parts, {{"CodPrincipal", 1}, {"Produto", "QUEIJO"}});
        addRow(parts, {{"CodPrincipal", 2}, {"Produto", "REFRI"}});
        // parts is indexed on its link field CodPrincipal and linked to products through Codigo.
        parts.setIndexName(QStringLiteral("CodPrincipalKey"));
        parts.setMaster(&products, QStringLiteral("Codigo"), QStringLiteral("CodPrincipal"));
        // Linking products back to its own detail would make a loop, and setMaster refuses it.
        QVERIFY_THROWS_EXCEPTION(
            DataError,
            products.setMaster(&parts, QStringLiteral("CodPrincipal"), QStringLiteral("Codigo")));

        products.first();
        QCOMPARE(parts.recordCount(), 2);
        parts.edit();
        parts.setValue(QStringLiteral("Quantidade"), 3);
        // Moving the master posts the pending Quantidade first; then the detail is in Browse on
        // product 2's only part, REFRI.
        products.next(); // the pending change is written first
        QCOMPARE(parts.state(), Dataset::State::Browse);
        QCOMPARE(scalar("SELECT quantidade FROM prodcompostos WHERE produto = 'MASSA'").toDouble(),
                 3.0);
        QCOMPARE(parts.asString("Produto"), QStringLiteral("REFRI"));

        // A change that cannot be written stops the master where it is.
        products.first();
        parts.edit();
        // ProdCompostos numbers its rows itself, so MASSA, QUEIJO and REFRI got 1, 2 and 3; giving
        // MASSA 3 clashes with REFRI.
        parts.setValue(QStringLiteral("Codigo"), 3); // REFRI's number
        // The failed post propagates out of the master's move, so the master stays on product 1
        // and the detail stays in Edit.
        QVERIFY_THROWS_EXCEPTION(DuplicateKeyError, products.next());
        QCOMPARE(products.asInt("Codigo"), 1);
        QCOMPARE(parts.state(), Dataset::State::Edit);
        // Once the edit is cancelled, the master can move, and product 2 shows its one part.
        parts.cancel();
        products.next();
        QCOMPARE(parts.recordCount(), 1);
    }

    // A look-up reaches a row posted by the other connection even though the view was read before
    // that post.
    void findKeySeesAnotherTerminalsPost() {
        seedOrders();
        Dataset map(QStringLiteral("pedidos.db"), *m_db);
        map.setIndexName(QStringLiteral("MesaKey"));
        map.setFilter(QStringLiteral("FECHADO='NAO' and TIPO='BALCAO'"));
        map.setFiltered(true);
        map.open();
        QCOMPARE(codes(map), (QList<int>{4, 1}));

        // terminal2 adds order 8, open at the counter on table 005, which fits the map's filter.
        Dataset other(QStringLiteral("PEDIDOS"), *m_other);
        other.open();
        addRow(other, {{"Codigo", 8},
                       {"Nome", "NOVA"},
                       {"Fechado", "NAO"},
                       {"Tipo", "BALCAO"},
                       {"Mesa", "005"}});

        // The key is found in the store even though the view was read before order 8 existed, and
        // the cursor lands on it.
        QVERIFY(map.findKey(QStringLiteral("005")));
        QCOMPARE(map.asString("Nome"), QStringLiteral("NOVA"));
        // The list is read again when the found row is not in it.
        map.next();
        QCOMPARE(map.asInt("Codigo"), 1);
        map.prior();
        map.prior();
        QCOMPARE(map.asString("Mesa"), QStringLiteral("001"));
        QCOMPARE(map.recordCount(), 3);

        // Table numbers are text: "7" is not "007"; a closed comanda is not in the view.
        QVERIFY(map.findKey(QStringLiteral("007")));
        QVERIFY(!map.findKey(QStringLiteral("7")));
        QVERIFY(!map.findKey(QStringLiteral("003")));

        // A row posted elsewhere shows after a refresh.
        Dataset products(QStringLiteral("produtos.db"), *m_db);
        products.open();
        QCOMPARE(products.recordCount(), 0);
        Dataset products2(QStringLiteral("produtos.db"), *m_other);
        products2.open();
        addRow(products2, {{"Codigo", 1}, {"Produto", "COCA"}});
        products.refresh();
        QCOMPARE(products.recordCount(), 1);
        QCOMPARE(products.asString("Produto"), QStringLiteral("COCA"));
    }

    // A failed findKey or locate neither moves the cursor nor emits afterScroll.
    void findKeyMissKeepsTheRow() {
        seedOrders();
        Dataset ds(QStringLiteral("pedidos.db"), *m_db);
        ds.setIndexName(QStringLiteral("MesaKey"));
        ds.open();
        // Table 010 belongs to order 6; its row id is kept to show the misses below leave it
        // there.
        QVERIFY(ds.findKey(QStringLiteral("010")));
        const auto rid = ds.rowId();
        QSignalSpy scrolled(&ds, &Dataset::afterScroll);
        QVERIFY(!ds.findKey(QStringLiteral("059")));
        // findKey compares the whole value, so "01" is not a prefix match for 010.
        QVERIFY(!ds.findKey(QStringLiteral("01"))); // a whole value, not a beginning
        QVERIFY(!ds.locate(QStringLiteral("Nome"), QStringLiteral("ZZZ")));
        QCOMPARE(scrolled.count(), 0);
        QCOMPARE(ds.rowId(), rid);
        QCOMPARE(ds.asInt("Codigo"), 6);
        ds.next(); // and the cursor still walks from there
        QCOMPARE(ds.isEmpty(), false);
        // MesaKey has one field, so a key of two values throws.
        QVERIFY_THROWS_EXCEPTION(DataError, ds.findKey(QVariantList{"001", "x"}));

        // Primary key look-up, numbers given as numbers or text.
        ds.setIndexName(QString());
        QVERIFY(ds.findKey(5));
        QCOMPARE(ds.asString("Nome"), QStringLiteral("CONSUMIDOR"));
        QVERIFY(ds.findKey(QStringLiteral("3")));
        QCOMPARE(ds.asString("Nome"), QStringLiteral("d'avila"));
        // Text that is not a number cannot be a primary key value, so findKey throws.
        QVERIFY_THROWS_EXCEPTION(DataError, ds.findKey(QStringLiteral("três")));
    }

    // A text ending in "*" keeps every character as written: case, accents,
    // and the order of characters past the first plane.
    void prefixKeepsCaseAndAccents_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("expected");
        // Codes 1 to 13 are the names in the loop below, in order. AGU* keeps AGUA, AGUARDENTE,
        // AGU and AGUÁ, and drops AGV and the accented ÁGUA.
        QTest::newRow("plain") << "Produto='AGU*'" << QList<int>{3, 5, 7, 8};
        // AGUA* drops AGUÁ (code 8): the accent is a different character, not a plain A.
        QTest::newRow("whole word") << "Produto='AGUA*'" << QList<int>{3, 5};
        QTest::newRow("accented first letter") << "Produto='ÁG*'" << QList<int>{1, 2};
        QTest::newRow("lower case") << "Produto='água*'" << QList<int>{4};
        QTest::newRow("tilde") << "Produto='PÃ*'" << QList<int>{9};
        QTest::newRow("without tilde") << "Produto='PA*'" << QList<int>{10};
        // This prefix keeps code 11 and not code 12, whose second character lies past the first
        // plane.
        QTest::newRow("last of the first plane") << "Produto='X\uFFFD*'" << QList<int>{11};
        QTest::newRow("outside the first plane") << "Produto='X🍕*'" << QList<int>{12};
        // The negated prefix keeps every other row, including code 13, whose name is empty.
        QTest::newRow("not") << "Produto<>'AGU*'" << QList<int>{1, 2, 4, 6, 9, 10, 11, 12, 13};
    }
    // Each row of the table above filters these thirteen products after they are added to the open
    // view.
    void prefixKeepsCaseAndAccents() {
        QFETCH(QString, filter);
        QFETCH(QList<int>, expected);
        Dataset ds(QStringLiteral("Produtos.DB"), *m_db);
        ds.open();
        int code = 1;
        // Code 13's name is empty text; only the <> filter lists it.
        for (const char* name : {"ÁGUA", "ÁGUA TÔNICA", "AGUA", "água", "AGUARDENTE", "AGV", "AGU",
                                 "AGUÁ", "PÃO", "PAO", "X\uFFFD1", "X🍕", ""})
            addRow(ds, {{"Codigo", code++}, {"Produto", QString::fromUtf8(name)}});
        ds.setFilter(filter);
        ds.setFiltered(true);
        QCOMPARE(codes(ds), expected);
    }

#ifdef VELKORA_DATASET_ON_POSTGRES // plans are read on PostgreSQL
    // 20,000 orders, 100 a day; the last 50 open, on tables 001 to 060.
    // Written with the store's triggers off (the kept row counts, which
    // these plans do not read, would take one update per row).
    void seedOrderHistory() {
        // Runs through the connection's own SQL handle, outside any Dataset.
        QSqlQuery seed(m_db->sql());
        // The replica role switches off ordinary triggers until DEFAULT is set again below.
        QVERIFY(seed.exec(QStringLiteral("SET session_replication_role = replica")));
        // For g = 19951: table 19951 % 60 + 1 = 32, padded to "032"; date 2020-01-01 plus 199
        // days; open, since g > 19950.
        QVERIFY2(seed.exec(QStringLiteral(
                     "INSERT INTO pedidos (codigo, mesa, nome, data, tipo, fechado, total) "
                     "SELECT g, lpad((g % 60 + 1)::text, 3, '0'), 'CONSUMIDOR', "
                     "date '2020-01-01' + g / 100, 'BALCAO', "
                     "CASE WHEN g > 19950 THEN 'NAO' ELSE 'SIM' END, 10 "
                     "FROM generate_series(1, 20000) AS g")),
                 qPrintable(seed.lastError().text()));
        QVERIFY(seed.exec(QStringLiteral("SET session_replication_role = DEFAULT")));
        // Fresh statistics, so the plans read below reflect the 20,000 rows.
        QVERIFY(seed.exec(QStringLiteral("ANALYZE pedidos")));
    }
    // The first-row probe the connection keeps that names `part`.
    QString keptStatement(const QString& part) {
        QString probe;
        for (const QString& text : m_db->statements().texts())
            if (text.endsWith(QLatin1String(" LIMIT 1")) && text.contains(part))
                probe = text;
        // QVERIFY2 returns from the function it sits in, and this function returns a QString, so
        // the check runs in a lambda; on failure the slot is marked failed and the empty text is
        // returned.
        [&] {
            QVERIFY2(!probe.isEmpty(),
                     qPrintable(m_db->statements().texts().join(QLatin1Char('\n'))));
        }();
        return probe;
    }
    // The server's plan for a statement run once with each of `runs` (its
    // values as SQL), as it plans the last run.
    QString planOf(const QString& statement, const QStringList& runs) {
        QSqlQuery q(m_db->sql());
        int n = 0;
        QString numbered;
        for (const QChar c : statement)
            numbered += c == QLatin1Char('?') ? QStringLiteral("$%1").arg(++n) : QString(c);
        if (!q.exec(QStringLiteral("PREPARE probe_plan AS ") + numbered))
            return q.lastError().text();
        QString plan;
        // Every run replans, but only the text from the last run is kept, the one that counts once
        // the server settles on a plan.
        for (const QString& values : runs) {
            plan.clear();
            if (!q.exec(QStringLiteral("EXPLAIN EXECUTE probe_plan (%1)").arg(values)))
                plan = q.lastError().text();
            while (q.next())
                plan += q.value(0).toString() + QLatin1Char('\n');
        }
        // Deallocating frees the name probe_plan for the next call.
        q.exec(QStringLiteral("DEALLOCATE probe_plan"));
        return plan;
    }

    // The first row of a filtered view is found through the index that
    // serves its condition, never by walking the table or its primary key
    // from the start: on a long history the rows of one day or the open
    // comandas come last in code order.
    void firstRowProbeUsesTheConditionsIndex_data() {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("conditions");
        QTest::addColumn<QString>("values");
        // Values follow the order of the statement's ? marks. Condition dates are day/month/year
        // (10 July 2020); their values are ISO.
        QTest::newRow("one day's closed orders")
            << ""
            << "FECHADO='SIM'" << QStringList{"DATA >= \"10/07/2020\"", "DATA <= \"10/07/2020\""}
            << "'SIM', '2020-07-10', '2020-07-10'";
        QTest::newRow("open comandas by table")
            << "MesaKey"
            << "FECHADO='NAO' and TIPO='BALCAO'" << QStringList{} << "'NAO', 'BALCAO'";
        QTest::newRow("open comandas")
            << ""
            << "FECHADO='NAO' and TIPO='BALCAO'" << QStringList{} << "'NAO', 'BALCAO'";
    }
    // Prepares the kept first-row probe with the given values and reads the server's plan for it.
    void firstRowProbeUsesTheConditionsIndex() {
        QFETCH(QString, index);
        QFETCH(QString, filter);
        QFETCH(QStringList, conditions);
        QFETCH(QString, values);
        seedOrderHistory();
        Dataset ds(QStringLiteral("pedidos.db"), *m_db);
        ds.setIndexName(index);
        ds.setFilter(filter);
        ds.setFiltered(true);
        ds.setConditions(conditions);
        ds.applyConditions();
        ds.open();
        QVERIFY(!ds.isEmpty());
        // "fechado" appears in each of these filters, so it picks out the first-row probe.
        const QString plan = planOf(keptStatement(QStringLiteral("fechado")), {values});
        // The plan must use an index, and neither scan the table nor walk the primary key index
        // pedidos_pk.
        QVERIFY2(!plan.contains(QLatin1String("Seq Scan")), qPrintable(plan));
        QVERIFY2(!plan.contains(QLatin1String("pedidos_pk")), qPrintable(plan));
        QVERIFY2(plan.contains(QLatin1String("Index")), qPrintable(plan));
    }

    // The map reads the open comandas and looks up each table among them
    // every second: the server keeps one plan for each statement (its
    // values as parameters) instead of planning it anew on every run, and
    // reads the rows from the index that holds the open comandas by table.
    void openComandasKeepOnePlan_data() {
        // statement is text found only in the one kept statement to probe; parameter is the last $
        // mark that a reused plan shows.
        QTest::addColumn<QString>("statement"); // a part only that statement has
        QTest::addColumn<QString>("values");    // %1: a table
        QTest::addColumn<QString>("parameter"); // the last one, as the kept plan shows it
        QTest::newRow("first open comanda") << "WHERE (\"fechado\" = ? AND \"tipo\" = ?) "
                                            << "'NAO', 'BALCAO'"
                                            << "$2";
        QTest::newRow("a table's comanda") << "\"mesa\" = ?"
                                           << "'NAO', 'BALCAO', '%1'"
                                           << "$3";
    }
    void openComandasKeepOnePlan() {
        QFETCH(QString, statement);
        QFETCH(QString, values);
        QFETCH(QString, parameter);
        seedOrderHistory();
        Dataset ds(QStringLiteral("pedidos.db"), *m_db);
        ds.setIndexName(QStringLiteral("MesaKey"));
        ds.setFilter(QStringLiteral("FECHADO='NAO' and TIPO='BALCAO'"));
        ds.setFiltered(true);
        ds.open();
        // Finding table 007 leaves the connection holding both the first-row statement and the one
        // that looks up a table.
        QVERIFY(ds.findKey(QStringLiteral("007")));
        QCOMPARE(ds.asString("Mesa"), QStringLiteral("007"));
        QStringList runs;
        // Runs 1 to 8 fill %1 with '001' to '008'; values without %1 are repeated as they are.
        for (int table = 1; table <= 8; ++table)
            runs.append(values.contains(QLatin1String("%1"))
                            ? values.arg(table, 3, 10, QLatin1Char('0'))
                            : values);
        const QString plan = planOf(keptStatement(statement), runs);
        // The plan text shows the parameter mark instead of a value, so the server is reusing one
        // plan.
        QVERIFY2(plan.contains(parameter), qPrintable(plan)); // the kept plan
        // The rows must come through x_pedidos_aberto, and the table must never be scanned.
        QVERIFY2(plan.contains(QLatin1String("x_pedidos_aberto")), qPrintable(plan));
        QVERIFY2(!plan.contains(QLatin1String("Seq Scan")), qPrintable(plan));
    }
#endif

    // locate by default matches a case-sensitive prefix; % and _ count as plain characters, not
    // wildcards.
    void locatePartial() {
        Dataset ds(QStringLiteral("Produtos.DB"), *m_db);
        ds.open();
        int code = 1;
        for (const char* name :
             {"REFRIGERANTE", "PIZZA MUSSARELA", "pizza doce", "PIZZA CALABRESA", "PIZZA 50% OFF"})
            addRow(ds, {{"Codigo", code++}, {"Produto", QString::fromUtf8(name)}});
        ds.setIndexName(QStringLiteral("ProdutoKey"));
        ds.first();
        QVERIFY(ds.locate(QStringLiteral("produto"), QStringLiteral("PIZZA M")));
        QCOMPARE(ds.asString("Produto"), QStringLiteral("PIZZA MUSSARELA"));
        QVERIFY(ds.locate(QStringLiteral("Produto"), QStringLiteral("PIZZA")));
        // In ProdutoKey order "PIZZA 50% OFF" comes before CALABRESA and MUSSARELA, since '5'
        // sorts before 'C' and 'M'.
        QCOMPARE(ds.asString("Produto"), QStringLiteral("PIZZA 50% OFF")); // first in index order
        QVERIFY(ds.locate(QStringLiteral("Produto"), QStringLiteral("pizza")));
        QCOMPARE(ds.asString("Produto"), QStringLiteral("pizza doce"));
        // A literal % or _ matches no name, so neither acts as a wildcard.
        QVERIFY(!ds.locate(QStringLiteral("Produto"), QStringLiteral("PIZZA%")));
        QVERIFY(!ds.locate(QStringLiteral("Produto"), QStringLiteral("P_ZZA")));
        // Exact mode needs the whole value, so "PIZZA M" fails.
        QVERIFY(!ds.locate(QStringLiteral("Produto"), QStringLiteral("PIZZA M"),
                           Dataset::LocateMode::Exact));
        // Exact mode takes the number 4 as text for a numeric field.
        QVERIFY(
            ds.locate(QStringLiteral("Codigo"), QStringLiteral("4"), Dataset::LocateMode::Exact));
        QCOMPARE(ds.asString("Produto"), QStringLiteral("PIZZA CALABRESA"));
        QVERIFY(ds.locate(QStringLiteral("Produto"), QStringLiteral("' OR 1=1 --*")) == false);
    }

    // After a delete the cursor moves to the next row, or to the new last row when the deleted row
    // was last.
    void deleteMovesToTheNextRow() {
        Dataset ds(QStringLiteral("grupos.db"), *m_db);
        ds.open();
        for (int code : {1, 2, 3, 4})
            addRow(ds, {{"Codigo", code}, {"Grupo", QStringLiteral("G%1").arg(code)}});
        // Deleting 2 out of 1 to 4 lands on 3; deleting the last, 4, lands on 3, now last.
        QVERIFY(ds.findKey(2));
        ds.remove();
        QCOMPARE(ds.asInt("Codigo"), 3);
        QCOMPARE(ds.recordCount(), 3);
        ds.last();
        ds.remove();
        QCOMPARE(ds.asInt("Codigo"), 3); // the new last row
        ds.first();
        ds.remove();
        QCOMPARE(ds.asInt("Codigo"), 3);
        // Deleting the last remaining row leaves an empty view at bof and eof, and an empty table.
        ds.remove();
        QVERIFY(ds.isEmpty() && ds.eof() && ds.bof());
        QCOMPARE(scalar("SELECT COUNT(*) FROM grupos").toInt(), 0);
    }

    // Text longer than its column is cut on post, in the cursor and in the store.
    void textIsCutToItsWidth() {
        Dataset ds(QStringLiteral("pedidos.db"), *m_db);
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("Codigo"), 1);
        ds.setValue(QStringLiteral("Mesa"), QStringLiteral("00712"));
        ds.setValue(QStringLiteral("Nome"), QString(60, QLatin1Char('N')));
        ds.setValue(QStringLiteral("Fechado"), QStringLiteral("NÃOX"));
        ds.post();
        // Mesa keeps three characters: "00712" becomes "007".
        QCOMPARE(ds.asString("Mesa"), QStringLiteral("007"));
        QCOMPARE(scalar("SELECT mesa FROM pedidos").toString(), QStringLiteral("007"));
        QCOMPARE(scalar("SELECT length(nome) FROM pedidos").toInt(), 50);
        // "NÃOX" keeps three characters, "NÃO", so the cut counts characters, not bytes.
        QCOMPARE(scalar("SELECT fechado FROM pedidos").toString(), QStringLiteral("NÃO"));
    }

    // clientes.Codigo accepts whole numbers from -32768 to 32767, given as numbers or as text.
    void smallIntegerRange_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("highest") << QVariant(32767) << true;
        QTest::newRow("lowest") << QVariant(-32768) << true;
        QTest::newRow("above") << QVariant(32768) << false;
        QTest::newRow("below") << QVariant(-32769) << false;
        // "40000" converts but is out of range; 1.5 is not whole; "abc" is not a number.
        QTest::newRow("text above") << QVariant(QStringLiteral("40000")) << false;
        QTest::newRow("fraction") << QVariant(1.5) << false;
        QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << false;
    }
    void smallIntegerRange() {
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        Dataset ds(QStringLiteral("Clientes.DB"), *m_db);
        ds.open();
        ds.append();
        // An accepted value must post and read back the same from the store.
        if (accepted) {
            ds.setValue(QStringLiteral("Codigo"), value);
            ds.post();
            QCOMPARE(scalar("SELECT codigo FROM clientes").toInt(), value.toInt());
            return;
        }
        try {
            ds.setValue(QStringLiteral("Codigo"), value);
            QFAIL("accepted");
        } catch (const DataError& e) {
            // The refusal message names the field it rejected.
            QVERIFY2(e.message().contains(QStringLiteral("Codigo")), qPrintable(e.message()));
        }
        // A refused value leaves the field null.
        QVERIFY(ds.isNull(QStringLiteral("Codigo")));
        // A row without its key is refused and stays in insert state.
        QVERIFY_THROWS_EXCEPTION(DataError, ds.post());
        QCOMPARE(ds.state(), Dataset::State::Insert);
        QCOMPARE(scalar("SELECT COUNT(*) FROM clientes").toInt(), 0);
    }

    // Values are converted to each field's kind on set and read back through asInt, asDouble,
    // asString, asBool, asDate and asTime.
    void valuesByKind() {
        Dataset ds(QStringLiteral("produtos.db"), *m_db);
        ds.open();
        ds.append();
        QVERIFY(ds.isNull(QStringLiteral("Venda")));
        ds.setValue(QStringLiteral("Codigo"), QStringLiteral("12"));
        // "12,5" with a decimal comma becomes 12.5, and asString gives it back with a point.
        ds.setValue(QStringLiteral("Venda"), QStringLiteral("12,5"));
        ds.setValue(QStringLiteral("Custo"), 0);
        ds.setValue(QStringLiteral("ControlaEstoque"), true);
        ds.field(QStringLiteral("produto")).setValue(QStringLiteral("Pão de queijo"));
        ds.post();
        QCOMPARE(ds.asDouble("Venda"), 12.5);
        QCOMPARE(ds.asString("Venda"), QStringLiteral("12.5"));
        QCOMPARE(ds.asString("Codigo"), QStringLiteral("12"));
        QCOMPARE(ds.asInt("Codigo"), 12);
        QVERIFY(!ds.isNull(QStringLiteral("Custo")));
        QCOMPARE(ds.asDouble("Custo"), 0.0);
        // A null number reads as 0.0 but still counts as null; a null flag reads as false.
        QVERIFY(ds.isNull(QStringLiteral("Estoque"))); // empty is not 0
        QCOMPARE(ds.asDouble("Estoque"), 0.0);
        QVERIFY(ds.asBool("ControlaEstoque"));
        QVERIFY(!ds.asBool("ProdutoComposto"));
        QVERIFY(ds.isNull(QStringLiteral("ProdutoComposto")));
        QCOMPARE(ds.field(QStringLiteral("PRODUTO")).asString(), QStringLiteral("Pão de queijo"));

        Dataset orders(QStringLiteral("pedidos.db"), *m_db);
        orders.open();
        orders.append();
        orders.setValue(QStringLiteral("Codigo"), 1);
        // Dates are set as day/month/year text and times as QTime; an impossible date or hour
        // throws.
        orders.setValue(QStringLiteral("Data"), QStringLiteral("15/03/2024"));
        orders.setValue(QStringLiteral("Hora"), QTime(9, 5, 7));
        QVERIFY_THROWS_EXCEPTION(
            DataError, orders.setValue(QStringLiteral("Data"), QStringLiteral("31/02/2024")));
        QVERIFY_THROWS_EXCEPTION(DataError,
                                 orders.setValue(QStringLiteral("Hora"), QStringLiteral("25:00")));
        orders.post();
        // Read back after refresh, the date shows as "15/03/2024" while the store holds ISO
        // "2024-03-15".
        orders.refresh();
        QCOMPARE(orders.asDate("Data"), QDate(2024, 3, 15));
        QCOMPARE(orders.asString("Data"), QStringLiteral("15/03/2024"));
        QCOMPARE(orders.asTime("Hora"), QTime(9, 5, 7));
        QCOMPARE(orders.asString("Hora"), QStringLiteral("09:05:07"));
        QCOMPARE(scalar("SELECT data FROM pedidos").toString(), QStringLiteral("2024-03-15"));
        // A null text field reads as an empty string.
        QVERIFY(orders.isNull(QStringLiteral("Mesa")));
        QCOMPARE(orders.asString("Mesa"), QString());
    }

    // setFieldNames limits a Dataset to some fields: others cannot be read or set, and posts leave
    // them as they are.
    void fieldList() {
        Dataset all(QStringLiteral("produtos.db"), *m_db);
        all.open();
        addRow(all, {{"Codigo", 1}, {"Produto", "COCA"}, {"Venda", 5.0}, {"Custo", 3.0}});

        Dataset ds(QStringLiteral("Produtos.DB"), *m_db);
        // Names are separated by ";", may carry spaces and any case, and come back in their stored
        // spelling.
        ds.setFieldNames(QStringLiteral("Codigo; CodigoEAN;produto;Venda"));
        QCOMPARE(ds.fieldNames(), (QStringList{"Codigo", "CodigoEAN", "Produto", "Venda"}));
        QVERIFY(ds.hasField(QStringLiteral("VENDA")) && !ds.hasField(QStringLiteral("Custo")));
        ds.open();
        // With the dataset open, setFieldNames with no text throws.
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setFieldNames(QString()));
        QCOMPARE(ds.asString("Produto"), QStringLiteral("COCA"));
        QCOMPARE(ds.asDouble("Venda"), 5.0);
        QVERIFY_THROWS_EXCEPTION(DataError, ds.asDouble("Custo"));
        ds.edit();
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setValue(QStringLiteral("Custo"), 1));
        ds.setValue(QStringLiteral("Venda"), 6.0);
        ds.post();
        all.refresh();
        // The post from the narrow view changed Venda only; Custo keeps 3.0.
        QCOMPARE(all.asDouble("Custo"), 3.0); // left alone
        QCOMPARE(all.asDouble("Venda"), 6.0);
        // A row added through the narrow view leaves the other fields null; all sees it through
        // findKey.
        addRow(ds, {{"Codigo", 2}, {"Produto", "AGUA"}});
        QVERIFY(all.findKey(2));
        QVERIFY(all.isNull(QStringLiteral("Custo")));
        QCOMPARE(all.asString("Produto"), QStringLiteral("AGUA"));

        // The fields a master-detail link reads must be among the master's.
        Dataset lines(QStringLiteral("prodcompostos.db"), *m_db);
        Dataset narrow(QStringLiteral("produtos.db"), *m_db);
        narrow.setFieldNames(QStringLiteral("Produto"));
        // narrow lacks Codigo, so it cannot serve as the master of a link on that field.
        QVERIFY_THROWS_EXCEPTION(DataError, lines.setMaster(&narrow, QStringLiteral("Codigo"),
                                                            QStringLiteral("CodPrincipal")));
    }

    // Two connections edit different fields of row 4, and both changes survive because each post
    // writes only the fields it changed.
    void editWritesOnlyChangedFields() {
        seedOrders();
        Dataset a(QStringLiteral("pedidos.db"), *m_db);
        Dataset b(QStringLiteral("pedidos.db"), *m_other);
        a.open();
        b.open();
        QVERIFY(a.findKey(4));
        QVERIFY(b.findKey(4));
        a.edit();
        b.edit();
        a.setValue(QStringLiteral("Nome"), QStringLiteral("DAVI SILVA"));
        b.setValue(QStringLiteral("Total"), 42.0);
        a.post();
        b.post();
        a.refresh();
        QCOMPARE(a.asString("Nome"), QStringLiteral("DAVI SILVA"));
        QCOMPARE(a.asDouble("Total"), 42.0);
        // b reads the row again after its post, so it shows a's name alongside its own total.
        QCOMPARE(b.asString("Nome"), QStringLiteral("DAVI SILVA")); // read again after its post

        // A row deleted by the other terminal cannot be edited.
        QVERIFY(b.findKey(4));
        // a deletes row 4; b still shows it, but edit throws, keeps b in Browse, and the row can
        // no longer be found.
        a.remove();
        QVERIFY_THROWS_EXCEPTION(DataError, b.edit());
        QCOMPARE(b.state(), Dataset::State::Browse);
        QVERIFY(!b.findKey(4));
    }

    // After a post the cursor sits on the posted row if the view still holds it, and on the next
    // row if the view dropped it.
    void postLeavesTheCursorOnThePostedRow() {
        seedOrders();
        Dataset ds(QStringLiteral("pedidos.db"), *m_db);
        ds.setIndexName(QStringLiteral("MesaKey"));
        ds.setFilter(QStringLiteral("FECHADO='NAO' and TIPO='BALCAO'"));
        ds.setFiltered(true);
        ds.open();
        // The view is 001 (order 4) and 007 (order 1); last is 007.
        ds.last();
        // Order 9 on table 004 joins the view between them, and the cursor moves to it.
        addRow(ds, {{"Codigo", 9}, {"Fechado", "NAO"}, {"Tipo", "BALCAO"}, {"Mesa", "004"}});
        QCOMPARE(ds.asInt("Codigo"), 9);
        ds.next();
        QCOMPARE(ds.asString("Mesa"), QStringLiteral("007")); // in index order
        ds.prior();
        ds.prior();
        QCOMPARE(ds.asString("Mesa"), QStringLiteral("001"));

        // Closing a comanda takes it out of the view: the next row follows.
        QVERIFY(ds.findKey(QStringLiteral("004")));
        // Closing table 004 takes order 9 out of the filter; the cursor moves to the following
        // row, 007, and the view has two rows again.
        ds.edit();
        ds.setValue(QStringLiteral("Fechado"), QStringLiteral("SIM"));
        ds.post();
        QCOMPARE(ds.asString("Mesa"), QStringLiteral("007"));
        QCOMPARE(ds.recordCount(), 2);

        // A row added outside the view leaves the cursor where it was.
        addRow(ds, {{"Codigo", 10}, {"Fechado", "NAO"}, {"Tipo", "PEDIDO"}});
        QCOMPARE(ds.asString("Mesa"), QStringLiteral("007"));
        QCOMPARE(ds.recordCount(), 2);
    }

    // Every post of an edited or added row runs the before-post hooks
    // first: explicit, numbered, or implied by a move or a refresh. A
    // hook's value may be the row's only change; a move with no edit
    // pending runs none.
    void beforePostHooksRunOnEveryPost_data() {
        // Each case ends an edit a different way; postWithNewCode starts from an appended row
        // instead of an edit.
        QTest::addColumn<QString>("how");
        for (const char* how : {"post", "postWithNewCode", "next", "refresh", "findKey"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void beforePostHooksRunOnEveryPost() {
        QFETCH(QString, how);
        Dataset ds(QStringLiteral("grupos.db"), *m_db);
        ds.open();
        addRow(ds, {{"Codigo", 1}, {"Grupo", "PIZZAS"}});
        addRow(ds, {{"Codigo", 2}, {"Grupo", "BEBIDAS"}});
        QObject owner;
        int runs = 0;
        // The hook runs inside each post and sets Grupo, so its value can be the only change the
        // row has.
        ds.addBeforePost(owner, [&] {
            ++runs;
            ds.setValue(QStringLiteral("Grupo"), QStringLiteral("LANCHES"));
        });
        // Moves without a pending edit post nothing, so the hook must not have run.
        ds.first();
        ds.next();
        QCOMPARE(runs, 0);
        ds.first();
        int posted = 1;
        if (how == QLatin1String("postWithNewCode")) {
            ds.append();
            // Rows 1 and 2 exist, so the new code is 3.
            posted = int(ds.postWithNewCode());
            QCOMPARE(posted, 3);
        } else {
            ds.edit();
            if (how == QLatin1String("post"))
                ds.post();
            else if (how == QLatin1String("next"))
                ds.next();
            else if (how == QLatin1String("refresh"))
                ds.refresh();
            else
                QVERIFY(ds.findKey(2));
        }
        QCOMPARE(runs, 1);
        QCOMPARE(ds.state(), Dataset::State::Browse);
        // posted is the row the post wrote: 3 when appended, 1 otherwise.
        QCOMPARE(scalar(QStringLiteral("SELECT grupo FROM grupos WHERE codigo = %1").arg(posted))
                     .toString(),
                 QStringLiteral("LANCHES"));
        // Only the posted row has LANCHES, so the hook ran once.
        QCOMPARE(scalar("SELECT COUNT(*) FROM grupos WHERE grupo = 'LANCHES'").toInt(), 1);
    }

    // A hook that throws stops the post: nothing written, the row still in
    // edit. A hook posting the row itself is refused the same way. A hook
    // ends with its owner, or when removed.
    void beforePostHookRefusesAndEndsWithItsOwner() {
        Dataset ds(QStringLiteral("grupos.db"), *m_db);
        ds.open();
        addRow(ds, {{"Codigo", 1}, {"Grupo", "PIZZAS"}});
        addRow(ds, {{"Codigo", 2}, {"Grupo", "BEBIDAS"}});
        const auto stored = [this] {
            return scalar("SELECT grupo FROM grupos WHERE codigo = 1").toString();
        };
        // The hook belongs to refusing; destroying refusing removes the hook.
        auto refusing = std::make_unique<QObject>();
        ds.addBeforePost(*refusing, [] { throw DataError(QStringLiteral("Valor recusado.")); });
        ds.first();
        ds.edit();
        ds.setValue(QStringLiteral("Grupo"), QStringLiteral("MASSAS"));
        // Both an explicit post and a move posting the edit throw the hook's error; the row stays
        // in Edit on code 1, and nothing is written.
        QVERIFY_THROWS_EXCEPTION(DataError, ds.post());
        QVERIFY_THROWS_EXCEPTION(DataError, ds.next());
        QCOMPARE(ds.state(), Dataset::State::Edit);
        QCOMPARE(ds.asInt("Codigo"), 1);
        QCOMPARE(stored(), QStringLiteral("PIZZAS"));
        // With the owner gone the hook no longer runs, and the same edit posts.
        refusing.reset();
        ds.post();
        QCOMPARE(stored(), QStringLiteral("MASSAS"));

        QObject reentrant;
        // A hook that posts the row itself makes the outer post throw, leaving the row in Edit and
        // the store unchanged.
        ds.addBeforePost(reentrant, [&ds] { ds.post(); });
        ds.edit();
        ds.setValue(QStringLiteral("Grupo"), QStringLiteral("LANCHES"));
        QVERIFY_THROWS_EXCEPTION(DataError, ds.post());
        QCOMPARE(ds.state(), Dataset::State::Edit);
        QCOMPARE(stored(), QStringLiteral("MASSAS"));
        // Removing by owner drops the hook without destroying the owner.
        ds.removeBeforePost(reentrant);
        ds.post();
        QCOMPARE(stored(), QStringLiteral("LANCHES"));
    }

    // postWithNewCode numbers an added row, and a duplicate primary key is refused without losing
    // the row.
    void newCodesAndDuplicates() {
        Dataset ds(QStringLiteral("pedidos.db"), *m_db);
        ds.setFilter(QStringLiteral("FECHADO='NAO' and TIPO='BALCAO'"));
        ds.setFiltered(true);
        ds.open();
        // Starting from an empty table, the codes given are 1, 2 and 3, returned as doubles.
        for (double expected : {1.0, 2.0, 3.0}) {
            ds.append();
            ds.setValue(QStringLiteral("Fechado"), QStringLiteral("NAO"));
            ds.setValue(QStringLiteral("Tipo"), QStringLiteral("BALCAO"));
            QCOMPARE(ds.postWithNewCode(), expected);
            QCOMPARE(ds.asDouble("Codigo"), expected);
            QCOMPARE(ds.state(), Dataset::State::Browse);
        }
        // In Browse state there is no added row to number, so the call throws.
        QVERIFY_THROWS_EXCEPTION(DataError, ds.postWithNewCode()); // not adding a row

        // The primary key is unique: the second row with code 2 is refused
        // and stays in insert state to be corrected.
        ds.append();
        ds.setValue(QStringLiteral("Codigo"), 2);
        // DuplicateKeyError keeps the row in Insert with its values, so changing the code to 20
        // lets it post.
        QVERIFY_THROWS_EXCEPTION(DuplicateKeyError, ds.post());
        QCOMPARE(ds.state(), Dataset::State::Insert);
        ds.setValue(QStringLiteral("Codigo"), 20);
        ds.post();
        QCOMPARE(scalar("SELECT COUNT(*) FROM pedidos").toInt(), 4);

        // Customers' codes are small integers: numbering stops at 32767.
        Dataset customers(QStringLiteral("clientes.db"), *m_db);
        customers.open();
        customers.append();
        QCOMPARE(customers.postWithNewCode(), 1.0);
        // The recursive query fills codes 2 to 32767 directly, leaving no free code above the
        // highest.
        QVERIFY(QSqlQuery(m_db->sql())
                    .exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 2 UNION ALL SELECT x + 1 "
                                         "FROM c WHERE x < 32767) "
                                         "INSERT INTO clientes (codigo) SELECT x FROM c")));
        customers.append();
        // The next code, 32768, is past the small integer range, so numbering throws, the row
        // stays in Insert, and the count stays 32767.
        QVERIFY_THROWS_EXCEPTION(DataError, customers.postWithNewCode());
        QCOMPARE(customers.state(), Dataset::State::Insert);
        QCOMPARE(scalar("SELECT COUNT(*) FROM clientes").toInt(), 32767);
    }

    // ProdCompostos fills Codigo on post without it being set: 1, 2, 3.
    void autoIncrementNumbersRows() {
        Dataset ds(QStringLiteral("ProdCompostos.db"), *m_db);
        ds.open();
        for (int expected : {1, 2, 3}) {
            ds.append();
            ds.setValue(QStringLiteral("Produto"), QStringLiteral("C%1").arg(expected));
            ds.post();
            QCOMPARE(ds.asInt("Codigo"), expected);
        }
    }

    // Text holding quotes, comment marks and statement separators is stored, searched and filtered
    // as plain data.
    void injectionStaysHarmless() {
        seedOrders();
        const QString evil = QStringLiteral("x'); DROP TABLE pedidos; --");
        Dataset ds(QStringLiteral("pedidos.db"), *m_db);
        ds.open();
        // Mesa keeps three characters, so "1'--" is stored as "1'-", which the findKey below looks
        // for.
        addRow(ds, {{"Codigo", 50}, {"Nome", evil}, {"Mesa", "1'--"}});
        QCOMPARE(ds.asString("Nome"), evil);
        QVERIFY(ds.locate(QStringLiteral("Nome"), evil));
        QVERIFY(!ds.locate(QStringLiteral("Nome"), QStringLiteral("' OR '1'='1")));
        ds.setIndexName(QStringLiteral("MesaKey"));
        QVERIFY(ds.findKey(QStringLiteral("1'-")));
        QVERIFY(!ds.findKey(QStringLiteral("' OR '1'='1")));
        // Doubling each quote makes the whole name one filter literal, matching only row 50.
        ds.setFilter(QStringLiteral("Nome = '") + QString(evil).replace("'", "''") + "'");
        ds.setFiltered(true);
        QCOMPARE(ds.recordCount(), 1);
        // The condition text stays within the compared value: it matches no row and deletes
        // nothing.
        ds.setConditions({QStringLiteral("ENTREGADOR = \"\"); DELETE FROM pedidos; --\"")});
        ds.applyConditions();
        QCOMPARE(ds.recordCount(), 0);
        // Seven seeded rows plus row 50: nothing was dropped or deleted.
        QCOMPARE(scalar("SELECT COUNT(*) FROM pedidos").toInt(), 8);
    }

    // A Dataset built without a Database uses the one opened by openMain.
    void defaultConnectionIsTheMainOne() {
        Database::openMain(config());
        {
            Dataset ds(QStringLiteral("grupos.db"));
            ds.open();
            addRow(ds, {{"Codigo", 1}, {"Grupo", "PIZZAS"}});
            QCOMPARE(&ds.database(), &Database::main());
        }
        Database::closeMain();
        // m_db reads the row written through the main connection, so both reach the same store.
        QCOMPARE(scalar("SELECT grupo FROM grupos").toString(), QStringLiteral("PIZZAS"));
    }
};

// Runs the slots with a core application and no GUI; the .moc include below is needed because
// TestDataset is a Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestDataset)
#include "test_dataset.moc"
