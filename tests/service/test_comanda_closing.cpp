/*
 * Tests ComandaClosing, the step that closes an open comanda: the change it computes, what one
 * closing writes to the order header and to product stock, the payments it refuses, and what
 * happens when another connection closed, removed or changed the comanda, or when the store fails
 * half way. Each test builds a fresh ServiceFixture, seeds products, opens a comanda through a
 * Comanda's two cursors, and compares storedRows before and after to show a refused closing wrote
 * nothing. Date and time are fixed so the stored ones can be checked.
 */
#include "data/data_error.h"
#include "service/comanda_book.h"
#include "service/comanda_closing.h"
#include "service/service_error.h"
#include "service_fixture.h"
#include "support/statement_counter.h"

#include <QtTest>
#include <memory>

using namespace velkora;
using namespace velkora::service;
using data::Dataset;

namespace {
const QDate kDay(2026, 12, 17);
const QTime kTime(21, 45, 10);

// Amounts go through Money as they would from the panel, so the comparisons below are between
// Money values and not raw doubles.
numbers::Money reais(double amount) {
    return numbers::Money::fromDouble(amount);
}

// One item line: the product code, its quantity (0.5 for a flavour of a half pizza) and the value
// charged for it.
struct Line {
    int product;
    double quantity;
    double valorTotal;
};

// The comanda window's two cursors over a fixture database.
struct Comanda {
    // The orders cursor sees only open comandas, indexed by MesaKey so findKey takes a table
    // number such as "007"; items follows the current order through Codigo.
    explicit Comanda(data::Database& db)
        : orders(QStringLiteral("pedidos.db"), db), items(QStringLiteral("prodpedidos.DB"), db) {
        orders.setFilter(comanda_book::kOpenComandasFilter);
        orders.setFiltered(true);
        orders.setIndexName(QStringLiteral("MesaKey"));
        orders.open();
        items.setMaster(&orders, QStringLiteral("Codigo"), QStringLiteral("Codigo"));
        items.open();
    }
    // Opens a comanda on table 007 with the lines (47,00 for kLines) and
    // their total.
    double open(const QList<Line>& lines) {
        // openComanda leaves the new header in edit, so Mesa and Total are set on it before the
        // single post; the items are written only after the header row is stored.
        const double code = comanda_book::openComanda(orders, kDay, QTime(20, 0));
        orders.setValue(QStringLiteral("Mesa"), QStringLiteral("007"));
        // Total holds the sum of the lines as given, 47 for kLines; later tests change it to see
        // which total the closing trusts.
        double total = 0;
        for (const Line& l : lines)
            total += l.valorTotal;
        orders.setValue(QStringLiteral("Total"), total);
        orders.post();
        for (const Line& l : lines) {
            items.append();
            items.setValue(QStringLiteral("Codigo"), code);
            items.setValue(QStringLiteral("CodProduto"), l.product);
            items.setValue(QStringLiteral("Quantidade"), l.quantity);
            items.setValue(QStringLiteral("ValorTotal"), l.valorTotal);
            items.post();
        }
        return code;
    }
    Dataset orders;
    Dataset items;
};

// Products 1 (stock 10), 2 and 3 (pizza flavours, 5 each) control their
// stock; product 4 (8) does not.
void seedProducts(testing::ServiceFixture& f) {
    f.addProduct(1, QStringLiteral("REFRIGERANTE"), 5);
    f.addProduct(2, QStringLiteral("PIZZA CALABRESA"), 30);
    f.addProduct(3, QStringLiteral("PIZZA MUSSARELA"), 36);
    f.addProduct(4, QStringLiteral("AGUA"), 2);
    f.exec(
        QStringLiteral("UPDATE produtos SET estoque = 10, controlaestoque = 1 WHERE codigo = 1"));
    f.exec(QStringLiteral(
        "UPDATE produtos SET estoque = 5, controlaestoque = 1 WHERE codigo IN (2, 3)"));
    f.exec(QStringLiteral("UPDATE produtos SET estoque = 8, controlaestoque = 0 WHERE codigo = 4"));
}

// 15 + 28 + 0 + 4 + 0 = 47. Products 2 and 3 are the two halves of one pizza, the second charged
// 0; product 99 is in no product row; product 4 does not control stock.
const QList<Line> kLines{{1, 3, 15}, {2, 0.5, 28}, {3, 0.5, 0}, {4, 2, 4}, {99, 1, 0}};

// Everything a closing may write, as one text.
QString storedRows(testing::ServiceFixture& f) {
    // quote() keeps NULL, text and numbers apart, so a column moved from NULL to 0 or from '1' to
    // 1 still changes the text; the products are ordered so equal stock gives equal text.
    return f.value(QStringLiteral("SELECT group_concat(codigo || ':' || quote(estoque), ';') "
                                  "FROM (SELECT * FROM produtos ORDER BY codigo)"))
               .toString() +
           QLatin1Char('|') +
           f.value(QStringLiteral("SELECT group_concat(quote(codigo) || quote(data) || quote(hora) "
                                  "|| quote(tipo) || quote(fechado) || quote(pago) || "
                                  "quote(troco) || quote(forpagamento), ';') FROM pedidos"))
               .toString();
}
} // namespace

// Lets a list of lines be a column in chargesTheItemsAsStored_data.
Q_DECLARE_METATYPE(QList<Line>)

class TestComandaClosing : public QObject {
    Q_OBJECT

private slots:
    void change_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("change");
        QTest::newRow("47 paid with 50") << 47.0 << 50.0 << 3.0;
        QTest::newRow("exact") << 47.0 << 47.0 << 0.0;
        // A short payment gives a negative change rather than an error; refusing it is close's
        // job, as refusals shows.
        QTest::newRow("short") << 47.0 << 40.0 << -7.0;
        // 0.1 + 0.2 is 0.30000000000000004 as a double; the row passes only if the change comes
        // out as exactly zero in Money.
        QTest::newRow("sum of tenths") << (0.1 + 0.2) << 0.3 << 0.0;
        QTest::newRow("cents") << 12.35 << 20.0 << 7.65;
    }
    void change() {
        QFETCH(double, total);
        QFETCH(double, paid);
        QFETCH(double, change);
        QCOMPARE(ComandaClosing::change(reais(total), reais(paid)), reais(change));
    }

    void closesHeaderAndStockTogether() {
        testing::ServiceFixture f;
        seedProducts(f);
        Comanda c(f.db());
        const double code = c.open(kLines);
        // a discount still being typed is kept (and the panel showed 45,50)
        c.orders.edit();
        c.orders.setValue(QStringLiteral("Desconto"), 1.5);

        // The shown 45,50 is 47 less the 1,50 discount still being typed; paying 50 leaves 4,50 of
        // change.
        ComandaClosing(c.orders).close(reais(50), QStringLiteral("CARTAO DEBITO"), kDay, kTime,
                                       reais(45.5));

        const QString where = QStringLiteral(" FROM pedidos WHERE codigo = %1").arg(code);
        QCOMPARE(f.value(QStringLiteral("SELECT fechado") + where).toString(),
                 QStringLiteral("SIM"));
        QCOMPARE(f.value(QStringLiteral("SELECT pago") + where).toDouble(), 50.0);
        QCOMPARE(f.value(QStringLiteral("SELECT troco") + where).toDouble(), 4.5);
        QCOMPARE(f.value(QStringLiteral("SELECT total") + where).toDouble(), 45.5);
        QCOMPARE(f.value(QStringLiteral("SELECT desconto") + where).toDouble(), 1.5);
        QCOMPARE(f.value(QStringLiteral("SELECT tipo") + where).toString(),
                 QStringLiteral("BALCAO"));
        QCOMPARE(f.value(QStringLiteral("SELECT forpagamento") + where).toString(),
                 QStringLiteral("CARTAO DEBITO"));
        QCOMPARE(f.value(QStringLiteral("SELECT data") + where).toString(),
                 QStringLiteral("2026-12-17"));
        // startsWith, since the stored time may carry more after the seconds.
        QVERIFY(f.value(QStringLiteral("SELECT hora") + where).toString().startsWith("21:45:10"));

        const auto stock = [&](int product) {
            return f
                .value(
                    QStringLiteral("SELECT estoque FROM produtos WHERE codigo = %1").arg(product))
                .toDouble();
        };
        QCOMPARE(stock(1), 7.0); // 10 - 3
        QCOMPARE(stock(2), 4.5); // each flavour of the half pizza
        QCOMPARE(stock(3), 4.5);
        QCOMPARE(stock(4), 8.0); // stock not controlled
        // the table is free: the comanda left the open ones
        QVERIFY(!c.orders.findKey(QStringLiteral("007")));
    }

    void refusals_data() {
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("means");
        QTest::addColumn<QString>("message");
        // Paying one cent under the 47 total is refused like any other shortfall; an unknown means
        // of payment is refused with its name in quotes.
        QTest::newRow("below the total")
            << 40.0 << "DINHEIRO"
            << "O valor não pode ser inferior ao valor total da comanda !";
        QTest::newRow("nothing typed")
            << 0.0 << "DINHEIRO"
            << "O valor não pode ser inferior ao valor total da comanda !";
        QTest::newRow("one cent short")
            << 46.99 << "TICKET"
            << "O valor não pode ser inferior ao valor total da comanda !";
        QTest::newRow("unknown means") << 50.0 << "CRIPTOMOEDA"
                                       << "\"CRIPTOMOEDA\"";
    }
    void refusals() {
        QFETCH(double, paid);
        QFETCH(QString, means);
        QFETCH(QString, message);
        testing::ServiceFixture f;
        seedProducts(f);
        Comanda c(f.db());
        c.open(kLines);
        const QString before = storedRows(f);
        try {
            // The closing is told the panel showed 47, the stored total of kLines, so only the
            // payment or the means can cause the refusal.
            ComandaClosing(c.orders).close(reais(paid), means, kDay, kTime, reais(47));
            QFAIL("the comanda was closed");
        } catch (const InputError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // Neither stock nor header changed, and the comanda still holds table 007 among the open
        // ones.
        QCOMPARE(storedRows(f), before);
        QVERIFY(c.orders.findKey(QStringLiteral("007")));
    }

    // A closing sends the same statements for one line as for twenty: the
    // stock of all lines at once, no round trip per line.
    void statementsDoNotGrowWithTheLines() {
        testing::ServiceFixture f;
        seedProducts(f);
        Comanda c(f.db());
        const auto closeCounted = [&](int lines) {
            // Each call opens a new comanda on table 007, free again after the previous closing;
            // every line is one unit of product 1 at 2,00, so 20 lines total 40 and 50 covers
            // them.
            const double code = c.open(QList<Line>(lines, Line{1, 1, 2}));
            // Counts only the statements of the closing, not those of opening the comanda.
            testing::StatementCounter counter(f.db());
            ComandaClosing(c.orders).close(reais(50), QStringLiteral("DINHEIRO"), kDay, kTime,
                                           reais(2 * lines));
            const int count = counter.count();
            // QCOMPARE returns from the function it sits in, which cannot be this int-returning
            // lambda; the inner void lambda gives it one.
            [&] {
                QCOMPARE(
                    f.value(
                         QStringLiteral("SELECT fechado FROM pedidos WHERE codigo = %1").arg(code))
                        .toString(),
                    QStringLiteral("SIM"));
            }();
            return count;
        };
        // The first result is discarded: statements prepared on the connection would otherwise
        // count for the first closing only.
        closeCounted(1); // statements prepared on the connection
        const int oneLine = closeCounted(1);
        const int twentyLines = closeCounted(20);
        QCOMPARE(twentyLines, oneLine);
        QCOMPARE(
            f.value(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = 1")).toDouble(),
            -12.0); // 10 - 1 - 1 - 20
    }

    void noComandaIsRefused() {
        testing::ServiceFixture f;
        // No products and no comanda: the filtered orders cursor is empty, so there is nothing to
        // close.
        Comanda c(f.db());
        QVERIFY_THROWS_EXCEPTION(
            InputError, ComandaClosing(c.orders).close(reais(10), QStringLiteral("DINHEIRO"), kDay,
                                                       kTime, reais(0)));
    }

    // Two terminals show the same comanda; the first closes it. The second's
    // closing is refused: stock lowered once, the first payment kept.
    void closedAtAnotherTerminal() {
        testing::ServiceFixture f;
        seedProducts(f);
        Comanda first(f.db());
        const double code = first.open(kLines);
        // A second connection to the same database file, named apart from the main one.
        data::Database otherTerminal(
            testing::sqliteConfig(f.folder() + QStringLiteral("/velkora.db")),
            QStringLiteral("terminal2"));
        Comanda second(otherTerminal);
        // The second cursor sits on the comanda while it is still open.
        QVERIFY(second.orders.findKey(QStringLiteral("007")));

        ComandaClosing(first.orders)
            .close(reais(50), QStringLiteral("DINHEIRO"), kDay, kTime, reais(47));
        const QString closed = storedRows(f);
        try {
            ComandaClosing(second.orders)
                .close(reais(100), QStringLiteral("TICKET"), kDay, kTime, reais(47));
            QFAIL("the comanda was closed twice");
        } catch (const ComandaClosedError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("outro terminal")),
                     qPrintable(e.message()));
        }
        QCOMPARE(storedRows(f), closed);
        // The first payment of 50 stays, and product 1 was lowered by 3 once, from 10 to 7.
        QCOMPARE(f.value(QStringLiteral("SELECT pago FROM pedidos WHERE codigo = %1").arg(code))
                     .toDouble(),
                 50.0);
        QCOMPARE(
            f.value(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = 1")).toDouble(),
            7.0);
        // The refused closing leaves the second cursor out of edit.
        QVERIFY(!second.orders.isEditing());
    }

    // Another terminal removed the comanda (an untouched one is removed when
    // left): the closing is refused as for one closed there, nothing written.
    void removedAtAnotherTerminal() {
        testing::ServiceFixture f;
        seedProducts(f);
        Comanda c(f.db());
        const double code = c.open(kLines);
        data::Database otherTerminal(
            testing::sqliteConfig(f.folder() + QStringLiteral("/velkora.db")),
            QStringLiteral("terminal2"));
        // Items first, then the header, both inside one write transaction on the other connection.
        otherTerminal.writeTransaction([&] {
            for (const char* table : {"prodpedidos", "pedidos"}) {
                QSqlQuery q(otherTerminal.sql());
                QVERIFY(q.exec(QStringLiteral("DELETE FROM %1 WHERE codigo = %2")
                                   .arg(QLatin1String(table))
                                   .arg(code)));
            }
        });
        const QString removed = storedRows(f);
        QVERIFY_THROWS_EXCEPTION(
            ComandaClosedError, ComandaClosing(c.orders).close(
                                    reais(50), QStringLiteral("DINHEIRO"), kDay, kTime, reais(47)));
        QCOMPARE(storedRows(f), removed);
        QVERIFY(!c.orders.isEditing());
    }

    void failureHalfWayLeavesEverything() {
        testing::ServiceFixture f;
        seedProducts(f);
        Comanda c(f.db());
        const double code = c.open(kLines);
        const QString before = storedRows(f);
        // the stock is written first; the header then fails as a full disk would
        f.exec(QStringLiteral(
            "CREATE TRIGGER fail_close BEFORE UPDATE ON pedidos "
            "WHEN NEW.fechado = 'SIM' BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
        // Any exception will do; what matters is what is left after it.
        QVERIFY_THROWS_EXCEPTION(
            std::exception, ComandaClosing(c.orders).close(reais(50), QStringLiteral("DINHEIRO"),
                                                           kDay, kTime, reais(47)));
        // The stock was written before the failing header update, yet it is unchanged, so both
        // writes were undone together.
        QCOMPARE(storedRows(f), before);
        QVERIFY(!c.orders.isEditing());
        QVERIFY(c.orders.findKey(QStringLiteral("007")));
        // The cursor is still on the same comanda and still reads Fechado as NAO, so the closing
        // can be tried again.
        QCOMPARE(c.orders.asDouble(QStringLiteral("Codigo")), code);
        QCOMPARE(c.orders.asString(QStringLiteral("Fechado")), QStringLiteral("NAO"));

        // once the store works again the same comanda closes
        f.exec(QStringLiteral("DROP TRIGGER fail_close"));
        ComandaClosing(c.orders).close(reais(50), QStringLiteral("DINHEIRO"), kDay, kTime,
                                       reais(47));
        // 7 shows the failed attempt left no stock change behind: product 1 was lowered by 3 only
        // once.
        QCOMPARE(
            f.value(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = 1")).toDouble(),
            7.0);
    }

    // Closing charges the comanda's items as stored, whatever total its
    // header holds or the panel showed: a total left behind by a crash, an
    // item added or removed by another terminal. When that is not the total
    // shown, nothing is written and the new total is given. An empty
    // comanda closes with a total of 0, not an empty one.
    void chargesTheItemsAsStored_data() {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QString>("sqlMeanwhile"); // another terminal, or a crash before
        QTest::addColumn<double>("shown");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("charged"); // -1: refused
        // Only read when the closing is refused; 0 otherwise.
        QTest::addColumn<double>("newTotal");
        QTest::newRow("as shown") << kLines << QString() << 47.0 << 50.0 << 47.0 << 0.0;
        QTest::newRow("paid exactly the total")
            << kLines << QString() << 47.0 << 47.0 << 47.0 << 0.0;
        QTest::newRow("stored total missing a line")
            << kLines << "UPDATE pedidos SET total = 23" << 47.0 << 50.0 << 47.0 << 0.0;
        QTest::newRow("the stale total shown")
            << kLines << "UPDATE pedidos SET total = 23" << 23.0 << 50.0 << -1.0 << 47.0;
        // The SQL relies on the comanda having code 1, the first in a fresh database; 47 + 54 =
        // 101, so even paying 110 is refused because 101 was not shown.
        QTest::newRow("a line added elsewhere")
            << kLines
            << "INSERT INTO prodpedidos (codigo, codproduto, quantidade, valortotal) "
               "VALUES (1, 1, 1, 54)"
            << 47.0 << 110.0 << -1.0 << 101.0;
        // Removing product 1's line takes away 15: 47 - 15 = 32.
        QTest::newRow("a line removed elsewhere")
            << kLines << "DELETE FROM prodpedidos WHERE codproduto = 1" << 47.0 << 50.0 << -1.0
            << 32.0;
        // A discount of 7 stored elsewhere lowers the items' 47 to 40.
        QTest::newRow("a discount typed elsewhere")
            << kLines << "UPDATE pedidos SET desconto = 7" << 47.0 << 50.0 << -1.0 << 40.0;
        // No lines and a NULL total: the closing charges 0, stored as 0.0 rather than left NULL.
        QTest::newRow("empty comanda closed with 0")
            << QList<Line>{} << "UPDATE pedidos SET total = NULL" << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void chargesTheItemsAsStored() {
        QFETCH(QList<Line>, lines);
        QFETCH(QString, sqlMeanwhile);
        QFETCH(double, shown);
        QFETCH(double, paid);
        QFETCH(double, charged);
        QFETCH(double, newTotal);
        testing::ServiceFixture f;
        seedProducts(f);
        Comanda c(f.db());
        const double code = c.open(lines);
        // Runs on the main connection after the comanda is open and before the closing, leaving
        // the state that the closing then meets.
        if (!sqlMeanwhile.isEmpty())
            f.exec(sqlMeanwhile);
        const QString before = storedRows(f);
        try {
            ComandaClosing(c.orders).close(reais(paid), QStringLiteral("DINHEIRO"), kDay, kTime,
                                           reais(shown));
            QVERIFY2(charged >= 0, "closed with another total than the one shown");
        } catch (const ComandaChangedError& e) {
            QVERIFY2(charged < 0, qPrintable(e.message()));
            QCOMPARE(e.newTotal(), reais(newTotal));
            QCOMPARE(storedRows(f), before);
            QVERIFY(!c.orders.isEditing());
            return;
        }
        const QString where = QStringLiteral(" FROM pedidos WHERE codigo = %1").arg(code);
        // quote(total) reads 47.0 only for a stored real 47; NULL would read NULL, and text would
        // come back in quotes.
        QCOMPARE(f.value(QStringLiteral("SELECT quote(total)") + where).toString(),
                 QString::number(charged, 'f', 1));
        // Change is the payment less what was charged, e.g. 50 - 47 = 3.
        QCOMPARE(f.value(QStringLiteral("SELECT troco") + where).toDouble(), paid - charged);
        QCOMPARE(f.value(QStringLiteral("SELECT fechado") + where).toString(),
                 QStringLiteral("SIM"));
    }

    void changedMessageInBrazilianForm() {
        // The new total is written in Brazilian form, with a dot for thousands and a comma before
        // the cents.
        QCOMPARE(ComandaChangedError(reais(101)).message(),
                 QStringLiteral("A comanda foi alterada em outro terminal. Novo total: R$ 101,00. "
                                "Confira o pagamento."));
        QCOMPARE(ComandaChangedError(reais(2345.5)).message(),
                 QStringLiteral("A comanda foi alterada em outro terminal. Novo total: R$ "
                                "2.345,50. Confira o pagamento."));
    }
};

QTEST_MAIN(TestComandaClosing)
#include "test_comanda_closing.moc"
