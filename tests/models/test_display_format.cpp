/*
 * Checks how numbers, field values and edit masks are shown and read back in Brazilian form,
 * against fixed cases. Numbers are shown in money, quantity and general forms. Typed text is
 * parsed back, or refused with a DataError. Values of each field kind are turned to and from text,
 * and edit masks are converted to Qt input masks and then read back from a real QLineEdit. Most
 * checks pair a _data table of named rows with a slot that fetches one row at a time.
 */
#include "data/data_error.h"
#include "data/schema.h"
#include "models/display_format.h"
#include "models/edit_mask.h"
#include "numbers/brazilian_number.h"

#include <QLineEdit>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace velkora;
using namespace velkora::models;

// Numbers, dates and edit masks as the user sees and types them.
class TestDisplayFormat : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this once before any test slot, so the default locale set here holds for every
    // row below.
    void initTestCase() {
        // The machine's own locale must not leak into the Brazilian form.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Each row gives one value and its three expected texts. Money always has two decimals and
    // thousands points. Quantity drops trailing zeros but keeps the points. General has neither.
    // Example: 1234.5 gives 1.234,50, 1.234,5 and 1234,5.
    void showsNumbers_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("general");
        QTest::newRow("thousands") << 1234.5 << "1.234,50"
                                   << "1.234,5"
                                   << "1234,5";
        QTest::newRow("millions") << 1234567.891 << "1.234.567,89"
                                  << "1.234.567,891"
                                  << "1234567,891";
        QTest::newRow("whole") << 2.0 << "2,00"
                               << "2"
                               << "2";
        QTest::newRow("half pizza") << 0.5 << "0,50"
                                    << "0,5"
                                    << "0,5";
        QTest::newRow("third") << 0.33 << "0,33"
                               << "0,33"
                               << "0,33";
        QTest::newRow("negative") << -3.0 << "-3,00"
                                  << "-3"
                                  << "-3";
        // Negative zero must show no minus sign in any of the three forms.
        QTest::newRow("negative zero") << -0.0 << "0,00"
                                       << "0"
                                       << "0";
        // 0.125 shows as 0,13 in money, so the half cent rounds up there, while quantity and
        // general keep all three decimals.
        QTest::newRow("rounds half cents") << 0.125 << "0,13"
                                           << "0,125"
                                           << "0,125";
    }
    // The brazilian_number functions and display_format::number with the matching NumberForm must
    // give the same text for every row, so the two paths stay in step.
    void showsNumbers() {
        QFETCH(double, value);
        QFETCH(QString, money);
        QFETCH(QString, quantity);
        QFETCH(QString, general);
        QCOMPARE(numbers::brazilian_number::money(value), money);
        QCOMPARE(numbers::brazilian_number::quantity(value), quantity);
        QCOMPARE(numbers::brazilian_number::general(value), general);
        QCOMPARE(display_format::number(value, NumberForm::Money), money);
        QCOMPARE(display_format::number(value, NumberForm::Quantity), quantity);
        QCOMPARE(display_format::number(value, NumberForm::General), general);
    }

    // NaN and infinity give an empty QString rather than a number text.
    void notANumberShowsNothing() {
        QCOMPARE(numbers::brazilian_number::money(std::numeric_limits<double>::quiet_NaN()),
                 QString());
        QCOMPARE(numbers::brazilian_number::quantity(std::numeric_limits<double>::infinity()),
                 QString());
    }

    // Accepted typings: a comma marks decimals and points group thousands. Surrounding blanks, an
    // R$ prefix and a no-break space are skipped.
    void readsTypedNumbers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal comma") << "12,5" << 12.5;
        QTest::newRow("thousands point") << "1.234" << 1234.0;
        QTest::newRow("both") << "1.234,50" << 1234.5;
        QTest::newRow("millions") << "1.234.567,5" << 1234567.5;
        QTest::newRow("plain") << "1234" << 1234.0;
        QTest::newRow("blanks and currency") << "  R$ 3,99 " << 3.99;
        QTest::newRow("no-break space") << QStringLiteral("R$\u00a010,00") << 10.0;
        QTest::newRow("negative") << "-2,5" << -2.5;
        QTest::newRow("leading comma") << ",5" << 0.5;
        // The shown money form must parse back to the same double, so what the user sees can be
        // read again unchanged.
        QTest::newRow("shown form reads back")
            << numbers::brazilian_number::money(98765.43) << 98765.43;
    }
    void readsTypedNumbers() {
        QFETCH(QString, typed);
        QFETCH(double, value);
        const std::optional<double> read = numbers::brazilian_number::parse(typed);
        QVERIFY(read.has_value());
        QCOMPARE(*read, value);
    }

    // Empty, blank-only and currency-only text give an empty optional instead of throwing, unlike
    // the rows in refusesGarbage.
    void blankIsNoValue() {
        QVERIFY(!numbers::brazilian_number::parse(QString()).has_value());
        QVERIFY(!numbers::brazilian_number::parse(QStringLiteral("   ")).has_value());
        QVERIFY(!numbers::brazilian_number::parse(QStringLiteral("R$")).has_value());
    }

    // Each row must make parse throw. A point followed by fewer than three digits is not a
    // thousands group, so 12.5 and 1.23 are refused rather than read as decimals. The 400 nines
    // exceed the range of a double.
    void refusesGarbage_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letters") << "abc";
        QTest::newRow("decimal point") << "12.5";
        QTest::newRow("bad group") << "1.23";
        QTest::newRow("group after comma") << "1,234.5";
        QTest::newRow("two commas") << "1,2,3";
        QTest::newRow("sign only") << "-";
        QTest::newRow("comma only") << ",";
        QTest::newRow("trailing text") << "10 reais";
        QTest::newRow("exponent") << "1e5";
        QTest::newRow("too large") << QString(400, QLatin1Char('9'));
    }
    // If parse returns instead of throwing, QFAIL ends the row. The DataError text must mention
    // número, and the message is printed when it does not.
    void refusesGarbage() {
        QFETCH(QString, typed);
        try {
            numbers::brazilian_number::parse(typed);
            QFAIL("accepted");
        } catch (const data::DataError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("número")), qPrintable(e.message()));
        }
    }

    // Dates show day first with two-digit parts, times as hh:mm:ss, true as Sim, and a null
    // QVariant as empty text whatever the kind.
    void showsFieldValues_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        using K = data::FieldKind;
        QTest::newRow("number") << int(K::Float) << QVariant(1234.5) << "1234,5";
        QTest::newRow("code") << int(K::Integer) << QVariant(1234) << "1234";
        QTest::newRow("date") << int(K::Date) << QVariant(QDate(2024, 3, 5)) << "05/03/2024";
        QTest::newRow("time") << int(K::Time) << QVariant(QTime(9, 5, 7)) << "09:05:07";
        QTest::newRow("truth") << int(K::Boolean) << QVariant(true) << "Sim";
        QTest::newRow("text") << int(K::Text) << QVariant(QStringLiteral("MESA")) << "MESA";
        QTest::newRow("empty number") << int(K::Float) << QVariant() << "";
    }
    void showsFieldValues() {
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        // No expected text here is longer than the width of 10, so the width never cuts a value in
        // these rows.
        const data::FieldDef field{QStringLiteral("X"), data::FieldKind(kind), 10};
        QCOMPARE(display_format::text(field, value), shown);
    }

    // fromText parses by field kind. Money-style text gives a double for Float, and empty text
    // gives a null QVariant. Single-digit day and month are accepted for Date. Text is cut to the
    // width of 3, so 0071 becomes 007. An impossible date and year-first order both throw
    // DataError.
    void readsTypedFieldValues() {
        const data::FieldDef total{QStringLiteral("Total"), data::FieldKind::Float};
        const data::FieldDef day{QStringLiteral("Data"), data::FieldKind::Date};
        const data::FieldDef mesa{QStringLiteral("Mesa"), data::FieldKind::Text, 3};
        QCOMPARE(display_format::fromText(total, QStringLiteral("1.234,50")), QVariant(1234.5));
        QCOMPARE(display_format::fromText(total, QString()), QVariant());
        QCOMPARE(display_format::fromText(day, QStringLiteral("5/3/2024")),
                 QVariant(QDate(2024, 3, 5)));
        QCOMPARE(display_format::fromText(mesa, QStringLiteral("0071")), QVariant("007"));
        QVERIFY_THROWS_EXCEPTION(data::DataError,
                                 display_format::fromText(day, QStringLiteral("31/02/2024")));
        QVERIFY_THROWS_EXCEPTION(data::DataError,
                                 display_format::fromText(day, QStringLiteral("2024-03-05")));
    }

    // Each row gives an edit mask, the Qt input mask it must convert to, the keys typed and the
    // value read back. In conversion 9 and 0 swap places, L becomes A and a becomes n. The ;1 or
    // ;0 part decides whether literals such as ( ) - stay in the value, as the two phone rows
    // show.
    void convertsEditMasks_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("inputMask");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::newRow("date") << "!99/99/0000;1;_"
                              << "00/00/9999;_"
                              << "15032024"
                              << "15/03/2024";
        QTest::newRow("phone keeps literals") << "!\\(99\\)0000-0000;1;_"
                                              << "\\(00\\)9999-9999;_"
                                              << "1133334444"
                                              << "(11)3333-4444";
        QTest::newRow("phone digits only") << "!\\(99\\)0000-0000;0;_"
                                           << "\\(00\\)9999-9999;_"
                                           << "1133334444"
                                           << "1133334444";
        QTest::newRow("upper case letters") << ">LLL-0000;1;_"
                                            << ">AAA-9999;_"
                                            << "abc1234"
                                            << "ABC-1234";
        QTest::newRow("letters or digits") << "aaa;0;_"
                                           << "nnn;_"
                                           << "x1"
                                           << "x1";
        QTest::newRow("blank stays empty") << "!99/99/0000;1;_"
                                           << "00/00/9999;_"
                                           << ""
                                           << "";
    }
    void convertsEditMasks() {
        QFETCH(QString, mask);
        QFETCH(QString, inputMask);
        QFETCH(QString, typed);
        QFETCH(QString, value);
        const EditMask m(mask);
        QCOMPARE(m.inputMask(), inputMask);
        // Typed into a real line edit under the converted mask.
        QLineEdit edit;
        // The cursor goes back to 0 after the mask is set, so typing fills the mask from its first
        // position.
        edit.setInputMask(m.inputMask());
        edit.setCursorPosition(0);
        QTest::keyClicks(&edit, typed);
        // valueOf takes the display text with its blank markers. isBlank must be true exactly when
        // nothing was typed.
        QCOMPARE(m.valueOf(edit.displayText()), value);
        QCOMPARE(m.isBlank(edit.displayText()), typed.isEmpty());
    }

    // Unfilled optional digits show as _ and valueOf drops them, so 5_/3_/2024 reads as 5/3/2024.
    // A single filled position makes the text no longer blank.
    void optionalDigitsMayStayBlank() {
        const EditMask m(QStringLiteral("!99/99/0000;1;_"));
        QCOMPARE(m.valueOf(QStringLiteral("5_/3_/2024")), QStringLiteral("5/3/2024"));
        QVERIFY(m.isBlank(QStringLiteral("__/__/____")));
        QVERIFY(!m.isBlank(QStringLiteral("__/__/2___")));
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDisplayFormat)
#include "test_display_format.moc"
