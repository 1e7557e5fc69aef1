// The telephone key: every way a Brazilian number is written or kept comes
// to one area code and subscriber's number, and which keys are one caller.
#include "delivery/phone_number.h"

#include <QtTest>

using velkora::delivery::PhoneNumber;

// Checks PhoneNumber as a key: fromText with an optional given area, the area() and subscriber()
// it yields, sameCaller between two keys, and areaCodeOf for the shop's setting.
class TestPhoneNumber : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the written text, the area written beside it, and the expected area and
    // subscriber. An empty expected area means none was found, and an empty subscriber means an
    // empty key.
    void keyOfAWrittenNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("areaGiven"); // the area of a local number
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("subscriber");
        // A null string for rows with no area beside the number.
        const QString none;
        // One mobile, every way it is said or kept.
        QTest::newRow("(85) 99876-5432") << "(85) 99876-5432" << none << "85"
                                         << "998765432";
        // Every row in this group reduces to the digits of the first row, 85998765432: eleven
        // digits, so the area is 85 and the subscriber is 998765432.
        QTest::newRow("85 9 9876 5432") << "85 9 9876 5432" << none << "85"
                                        << "998765432";
        // The +55 form gives thirteen digits, 5585998765432, and the leading 55 is dropped as the
        // country.
        QTest::newRow("+55 85 99876-5432") << "+55 85 99876-5432" << none << "85"
                                           << "998765432";
        // Twelve digits, 558598765432: after the country 55 and the area 85, the eight-digit
        // subscriber 98765432 starts with 9, so it gains a leading 9 and becomes 998765432.
        QTest::newRow("55 85 9876-5432") << "55 85 9876-5432" << none << "85"
                                         << "998765432";
        // The 0xx letters go, leaving 085998765432, and the leading trunk zero is dropped.
        QTest::newRow("0xx85 99876-5432") << "0xx85 99876-5432" << none << "85"
                                          << "998765432";
        QTest::newRow("085 99876-5432") << "085 99876-5432" << none << "85"
                                        << "998765432";
        // Fourteen digits, 02185998765432: the trunk 0 and the carrier 21 are both dropped before
        // the area.
        QTest::newRow("carrier: 0 21 85 99876-5432") << "0 21 85 99876-5432" << none << "85"
                                                     << "998765432";
        // The 00 goes along with the country code 55 that follows it.
        QTest::newRow("from abroad: 0055 85 99876 5432") << "0055 85 99876 5432" << none << "85"
                                                         << "998765432";
        QTest::newRow("dots") << "85.99876.5432" << none << "85"
                              << "998765432";
        // Ten digits, 8598765432: the eight-digit subscriber starts with 9, so it gains another 9.
        QTest::newRow("no ninth digit: (85) 9876-5432") << "(85) 9876-5432" << none << "85"
                                                        << "998765432";
        QTest::newRow("no ninth digit, +55") << "+55 (85) 8876-5432" << none << "85"
                                             << "988765432";
        // A subscriber starting with 6 also counts as a mobile, so 61234567 becomes 961234567.
        QTest::newRow("old mobile starting with 6") << "85 6123-4567" << none << "85"
                                                    << "961234567";
        // Area code 55 is an area, not the country, in ten or eleven digits.
        QTest::newRow("area 55") << "(55) 99876-5432" << none << "55"
                                 << "998765432";
        // Thirteen digits, so the first 55 is the country and the second 55 is the area.
        QTest::newRow("+55 55") << "+55 55 99876-5432" << none << "55"
                                << "998765432";
        // Landlines (2 to 5) never take a ninth digit.
        QTest::newRow("landline") << "(85) 3232-1234" << none << "85"
                                  << "32321234";
        // Once 55 is dropped, 32321234 stays eight digits because it starts with 3.
        QTest::newRow("landline +55") << "+55 85 3232-1234" << none << "85"
                                      << "32321234";
        // A subscriber starting with 5 is still a landline, so 55551234 gets no 9.
        QTest::newRow("landline 5") << "(11) 5555-1234" << none << "11"
                                    << "55551234";
        QTest::newRow("landline 0xx") << "(0xx11) 2222-1234" << none << "11"
                                      << "22221234";
        // Local numbers: the area given beside them, when it is an area.
        QTest::newRow("local mobile, no area") << "9876-5432" << none << ""
                                               << "998765432";
        // The text has no area of its own, so the given 85 becomes the area.
        QTest::newRow("local mobile, 9 digits") << "99876-5432"
                                                << "85"
                                                << "85"
                                                << "998765432";
        // The given area is read like a written one, so 085 loses its trunk zero.
        QTest::newRow("local, area 085") << "9876-5432"
                                         << "085"
                                         << "85"
                                         << "998765432";
        QTest::newRow("local, area (85)") << "3232-1234"
                                          << "(85)"
                                          << "85"
                                          << "32321234";
        // A given area of one digit is no area, but the subscriber is still kept.
        QTest::newRow("local, no area code given") << "3232-1234"
                                                   << "8"
                                                   << ""
                                                   << "32321234";
        QTest::newRow("local, letters for an area") << "3232-1234"
                                                    << "CE"
                                                    << ""
                                                    << "32321234";
        // The number's own 11 wins over the given 85.
        QTest::newRow("the area given does not override the number's") << "(11) 3232-1234"
                                                                       << "85"
                                                                       << "11"
                                                                       << "32321234";
        // Other lengths are kept whole, without an area.
        QTest::newRow("short") << "3232-12"
                               << "85"
                               << ""
                               << "323212";
        // Unlike the carrier row, these fourteen digits do not start with 0, so they stay whole
        // and get no area.
        QTest::newRow("fourteen digits") << "123 4567 8901 234" << none << ""
                                         << "12345678901234";
        // Nothing to compare.
        QTest::newRow("no digit") << "SEM TELEFONE"
                                  << "85"
                                  << ""
                                  << "";
        // Zeros alone count as no digits, so the key is empty and isEmpty() holds.
        QTest::newRow("zeros only") << "000-000"
                                    << "85"
                                    << ""
                                    << "";
        QTest::newRow("empty") << ""
                               << "85"
                               << ""
                               << "";
        // Only ASCII digits, and only the first 24 characters count.
        QTest::newRow("other scripts' digits are no digits")
            << QStringLiteral("(85) 3232-1234 ٣") << none << "85"
            << "32321234";
        // The two limit rows below share this fourteen-character landline.
        const QString landline = QStringLiteral("(85) 3232-1234"); // 14 characters
        // Fourteen characters plus ten spaces fill the 24 that are read, so the 9999 is never
        // seen. In the next row, one supplementary character (two UTF-16 units) plus 14 plus 8
        // spaces make 23 characters. Its final 9 is the 24th character, so it is read, and the row
        // expects 85 and 323212349.
        QTest::newRow("read up to 24 characters")
            << landline + QString(10, QLatin1Char(' ')) + QStringLiteral("9999") << none << "85"
            << "32321234";
        // The 24th character is the 25th UTF-16 unit.
        QTest::newRow("a character beyond the BMP counts once")
            << QStringLiteral("\U0001F4DE") + landline + QString(8, QLatin1Char(' ')) +
                   QStringLiteral("9")
            << none << "85"
            << "323212349";
    }
    // Besides area and subscriber, isEmpty() must be true exactly when the subscriber is empty.
    void keyOfAWrittenNumber() {
        QFETCH(QString, text);
        QFETCH(QString, areaGiven);
        QFETCH(QString, area);
        QFETCH(QString, subscriber);
        const PhoneNumber n = PhoneNumber::fromText(text, areaGiven);
        QCOMPARE(n.area(), area);
        QCOMPARE(n.subscriber(), subscriber);
        QCOMPARE(n.isEmpty(), subscriber.isEmpty());
    }

    // Which kept numbers are the caller's, with the shop's area code.
    void sameCaller_data() {
        // The typed number is read with the shop's area and the kept number with the customer's
        // own area field. Both are then compared under the shop's area.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("keptArea"); // the customer's DDD field
        QTest::addColumn<QString>("shopArea");
        QTest::addColumn<bool>("same");
        const QString none;
        // Both forms become area 85 and subscriber 998765432.
        QTest::newRow("every form of one mobile") << "+55 85 9876-5432"
                                                  << "(85) 99876-5432" << none << none << true;
        QTest::newRow("another area") << "(11) 99876-5432"
                                      << "(85) 99876-5432" << none << none << false;
        QTest::newRow("typed local, shop in 85") << "9876-5432"
                                                 << "(85) 99876-5432" << none << "85" << true;
        QTest::newRow("typed local, shop in 11") << "9876-5432"
                                                 << "(85) 99876-5432" << none << "11" << false;
        // With no area on the typed number and none for the shop, it matches the kept number
        // whatever that number's area is.
        QTest::newRow("typed local, shop's area unknown: any area")
            << "9876-5432"
            << "(11) 99876-5432" << none << none << true;
        QTest::newRow("kept local, shop in 85") << "(85) 99876-5432"
                                                << "9876-5432" << none << "85" << true;
        QTest::newRow("kept local, shop in 11") << "(85) 99876-5432"
                                                << "9876-5432" << none << "11" << false;
        QTest::newRow("kept local, shop's area unknown") << "(85) 99876-5432"
                                                         << "9876-5432" << none << none << true;
        // The kept number takes area 85 from its own 085 field, so it matches (85) even though the
        // shop is in 11.
        QTest::newRow("kept local with the customer's area") << "(85) 3232-1234"
                                                             << "3232-1234"
                                                             << "085"
                                                             << "11" << true;
        // The kept number's own field makes it area 21, and the shop's 85 does not replace that,
        // so it differs from (85).
        QTest::newRow("kept local with another area") << "(85) 3232-1234"
                                                      << "3232-1234"
                                                      << "21"
                                                      << "85" << false;
        // 93232-1234 is already nine digits and stays 932321234, while the landline stays
        // 32321234.
        QTest::newRow("landline is not the mobile with a 9")
            << "(85) 93232-1234"
            << "(85) 3232-1234" << none << none << false;
        QTest::newRow("other digits") << "(85) 3232-1235"
                                      << "(85) 3232-1234" << none << none << false;
        // Two empty keys are never one caller.
        QTest::newRow("no digit matches nothing") << "FONE"
                                                  << "FONE" << none << none << false;
    }
    // The same shopArea serves both as the typed number's given area and as the area passed to
    // sameCaller.
    void sameCaller() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, keptArea);
        QFETCH(QString, shopArea);
        QFETCH(bool, same);
        const PhoneNumber caller = PhoneNumber::fromText(typed, shopArea);
        QCOMPARE(caller.sameCaller(PhoneNumber::fromText(kept, keptArea), shopArea), same);
    }

    void shopAreaCode_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("area");
        QTest::newRow("two digits") << "85"
                                    << "85";
        QTest::newRow("trunk zero") << "085"
                                    << "85";
        QTest::newRow("blanks and brackets") << " (85) "
                                             << "85";
        QTest::newRow("empty") << ""
                               << "";
        // Neither one digit nor the ten digits of a whole number give an area.
        QTest::newRow("one digit") << "8"
                                   << "";
        QTest::newRow("a whole number") << "8532321234"
                                        << "";
    }
    void shopAreaCode() {
        QFETCH(QString, setting);
        QFETCH(QString, area);
        QCOMPARE(PhoneNumber::areaCodeOf(setting), area);
    }
};

QTEST_GUILESS_MAIN(TestPhoneNumber)
#include "test_phone_number.moc"
