/*
 * Checks the money type with Qt Test tables: each *_data slot fills rows, and the slot of the same
 * name runs once per row, fetching columns by name. Parsing Brazilian-formatted text, converting
 * from doubles, formatting back to text, exact addition and subtraction, and scaling or splitting
 * amounts are each compared with cents worked out by hand. The text slot ties three paths
 * together, so the Money formatter, the shared number formatter and the parser must agree on every
 * row. Rows that sit exactly on half a cent pin the rule that halves round away from zero.
 */
#include "data/data_error.h"
#include "numbers/brazilian_number.h"
#include "numbers/money.h"

#include <QtTest>
#include <limits>

using velkora::numbers::Money;
namespace brazilian_number = velkora::numbers::brazilian_number;

namespace QTest {
// Lets QCOMPARE print a Money as its cents when a comparison fails; the string comes from qstrdup
// because Qt Test releases it with delete[].
template <> char* toString(const Money& money) {
    return qstrdup(qPrintable(QStringLiteral("%1 cents").arg(money.cents())));
}
} // namespace QTest

namespace {
// Marks a row whose text must parse to no value. No parsable text can yield this count, because
// text too large is refused by throwing.
constexpr qint64 kNoAmount = std::numeric_limits<qint64>::min();
}

class TestMoney : public QObject {
    Q_OBJECT

private slots:
    // Typed text: the Brazilian form, read digit by digit, halves away
    // from zero.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("thousands and cents") << "1.234,56" << qint64(123456);
        QTest::newRow("currency sign") << "R$ 2,00" << qint64(200);
        QTest::newRow("currency sign, no space") << "R$2" << qint64(200);
        QTest::newRow("blanks and sign") << "  -3 " << qint64(-300);
        QTest::newRow("one decimal") << "12,5" << qint64(1250);
        QTest::newRow("comma only") << ",5" << qint64(50);
        // 0,005 is exactly half a cent, so it rounds away from zero to 1 and its negative to -1,
        // while 0,0049 is under the half and drops to 0.
        QTest::newRow("half a cent up") << "0,005" << qint64(1);
        QTest::newRow("half a cent, negative") << "-0,005" << qint64(-1);
        QTest::newRow("below half a cent") << "0,0049" << qint64(0);
        // the nearest double of 2,675 is below the half: read from the text
        QTest::newRow("half that a double misses") << "2,675" << qint64(268);
        // Two dot groups give 1000000 reais plus 1 cent, which is 100000001 cents.
        QTest::newRow("millions") << "1.000.000,01" << qint64(100000001);
        QTest::newRow("blank") << "   " << kNoAmount;
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        const std::optional<Money> m = Money::parse(text);
        // has_value must match whether the row expects an amount, so both cases fail here: blank
        // text that parses to zero, and a number that comes back empty.
        QCOMPARE(m.has_value(), cents != kNoAmount);
        if (m)
            QCOMPARE(m->cents(), cents);
    }

    void parseRefusesGarbage_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("letters") << "doze";
        // In this form the dot only groups thousands, so "12.5" is refused rather than read as
        // twelve and a half, and a two-digit group after a dot ("1.23") is refused as bad
        // grouping.
        QTest::newRow("decimal point") << "12.5";
        QTest::newRow("two commas") << "1,2,3";
        QTest::newRow("bad grouping") << "1.23";
        QTest::newRow("sign alone") << "-";
        // Its cents, about 1.2e17, would still fit in a qint64, so this refusal comes from a limit
        // in parse itself.
        QTest::newRow("too large") << "1234567890123456,00";
    }
    void parseRefusesGarbage() {
        QFETCH(QString, text);
        try {
            // Reaching the next line means parse returned instead of throwing; an exception other
            // than DataError is not caught here.
            Money::parse(text);
            QFAIL("accepted");
        } catch (const velkora::data::DataError& e) {
            // Passes only if the message contains a double-quote character; the message is printed
            // when it does not.
            QVERIFY2(e.message().contains(QLatin1Char('"')), qPrintable(e.message()));
        }
    }

    // Stored doubles: to the nearest cent, halves away from zero.
    void fromDouble_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("whole") << 47.0 << qint64(4700);
        QTest::newRow("cents") << 12.35 << qint64(1235);
        // 0.125 is exact in binary, so 12.5 cents is a true half and rounds to 13, and -0.125 to
        // -13.
        QTest::newRow("half up") << 0.125 << qint64(13);
        QTest::newRow("half, negative") << -0.125 << qint64(-13);
        QTest::newRow("negative") << -7.65 << qint64(-765);
        // 0.1 + 0.2 is slightly above 0.3 as a double yet must land on 30 cents; 10/3 gives
        // 333.33… cents, which rounds to 333.
        QTest::newRow("sum of tenths") << (0.1 + 0.2) << qint64(30);
        QTest::newRow("a third") << (10.0 / 3) << qint64(333);
        // Negative zero and NaN must both come out as zero cents.
        QTest::newRow("negative zero") << -0.0 << qint64(0);
        QTest::newRow("not a number") << qQNaN() << qint64(0);
    }
    void fromDouble() {
        QFETCH(double, amount);
        QFETCH(qint64, cents);
        QCOMPARE(Money::fromDouble(amount).cents(), cents);
    }

    // Text out, and the same text as every other money box shows.
    void text_data() {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0,00";
        QTest::newRow("cents") << qint64(5) << "0,05";
        QTest::newRow("negative cents") << qint64(-5) << "-0,05";
        QTest::newRow("thousands") << qint64(123456) << "1.234,56";
        QTest::newRow("negative") << qint64(-300) << "-3,00";
        QTest::newRow("millions") << qint64(100000000) << "1.000.000,00";
    }
    void text() {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        const Money m = Money::fromCents(cents);
        QCOMPARE(m.text(), text);
        // The same cents, passed through a double to the shared formatter, must print identically,
        // and parsing that text must return the original Money.
        QCOMPARE(brazilian_number::money(m.toDouble()), text);
        QCOMPARE(Money::parse(text), std::optional<Money>(m));
    }

    // Sums that double arithmetic gets wrong come out exact.
    void sums() {
        Money tenTimes;
        double tenTimesDouble = 0;
        for (int i = 0; i < 10; ++i) {
            tenTimes += Money::fromDouble(0.1);
            tenTimesDouble += 0.1;
        }
        // Confirms that the double sum really drifts, so the exact 100 cents that follows is a
        // real contrast.
        QVERIFY(tenTimesDouble != 1.0);
        QCOMPARE(tenTimes, Money::fromCents(100));
        QCOMPARE(Money::fromDouble(0.1) + Money::fromDouble(0.2), Money::fromDouble(0.3));
        QVERIFY(1.1 + 2.2 != 3.3);
        QCOMPARE(Money::fromDouble(1.1) + Money::fromDouble(2.2), Money::fromDouble(3.3));
        // 4700 minus 4699 cents leaves exactly 1 cent.
        QCOMPARE(Money::fromDouble(47) - Money::fromDouble(46.99), Money::fromCents(1));
        QCOMPARE(-Money::fromCents(5), Money::fromCents(-5));
        QVERIFY(Money::fromDouble(46.99) < Money::fromDouble(47));
        // 330 - 110 = 220 cents, printed with a comma and two decimals.
        QCOMPARE((Money::fromDouble(3.3) - Money::fromDouble(1.1)).text(), QStringLiteral("2,20"));
    }

    // Quantities, fractions and shares: rounded once, halves away from zero.
    void timesAndShares_data() {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<double>("factor"); // 0: divided by parts
        QTest::addColumn<int>("parts");
        QTest::addColumn<qint64>("result");
        // 1999 × 0.33 = 659.67 cents, rounded once to 660.
        QTest::newRow("third of a pizza") << qint64(1999) << 0.33 << 0 << qint64(660);
        QTest::newRow("three units") << qint64(10) << 3.0 << 0 << qint64(30);
        // 5 × 0.5 = 2.5 cents, a half, so 3; for -5 the result is -3.
        QTest::newRow("half, half cent up") << qint64(5) << 0.5 << 0 << qint64(3);
        QTest::newRow("half, negative") << qint64(-5) << 0.5 << 0 << qint64(-3);
        // Rows like this divide: 1000/3 = 333.33 gives 333, 2000/3 = 666.67 gives 667, and 4/3
        // gives 1.
        QTest::newRow("ten in three") << qint64(1000) << 0.0 << 3 << qint64(333);
        QTest::newRow("twenty in three") << qint64(2000) << 0.0 << 3 << qint64(667);
        // 5/2 = 2.5 cents rounds away from zero to 3, so two such shares add up to 6 cents, not 5.
        QTest::newRow("five cents in two") << qint64(5) << 0.0 << 2 << qint64(3);
        QTest::newRow("minus five cents in two") << qint64(-5) << 0.0 << 2 << qint64(-3);
        QTest::newRow("four cents in three") << qint64(4) << 0.0 << 3 << qint64(1);
        QTest::newRow("halves") << qint64(6600) << 0.0 << 2 << qint64(3300);
    }
    void timesAndShares() {
        QFETCH(qint64, cents);
        QFETCH(double, factor);
        QFETCH(int, parts);
        QFETCH(qint64, result);
        const Money m = Money::fromCents(cents);
        // A zero parts column selects times(factor); in division rows the factor 0.0 is only a
        // filler.
        QCOMPARE((parts ? m.dividedBy(parts) : m.times(factor)).cents(), result);
    }
};

// Builds main around a QCoreApplication, since these tests need no widgets.
QTEST_GUILESS_MAIN(TestMoney)
#include "test_money.moc"
