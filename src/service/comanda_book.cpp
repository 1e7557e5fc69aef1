#include "service/comanda_book.h"

#include "data/dataset.h"
#include "service/quantity_text.h"

namespace velkora::service::comanda_book {

using data::Dataset;

Totals totalsFor(double itemSum, double discount, double addition, const QString& waiter,
                 const QString& commissionPercent) {
    Totals t;
    t.itemSum = itemSum;
    t.total = (itemSum - discount) + addition;
    if (!waiter.isEmpty())
        t.commission = t.total * quantity_text::percentage(commissionPercent) / 100;
    return t;
}

double itemSum(Dataset& items) {
    const int column = items.fieldIndex(QStringLiteral("ValorTotal"));
    const int rows = items.recordCount();
    double sum = 0;
    for (int row = 0; row < rows; ++row)
        sum += items.rowValue(row, column).toDouble();
    return sum;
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
    const double code = orders.postWithNewCode();
    if (orders.asDouble(QStringLiteral("Codigo")) != code)
        orders.locate(QStringLiteral("Codigo"), code, Dataset::LocateMode::Exact);
    orders.edit();
    return code;
}

void saveHeader(Dataset& orders, const QDate& businessDate, const QTime& now) {
    if (orders.isEditing()) {
        orders.setValue(QStringLiteral("Data"), businessDate);
        orders.setValue(QStringLiteral("Hora"), now);
        orders.setValue(QStringLiteral("CodCli"), 0);
        orders.setValue(QStringLiteral("Tipo"), QStringLiteral("BALCAO"));
        orders.setValue(QStringLiteral("Fechado"), QStringLiteral("NAO"));
        orders.post();
    }
    fillConsumer(orders);
}

void fillConsumer(Dataset& orders) {
    if (orders.isEmpty() || !orders.asString(QStringLiteral("Nome")).isEmpty())
        return;
    orders.edit();
    orders.setValue(QStringLiteral("Nome"), kConsumer);
    orders.post();
}

std::optional<Totals> recalculate(Dataset& orders, Dataset& items,
                                  const QString& commissionPercent) {
    if (!orders.isActive() || (orders.isEmpty() && orders.state() != Dataset::State::Insert))
        return std::nullopt;
    const Totals t = totalsFor(itemSum(items), orders.asDouble(QStringLiteral("Desconto")),
                               orders.asDouble(QStringLiteral("Acrescimo")),
                               orders.asString(QStringLiteral("Entregador")), commissionPercent);
    if (!orders.isEditing())
        orders.edit();
    orders.setValue(QStringLiteral("Total"), t.total);
    if (t.commission)
        orders.setValue(QStringLiteral("Comissao"), *t.commission);
    orders.post();
    return t;
}

void saveItem(Dataset& items, double comandaCode, const ItemEntry& entry, const QDate& businessDate,
              const QTime& now) {
    if (!items.isEditing())
        return;
    items.setValue(QStringLiteral("Codigo"), comandaCode);
    items.setValue(QStringLiteral("CodCliente"), 0);
    items.setValue(QStringLiteral("NomeProduto"), entry.productName);
    items.setValue(QStringLiteral("CodProduto"), entry.productCode);
    items.setValue(QStringLiteral("Grupo"), entry.group);
    items.setValue(QStringLiteral("Data"), businessDate);
    items.setValue(QStringLiteral("Hora"), now);
    items.setValue(QStringLiteral("Valor"), entry.unitPrice);
    items.setValue(QStringLiteral("Quantidade"), quantity_text::whole(entry.quantityText));
    items.setValue(QStringLiteral("ValorTotal"), entry.subTotal);
    items.post();
}

void toggleKitchenFlag(Dataset& items) {
    if (items.isEmpty())
        return;
    items.edit();
    const bool printed = items.asString(QStringLiteral("Imprime")) == QLatin1String("SIM");
    items.setValue(QStringLiteral("Imprime"),
                   printed ? QStringLiteral("NAO") : QStringLiteral("SIM"));
    items.post();
}

} // namespace velkora::service::comanda_book
