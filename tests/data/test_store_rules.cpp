#include "data/data_error.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/sql_query.h"
#include "dataset_fixture.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace velkora::data;
using test::addRow;

// Rules the store keeps the same on SQLite and PostgreSQL: the order of
// empty values and of ties, required keys, dates given to queries, and
// transactions inside transactions.
class TestStoreRules : public QObject {
    Q_OBJECT

    test::Terminals m_terminals;
    Database* m_db = nullptr;
    Database* m_other = nullptr;

    int count(const QString& table) {
        return test::scalar(*m_db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

    // Another terminal, a process of its own, runs sql in a write
    // transaction and keeps the transaction open for ms milliseconds.
    void otherTerminalHolds(QProcess& worker, const QString& sql, int ms) {
#ifdef VELKORA_DATASET_ON_POSTGRES
        const QString where = QStringLiteral("--server");
#else
        const QString where = test::databaseConfig(*m_terminals.dir).sqlitePath;
#endif
        worker.start(QStringLiteral(STORE_WORKER),
                     {QStringLiteral("change"), where, QString::number(ms), sql});
        QVERIFY(worker.waitForReadyRead(30000));
        QCOMPARE(worker.readLine().trimmed(), QByteArray("HOLDING"));
    }

private slots:
    void init() {
        VELKORA_OPEN_TERMINALS(m_terminals);
        m_db = m_terminals.first.get();
        m_other = m_terminals.second.get();
    }
    void cleanup() {
        m_terminals.close();
    }

    // An edit started inside a write transaction starts from the row as
    // another terminal committed it, also when that terminal was still
    // inside its own transaction when the edit began: the edit waits for it.
    // (A comanda closed at two terminals at once is closed only once.)
    void editInTransactionSeesAnotherTerminalsChange() {
        Dataset orders(QStringLiteral("pedidos.db"), *m_db);
        orders.open();
        addRow(orders, {{QStringLiteral("Codigo"), 1}, {QStringLiteral("Fechado"), "NAO"}});
        QProcess worker;
        otherTerminalHolds(
            worker, QStringLiteral("UPDATE pedidos SET fechado = 'SIM' WHERE codigo = 1"), 700);
        QString seen;
        m_db->writeTransaction([&] {
            orders.edit();
            seen = orders.asString(QStringLiteral("Fechado"));
            orders.cancel();
        });
        QVERIFY(worker.waitForFinished(30000));
        QVERIFY2(worker.exitCode() == 0, worker.readAllStandardError().constData());
        QCOMPARE(seen, QStringLiteral("SIM"));
    }

    // A terminal that keeps the row longer than the write wait: the edit
    // gives up with a message, and nothing is held afterwards.
    void editGivesUpOnARowHeldTooLong() {
        Dataset orders(QStringLiteral("pedidos.db"), *m_db);
        orders.open();
        addRow(orders, {{QStringLiteral("Codigo"), 1}, {QStringLiteral("Fechado"), "NAO"}});
        QProcess worker;
        otherTerminalHolds(worker, QStringLiteral("UPDATE pedidos SET nome = 'A' WHERE codigo = 1"),
                           4000);
        m_db->setWriteWait(std::chrono::milliseconds(300));
        try {
            m_db->writeTransaction([&] { orders.edit(); });
            QFAIL("the edit did not wait for the other terminal");
        } catch (const DataError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("outro terminal")),
                     qPrintable(e.message()));
        }
        QVERIFY(!orders.isEditing());
        QVERIFY(worker.waitForFinished(30000));
        QCOMPARE(worker.exitCode(), 0);
        m_db->setWriteWait(Database::kDefaultWriteWait);
        m_db->writeTransaction([&] {
            orders.edit();
            orders.setValue(QStringLiteral("Nome"), QStringLiteral("B"));
            orders.post();
        });
        QCOMPARE(test::scalar(*m_other, QStringLiteral("SELECT nome FROM pedidos")).toString(),
                 QStringLiteral("B"));
    }

    // A table never set, an empty table number, then the numbers; two open
    // comandas on one table in code order, whatever order they were added in.
    void emptyValuesFirstAndTiesInKeyOrder() {
        Dataset ds(QStringLiteral("pedidos.db"), *m_db);
        ds.open();
        addRow(ds, {{"Codigo", 5}, {"Mesa", "002"}});
        addRow(ds, {{"Codigo", 3}});
        addRow(ds, {{"Codigo", 1}, {"Mesa", "010"}});
        addRow(ds, {{"Codigo", 4}, {"Mesa", ""}});
        addRow(ds, {{"Codigo", 2}, {"Mesa", "002"}});
        ds.setIndexName(QStringLiteral("MesaKey"));
        const QList<int> expected{3, 4, 2, 5, 1};
        QList<int> forward;
        for (ds.first(); !ds.eof(); ds.next())
            forward.append(ds.asInt("Codigo"));
        QCOMPARE(forward, expected);
        QList<int> backward;
        for (ds.last(); !ds.bof(); ds.prior())
            backward.prepend(ds.asInt("Codigo"));
        QCOMPARE(backward, expected);
        // Found by a query in the same order: the first comanda of table 002.
        QVERIFY(ds.findKey(QStringLiteral("002")));
        QCOMPARE(ds.asInt("Codigo"), 2);
        QCOMPARE(ds.recNo(), 2);
        ds.refresh();
        ds.last(); // read by a query, descending
        QCOMPARE(ds.asInt("Codigo"), 1);
        ds.first();
        QCOMPARE(ds.asInt("Codigo"), 3);
    }

    void emptyKeyIsRefused_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariant>("key"); // given to a new row; invalid: left unset
        QTest::newRow("never set") << "grupos" << QVariant();
        QTest::newRow("cleared") << "grupos" << QVariant(QString());
        QTest::newRow("blank text") << "produtos" << QVariant(QStringLiteral("  "));
        QTest::newRow("small integer key") << "clientes" << QVariant();
    }
    void emptyKeyIsRefused() {
        QFETCH(QString, table);
        QFETCH(QVariant, key);
        Dataset ds(table, *m_db);
        ds.open();
        for (int attempt = 0; attempt < 2; ++attempt) {
            ds.append();
            if (key.isValid())
                ds.setValue(QStringLiteral("Codigo"), key);
            try {
                ds.post();
                QFAIL("a row without its key was written");
            } catch (const DataError& e) {
                QVERIFY2(e.message().contains(QStringLiteral("Codigo")) &&
                             e.message().contains(QStringLiteral("obrigatório")),
                         qPrintable(e.message()));
            }
            QCOMPARE(ds.state(), Dataset::State::Insert);
            ds.cancel();
        }
        QCOMPARE(count(ds.table().sqlName), 0);

        // Nor can a stored row lose its key.
        addRow(ds, {{"Codigo", 7}});
        ds.edit();
        ds.clearField(QStringLiteral("Codigo"));
        QVERIFY_THROWS_EXCEPTION(DataError, ds.post());
        ds.cancel();
        QCOMPARE(ds.asInt("Codigo"), 7);
    }

    void textDatesInQueries_data() {
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<int>("found"); // -1: refused
        QTest::newRow("a date") << QVariant(QDate(2024, 3, 1)) << 1;
        QTest::newRow("Brazilian text") << QVariant(QStringLiteral("01/03/2024")) << 1;
        QTest::newRow("short Brazilian text") << QVariant(QStringLiteral("1/3/2024")) << 1;
        QTest::newRow("ISO text") << QVariant(QStringLiteral("2024-03-01")) << 1;
        QTest::newRow("another day") << QVariant(QStringLiteral("03/01/2024")) << 0;
        QTest::newRow("month first") << QVariant(QStringLiteral("03/15/2024")) << -1;
        QTest::newRow("no such day") << QVariant(QStringLiteral("31/02/2024")) << -1;
        QTest::newRow("two-digit year") << QVariant(QStringLiteral("01/03/24")) << -1;
        QTest::newRow("dashes") << QVariant(QStringLiteral("01-03-2024")) << -1;
    }
    void textDatesInQueries() {
        QFETCH(QVariant, date);
        QFETCH(int, found);
        Dataset ds(QStringLiteral("pedidos.db"), *m_db);
        ds.open();
        addRow(ds, {{"Codigo", 1}, {"Data", QDate(2024, 3, 1)}});
        addRow(ds, {{"Codigo", 2}, {"Data", QDate(2024, 1, 3)}, {"Obs", "01/03/2024"}});
        SqlQuery q(*m_db);
        q.setSql(QStringLiteral("SELECT codigo FROM pedidos WHERE data = :dia"));
        q.setParam(QStringLiteral("dia"), date);
        if (found < 0) {
            QVERIFY_THROWS_EXCEPTION(DataError, q.open());
            return;
        }
        q.open();
        QCOMPARE(q.rowCount(), 1);
        QCOMPARE(q.asInt("Codigo"), found == 1 ? 1 : 2);
    }

    // A text written like a date is a date only as a parameter: text fields
    // keep such text as it is.
    void textFieldsKeepDateLikeText() {
        Dataset ds(QStringLiteral("pedidos.db"), *m_db);
        ds.open();
        addRow(ds, {{"Codigo", 1}, {"Obs", "03/15/2024"}});
        QCOMPARE(ds.asString("Obs"), QStringLiteral("03/15/2024"));
    }

    // A write rule runs in one transaction with every write of its cursor:
    // a refusal before the write stores nothing and keeps the row in edit; a
    // failure after it undoes the row too; what the rule stores after the
    // write is stored with it.
    void writeRuleKeepsItsStepsWithTheWrite_data() {
        QTest::addColumn<QString>("refuse"); // "", "before", "after"
        QTest::addColumn<int>("kind");       // Dataset::WriteKind
        QTest::newRow("insert kept") << "" << int(Dataset::WriteKind::Insert);
        QTest::newRow("update kept") << "" << int(Dataset::WriteKind::Update);
        QTest::newRow("delete kept") << "" << int(Dataset::WriteKind::Delete);
        QTest::newRow("insert refused") << "before" << int(Dataset::WriteKind::Insert);
        QTest::newRow("update refused") << "before" << int(Dataset::WriteKind::Update);
        QTest::newRow("delete refused") << "before" << int(Dataset::WriteKind::Delete);
        QTest::newRow("insert failing after") << "after" << int(Dataset::WriteKind::Insert);
        QTest::newRow("update failing after") << "after" << int(Dataset::WriteKind::Update);
        QTest::newRow("delete failing after") << "after" << int(Dataset::WriteKind::Delete);
    }
    void writeRuleKeepsItsStepsWithTheWrite() {
        QFETCH(QString, refuse);
        QFETCH(int, kind);
        const auto writeKind = Dataset::WriteKind(kind);
        Dataset groups(QStringLiteral("grupos.db"), *m_db);
        groups.open();
        addRow(groups, {{"Codigo", 1}, {"Grupo", "BEBIDAS"}});
        Dataset log(QStringLiteral("fornecedores.DB"), *m_db); // what the rule stores
        log.open();
        QObject owner;
        QList<Dataset::WriteKind> seen;
        groups.setWriteRule(owner, {[&](Dataset::WriteKind k) {
                                        seen.append(k);
                                        QVERIFY(m_db->isInWriteTransaction());
                                        if (k != Dataset::WriteKind::Delete)
                                            groups.setValue(QStringLiteral("Grupo"),
                                                            QStringLiteral("VISTO"));
                                        if (refuse == QLatin1String("before"))
                                            throw DataError(QStringLiteral("recusado"));
                                    },
                                    [&](Dataset::WriteKind) {
                                        addRow(log, {{"Codigo", count("fornecedores") + 1}});
                                        if (refuse == QLatin1String("after"))
                                            throw DataError(QStringLiteral("falhou depois"));
                                    }});
        const auto write = [&] {
            if (writeKind == Dataset::WriteKind::Insert) {
                groups.append();
                groups.setValue(QStringLiteral("Codigo"), 2);
                groups.post();
            } else if (writeKind == Dataset::WriteKind::Update) {
                groups.edit();
                groups.setValue(QStringLiteral("Grupo"), QStringLiteral("COMIDAS"));
                groups.post();
            } else {
                groups.remove();
            }
        };
        if (refuse.isEmpty()) {
            write();
        } else {
            QVERIFY_THROWS_EXCEPTION(DataError, write());
        }
        QCOMPARE(seen, QList<Dataset::WriteKind>{writeKind});
        QVERIFY(!m_db->isInWriteTransaction());
        const QString stored =
            test::scalar(
                *m_other,
                QStringLiteral("SELECT COUNT(*) || ':' || COALESCE(MIN(grupo), '') || ':' || "
                               "(SELECT COUNT(*) FROM fornecedores) FROM grupos"))
                .toString();
        if (!refuse.isEmpty()) {
            QCOMPARE(stored, QStringLiteral("1:BEBIDAS:0"));
            // refused before the write: the row waits in edit, as typed
            QCOMPARE(groups.isEditing(),
                     refuse == QLatin1String("before") && writeKind != Dataset::WriteKind::Delete);
        } else if (writeKind == Dataset::WriteKind::Delete) {
            QCOMPARE(stored, QStringLiteral("0::1"));
        } else {
            QCOMPARE(stored, writeKind == Dataset::WriteKind::Insert ? QStringLiteral("2:BEBIDAS:1")
                                                                     : QStringLiteral("1:VISTO:1"));
        }

        // without its owner the rule is gone
        if (groups.isEditing())
            groups.cancel();
        seen.clear();
        groups.clearWriteRule();
        addRow(groups, {{"Codigo", 9}});
        QVERIFY(seen.isEmpty());
    }

    // A rolled-back transaction makes the cursors read again; a row being
    // edited stays the current row even when the view no longer holds it,
    // so its edit reaches that row and no neighbour.
    void rollbackKeepsTheRowBeingEdited() {
        Dataset orders(QStringLiteral("pedidos.db"), *m_db);
        orders.setFilter(QStringLiteral("FECHADO='NAO'"));
        orders.setFiltered(true);
        orders.open();
        for (int code = 1; code <= 3; ++code)
            addRow(orders, {{"Codigo", code}, {"Fechado", "NAO"}});
        QVERIFY(orders.locate(QStringLiteral("Codigo"), 2, Dataset::LocateMode::Exact));
        orders.edit();
        orders.setValue(QStringLiteral("Desconto"), 5);
        // another terminal closes comanda 2; a write here fails and rolls back
        QSqlQuery close(m_other->sql());
        QVERIFY(close.exec(QStringLiteral("UPDATE pedidos SET fechado = 'SIM' WHERE codigo = 2")));
        QVERIFY_THROWS_EXCEPTION(DataError, m_db->writeTransaction([&] {
            throw DataError(QStringLiteral("recusado"));
        }));
        QCOMPARE(orders.state(), Dataset::State::Edit);
        QCOMPARE(orders.asInt("Codigo"), 2);
        orders.post();
        QCOMPARE(test::scalar(*m_other, QStringLiteral("SELECT codigo FROM pedidos WHERE "
                                                       "desconto = 5"))
                     .toInt(),
                 2);
        QCOMPARE(test::scalar(*m_other,
                              QStringLiteral("SELECT COUNT(*) FROM pedidos WHERE desconto IS NULL"))
                     .toInt(),
                 2);
    }

    // The inner transaction joins the outer one: its failure undoes the
    // outer work, even when the outer work catches it and goes on.
    void innerTransactionFailureUndoesTheOuter_data() {
        QTest::addColumn<bool>("outerCatches");
        QTest::newRow("the failure reaches the outer work") << false;
        QTest::newRow("the outer work catches it") << true;
    }
    void innerTransactionFailureUndoesTheOuter() {
        QFETCH(bool, outerCatches);
        Dataset groups(QStringLiteral("grupos.db"), *m_db);
        groups.open();
        QVERIFY_THROWS_EXCEPTION(DataError, m_db->writeTransaction([&] {
            addRow(groups, {{"Codigo", 1}, {"Grupo", "FORA"}});
            try {
                m_db->writeTransaction([&] {
                    addRow(groups, {{"Codigo", 2}, {"Grupo", "DENTRO"}});
                    throw DataError(QStringLiteral("falhou"));
                });
            } catch (const DataError&) {
                if (!outerCatches)
                    throw;
            }
            addRow(groups, {{"Codigo", 3}, {"Grupo", "DEPOIS"}});
        }));
        QCOMPARE(count(QStringLiteral("grupos")), 0);
        QCOMPARE(groups.rowCount(), 0);
        QVERIFY(!m_db->isInWriteTransaction());

        // The next transaction starts afresh.
        m_db->writeTransaction([&] {
            m_db->writeTransaction([&] { addRow(groups, {{"Codigo", 4}}); });
        });
        QCOMPARE(count(QStringLiteral("grupos")), 1);
    }
};

QTEST_GUILESS_MAIN(TestStoreRules)
#include "test_store_rules.moc"
