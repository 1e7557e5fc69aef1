#pragma once

#include "data/profile_file.h"
#include "numbers/money.h"
#include "printing/printer_settings.h"
#include "service/comanda_desk.h"
#include "service/item_entry_controller.h"
#include "service/shop_details.h"

#include <QDialog>

#include <QLabel>

class QLineEdit;
class QPushButton;

namespace velkora::data {
class Dataset;
}
namespace velkora::printing {
class PrinterBackend;
}
namespace velkora::models {
class BindingSet;
}

namespace velkora::service {

class ComandaHeaderPanel;
class ComandaNameSearch;
class ItemEntryPanel;
class OptionsPanel;
class OrderItemsView;
class PaymentPanel;
class PizzaAssemblyPanel;

// The comanda window (TfrmBalcao, "Venda Balcão / Mesas"): the open counter
// and table orders. It lays out the controls, binds them to the cursors and
// wires keys and buttons to the ComandaDesk, which holds the rules (opening,
// items, totals, finding, closing) and asks through the prompt seam.
//
// Openers: the sale panel sets the new-comanda status to "A" before showing
// it; the table map positions it on a table with showTable().
class ComandaWindow : public QDialog {
    Q_OBJECT

public:
    explicit ComandaWindow(QWidget* parent = nullptr);
    ~ComandaWindow() override;

    // The open comandas (tabpedidos); its current row is the current comanda.
    data::Dataset& comandas() const { return *m_orders; }
    data::Dataset& items() const { return *m_items; }
    const ServiceSettings& settings() const { return m_desk->settings(); }
    ComandaDesk& desk() const { return *m_desk; }
    ItemEntryController& itemEntry() const { return m_desk->itemEntry(); }

    // The company data and printer devices of the printouts (the main
    // window's); the defaults until set.
    void setShopDetails(const ShopDetails& shop) { m_shop = shop; }
    const ShopDetails& shopDetails() const { return m_shop; }
    // The spooler the customer receipt goes to: the platform's unless a
    // test installs another.
    void setPrinterBackend(printing::PrinterBackend& backend) { m_printerBackend = &backend; }

    // NvComandaStatus: "A" asks for a new comanda when the window is shown;
    // "F" is written once a new comanda was opened.
    void setNewComandaStatus(const QString& status) { m_status->setText(status); }
    QString newComandaStatus() const { return m_status->text(); }
    // The table ("007") a new comanda opened here is given at once, saved
    // with it; empty for none.
    void setNewComandaTable(const QString& table) { m_newComandaTable = table; }
    // Sets the open comandas to the table order (MesaKey) and makes the
    // comanda of the table current ("007"); false when the table has none.
    bool showTable(const QString& table) { return m_desk->showTable(table); }

    // Operations, as the buttons and keys run them.
    void newComanda();
    void saveComanda() { m_desk->saveComanda(); }
    // Enter in "Codigo:" (fromQuantity: in "Qtd:").
    void addByCode(bool fromQuantity);
    void toggleKitchenFlag() { m_desk->toggleKitchenFlag(); }
    // Recomputes the total; false when it could not be saved (said).
    bool recalculate() { return m_desk->recalculate(); }
    // The pizza assembly panel (pnlComb) over the item grid.
    PizzaAssemblyPanel& pizzaPanel();
    // The customer receipt of the current comanda as a raw document on
    // printer, ended as the receipt printer's model asks; the outcome is told
    // once the spooler has it.
    void printReceiptOn(const QString& printer);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;

private:
    // comanda_window_layout.cpp
    void buildLayout();
    QWidget* buildTotals();
    void bindHeader();

    // comanda_window_printing.cpp
    // "Imprime Comanda (F7)": recalculates, asks for the printer in the print
    // dialog and sends the receipt there; nothing when it is cancelled.
    void printReceipt();
    // True, after saying so, while the current comanda's receipt is printing.
    bool receiptStillPrinting();
    void showComandaReport(); // Ctrl+T, as the comanda is now

    // comanda_window.cpp
    void openTables();
    ComandaDesk* makeDesk(const data::ProfileFile::Values& ini);
    void connectOperations();
    void showChosenState();
    void showHeaderValues();
    void showHeaderPanel();
    void showTableMenu();
    void findByNumber();
    void searchProduct();
    void openPayment();
    void closeComanda(numbers::Money paid, const QString& means);
    void tell(const QString& text);

    printing::PrinterSettings m_printerSettings;
    ShopDetails m_shop;
    printing::PrinterBackend* m_printerBackend = nullptr;
    bool m_codePageProblemShown = false;
    QString m_newComandaTable;
    bool m_shownOnce = false;

    data::Dataset* m_orders = nullptr;
    data::Dataset* m_items = nullptr;
    data::Dataset* m_products = nullptr;
    data::Dataset* m_employees = nullptr;
    ComandaDesk* m_desk = nullptr;
    models::BindingSet* m_headerBindings = nullptr;

    QLabel* m_status = nullptr;                  // NvComandaStatus
    ComandaHeaderPanel* m_headerPanel = nullptr; // Panel6
    ItemEntryPanel* m_entryPanel = nullptr;      // the entry lines
    OrderItemsView* m_itemsView = nullptr;       // the item grid and the pizza panel over it
    PaymentPanel* m_paymentPanel = nullptr;      // pnlPgto
    OptionsPanel* m_optionsPanel = nullptr;      // pnlOpcoes
    ComandaNameSearch* m_namePanel = nullptr;    // Panpesquisa
    QLineEdit* m_total = nullptr;
    QLineEdit* m_discount = nullptr;
    QLineEdit* m_addition = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_printButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_leaveButton = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_optionsButton = nullptr;
};

} // namespace velkora::service
