#include "numbers/brazilian_number.h"

#include "data/data_error.h"

#include <QRegularExpression>
#include <cmath>

namespace velkora::numbers::brazilian_number {

namespace {

// Optional sign, then either digits with thousands points in groups of three
// or plain digits, then an optional decimal comma with digits.
const QRegularExpression& numberPattern() {
    // Example: "1.234,50" captures "", "1.234" and "50"; "1.23" and "12.5" fail because groups
    // after a point need three digits; ",5" captures only the fraction.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([-+]?)(\d{1,3}(?:\.\d{3})+|\d+)?(?:,(\d+))?$)"));
    return pattern;
}

// Negative zero and values that are not numbers show as zero and nothing.
std::optional<double> shown(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    // -0.0 compares equal to 0.0, so it becomes +0.0 and shows as "0", never "-0".
    return value == 0.0 ? 0.0 : value;
}

} // namespace

QLocale locale() {
    // Built once and returned by value, so callers get a copy.
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return brazil;
}

QString money(double value) {
    const auto v = shown(value);
    return v ? locale().toString(*v, 'f', 2) : QString();
}

QString quantity(double value) {
    const auto v = shown(value);
    return v ? locale().toString(*v, 'f', QLocale::FloatingPointShortest) : QString();
}

QString general(double value) {
    const auto v = shown(value);
    if (!v)
        return {};
    QLocale plain = locale();
    // Applied to a copy, so the shared locale keeps its grouping for money and quantity.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(*v, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> parse(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("R$")))
        t = t.mid(2).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // No-break spaces are dropped wherever they appear, so "1 234" written with one between the
    // digits reads as 1234.
    t.remove(QChar(0x00A0));
    const QRegularExpressionMatch m = numberPattern().match(t);
    // A sign alone, or a comma alone, matches the pattern without any digits and is refused here.
    const bool hasDigits = m.hasMatch() && (m.capturedLength(2) > 0 || m.capturedLength(3) > 0);
    if (!hasDigits)
        throw data::DataError(
            QStringLiteral("\"%1\" não é um número válido. Use a vírgula para os decimais e o "
                           "ponto para os milhares, como em 1.234,50.")
                .arg(text.trimmed()));
    QString plain = m.captured(2).remove(QLatin1Char('.'));
    // ",5" has no whole part, so "0" is put in front, giving "0.5".
    if (plain.isEmpty())
        plain = QStringLiteral("0");
    if (m.capturedLength(3) > 0)
        plain += QLatin1Char('.') + m.captured(3);
    bool ok = false;
    const double magnitude = plain.toDouble(&ok);
    // A value too large for a double is refused here instead of becoming infinity.
    if (!ok || !std::isfinite(magnitude))
        throw data::DataError(
            QStringLiteral("\"%1\" é um número grande demais.").arg(text.trimmed()));
    // The sign is applied last; "-0" gives -0.0, which shown() later formats as "0".
    return m.captured(1) == QLatin1String("-") ? -magnitude : magnitude;
}

} // namespace velkora::numbers::brazilian_number
