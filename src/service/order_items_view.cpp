/*
 * Lays out an order's item grid and, when first asked, the pizza assembly panel in the same grid
 * cell (0,0), top-aligned, so the panel covers the grid. The model and the cursor link are
 * parented to the grid. Data committed by the grid's delegate raises lineEdited, and a double
 * click on a row raises lineDoubleClicked with its row.
 */
#include "service/order_items_view.h"

#include "models/grid_cursor_link.h"
#include "service/field_keys.h"

#include <QAbstractItemDelegate>
#include <QGridLayout>
#include <QMouseEvent>
#include <QTableView>

namespace velkora::service {

OrderItemsView::OrderItemsView(data::Dataset& items, QList<models::GridColumn> columns,
                               PizzaAssemblyPanel::Host pizzaHost, QWidget* parent)
    : QWidget(parent), m_pizzaHost(std::move(pizzaHost)) {
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    auto* model = new models::DatasetModel(items, std::move(columns), m_grid);
    new models::GridCursorLink(*m_grid, *model, m_grid);
    // Double clicks are the window's; typing edits a cell in place.
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_layout->addWidget(m_grid, 0, 0);
    connect(m_grid->itemDelegate(), &QAbstractItemDelegate::commitData, this,
            &OrderItemsView::lineEdited);
    // The grid is not part of a field chain, so moving on does nothing here.
    auto* keys = new FieldKeys(this, [] {});
    keys->on(m_grid->viewport(), {.doubleClicked = [this](const QMouseEvent& click) {
                 const QModelIndex index = m_grid->indexAt(click.position().toPoint());
                 // A click below the last row gives an invalid index and is ignored.
                 if (index.isValid())
                     emit lineDoubleClicked(index.row());
             }});
}

PizzaAssemblyPanel& OrderItemsView::pizzaPanel() {
    if (!m_pizzaPanel) {
        // The panel is built once, from the host copied at construction, and then reused for every
        // assembly.
        m_pizzaPanel = new PizzaAssemblyPanel(m_pizzaHost, this);
        m_layout->addWidget(m_pizzaPanel, 0, 0, Qt::AlignTop);
    }
    return *m_pizzaPanel;
}

void OrderItemsView::cancelPizza() {
    // Nothing runs when no assembly panel was ever built.
    if (m_pizzaPanel)
        m_pizzaPanel->cancel();
}

} // namespace velkora::service
