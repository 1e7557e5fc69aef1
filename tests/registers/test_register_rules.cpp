/*
 * Checks the register rules directly, without opening a window: the code proposed for a new
 * record, the sale price from cost and margin, the telephone-in-use check, and Portuguese name
 * order. Each test builds its own RegisterFixture, so the cases share no data.
 */
#include "data/dataset.h"
#include "register_fixture.h"
#include "registers/portuguese_order.h"
#include "registers/register_rules.h"

#include <QtTest>

using namespace velkora;
using namespace velkora::registers;

class TestRegisterRules : public QObject {
    Q_OBJECT

private slots:
    // The proposal starts at the record count + 1. For {1, 2, 5} the count of 3 gives 4 and the
    // gap at 3 is left unused, and for {4, 5} it gives 3. For products {1, 2, 3, 5} the start at 5
    // is taken, so the result is 6. Employees {3, 4, 5} start at 4, step past the taken 4 and 5
    // and reach 6. In both cases the cursor is left on the last taken code, 5.
    void proposesTheFirstFreeCodeFromTheCount_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<double>("proposed");
        QTest::addColumn<int>("standsOn"); // code of the current row afterwards, 0: none moved to
        QTest::newRow("empty register") << "clientes.DB" << QList<int>{} << 1.0 << 0;
        QTest::newRow("1,2,3") << "clientes.DB" << QList<int>{1, 2, 3} << 4.0 << 0;
        QTest::newRow("1,2,5 leaves the gap at 3")
            << "grupos.db" << QList<int>{1, 2, 5} << 4.0 << 0;
        QTest::newRow("4,5 from count 2") << "fornecedores.DB" << QList<int>{4, 5} << 3.0 << 0;
        QTest::newRow("products 1-3 and 5 skip 5")
            << "produtos.DB" << QList<int>{1, 2, 3, 5} << 6.0 << 5;
        QTest::newRow("employees skip a run")
            << "funcionarios.DB" << QList<int>{3, 4, 5} << 6.0 << 5;
    }
    void proposesTheFirstFreeCodeFromTheCount() {
        QFETCH(QString, table);
        QFETCH(QList<int>, codes);
        QFETCH(double, proposed);
        QFETCH(int, standsOn);
        testing::RegisterFixture fixture;
        data::Dataset records(table, fixture.db());
        // Only the code column is filled, under the lowercase name of the table's first
        // primary-key field.
        fixture.addCodes(records.table().sqlName, codes,
                         records.table().primaryKey.first().toLower());
        records.open();
        records.first();
        const QString key = records.table().primaryKey.first();
        // The current key is captured before the call so that the test can check the cursor did
        // not move when no taken code had to be skipped.
        const QVariant before = records.isEmpty() ? QVariant() : records.value(key);
        QCOMPARE(proposeCode(records), proposed);
        // proposeCode must leave the dataset with no index name set.
        QVERIFY(records.indexName().isEmpty());
        if (standsOn > 0)
            QCOMPARE(records.asInt(key), standsOn);
        else if (before.isValid())
            QCOMPARE(records.value(key), before);
    }

    // 10 at -10% gives 10 × 0.9 = 9. An empty cost gives 0, and an empty margin leaves the cost
    // unchanged (7.5).
    void salePriceFromCostAndMargin_data() {
        QTest::addColumn<QVariant>("cost");
        QTest::addColumn<QVariant>("margin");
        QTest::addColumn<double>("price");
        QTest::newRow("10 at 50%") << QVariant(10.0) << QVariant(50.0) << 15.0;
        QTest::newRow("3,33 at 33% unrounded") << QVariant(3.33) << QVariant(33.0) << 4.4289;
        QTest::newRow("empty cost") << QVariant() << QVariant(40.0) << 0.0;
        QTest::newRow("empty margin") << QVariant(7.5) << QVariant() << 7.5;
        QTest::newRow("negative margin") << QVariant(10.0) << QVariant(-10.0) << 9.0;
    }
    void salePriceFromCostAndMargin() {
        QFETCH(QVariant, cost);
        QFETCH(QVariant, margin);
        QFETCH(double, price);
        // An invalid QVariant stands for an empty field and becomes std::nullopt.
        auto opt = [](const QVariant& v) {
            return v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt;
        };
        const double got = salePrice(opt(cost), opt(margin));
        // On a failure the result is printed with 17 significant digits, so the exact value can be
        // seen.
        QVERIFY2(qAbs(got - price) < 1e-12, qPrintable(QString::number(got, 'g', 17)));
    }

    // Only an exact telephone matches. "3333-111" is a prefix of a stored number and does not
    // count.
    void telephoneTakenByAnotherCustomer() {
        testing::RegisterFixture fixture;
        fixture.add(QStringLiteral("clientes"),
                    {{"codigo", 1}, {"nome", "ANA"}, {"fone", "3333-1111"}});
        data::Dataset byTelephone(QStringLiteral("clientes.DB"), fixture.db());
        byTelephone.open();
        QVERIFY(isTelephoneTaken(byTelephone, QStringLiteral("3333-1111")));
        QVERIFY(!isTelephoneTaken(byTelephone, QStringLiteral("3333-111")));
        QVERIFY(!isTelephoneTaken(byTelephone, QStringLiteral("3333-2222")));
        // A customer added by another cursor since is seen.
        fixture.add(QStringLiteral("clientes"),
                    {{"codigo", 2}, {"nome", "BIA"}, {"fone", "3333-2222"}});
        // The dataset was opened before this customer was added by another cursor, so the check
        // must read current rows rather than what the dataset loaded at open.
        QVERIFY(isTelephoneTaken(byTelephone, QStringLiteral("3333-2222")));
    }

    // Case and accents are ignored first, so açaí sorts as ACAI and comes before AGUA. Only on a
    // full tie does the unaccented AGUA precede ÁGUA, and ÉCLAIR sorts with E, before ESFIHA.
    void namesSortAsABrazilianReaderExpects() {
        QStringList names{QStringLiteral("ZEBU"),   QStringLiteral("ÁGUA"),
                          QStringLiteral("AGUA"),   QStringLiteral("ÉCLAIR"),
                          QStringLiteral("ESFIHA"), QStringLiteral("açaí"),
                          QStringLiteral("BAURU")};
        portuguese_order::sort(names);
        QCOMPARE(names, (QStringList{QStringLiteral("açaí"), QStringLiteral("AGUA"),
                                     QStringLiteral("ÁGUA"), QStringLiteral("BAURU"),
                                     QStringLiteral("ÉCLAIR"), QStringLiteral("ESFIHA"),
                                     QStringLiteral("ZEBU")}));
    }
};

QTEST_GUILESS_MAIN(TestRegisterRules)
#include "test_register_rules.moc"
