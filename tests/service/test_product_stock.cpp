// The stock an order takes when it is closed (a comanda) or confirmed (a
// delivery), on an SQLite file or, built with VELKORA_SERVICE_ON_POSTGRES, on
// the PostgreSQL test server (skipped without one): the two engines keep
// truth values and empty values differently.
#include "../data/test_server.h"
#include "data/database.h"
#include "service/product_stock.h"
#include "service_fixture.h"
#include "support/statement_counter.h"

#include <QtTest>
#include <memory>
#include <optional>

using namespace velkora;

namespace {

struct Line {
    int product;
    std::optional<double> quantity; // empty: no quantity stored
};

// Each product's stock after the order, in product order; empty: no stock stored.
using Stocks = QList<std::optional<double>>;

constexpr double kOrder = 1;
constexpr double kOtherOrder = 2;

} // namespace

Q_DECLARE_METATYPE(QList<Line>)
Q_DECLARE_METATYPE(Stocks)

class TestProductStock : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::ServiceFixture> m_fx;

    void addLine(double order, int product, const std::optional<double>& quantity) {
        m_fx->exec(QStringLiteral("INSERT INTO prodpedidos (codigo, codproduto, nomeproduto, "
                                  "quantidade, valor, valortotal) "
                                  "VALUES (%1, %2, 'PRODUTO %2', %3, 1, 1)")
                       .arg(order)
                       .arg(product)
                       .arg(quantity ? QString::number(*quantity) : QStringLiteral("NULL")));
    }
    Stocks stocks() {
        QSqlQuery q(m_fx->db().sql());
        [&] { QVERIFY(q.exec(QStringLiteral("SELECT estoque FROM produtos ORDER BY codigo"))); }();
        Stocks out;
        while (q.next())
            out.append(q.isNull(0) ? std::nullopt : std::optional<double>(q.value(0).toDouble()));
        return out;
    }
    void compareStocks(const Stocks& actual, const Stocks& expected) {
        QCOMPARE(actual.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QByteArray product = QByteArray::number(i + 1);
            QVERIFY2(actual.at(i).has_value() == expected.at(i).has_value(), product.constData());
            if (expected.at(i))
                QVERIFY2(qFuzzyCompare(*actual.at(i), *expected.at(i)),
                         QByteArray(product + ": " + QByteArray::number(*actual.at(i)) +
                                    " instead of " + QByteArray::number(*expected.at(i)))
                             .constData());
        }
    }
    void lowerInTransaction(double order) {
        m_fx->db().writeTransaction([&] { service::lowerStock(m_fx->db(), order); });
    }

private slots:
    void init() {
#ifdef VELKORA_SERVICE_ON_POSTGRES
        if (!data::test::serverConfig())
            QSKIP("VELKORA_TEST_PG names no PostgreSQL server");
        const QString error = data::test::emptyServer();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_fx = std::make_unique<testing::ServiceFixture>(data::test::serverConfig());
#else
        m_fx = std::make_unique<testing::ServiceFixture>();
#endif
        // 1: a drink; 2 and 3: pizza flavours; 4: stock not controlled;
        // 5: controlled, no stock typed; 6: control never set.
        m_fx->exec(QStringLiteral(
            "INSERT INTO produtos (codigo, produto, estoque, controlaestoque) VALUES "
            "(1, 'REFRIGERANTE', 10, TRUE), (2, 'PIZZA CALABRESA', 5, TRUE), "
            "(3, 'PIZZA MUSSARELA', 5, TRUE), (4, 'AGUA', 8, FALSE), "
            "(5, 'SUCO', NULL, TRUE), (6, 'CAFE', 7, NULL)"));
        // Another order of the same products, never counted.
        addLine(kOtherOrder, 1, 100);
        addLine(kOtherOrder, 2, 100);
        addLine(kOtherOrder, 5, 100);
    }
    void cleanup() {
        m_fx.reset();
    }

    // Each line's quantity comes off its product's stock where the product
    // controls its stock; every other product, and the other order's
    // lines, are left alone.
    void lowersTheControlledProducts_data() {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<Stocks>("after");
        const std::optional<double> none;
        QTest::newRow("one line") << QList<Line>{{1, 3}} << Stocks{7, 5, 5, 8, none, 7};
        QTest::newRow("half pizza, two flavours")
            << QList<Line>{{2, 0.5}, {3, 0.5}} << Stocks{10, 4.5, 4.5, 8, none, 7};
        QTest::newRow("thirds of a pizza")
            << QList<Line>{{1, 0.33}, {2, 0.33}, {3, 0.34}} << Stocks{9.67, 4.67, 4.66, 8, none, 7};
        QTest::newRow("quarters, three of one flavour")
            << QList<Line>{{2, 0.25}, {3, 0.25}, {2, 0.25}, {2, 0.25}}
            << Stocks{10, 4.25, 4.75, 8, none, 7};
        QTest::newRow("several lines of one product")
            << QList<Line>{{1, 1}, {2, 2}, {1, 2}, {1, 0.5}} << Stocks{6.5, 3, 5, 8, none, 7};
        QTest::newRow("stock not controlled, or never set")
            << QList<Line>{{4, 2}, {6, 1}, {1, 1}} << Stocks{9, 5, 5, 8, none, 7};
        QTest::newRow("no stock typed counts as 0")
            << QList<Line>{{5, 2}} << Stocks{10, 5, 5, 8, -2, 7};
        QTest::newRow("below zero") << QList<Line>{{1, 12}} << Stocks{-2, 5, 5, 8, none, 7};
        QTest::newRow("product no longer registered")
            << QList<Line>{{99, 1}, {1, 1}, {0, 1}} << Stocks{9, 5, 5, 8, none, 7};
        QTest::newRow("no quantity takes nothing")
            << QList<Line>{{1, none}, {5, none}} << Stocks{10, 5, 5, 8, 0, 7};
        QTest::newRow("no lines") << QList<Line>{} << Stocks{10, 5, 5, 8, none, 7};
    }
    void lowersTheControlledProducts() {
        QFETCH(QList<Line>, lines);
        QFETCH(Stocks, after);
        for (const Line& l : lines)
            addLine(kOrder, l.product, l.quantity);
        lowerInTransaction(kOrder);
        compareStocks(stocks(), after);
    }

    // Lowered inside the caller's transaction: rolled back with it.
    void rolledBackWithTheCaller() {
        addLine(kOrder, 1, 3);
        addLine(kOrder, 2, 0.5);
        const Stocks before = stocks();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_fx->db().writeTransaction([&] {
            service::lowerStock(m_fx->db(), kOrder);
            QCOMPARE(stocks().at(0).value_or(-1), 7.0); // seen inside
            throw std::runtime_error("the order's header could not be written");
        }));
        compareStocks(stocks(), before);
    }

    // However many lines an order has, its stock is one fixed set of
    // statements, not a round trip per line.
    void statementsDoNotGrowWithTheLines() {
        for (int p = 10; p < 30; ++p)
            m_fx->exec(QStringLiteral("INSERT INTO produtos (codigo, produto, estoque, "
                                      "controlaestoque) VALUES (%1, 'PRODUTO %1', 50, TRUE)")
                           .arg(p));
        constexpr double kOneLine = 3;
        constexpr double kTwentyLines = 4;
        addLine(kOneLine, 10, 1);
        for (int p = 10; p < 30; ++p)
            addLine(kTwentyLines, p, 2);
        lowerInTransaction(kOtherOrder); // statements prepared on the connection

        const auto counted = [&](double order) {
            testing::StatementCounter counter(m_fx->db());
            lowerInTransaction(order);
            return counter.count();
        };
        const int oneLine = counted(kOneLine);
        const int twentyLines = counted(kTwentyLines);
        QCOMPARE(twentyLines, oneLine);
        const auto stockOf = [&](int product) {
            return m_fx
                ->value(
                    QStringLiteral("SELECT estoque FROM produtos WHERE codigo = %1").arg(product))
                .toDouble();
        };
        QCOMPARE(stockOf(10), 47.0);
        QCOMPARE(stockOf(29), 48.0);
    }
};

QTEST_GUILESS_MAIN(TestProductStock)
#include "test_product_stock.moc"
