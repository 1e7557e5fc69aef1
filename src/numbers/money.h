#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace velkora::numbers {

// An amount of money in whole cents. Totals, change, commission bases,
// pizza shares and item sub-totals are computed with it; the store keeps
// amounts as doubles, converted by fromDouble/toDouble where they are read
// and written. One rounding rule everywhere: to the nearest cent, halves
// away from zero.
class Money {
public:
    constexpr Money() = default;

    static constexpr Money fromCents(qint64 cents) { return Money(cents); }
    // A stored or computed amount, rounded to the cent.
    static Money fromDouble(double amount);
    // An amount typed in the Brazilian form ("1.234,56", "R$ 2,00", "-3"),
    // rounded to the cent. A blank text is no amount (std::nullopt);
    // anything else throws data::DataError with a message for the user.
    static std::optional<Money> parse(const QString& text);

    constexpr qint64 cents() const { return m_cents; }
    double toDouble() const { return double(m_cents) / 100.0; }
    // "1.234,56", "-3,00", "0,00".
    QString text() const;

    // The amount times a quantity or fraction, rounded to the cent.
    Money times(double factor) const;
    // The amount shared in `parts` equal shares, rounded to the cent
    // (parts > 0).
    Money dividedBy(qint64 parts) const;

    constexpr Money operator+(Money other) const { return Money(m_cents + other.m_cents); }
    constexpr Money operator-(Money other) const { return Money(m_cents - other.m_cents); }
    constexpr Money operator-() const { return Money(-m_cents); }
    Money& operator+=(Money other) {
        m_cents += other.m_cents;
        return *this;
    }
    Money& operator-=(Money other) {
        m_cents -= other.m_cents;
        return *this;
    }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 cents) : m_cents(cents) {}
    qint64 m_cents = 0;
};

} // namespace velkora::numbers

Q_DECLARE_METATYPE(velkora::numbers::Money)
