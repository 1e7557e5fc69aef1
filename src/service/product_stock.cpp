#include "service/product_stock.h"

#include "data/database.h"
#include "data/dataset.h"

namespace velkora::service {

void lowerStock(data::Database& db, const QList<stored_comanda::Line>& lines) {
    data::Dataset products(QStringLiteral("produtos"), db);
    products.open();
    for (const stored_comanda::Line& line : lines) {
        if (!products.findKey(line.productCode))
            continue;
        if (!products.asBool(QStringLiteral("ControlaEstoque")))
            continue;
        products.edit();
        products.setValue(QStringLiteral("Estoque"),
                          products.asDouble(QStringLiteral("Estoque")) - line.quantity);
        products.post();
    }
}

} // namespace velkora::service
