#pragma once

#include "numbers/money.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace velkora::data {
class Dataset;
}

// The rules of a comanda (a counter or table order, "BALCAO" in pedidos.db)
// applied to the window's cursors: opening, saving the header, totals and
// commission, item lines. No widgets; tests call them directly.
namespace velkora::service::comanda_book {

inline const QString kOpenComandasFilter = QStringLiteral("FECHADO='NAO' and TIPO='BALCAO'");
inline const QString kConsumer = QStringLiteral("CONSUMIDOR");
inline const QString kCash = QStringLiteral("DINHEIRO");
// The product code of an item typed as free text (a name instead of a code
// in the second entry line): the item keeps the text as its name and is
// sold at the value typed; no product of the register is read for it.
inline constexpr double kFreeTextProductCode = 404;

// Total and commission of a comanda. The commission is set only while a
// waiter is named; without one the stored commission stays.
struct Totals {
    numbers::Money itemSum;
    numbers::Money total;
    std::optional<double> commission;
};
// (item sum - discount) + addition; commission = total * percent / 100, not
// rounded to the cent (it is a base for the waiter's payment, summed over
// many comandas). Throws InputError when a waiter is named and the
// percentage is not a number.
Totals totalsFor(numbers::Money itemSum, numbers::Money discount, numbers::Money addition,
                 const QString& waiter, const QString& commissionPercent);

// The sum of ValorTotal over the rows of the item cursor's view.
numbers::Money itemSum(data::Dataset& items);

// How a percentage that is not a number is taken when the totals are put
// on the header: refused (InputError, nothing set), or the commission left
// as it is stored while the total is still kept right.
enum class BadPercent { Refuse, KeepCommission };
// Sets Total (and Comissao while a waiter is set) of the comanda being
// edited in the orders cursor from the sum of its items and the discount,
// addition and waiter being written. Returns the totals set.
Totals putTotals(data::Dataset& orders, numbers::Money itemSum, const QString& commissionPercent,
                 BadPercent bad);
// The sum of the items of the orders cursor's current comanda as stored
// (inside a write transaction, with its own writes).
numbers::Money storedItemSum(data::Dataset& orders);

// Narrows the open-comanda cursor to the comandas whose customer name
// begins with text, on the first of them (the name as typed, quoted, never
// pasted into the filter); an empty text lists every open comanda again.
void filterByName(data::Dataset& orders, const QString& text);

// Appends a comanda to the open-comanda cursor with the next free order
// number (shared with deliveries, counted over the whole table), the
// business date, the time, "CONSUMIDOR", "BALCAO", "NAO" and "DINHEIRO";
// saves it and leaves it current and in edit. Returns its number.
double openComanda(data::Dataset& orders, const QDate& businessDate, const QTime& now);

// Saves a header being edited with the business date, the time, CodCli 0,
// "BALCAO" and "NAO"; then an empty customer name becomes "CONSUMIDOR".
void saveHeader(data::Dataset& orders, const QDate& businessDate, const QTime& now);
// An empty customer name of the current comanda becomes "CONSUMIDOR" (saved).
void fillConsumer(data::Dataset& orders);

// Recomputes Total (and Comissao while a waiter is set) of the current
// comanda from its items as stored and saves the header (with any change
// being typed), in one write transaction. Nothing happens, and nothing is
// written, when no comanda is current. Throws InputError, writing nothing,
// when a waiter is set and the percentage is not a number. Returns the
// totals written.
std::optional<Totals> recalculate(data::Dataset& orders, const QString& commissionPercent);

// Removes the current comanda of the orders cursor when it is, as stored,
// still open, without items and holding only what opening it wrote (a
// comanda opened by mistake): nothing of it stays. A header being edited
// is dropped first. Returns false, removing nothing, otherwise.
bool abandonUntouched(data::Dataset& orders);

// The product and amounts of an item being entered.
struct ItemEntry {
    double productCode = 0;
    QString productName;
    double group = 0;
    numbers::Money unitPrice;
    QString quantityText; // as typed in "Qtd:"
    numbers::Money subTotal;
};

// Fills the item being added or edited from the entry and saves it.
// Throws InputError when the quantity is not a whole number above zero: the item then
// stays pending, unsaved.
void saveItem(data::Dataset& items, double comandaCode, const ItemEntry& entry,
              const QDate& businessDate, const QTime& now);

// Switches the kitchen flag of the current item: "SIM" becomes "NAO",
// anything else "SIM"; saved.
void toggleKitchenFlag(data::Dataset& items);

} // namespace velkora::service::comanda_book
