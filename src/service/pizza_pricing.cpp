/*
 * Turns the pizza price setting and a fraction's text into values, and splits a list of flavour
 * prices into one unit price and one amount per flavour line. Only pizzaLinePrices computes
 * anything; the other two functions are fixed lookups.
 */
#include "service/pizza_pricing.h"

namespace velkora::service {

PizzaPriceRule pizzaPriceRuleFromSetting(const QString& value) {
    // Trimmed and compared without case, so " proporcional " chooses the proportional rule; any
    // other text, empty included, falls to the dearest flavour.
    return value.trimmed().compare(QStringLiteral("PROPORCIONAL"), Qt::CaseInsensitive) == 0
               ? PizzaPriceRule::Proportional
               : PizzaPriceRule::DearestFlavour;
}

std::optional<PizzaFraction> pizzaFractionFromText(const QString& text) {
    // Exact match: " 1/2" or "1 /2" gives nothing. Three thirds of 0.33 add up to 0.99, not 1.
    if (text == QLatin1String("1/2"))
        return PizzaFraction{2, 0.5, QStringLiteral("0.5")};
    if (text == QLatin1String("1/3"))
        return PizzaFraction{3, 0.33, QStringLiteral("0.33")};
    if (text == QLatin1String("1/4"))
        return PizzaFraction{4, 0.25, QStringLiteral("0.25")};
    return std::nullopt;
}

QList<PizzaLinePrice> pizzaLinePrices(const QList<numbers::Money>& flavourPrices,
                                      PizzaPriceRule rule) {
    using numbers::Money;
    QList<PizzaLinePrice> lines;
    // An empty list returns no lines before constFirst() below could read a missing element.
    if (flavourPrices.isEmpty())
        return lines;
    if (rule == PizzaPriceRule::Proportional) {
        Money sum;
        for (Money price : flavourPrices)
            sum += price;
        // Example: flavours at 30,00 and 40,00 give a sum of 70,00 and a share of 35,00 on the
        // first line; the second line keeps 40,00 as its unit price with amount 0.
        const Money share = sum.dividedBy(flavourPrices.size());
        for (Money price : flavourPrices)
            lines.append({price, lines.isEmpty() ? share : Money()});
        return lines;
    }
    // Example: prices 30,00, 45,00 and 40,00 give every line a unit price of 45,00, and only the
    // first line an amount of 45,00.
    Money dearest = flavourPrices.constFirst();
    for (Money price : flavourPrices)
        if (price > dearest)
            dearest = price;
    for (qsizetype i = 0; i < flavourPrices.size(); ++i)
        lines.append({dearest, i == 0 ? dearest : Money()});
    return lines;
}

} // namespace velkora::service
