/*
 * Turns operator input and settings text into numbers, and reports every failure as an InputError
 * whose Portuguese message quotes the text. decimal() is the base: whole() adds the whole-number
 * check, and itemCount() and itemQuantity() add the more-than-zero check. percentage() parses on
 * its own, trying two locales.
 */
#include "service/quantity_text.h"

#include "data/data_error.h"
#include "numbers/brazilian_number.h"
#include "service/service_error.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace velkora::service::quantity_text {

namespace {

QString notANumber(const QString& text) {
    return QStringLiteral("A quantidade \"%1\" não é um número válido.").arg(text);
}

double positive(double value, const QString& text) {
    // Zero is refused along with negative values.
    if (value <= 0)
        throw InputError(QStringLiteral("A quantidade \"%1\" deve ser maior que zero.").arg(text));
    return value;
}

} // namespace

double decimal(const QString& text) {
    std::optional<double> value;
    try {
        // The parser can fail in two ways, by throwing DataError or by returning nothing; both
        // give the same "not a number" message.
        value = numbers::brazilian_number::parse(text);
    } catch (const data::DataError&) {
        throw InputError(notANumber(text));
    }
    if (!value)
        throw InputError(notANumber(text));
    return *value;
}

int whole(const QString& text) {
    const double value = decimal(text);
    // "2" passes, while "1,5" fails the floor test. A magnitude above INT_MAX is refused before
    // the int() cast, so the cast never overflows.
    if (value != std::floor(value) || std::fabs(value) > std::numeric_limits<int>::max())
        throw InputError(QStringLiteral("A quantidade \"%1\" não é um número inteiro.").arg(text));
    return int(value);
}

int itemCount(const QString& text) {
    // whole() runs first, so "1,5" gets the not-whole message and "0" or "-2" the more-than-zero
    // one.
    return int(positive(whole(text), text));
}

double itemQuantity(const QString& text) {
    return positive(decimal(text), text);
}

double percentage(const QString& text) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    // The C locale is tried first, so "7.5" reads as 7.5. Only if that fails is the Brazilian
    // locale tried, for "7,5". Infinite or NaN results are refused as well.
    double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        value = numbers::brazilian_number::locale().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        throw InputError(QStringLiteral("O percentual de comissão \"%1\" das configurações "
                                        "([ENTREGAS] COMISSAO) não é um número.")
                             .arg(text));
    return value;
}

} // namespace velkora::service::quantity_text
