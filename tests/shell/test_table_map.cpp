/*
 * Tests the table map: two halves of 30 tiles, tables 1 to 30 and 31 to 60, each shown or hidden
 * by its own button, with the visible half refreshed from open counter comandas in pedidos. Each
 * test opens a fresh main database, either SQLite in a temporary folder or an emptied PostgreSQL
 * server when VELKORA_TABLE_MAP_ON_POSTGRES is defined. It then empties pedidos and shows a new
 * map under a scripted prompt that stands in for the comanda window's modal run. Helpers find
 * tiles and labels by zero-padded object names. cleanup destroys the map first, then checks the
 * prompt for unexpected windows, then closes the database.
 */
#include "../data/test_server.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/dialect.h"
#include "data/order_changes.h"
#include "service/comanda_window.h"
#include "shell/table_map.h"
#include "shell/table_occupancy.h"
#include "support/statement_counter.h"
#include "support/test_database.h"
#include "ui/scripted_prompt.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace velkora;
using shell::TableMap;

// The table map over a real SQLite file on the offscreen platform; the
// prompt seam stands in for the comanda window's modal run.
class TestTableMap : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Recreated for each test; cleanup resets the scope before the prompt it points to.
    std::unique_ptr<ui::ScriptedPrompt> m_prompt;
    std::unique_ptr<ui::ScopedPrompt> m_scope;
    // Built after the prompt scope, so modal windows it opens go to the scripted prompt.
    std::unique_ptr<TableMap> m_map;

    // Runs SQL on the main connection. On failure, QVERIFY2 leaves only this helper, but the test
    // is still marked failed with the driver's error and the statement.
    void exec(const QString& sql) {
        QSqlQuery q(data::Database::main().sql());
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QLatin1String(": ") + sql));
    }
    // Builds the INSERT by string formatting, so values must not contain quotes. The defaults give
    // an open counter comanda.
    void addOrder(int code, const QString& table, const QString& name,
                  const QString& type = QStringLiteral("BALCAO"),
                  const QString& closed = QStringLiteral("NAO")) {
        exec(QStringLiteral("INSERT INTO pedidos (codigo, mesa, nome, tipo, fechado) "
                            "VALUES (%1, '%2', '%3', '%4', '%5')")
                 .arg(code)
                 .arg(table, name, type, closed));
    }
    // Aborts the whole run with qFatal when a control is missing, since every caller dereferences
    // the result.
    template <typename T> T* child(const QString& name) {
        T* w = m_map->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    // Tile names are zero-padded to two digits: table 7 is pnlmesa07, table 45 is pnlmesa45.
    QFrame* tile(int table) {
        return child<QFrame>(QStringLiteral("pnlmesa%1").arg(table, 2, 10, QLatin1Char('0')));
    }
    QString status(int table) {
        return child<QLabel>(QStringLiteral("lbl%1").arg(table, 2, 10, QLatin1Char('0')))->text();
    }
    QString customer(int table) {
        return child<QLabel>(QStringLiteral("LCliente%1").arg(table, 2, 10, QLatin1Char('0')))
            ->text();
    }
    // Pictures are numbered three above their table, so table 12's picture is Image15.
    QLabel* picture(int table) { return child<QLabel>(QStringLiteral("Image%1").arg(table + 3)); }
    // Reads the tile's Window palette colour, which the map sets for each state.
    QColor colour(int table) { return tile(table)->palette().color(QPalette::Window); }
    QPushButton* button(const char* name) { return child<QPushButton>(QLatin1String(name)); }

    const QColor kOccupied{0x8E, 0x04, 0x04};
    const QColor kFree{0x0F, 0x2F, 0x14};

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
#ifdef VELKORA_TABLE_MAP_ON_POSTGRES
        // Skipped when no server is configured; cleanup then finds no main database and does
        // nothing.
        if (!data::test::serverConfig())
            QSKIP("VELKORA_TEST_PG names no PostgreSQL server");
        const QString error = data::test::emptyServer();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        data::Database::openMain(*data::test::serverConfig());
#else
        data::Database::openMain(testing::sqliteConfig(m_dir.filePath(QStringLiteral("map.db"))));
#endif
        // Emptied even on a fresh file, so each test starts with no orders.
        exec(QStringLiteral("DELETE FROM pedidos"));
        m_prompt = std::make_unique<ui::ScriptedPrompt>();
        m_scope = std::make_unique<ui::ScopedPrompt>(*m_prompt);
        m_map = std::make_unique<TableMap>();
        m_map->resize(700, 520);
        m_map->show();
        // Waits until the map is exposed, so clicks and visibility checks act on a real window.
        QVERIFY(QTest::qWaitForWindowExposed(m_map.get()));
    }
    void cleanup() {
        if (!data::Database::hasMain())
            return; // skipped
        // The map goes first, while the prompt and the database still exist.
        m_map.reset();
        QVERIFY2(!m_prompt->hasUnexpected(), qPrintable(m_prompt->texts().join(QLatin1Char('|'))));
        m_scope.reset();
        m_prompt.reset();
        data::Database::closeMain();
    }

    void tilesHaveTheirNamesPlacesAndSizes() {
        for (int table : {1, 7, 30, 31, 60}) {
            // k is the place within a half, so table 31 has k 0 like table 1. There are six tiles
            // per row, spaced 106 by 91 pixels: table 7 (k 6) sits at (0, 91) and table 60 (k 29)
            // at (530, 364).
            const int k = (table - 1) % 30;
            QCOMPARE(tile(table)->size(), QSize(105, 89));
            QCOMPARE(tile(table)->pos(), QPoint((k % 6) * 106, (k / 6) * 91));
            QCOMPARE(tile(table)->parentWidget()->objectName(),
                     table <= 30 ? QStringLiteral("Panel5") : QStringLiteral("pnlMesas"));
            QCOMPARE(picture(table)->cursor().shape(), Qt::PointingHandCursor);
        }
        // Before their first refresh the second half's tiles are navy and free.
        QCOMPARE(colour(45), QColor(0x00, 0x00, 0x40));
        QCOMPARE(status(45), QStringLiteral("Livre"));
    }

    void noOpenComandaLeavesEveryTileFree() {
        addOrder(1, QStringLiteral("003"), QStringLiteral("JOAO"), QStringLiteral("BALCAO"),
                 QStringLiteral("SIM"));
        // Showing the first half refreshes it at once; the only order is closed, so no tile counts
        // as occupied.
        m_map->toggleFirstHalf();
        for (int table = 1; table <= 30; ++table) {
            QCOMPARE(status(table), QStringLiteral("Livre"));
            QCOMPARE(customer(table), QString());
            QCOMPARE(colour(table), kFree);
            QCOMPARE(child<QLabel>(QStringLiteral("lbl%1").arg(table, 2, 10, QLatin1Char('0')))
                         ->palette()
                         .color(QPalette::Window),
                     kFree);
            // A free tile is disabled, and a single click on its picture opens nothing.
            QVERIFY(!tile(table)->isEnabled());
        }
        // A click on a free table's picture opens nothing.
        QTest::mouseClick(picture(5), Qt::LeftButton);
        QVERIFY(m_prompt->records().isEmpty());
    }

    void onlyOpenCounterComandasMarkATable_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("closed");
        QTest::addColumn<bool>("occupied");
        // Only type BALCAO with fechado exactly NAO marks a table; the lower-case nao row shows
        // the comparison is case sensitive.
        QTest::newRow("open counter comanda") << "BALCAO"
                                              << "NAO" << true;
        QTest::newRow("delivery") << "PEDIDO"
                                  << "NAO" << false;
        QTest::newRow("closed comanda") << "BALCAO"
                                        << "SIM" << false;
        QTest::newRow("closed flag in lower case") << "BALCAO"
                                                   << "nao" << false;
    }
    void onlyOpenCounterComandasMarkATable() {
        QFETCH(QString, type);
        QFETCH(QString, closed);
        QFETCH(bool, occupied);
        addOrder(4, QStringLiteral("042"), QStringLiteral("MARIA"), type, closed);
        // Table 42 is in the second half, which is shown and refreshed here.
        m_map->toggleSecondHalf();
        QCOMPARE(status(42), occupied ? QStringLiteral("Ocupada") : QStringLiteral("Livre"));
        QCOMPARE(customer(42), occupied ? QStringLiteral("MARIA") : QString());
        QCOMPARE(colour(42), occupied ? kOccupied : kFree);
        QCOMPARE(tile(42)->isEnabled(), occupied);
    }

    void aComandaShowsWithinOneRefreshAndLeavesWhenClosed() {
        m_map->toggleFirstHalf();
        // Showing a half starts the periodic refresh.
        QVERIFY(m_map->isRefreshing());
        QCOMPARE(status(7), QStringLiteral("Livre"));
        addOrder(10, QStringLiteral("007"), QStringLiteral("ANA"));
        // The new order must appear within one refresh period plus a 500 ms margin; closing it
        // frees the tile again within the same bound.
        QTRY_COMPARE_WITH_TIMEOUT(status(7), QStringLiteral("Ocupada"), TableMap::kRefreshMs + 500);
        QCOMPARE(customer(7), QStringLiteral("ANA"));
        QCOMPARE(colour(7), kOccupied);
        QVERIFY(tile(7)->isEnabled());
        exec(QStringLiteral("UPDATE pedidos SET fechado = 'SIM' WHERE codigo = 10"));
        QTRY_COMPARE_WITH_TIMEOUT(status(7), QStringLiteral("Livre"), TableMap::kRefreshMs + 500);
        QCOMPARE(customer(7), QString());
        QCOMPARE(colour(7), kFree);
    }

    // The timer's step reads no table while nothing changed (on SQLite it
    // asks the file's change counter, on PostgreSQL nothing at all), and
    // sees another terminal's comanda within a step.
    void readsOnlyWhenTheOrdersChanged() {
        m_map->toggleFirstHalf();
        m_map->refreshIfChanged(); // what the first reading left behind
        const bool lite = data::Database::main().dialect().isSqlite();
        {
            testing::StatementCounter counter(data::Database::main());
            for (int step = 0; step < 3; ++step)
                m_map->refreshIfChanged();
            QCOMPARE(counter.count(), lite ? 3 : 0);
        }
        // A second watcher on this connection (another window following
        // the orders) sees each change too, whoever read the notice first.
        data::OrderChanges watcher(data::Database::main());
        QVERIFY(watcher.changedSinceLastLook()); // its first look
        QVERIFY(!watcher.changedSinceLastLook());
        // Another terminal: a connection of its own to the same store.
        data::Database other(data::Database::main().config(), QStringLiteral("other_terminal"));
        QSqlQuery insert(other.sql());
        QVERIFY(
            insert.exec(QStringLiteral("INSERT INTO pedidos (codigo, mesa, nome, tipo, fechado) "
                                       "VALUES (40, '009', 'OUTRO CAIXA', 'BALCAO', 'NAO')")));
        // Each retry calls refreshIfChanged by hand, so the test does not wait on the timer; the
        // wait is bounded at 5 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                m_map->refreshIfChanged();
                return status(9);
            }(),
            QStringLiteral("Ocupada"), 5000);
        QCOMPARE(customer(9), QStringLiteral("OUTRO CAIXA"));
        // The watcher reports this change once, then none until the next one.
        QVERIFY(watcher.changedSinceLastLook());
        QVERIFY(!watcher.changedSinceLastLook());
        // This terminal's own write is seen too.
        exec(QStringLiteral("UPDATE pedidos SET fechado = 'SIM' WHERE codigo = 40"));
        QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                m_map->refreshIfChanged();
                return status(9);
            }(),
            QStringLiteral("Livre"), 5000);
    }

    void theFirstComandaInTableOrderOpens() {
        // Order numbers, not insertion, decide between two comandas on 012.
        addOrder(30, QStringLiteral("012"), QStringLiteral("SEGUNDA"));
        addOrder(20, QStringLiteral("012"), QStringLiteral("PRIMEIRA"));
        addOrder(5, QStringLiteral("011"), QStringLiteral("OUTRA MESA"));
        m_map->toggleFirstHalf();
        // The tile shows the comanda with the lowest code on that table: 20, not 30, which was
        // inserted first.
        QCOMPARE(customer(12), QStringLiteral("PRIMEIRA"));

        double current = 0;
        bool refreshing = false;
        // Reads the opened window's current Codigo and whether the map kept refreshing while it
        // was modal, then rejects.
        m_prompt->onModal([&](QDialog& dialog) {
            auto& window = static_cast<service::ComandaWindow&>(dialog);
            current = window.comandas().asDouble(QStringLiteral("Codigo"));
            refreshing = m_map->isRefreshing();
            return int(QDialog::Rejected);
        });
        // A single click on an occupied table's picture opens exactly one comanda window.
        QTest::mouseClick(picture(12), Qt::LeftButton);
        QCOMPARE(m_prompt->records().size(), 1);
        QCOMPARE(current, 20.0);
        // The refresh keeps running while the comanda window is open.
        QVERIFY(refreshing);
    }

    void hideAndShowButtons() {
        QCOMPARE(button("Button30")->text(), QStringLiteral("Exibe 001 a 030"));
        QCOMPARE(button("Button10")->text(), QStringLiteral("Exibe 031 a 060"));
        // No half is shown at first, so nothing refreshes.
        QVERIFY(!m_map->isRefreshing());

        m_map->toggleFirstHalf();
        QCOMPARE(button("Button30")->text(), QStringLiteral("Oculta 001 a 030"));
        QVERIFY(child<QWidget>(QStringLiteral("Panel5"))->isVisible());
        QVERIFY(m_map->isRefreshing());

        // Showing the second half hides the first and resets its button, so at most one half is
        // visible.
        QTest::mouseClick(button("Button10"), Qt::LeftButton);
        QCOMPARE(button("Button10")->text(), QStringLiteral("Oculta 031 a 060"));
        QCOMPARE(button("Button30")->text(), QStringLiteral("Exibe 001 a 030"));
        QVERIFY(child<QWidget>(QStringLiteral("pnlMesas"))->isVisible());
        QVERIFY(child<QWidget>(QStringLiteral("Panel5"))->isHidden());
        QCOMPARE(colour(45), kFree); // refreshed on showing
        QVERIFY(m_map->isRefreshing());

        QTest::mouseClick(button("Button10"), Qt::LeftButton);
        QCOMPARE(button("Button10")->text(), QStringLiteral("Exibe 031 a 060"));
        QVERIFY(child<QWidget>(QStringLiteral("pnlMesas"))->isHidden());
        // Hiding the only visible half stops the refresh.
        QVERIFY(!m_map->isRefreshing());

        // With no half shown nothing is read: a comanda stays unseen. Time
        // must pass on purpose here: one refresh period and a little, in
        // which a refresh still running would have read it.
        addOrder(1, QStringLiteral("045"), QStringLiteral("NINGUEM VE"));
        QTest::qWait(TableMap::kRefreshMs + 200);
        QCOMPARE(status(45), QStringLiteral("Livre"));
        // Shown again, the same tile does read it.
        QTest::mouseClick(button("Button10"), Qt::LeftButton);
        // Showing the half again refreshes it at once and picks up the order.
        QTRY_COMPARE(status(45), QStringLiteral("Ocupada"));
        QTest::mouseClick(button("Button10"), Qt::LeftButton);
        QVERIFY(!m_map->isRefreshing());

        // Toggling twice returns the first half to hidden, with the refresh stopped.
        QTest::mouseClick(button("Button30"), Qt::LeftButton);
        QTest::mouseClick(button("Button30"), Qt::LeftButton);
        QCOMPARE(button("Button30")->text(), QStringLiteral("Exibe 001 a 030"));
        QVERIFY(child<QWidget>(QStringLiteral("Panel5"))->isHidden());
        QVERIFY(!m_map->isRefreshing());
    }

    void aFreeTileStartsANewComandaOnItsTable() {
        addOrder(3, QStringLiteral("008"), QStringLiteral("VIZINHO"));
        m_map->toggleFirstHalf();
        QString table;
        bool opened = false;
        bool seenWhileOpen = false;
        m_prompt->onModal([&](QDialog& dialog) {
            auto& window = static_cast<service::ComandaWindow&>(dialog);
            // Queues Yes for the window's question before showing the window, then waits until
            // newComandaStatus reads F.
            m_prompt->answer(ui::Answer::Yes); // "Deseja abrir uma nova comanda ?"
            window.show();
            opened =
                QTest::qWaitFor([&] { return window.newComandaStatus() == QLatin1String("F"); });
            // The new comanda takes the clicked table, zero-padded, as its Mesa.
            table = window.comandas().asString(QStringLiteral("Mesa"));
            // Saved with its table: the map sees it while the window is open.
            seenWhileOpen = QTest::qWaitFor([&] { return status(9) == QLatin1String("Ocupada"); },
                                            TableMap::kRefreshMs + 500);
            // Saved before returning Accepted, so afterwards exactly one open counter comanda
            // exists for table 009.
            window.saveComanda();
            window.hide();
            return int(QDialog::Accepted);
        });
        // A double click on a free table's picture starts a new comanda there, while the occupied
        // neighbour, table 8, keeps its customer.
        QTest::mouseDClick(picture(9), Qt::LeftButton);
        QVERIFY(opened);
        QCOMPARE(table, QStringLiteral("009"));
        QVERIFY(seenWhileOpen);
        QCOMPARE(testing::scalar(data::Database::main(),
                                 QStringLiteral("SELECT count(*) FROM pedidos WHERE mesa = '009' "
                                                "AND fechado = 'NAO' AND tipo = 'BALCAO'"))
                     .toInt(),
                 1);
        QCOMPARE(status(9), QStringLiteral("Ocupada"));
        QCOMPARE(customer(8), QStringLiteral("VIZINHO"));
    }

    void declinedQuestionStartsNothing() {
        m_map->toggleFirstHalf();
        bool asked = false;
        m_prompt->onModal([&](QDialog& dialog) {
            // Queues No for the question, waits until its text has been recorded, then hides the
            // window and rejects.
            m_prompt->answer(ui::Answer::No);
            dialog.show();
            asked = QTest::qWaitFor([&] {
                return m_prompt->texts().contains(
                    QStringLiteral("CONFIRMAÇÃO!\nDeseja abrir uma nova comanda ?"));
            });
            dialog.hide();
            return int(QDialog::Rejected);
        });
        QTest::mouseDClick(picture(20), Qt::LeftButton);
        QVERIFY(asked);
        // Two records, the window and its question, and no row was written.
        QCOMPARE(m_prompt->records().size(), 2); // the window and its question
        QCOMPARE(
            testing::scalar(data::Database::main(), QStringLiteral("SELECT count(*) FROM pedidos"))
                .toInt(),
            0);
        QCOMPARE(status(20), QStringLiteral("Livre"));
    }

    // TableOccupancy matches mesa exactly: 7 without zeros and 061 outside the map are ignored,
    // and the two ranges keep 030 and 031 apart.
    void occupancyReadsOnlyExactTableNumbers() {
        addOrder(1, QStringLiteral("7"), QStringLiteral("SEM ZEROS"));
        addOrder(2, QStringLiteral("061"), QStringLiteral("FORA DO MAPA"));
        addOrder(3, QStringLiteral("030"), QStringLiteral("ULTIMA"));
        addOrder(4, QStringLiteral("031"), QStringLiteral("OUTRA METADE"));
        // occupied returns a map from table number to customer for the given inclusive range.
        const auto first = shell::TableOccupancy(data::Database::main()).occupied(1, 30);
        QCOMPARE(first.size(), std::size_t(1));
        QCOMPARE(first.at(30), QStringLiteral("ULTIMA"));
        const auto second = shell::TableOccupancy(data::Database::main()).occupied(31, 60);
        QCOMPARE(second.size(), std::size_t(1));
        QCOMPARE(second.at(31), QStringLiteral("OUTRA METADE"));
    }
};

QTEST_MAIN(TestTableMap)
#include "test_table_map.moc"
