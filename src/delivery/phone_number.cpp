/*
 * Normalises a typed or stored Brazilian telephone number into an area code and a subscriber key,
 * and compares two keys allowing for a missing area. fromText applies the length rules to the
 * significant digits. areaCodeOf turns a DDD setting into two digits. matchingAreas lists the
 * areas a kept number may carry, and sameCaller combines that list with the subscriber check.
 */
#include "delivery/phone_number.h"

namespace velkora::delivery {

namespace {

// The ASCII digits of the first `characters` characters (code points, as
// the database counts them), without leading zeros.
QString significantDigits(QStringView text, int characters) {
    QString digits;
    qsizetype at = 0;
    // Counting stops at `characters` characters even when more digits follow; for example "0xx85
    // 99876-5432" yields "085998765432", and the leading zero then goes, giving "85998765432".
    for (int read = 0; read < characters && at < text.size(); ++read) {
        const QChar c = text.at(at);
        // A surrogate pair is one character.
        at +=
            c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits.at(zeros) == QLatin1Char('0'))
        ++zeros;
    return digits.mid(zeros);
}

// The customer's DDD field is read as far as its own width in the database.
constexpr int kAreaCharacters = 8;

} // namespace

PhoneNumber PhoneNumber::fromText(QStringView text, QStringView areaCode) {
    PhoneNumber n;
    QString digits = significantDigits(text, kReadCharacters);
    if (digits.size() == 12 || digits.size() == 13)
        digits.remove(0, 2);
    // Eleven digits such as "11987654321" give area "11" and subscriber "987654321"; a nine-digit
    // "987654321" with areaCode "(011)" gets area "11" from areaCodeOf.
    if (digits.size() == 10 || digits.size() == 11) {
        n.m_area = digits.left(2);
        digits.remove(0, 2);
    } else if (digits.size() == 8 || digits.size() == 9) {
        n.m_area = areaCodeOf(areaCode);
    }
    if (digits.size() == 8 && digits.at(0) >= QLatin1Char('6'))
        digits.prepend(QLatin1Char('9'));
    n.m_subscriber = digits;
    if (n.m_subscriber.isEmpty())
        n.m_area.clear();
    return n;
}

QString PhoneNumber::areaCodeOf(QStringView setting) {
    const QString digits = significantDigits(setting, kAreaCharacters);
    // "085" and "(85)" both give "85"; "8" or "1234" give "", so a local number is left without an
    // area.
    return digits.size() == 2 ? digits : QString();
}

std::optional<QStringList> PhoneNumber::matchingAreas(const QString& localArea) const {
    // A number without an area has no list, which sameCaller takes to mean that a kept number in
    // any area matches.
    if (m_area.isEmpty())
        return std::nullopt;
    // With this number in "85" and the shop in "85" or unknown, a kept number with no area also
    // counts, since it is taken to be local; with the shop in "11", only "85" does.
    if (localArea.isEmpty() || localArea == m_area)
        return QStringList{m_area, QString()};
    return QStringList{m_area};
}

bool PhoneNumber::sameCaller(const PhoneNumber& kept, const QString& localArea) const {
    if (isEmpty() || m_subscriber != kept.m_subscriber)
        return false;
    const std::optional<QStringList> areas = matchingAreas(localArea);
    return !areas || areas->contains(kept.m_area);
}

} // namespace velkora::delivery
