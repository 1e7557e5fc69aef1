#include "service/product_list.h"

#include "data/dataset.h"
#include "models/display_format.h"

#include <QStandardItemModel>

namespace velkora::service {

void fillProductList(QStandardItemModel& list, data::Database& db) {
    data::Dataset products(QStringLiteral("produtos.DB"), db);
    products.setFieldNames(QStringLiteral("Codigo;Produto"));
    products.setIndexName(QStringLiteral("ProdutoKey"));
    products.open();
    list.removeRows(0, list.rowCount());
    const int rows = products.recordCount();
    const int code = products.fieldIndex(QStringLiteral("Codigo"));
    const int name = products.fieldIndex(QStringLiteral("Produto"));
    for (int row = 0; row < rows; ++row) {
        const QVariant value = products.rowValue(row, code);
        auto* codeItem =
            new QStandardItem(models::display_format::number(value, models::NumberForm::General));
        codeItem->setData(value.toDouble(), Qt::UserRole);
        list.appendRow({codeItem, new QStandardItem(products.rowValue(row, name).toString())});
    }
}

} // namespace velkora::service
