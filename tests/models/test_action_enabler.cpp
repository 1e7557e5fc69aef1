/*
 * Checks that an ActionEnabler keeps each button's and action's enabled flag in step with a
 * dataset's state and its row count, using a real SQLite file. Each data row gives a number of
 * seeded orders, a step to run on the dataset after the enabler is built, and the expected flags
 * as a string of digits. The test reads the flags back in the same order and compares the two
 * strings. A second test frees one button before a state change and checks that the other button
 * still follows the change. init gives every test function a fresh scratch database, and cleanup
 * drops it.
 */
#include "data/dataset.h"
#include "models/action_enabler.h"
#include "support/scratch_database.h"
#include "support/test_database.h"

#include <QAction>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace velkora;
using namespace velkora::models;
using data::Dataset;

// A register window's buttons following its dataset, on a real SQLite file.
class TestActionEnabler : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::ScratchDatabase> m_scratch;
    // Points into m_scratch, so it is valid only between init and cleanup.
    data::Database* m_db = nullptr;

private slots:
    void init() {
        m_scratch = std::make_unique<testing::ScratchDatabase>();
        m_db = &m_scratch->db();
    }
    void cleanup() { m_scratch.reset(); }

    // Each expected string is split into two literals that the compiler joins: five digits for the
    // push buttons, then one for the action. For example, "browse with rows" is "11100"+"0": novo,
    // alterar and excluir are on, and gravar, cancelar and reopen are off.
    void rulesFollowStateAndRows_data() {
        QTest::addColumn<int>("orders");
        QTest::addColumn<QString>("step");
        // Enabled: novo, alterar, excluir, gravar, cancelar, acao
        QTest::addColumn<QString>("enabled");
        QTest::newRow("closed") << 3 << "close"
                                << "00000"
                                   "1";
        QTest::newRow("browse with rows") << 3 << ""
                                          << "11100"
                                             "0";
        // With no rows, only novo stays on. The true given to alterar and excluir is what sets
        // them apart from novo, and here it is expected to switch them off.
        QTest::newRow("browse, empty") << 0 << ""
                                       << "10000"
                                          "0";
        QTest::newRow("editing") << 3 << "edit"
                                 << "00011"
                                    "0";
        QTest::newRow("inserting") << 3 << "append"
                                   << "00011"
                                      "0";
        QTest::newRow("after post") << 3 << "append+post"
                                    << "11100"
                                       "0";
        QTest::newRow("after cancel, empty") << 0 << "append+cancel"
                                             << "10000"
                                                "0";
        // Removing the only seeded order leaves the dataset empty, so the expected flags match
        // "browse, empty".
        QTest::newRow("last row deleted") << 1 << "delete"
                                          << "10000"
                                             "0";
    }
    void rulesFollowStateAndRows() {
        QFETCH(int, orders);
        QFETCH(QString, step);
        QFETCH(QString, enabled);
        // With zero orders nothing is seeded, so the table is opened with no rows.
        if (orders > 0)
            testing::seedOrders(*m_db, {1, orders});
        Dataset ds(QStringLiteral("PEDIDOS"), *m_db);
        ds.open();

        QPushButton novo, alterar, excluir, gravar, cancelar;
        QAction reopen(QStringLiteral("Abrir"));
        // The enabler is built after open but before the step, so the flags checked below can only
        // be right if the enabler reacts to the dataset's later changes.
        ActionEnabler enabler(ds, {
                                      {&novo, {EnableWhen::Browse}},
                                      {&alterar, {EnableWhen::Browse, true}},
                                      {&excluir, {EnableWhen::Browse, true}},
                                      {&gravar, {EnableWhen::Editing}},
                                      {&cancelar, {EnableWhen::Edit | EnableWhen::Insert}},
                                      {&reopen, {EnableWhen::Inactive}},
                                  });

        if (step == QLatin1String("close")) {
            ds.close();
        } else if (step == QLatin1String("edit")) {
            ds.edit();
        } else if (step.startsWith(QLatin1String("append"))) {
            ds.append();
            ds.setValue(QStringLiteral("Codigo"), 99);
            // Plain "append" matches neither suffix, so the dataset is left inserting. With
            // "append+cancel" on an empty table, cancel drops the new row and brings back the
            // empty browse flags.
            if (step.endsWith(QLatin1String("post")))
                ds.post();
            if (step.endsWith(QLatin1String("cancel")))
                ds.cancel();
        } else if (step == QLatin1String("delete")) {
            ds.remove();
        }

        // QString::number of a bool gives "1" or "0". The digits are joined in the column order,
        // so a failed QCOMPARE shows which control differs.
        const QString actual =
            QString::number(novo.isEnabled()) + QString::number(alterar.isEnabled()) +
            QString::number(excluir.isEnabled()) + QString::number(gravar.isEnabled()) +
            QString::number(cancelar.isEnabled()) + QString::number(reopen.isEnabled());
        QCOMPARE(actual, enabled);
    }

    // A button the window destroyed is skipped, not touched.
    void destroyedButtonIsSkipped() {
        // The test passes only if append, which puts the dataset into an editing state, updates
        // kept without touching the freed button.
        Dataset ds(QStringLiteral("PEDIDOS"), *m_db);
        ds.open();
        auto button = std::make_unique<QPushButton>();
        QPushButton kept;
        ActionEnabler enabler(
            ds, {{button.get(), {EnableWhen::Editing}}, {&kept, {EnableWhen::Editing}}});
        button.reset();
        ds.append();
        QVERIFY(kept.isEnabled());
    }
};

QTEST_MAIN(TestActionEnabler)
#include "test_action_enabler.moc"
