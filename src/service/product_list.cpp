/*
 * Two helpers for the product drop-downs. fillProductList reads every product through a
 * short-lived Dataset and rebuilds a two-column model from it. setColumnList gives a combo box a
 * new multi-column model and a table view, so the list drops down as a grid; the model it returns
 * has the shape fillProductList fills.
 */
#include "service/product_list.h"

#include "data/dataset.h"
#include "models/display_format.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace velkora::service {

void fillProductList(QStandardItemModel& list, data::Database& db) {
    // The Dataset lives only for this fill. Its row order comes from the ProdutoKey index.
    data::Dataset products(QStringLiteral("produtos.DB"), db);
    products.setFieldNames(QStringLiteral("Codigo;Produto"));
    products.setIndexName(QStringLiteral("ProdutoKey"));
    products.open();
    // Old rows are removed first, so a second fill replaces the list rather than adding to it.
    list.removeRows(0, list.rowCount());
    const int rows = products.recordCount();
    const int code = products.fieldIndex(QStringLiteral("Codigo"));
    const int name = products.fieldIndex(QStringLiteral("Produto"));
    for (int row = 0; row < rows; ++row) {
        const QVariant value = products.rowValue(row, code);
        auto* codeItem =
            new QStandardItem(models::display_format::number(value, models::NumberForm::General));
        // The shown text is the formatted code; the raw number in Qt::UserRole lets callers read
        // the code without parsing that text.
        codeItem->setData(value.toDouble(), Qt::UserRole);
        list.appendRow({codeItem, new QStandardItem(products.rowValue(row, name).toString())});
    }
}

QStandardItemModel* setColumnList(QComboBox& combo, const QStringList& titles,
                                  const QList<int>& widths, int shownColumn) {
    // The model and the view are parented to the combo box, so it deletes them.
    auto* list = new QStandardItemModel(0, int(titles.size()), &combo);
    list->setHorizontalHeaderLabels(titles);
    auto* view = new QTableView(&combo);
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    combo.setModel(list);
    combo.setView(view);
    combo.setModelColumn(shownColumn);
    const int charWidth = combo.fontMetrics().averageCharWidth();
    int total = 0;
    for (int c = 0; c < widths.size(); ++c) {
        // Widths are in characters: a width of 10 with an average character width of 7 gives 10 ×
        // 7 + 8 = 78 pixels.
        view->setColumnWidth(c, widths.at(c) * charWidth + 8);
        total += widths.at(c) * charWidth + 8;
    }
    // The view is at least as wide as all its columns plus two characters, so the dropped grid is
    // not narrowed to the combo box.
    view->setMinimumWidth(total + 2 * charWidth);
    return list;
}

} // namespace velkora::service
