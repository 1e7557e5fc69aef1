#include "numbers/money.h"

#include "data/data_error.h"
#include "numbers/brazilian_number.h"

#include <cmath>
#include <limits>

namespace velkora::numbers {

namespace {
// Whole cents of value * 100, halves away from zero; a value that does not
// fit (or is no number) is refused rather than wrapped.
qint64 roundedCents(double hundredths) {
    const double rounded = std::round(hundredths);
    if (!std::isfinite(rounded) || std::fabs(rounded) > 9.0e15)
        throw data::DataError(QStringLiteral("Valor fora dos limites: %1.").arg(hundredths / 100));
    return qint64(rounded);
}
} // namespace

Money Money::fromDouble(double amount) {
    if (!std::isfinite(amount))
        return Money();
    return Money(roundedCents(amount * 100.0));
}

std::optional<Money> Money::parse(const QString& text) {
    // The form is checked (and a bad text told) as for any number; the
    // cents are then read from the digits themselves, so "2,675" is 2,68
    // as typed, not whatever the nearest double rounds to.
    if (!brazilian_number::parse(text))
        return std::nullopt;
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("R$")))
        t = t.mid(2).trimmed();
    t.remove(QChar(0x00A0));
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        t = t.mid(1);
    t.remove(QLatin1Char('.'));
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    const QString whole = comma < 0 ? t : t.left(comma);
    const QString fraction = comma < 0 ? QString() : t.mid(comma + 1);
    if (whole.size() > 15)
        throw data::DataError(
            QStringLiteral("\"%1\" é um valor grande demais.").arg(text.trimmed()));
    qint64 cents = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
    const QString hundredths = QString(fraction + QStringLiteral("00")).left(2);
    cents += hundredths.toLongLong();
    if (fraction.size() > 2 && fraction.at(2) >= QLatin1Char('5'))
        ++cents; // halves and above away from zero
    return Money(negative ? -cents : cents);
}

QString Money::text() const {
    const qint64 magnitude = m_cents < 0 ? -m_cents : m_cents;
    QLocale grouped = brazilian_number::locale();
    return (m_cents < 0 ? QStringLiteral("-") : QString()) + grouped.toString(magnitude / 100) +
           QLatin1Char(',') + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

Money Money::times(double factor) const {
    return Money(roundedCents(double(m_cents) * factor));
}

Money Money::dividedBy(qint64 parts) const {
    const qint64 whole = m_cents / parts;
    const qint64 rest = m_cents % parts; // same sign as m_cents
    const qint64 twice = (rest < 0 ? -rest : rest) * 2;
    if (twice < parts)
        return Money(whole);
    return Money(whole + (m_cents < 0 ? -1 : 1));
}

} // namespace velkora::numbers
