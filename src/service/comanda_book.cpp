/*
 * Applies the comanda rules to Dataset cursors: an orders cursor for headers and an items cursor
 * for lines. Totals come from totalsFor, fed either by the items cursor's view or by the lines
 * stored in the database. recalculate and abandonUntouched do their reads and writes inside one
 * database write transaction, after stored_comanda::lockOpen on the stored header, and both cancel
 * an edit they opened when that transaction fails.
 */
#include "service/comanda_book.h"

#include "data/database.h"
#include "data/dataset.h"
#include "service/quantity_text.h"
#include "service/service_error.h"
#include "service/stored_comanda.h"
#include "service/stored_money.h"

namespace velkora::service::comanda_book {

using data::Dataset;
using numbers::Money;

Totals totalsFor(Money itemSum, Money discount, Money addition, const QString& waiter,
                 const QString& commissionPercent) {
    Totals t;
    t.itemSum = itemSum;
    // Example: items 100,00, discount 10,00 and addition 5,00 give 95,00; with a waiter and "10"
    // the commission is 9.5.
    t.total = itemSum - discount + addition;
    // Without a waiter the percentage text is not parsed at all, so a bad one cannot throw and
    // commission stays empty.
    if (!waiter.isEmpty())
        t.commission = t.total.toDouble() * quantity_text::percentage(commissionPercent) / 100;
    return t;
}

Money itemSum(Dataset& items) {
    // The column index is looked up once and rows are read by position over the cursor's view, so
    // a filtered view sums only the rows it shows.
    const int column = items.fieldIndex(QStringLiteral("ValorTotal"));
    const int rows = items.recordCount();
    Money sum;
    for (int row = 0; row < rows; ++row)
        sum += stored_money::fromValue(items.rowValue(row, column));
    return sum;
}

void filterByName(Dataset& orders, const QString& text) {
    // An empty text restores the open-comanda filter instead of filtering on an empty name.
    if (text.isEmpty()) {
        orders.setFilter(kOpenComandasFilter);
        orders.setFiltered(true);
        return;
    }
    // The cursor is placed on the first partial match before the filter narrows the view.
    orders.locate(QStringLiteral("Nome"), text, Dataset::LocateMode::Partial);
    QString quoted = text;
    // Doubling each apostrophe keeps a name such as O'Neil literal inside the quoted value:
    // O''Neil.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Filtering is switched off while the filter text changes, then on again so the new text
    // applies.
    orders.setFiltered(false);
    // The open-comanda condition is kept, so closed comandas and those of other types stay hidden.
    orders.setFilter(QStringLiteral("Nome='%1*' and %2").arg(quoted, kOpenComandasFilter));
    orders.setFiltered(true);
}

double openComanda(Dataset& orders, const QDate& businessDate, const QTime& now) {
    if (orders.isEditing())
        orders.post(); // a header being edited is kept, as appending always did
    orders.append();
    orders.setValue(QStringLiteral("Data"), businessDate);
    orders.setValue(QStringLiteral("Hora"), now);
    orders.setValue(QStringLiteral("Nome"), kConsumer);
    orders.setValue(QStringLiteral("Tipo"), QStringLiteral("BALCAO"));
    orders.setValue(QStringLiteral("Fechado"), QStringLiteral("NAO"));
    orders.setValue(QStringLiteral("ForPagamento"), kCash);
    // postWithNewCode saves the row and returns the number it was given.
    const double code = orders.postWithNewCode();
    // After posting, the cursor may sit on another row; locating by the new number makes the new
    // comanda current before edit.
    if (orders.asDouble(QStringLiteral("Codigo")) != code)
        orders.locate(QStringLiteral("Codigo"), code, Dataset::LocateMode::Exact);
    // Left in edit so the window can go on filling the header.
    orders.edit();
    return code;
}

void saveHeader(Dataset& orders, const QDate& businessDate, const QTime& now) {
    // Only a header being edited is written; CodCli is reset to 0 and Tipo and Fechado are forced
    // back to BALCAO and NAO.
    if (orders.isEditing()) {
        orders.setValue(QStringLiteral("Data"), businessDate);
        orders.setValue(QStringLiteral("Hora"), now);
        orders.setValue(QStringLiteral("CodCli"), 0);
        orders.setValue(QStringLiteral("Tipo"), QStringLiteral("BALCAO"));
        orders.setValue(QStringLiteral("Fechado"), QStringLiteral("NAO"));
        orders.post();
    }
    // Runs even when nothing was being edited, so a stored header with an empty name is still
    // filled.
    fillConsumer(orders);
}

void fillConsumer(Dataset& orders) {
    // No comanda, or a name already set, leaves the cursor as it is.
    if (orders.isEmpty() || !orders.asString(QStringLiteral("Nome")).isEmpty())
        return;
    orders.edit();
    orders.setValue(QStringLiteral("Nome"), kConsumer);
    orders.post();
}

Money storedItemSum(Dataset& orders) {
    // Reads the lines from the database by the current Codigo, not from an items cursor, so every
    // stored line counts.
    return stored_comanda::itemSum(
        stored_comanda::lines(orders.database(), orders.asDouble(QStringLiteral("Codigo"))));
}

Totals putTotals(Dataset& orders, Money sum, const QString& commissionPercent, BadPercent bad) {
    // Discount, addition and waiter come from the current row, so values typed but not yet posted
    // count.
    const Money discount = stored_money::read(orders, QStringLiteral("Desconto"));
    const Money addition = stored_money::read(orders, QStringLiteral("Acrescimo"));
    const QString waiter = orders.asString(QStringLiteral("Entregador"));
    Totals t;
    try {
        t = totalsFor(sum, discount, addition, waiter, commissionPercent);
    } catch (const InputError&) {
        if (bad == BadPercent::Refuse)
            throw;
        // Retried without a waiter: commission stays empty, so Comissao is not written, while
        // Total still is.
        t = totalsFor(sum, discount, addition, QString(), commissionPercent);
    }
    stored_money::write(orders, QStringLiteral("Total"), t.total);
    // Comissao is written only when a commission was computed; otherwise the stored value stays.
    if (t.commission)
        orders.setValue(QStringLiteral("Comissao"), *t.commission);
    return t;
}

std::optional<Totals> recalculate(Dataset& orders, const QString& commissionPercent) {
    // Nothing to do without an active cursor and a current row; a row being inserted still counts.
    if (!orders.isActive() || (orders.isEmpty() && orders.state() != Dataset::State::Insert))
        return std::nullopt;
    // A percentage that is no number is told before anything is written.
    if (!orders.asString(QStringLiteral("Entregador")).isEmpty())
        quantity_text::percentage(commissionPercent);
    // Remembered so that a failure cancels only an edit this call opened and leaves the caller's
    // own edit in place.
    const bool wasEditing = orders.isEditing();
    Totals t;
    try {
        orders.database().writeTransaction([&] {
            // A row being inserted has no stored header to lock yet.
            if (orders.state() != Dataset::State::Insert)
                stored_comanda::lockOpen(orders.database(),
                                         orders.asDouble(QStringLiteral("Codigo")));
            if (!orders.isEditing())
                orders.edit();
            t = putTotals(orders, storedItemSum(orders), commissionPercent, BadPercent::Refuse);
            // Posting inside the transaction saves the new totals together with any change being
            // typed.
            orders.post();
        });
    } catch (...) {
        if (!wasEditing && orders.isEditing())
            orders.cancel();
        throw;
    }
    return t;
}

bool abandonUntouched(Dataset& orders) {
    // A row being inserted has nothing stored to remove.
    if (!orders.isActive() || orders.state() == Dataset::State::Insert || orders.isEmpty())
        return false;
    // Typed changes are dropped so that the check below sees the comanda only as stored.
    if (orders.isEditing())
        orders.cancel();
    const double code = orders.asDouble(QStringLiteral("Codigo"));
    bool removed = false;
    orders.database().writeTransaction([&] {
        stored_comanda::lockOpen(orders.database(), code);
        // A comanda that gained items or other writes is kept; the lambda returns with nothing
        // removed.
        if (!stored_comanda::isUntouched(orders.database(), code))
            return;
        orders.remove();
        // removed carries the outcome out of the transaction lambda.
        removed = true;
    });
    return removed;
}

void saveItem(Dataset& items, double comandaCode, const ItemEntry& entry, const QDate& businessDate,
              const QTime& now) {
    // Only an item being added or edited is filled; otherwise nothing is written.
    if (!items.isEditing())
        return;
    items.setValue(QStringLiteral("Codigo"), comandaCode);
    items.setValue(QStringLiteral("CodCliente"), 0);
    items.setValue(QStringLiteral("NomeProduto"), entry.productName);
    items.setValue(QStringLiteral("CodProduto"), entry.productCode);
    items.setValue(QStringLiteral("Grupo"), entry.group);
    items.setValue(QStringLiteral("Data"), businessDate);
    items.setValue(QStringLiteral("Hora"), now);
    stored_money::write(items, QStringLiteral("Valor"), entry.unitPrice);
    // itemCount runs after the earlier setValue calls, so when it throws the row keeps those
    // values, still unsaved.
    items.setValue(QStringLiteral("Quantidade"), quantity_text::itemCount(entry.quantityText));
    // The line total is taken from the entry as given, not recomputed from unit price and
    // quantity.
    stored_money::write(items, QStringLiteral("ValorTotal"), entry.subTotal);
    items.post();
}

void toggleKitchenFlag(Dataset& items) {
    if (items.isEmpty())
        return;
    items.edit();
    // Only an exact "SIM" counts as set; empty, "NAO" or any other text turns into "SIM".
    const bool printed = items.asString(QStringLiteral("Imprime")) == QLatin1String("SIM");
    items.setValue(QStringLiteral("Imprime"),
                   printed ? QStringLiteral("NAO") : QStringLiteral("SIM"));
    items.post();
}

} // namespace velkora::service::comanda_book
