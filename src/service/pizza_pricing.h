#pragma once

#include "numbers/money.h"

#include <QList>
#include <QString>
#include <optional>

// How a pizza of several flavours is priced and which fractions exist.
namespace velkora::service {

// How the price of a pizza of several flavours is found.
enum class PizzaPriceRule {
    // The whole pizza costs its dearest flavour once (the default).
    DearestFlavour,
    // Each flavour costs its price times its share of the pizza.
    Proportional,
};

// The setting value ([PIZZA] PRECO in CONFIG.INI): "PROPORCIONAL" chooses the
// proportional rule; anything else, or nothing, the dearest flavour.
PizzaPriceRule pizzaPriceRuleFromSetting(const QString& value);

// A pizza sold in halves, thirds or quarters.
struct PizzaFraction {
    int flavours = 0;     // 2, 3 or 4
    double quantity = 0;  // item quantity of each flavour line: 0.5, 0.33, 0.25
    QString quantityText; // the scratch rows' text: "0.5", "0.33", "0.25"
};

// "1/2", "1/3" or "1/4" exactly; nothing for any other text ("2", "1/5").
std::optional<PizzaFraction> pizzaFractionFromText(const QString& text);

// Unit price and line amount of one flavour line.
struct PizzaLinePrice {
    numbers::Money valor;
    numbers::Money valorTotal;
};

// The prices of the flavour lines, in the order of the flavours.
// Dearest flavour: every line's unit price is the highest flavour price
// (the first price, replaced only by a strictly higher one); the first line
// carries it as its amount, the others 0.
// Proportional: each line keeps its own price; the first line carries the
// sum of the prices shared by the number of flavours (rounded to the cent
// once), the others 0.
QList<PizzaLinePrice> pizzaLinePrices(const QList<numbers::Money>& flavourPrices,
                                      PizzaPriceRule rule);

} // namespace velkora::service
