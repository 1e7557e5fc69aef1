/*
 * Keeps the scratch table of a pizza being assembled and turns it into order items: start()
 * empties it and opens a pending row, pickFlavour() fills that row, and confirm() prices the saved
 * rows with pizzaLinePrices() and appends one item per row in a single transaction.
 */
#include "service/pizza_assembly.h"

#include "data/database.h"
#include "data/dataset.h"
#include "service/stored_money.h"

namespace velkora::service::pizza_assembly {

using data::Dataset;

void start(Dataset& scratch) {
    // A pending edit is cancelled first so the deletion works on saved rows only.
    if (scratch.isEditing())
        scratch.cancel();
    // All rows are deleted in one write transaction; the new pending row is appended after it.
    scratch.database().writeTransaction([&] {
        scratch.first();
        while (!scratch.isEmpty())
            scratch.remove();
    });
    scratch.append();
}

void pickFlavour(Dataset& scratch, const PizzaFraction& fraction, double productCode,
                 const QString& name, double price) {
    // Without a pending insert, picking does nothing, so saved rows are never overwritten here.
    if (scratch.state() != Dataset::State::Insert)
        return;
    scratch.setValue(QStringLiteral("CodProduto"), productCode);
    scratch.setValue(QStringLiteral("NomeProduto"), name);
    scratch.setValue(QStringLiteral("Valor"), price);
    scratch.setValue(QStringLiteral("Quantidade"), fraction.quantityText);
}

int savedFlavours(Dataset& scratch) {
    return scratch.recordCount();
}

bool confirm(Dataset& scratch, Dataset& items, const PizzaFraction& fraction,
             const OrderLineStamp& stamp, PizzaPriceRule rule) {
    // A mismatch returns before anything, the pending row included, is touched.
    if (savedFlavours(scratch) != fraction.flavours)
        return false;
    // A pending insert is dropped and an edited saved row is posted, so rowValue() below reads
    // only saved rows.
    if (scratch.state() == Dataset::State::Insert)
        scratch.cancel();
    else if (scratch.isEditing())
        scratch.post();
    const int codeColumn = scratch.fieldIndex(QStringLiteral("CodProduto"));
    const int nameColumn = scratch.fieldIndex(QStringLiteral("NomeProduto"));
    const int priceColumn = scratch.fieldIndex(QStringLiteral("Valor"));
    QList<numbers::Money> prices;
    for (int row = 0; row < fraction.flavours; ++row)
        prices.append(stored_money::fromValue(scratch.rowValue(row, priceColumn)));
    // One price line per flavour, in the scratch table's row order, which the loop below indexes
    // by row.
    const QList<PizzaLinePrice> lines = pizzaLinePrices(prices, rule);
    if (items.isEditing())
        items.cancel();
    items.database().writeTransaction([&] {
        for (int row = 0; row < fraction.flavours; ++row) {
            items.append();
            items.setValue(QStringLiteral("Codigo"), stamp.orderCode);
            items.setValue(QStringLiteral("CodCliente"), 0);
            items.setValue(QStringLiteral("CodProduto"), scratch.rowValue(row, codeColumn));
            items.setValue(QStringLiteral("NomeProduto"), scratch.rowValue(row, nameColumn));
            items.setValue(QStringLiteral("Quantidade"), fraction.quantity);
            stored_money::write(items, QStringLiteral("Valor"), lines.at(row).valor);
            stored_money::write(items, QStringLiteral("ValorTotal"), lines.at(row).valorTotal);
            items.setValue(QStringLiteral("Grupo"), stamp.group);
            items.setValue(QStringLiteral("Data"), stamp.businessDate);
            items.setValue(QStringLiteral("Hora"), stamp.time);
            items.post();
        }
    });
    return true;
}

} // namespace velkora::service::pizza_assembly
