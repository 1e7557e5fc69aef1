#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace velkora::delivery {

// A Brazilian telephone number as the look-up compares it: digits only,
// split into an area code (DDD, two digits, empty when the number has none)
// and the subscriber's number, so that every way of writing one number gives
// the same key:
//
//   "(85) 99876-5432", "85 9 9876 5432", "+55 85 99876-5432",
//   "0xx85 99876-5432", "085 99876-5432", "0 21 85 99876-5432"
//        → area "85", subscriber "998765432"
//   "(85) 9876-5432" (a mobile written before its ninth digit)
//        → area "85", subscriber "998765432"
//   "9876-5432" → no area, subscriber "998765432"
//   "(85) 3232-1234" (a landline: eight digits from 2 to 5) → "85", "32321234"
//
// The rule, on the ASCII digits of the first kReadCharacters characters:
//  1. leading zeros go (the trunk prefix 0, "0xx", the international 00);
//  2. twelve or thirteen digits lose their first two (the country code 55,
//     or the carrier's code after the trunk prefix);
//  3. ten or eleven digits: the first two are the area code; eight or nine
//     digits are a local number, whose area is the one given beside it (the
//     customer's DDD field, or the shop's own area code for a typed number),
//     when that is two digits once its leading zeros go; any other length is
//     kept whole, without an area;
//  4. an eight-digit number starting with 6 to 9 is a mobile without its
//     ninth digit, which is put in front.
//
// The database keeps the same key for every customer (data::PhoneKeys, in
// SQL); a test holds the two equal.
class PhoneNumber {
public:
    static constexpr int kReadCharacters = 24;

    PhoneNumber() = default;
    // areaCode: the area of a local number (step 3), in any form ("85",
    // "085", "(85)"); ignored unless it comes to two digits.
    static PhoneNumber fromText(QStringView text, QStringView areaCode = {});

    QString area() const { return m_area; }
    QString subscriber() const { return m_subscriber; }
    // No digit at all: matches nothing.
    bool isEmpty() const { return m_subscriber.isEmpty(); }

    // The areas a kept key may carry to be this number, with localArea the
    // shop's own area code ("" when unknown): none when any area matches
    // (this number and the shop's area are both unknown). A kept number
    // without an area is taken to be in the shop's area, so it matches
    // when that is this number's area or is unknown.
    std::optional<QStringList> matchingAreas(const QString& localArea) const;

    // The same caller: equal subscribers, areas as matchingAreas says.
    bool sameCaller(const PhoneNumber& kept, const QString& localArea) const;

    // The shop's area code from its setting: two digits, or "" when the
    // setting is empty or is no area code.
    static QString areaCodeOf(QStringView setting);

    friend bool operator==(const PhoneNumber&, const PhoneNumber&) = default;

private:
    QString m_area;
    QString m_subscriber;
};

} // namespace velkora::delivery
