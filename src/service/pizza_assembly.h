#pragma once

#include "service/pizza_pricing.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace velkora::data {
class Dataset;
}

// The scratch rows of a pizza being assembled (Temp.db) and their turning
// into item lines of an order. No widgets; the assembly panel and the tests
// call these.
namespace velkora::service::pizza_assembly {

// Deletes every scratch row and appends an empty one, pending.
void start(data::Dataset& scratch);

// Fills the pending scratch row with a flavour: its code, name and price
// (the price may be typed over before the row is saved).
void pickFlavour(data::Dataset& scratch, const PizzaFraction& fraction, double productCode,
                 const QString& name, double price);

// The saved scratch rows (a pending one does not count).
int savedFlavours(data::Dataset& scratch);

// What an order line of the pizza gets besides its flavour and price.
struct OrderLineStamp {
    double orderCode = 0;
    double group = 0; // the group of the flavour chosen last
    QDate businessDate;
    QTime time;
};

// Appends one item line per saved scratch row, in table order, priced by the
// rule, in one transaction (all lines or none). The pending scratch row is
// cancelled first. Returns false, writing nothing, when the number of saved
// flavours does not match the fraction.
bool confirm(data::Dataset& scratch, data::Dataset& items, const PizzaFraction& fraction,
             const OrderLineStamp& stamp, PizzaPriceRule rule);

} // namespace velkora::service::pizza_assembly
