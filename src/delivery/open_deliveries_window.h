#pragma once

#include <QDialog>
#include <memory>

class QFrame;
class QPushButton;
class QTableView;

namespace velkora::data {
class Database;
class Dataset;
} // namespace velkora::data

namespace velkora::models {
class ActionEnabler;
class BindingSet;
class DatasetModel;
} // namespace velkora::models

namespace velkora::delivery {

// The open deliveries ("Pedidos em Aberto", heading "Controle de
// Entregas"): the delivery orders still open with the selected order's
// lines; "Confirma Entrega" closes the selected order and takes its
// products from stock, "Cancela o Pedido" deletes it with its lines, each
// after a question and all or nothing (delivery_ending). A double click on
// the list shows the order's details.
class OpenDeliveriesWindow : public QDialog {
    Q_OBJECT

public:
    explicit OpenDeliveriesWindow(data::Database& db, QWidget* parent = nullptr);
    ~OpenDeliveriesWindow() override;

    data::Dataset& orders() const { return *m_orders; }

    // "Confirma Entrega" and "Cancela o Pedido" on the selected order.
    void confirmDelivery();
    void cancelOrder();
    // The double click: the details panel, when the list has an order.
    void showDetails();

signals:
    // An order was confirmed here: an open delivery window lists its open
    // orders again.
    void deliveryConfirmed(double code);

private:
    void buildLayout();
    QWidget* buildDetailsPanel();
    // Runs an ending of the selected order after its question; the list is
    // read again whatever happened.
    bool endSelected(const QString& question, void (*ending)(data::Database&, double));

    data::Database& m_db;
    std::unique_ptr<data::Dataset> m_orders;
    std::unique_ptr<data::Dataset> m_items;
    models::DatasetModel* m_ordersModel = nullptr;
    models::DatasetModel* m_itemsModel = nullptr;
    models::BindingSet* m_details = nullptr;
    models::ActionEnabler* m_buttons = nullptr;
    QTableView* m_ordersGrid = nullptr;
    QTableView* m_itemsGrid = nullptr;
    QFrame* m_detailsPanel = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_confirmButton = nullptr;
};

} // namespace velkora::delivery
