#pragma once

#include "models/dataset_model.h"
#include "service/pizza_assembly_panel.h"

#include <QWidget>

class QGridLayout;
class QTableView;

namespace velkora::data {
class Dataset;
}

namespace velkora::service {

// The item grid of an order window over the order's lines (wwDBGrid1),
// edited in place, with the pizza assembly panel (pnlComb) laid over it in
// the same place when an assembly starts. The comanda window and the
// delivery window each give their columns and their pizza host.
class OrderItemsView : public QWidget {
    Q_OBJECT

public:
    OrderItemsView(data::Dataset& items, QList<models::GridColumn> columns,
                   PizzaAssemblyPanel::Host pizzaHost, QWidget* parent = nullptr);

    QTableView* grid() const { return m_grid; }
    // The assembly panel, built when first wanted: most orders never
    // assemble a pizza, and the window opens faster without it.
    PizzaAssemblyPanel& pizzaPanel();
    // Abandons an assembly under way (nothing when none was started).
    void cancelPizza();

signals:
    // A cell typed over in the grid was stored.
    void lineEdited();
    // A double click on the line of that row.
    void lineDoubleClicked(int row);

private:
    PizzaAssemblyPanel::Host m_pizzaHost;
    QGridLayout* m_layout = nullptr;
    QTableView* m_grid = nullptr;
    PizzaAssemblyPanel* m_pizzaPanel = nullptr;
};

} // namespace velkora::service
