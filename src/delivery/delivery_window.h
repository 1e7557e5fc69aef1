#pragma once

#include "delivery/delivery_desk.h"
#include "service/shop_details.h"

#include <QDialog>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velkora::data {
class Database;
class Dataset;
} // namespace velkora::data
namespace velkora::models {
class BindingSet;
}
namespace velkora::printing {
class PrinterBackend;
}
namespace velkora::service {
class ItemEntryController;
class ItemEntryPanel;
class OrderItemsView;
} // namespace velkora::service

namespace velkora::delivery {

class CustomerNameSearch;
class DeliveryPrinting;

// The delivery window ("Terminal de Vendas", TfrmVendas): a telephone order
// from the caller's number to the printed receipt. The caller is found by
// the number (or by name in the drop-down beside it), the customer's data
// and delivery fee are copied into a new order, products are added by code,
// on the second entry line or as a pizza of several flavours, the deliverer,
// the amount the customer will pay and the change are noted, and the order
// is saved as an open delivery for the open deliveries window to confirm or
// cancel. Its rules are the DeliveryDesk's and the item entry's; the window
// lays them out, binds the order's header and wires keys and buttons.
class DeliveryWindow : public QDialog {
    Q_OBJECT

public:
    explicit DeliveryWindow(data::Database& db, QWidget* parent = nullptr);
    ~DeliveryWindow() override;

    DeliveryDesk& desk() const { return *m_desk; }
    data::Dataset& orders() const { return *m_orders; }
    data::Dataset& items() const { return *m_items; }
    service::ItemEntryController& itemEntry() const { return *m_entry; }

    // The company name and kitchen device of the printouts (the main
    // window's); the defaults until set.
    void setShopDetails(const service::ShopDetails& shop);
    // The spooler of the receipt: the platform's unless a test installs
    // another.
    void setPrinterBackend(printing::PrinterBackend& backend) { m_printerBackend = &backend; }

    // Operations, as the buttons and keys run them.
    void newOrder();
    // Enter in the telephone box, or leaving it with a number not looked up
    // yet.
    void lookUpPhone();
    void recalculate();
    void saveOrder();
    void cancelOrder();
    void printReceipt();
    void printKitchenCopy();
    void showOpenDeliveries();
    // "Venda Balcão": the comanda window, modally, as it opens by itself.
    void openCounterSale();
    void searchProduct();
    // "PIX" (where the shop has a Pix key): the total paid exactly, no
    // change, and the code of the total shown for the customer to scan.
    void payByPix();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Esc belongs to the fields (it drops a pending line); the window closes
    // by its close button or the title bar only.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // delivery_window_layout.cpp
    void buildLayout();
    QWidget* buildTopStrip();
    QWidget* buildPhoneStrip();
    QWidget* buildCustomerFields();
    QWidget* buildRightPanel();
    QFrame* buildOptionsPanel();
    QWidget* buildStatusBar();
    void bindHeader();
    void connectKeys();

    // delivery_window.cpp
    void openTables(data::Database& db);
    void makeEntry();
    void connectOperations();
    bool runGuarded(const std::function<void()>& work);
    DeliveryPrinting& printing();
    std::optional<double> currentOrder() const;
    void showOrderButtons(bool enabled);

    data::Dataset* m_orders = nullptr;
    data::Dataset* m_items = nullptr;
    data::Dataset* m_products = nullptr;
    data::Dataset* m_deliverers = nullptr;
    DeliveryDesk* m_desk = nullptr;
    service::ItemEntryController* m_entry = nullptr;
    std::unique_ptr<DeliveryPrinting> m_printing;
    service::ShopDetails m_shop;
    printing::PrinterBackend* m_printerBackend = nullptr;
    models::BindingSet* m_header = nullptr;
    // The number last looked up, so leaving the box after Enter does not
    // look it up a second time.
    QString m_lookedUp;

    QPushButton* m_newButton = nullptr;     // btnNovo
    QPushButton* m_ordersButton = nullptr;  // btnConsulta
    QPushButton* m_counterButton = nullptr; // btnVenda
    QPushButton* m_optionsButton = nullptr; // btnF1
    QPushButton* m_totalButton = nullptr;   // btnF2
    QPushButton* m_saveButton = nullptr;    // btnF3
    QPushButton* m_cancelButton = nullptr;  // btnF4
    QPushButton* m_printButton = nullptr;   // btnF5
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_priorButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QLineEdit* m_phone = nullptr;               // editfone
    CustomerNameSearch* m_nameSearch = nullptr; // dblConsulta
    QList<QLineEdit*> m_customerFields;         // Nome ... Celular, in that order
    QLineEdit* m_fee = nullptr;                 // Acrescimo
    QLineEdit* m_total = nullptr;
    QLineEdit* m_paid = nullptr;
    QPushButton* m_pixButton = nullptr; // btnPix, only with a Pix key
    QLineEdit* m_change = nullptr;
    QLineEdit* m_note1 = nullptr;
    QLineEdit* m_note2 = nullptr;
    QFrame* m_optionsPanel = nullptr; // pnlOpcoes
    QLabel* m_clock = nullptr;
    QLabel* m_today = nullptr;
    service::ItemEntryPanel* m_entryPanel = nullptr;
    service::OrderItemsView* m_itemsView = nullptr;
};

} // namespace velkora::delivery
