#pragma once

#include "printing/printer_settings.h"
#include "printing/text_encoder.h"
#include "service/comanda_book.h"
#include "service/item_entry_controller.h"
#include "service/service_settings.h"
#include "service/shop_details.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velkora::data {
class Dataset;
}
namespace velkora::printing {
class PrinterBackend;
}
namespace velkora::models {
class ActionEnabler;
class BindingSet;
} // namespace velkora::models

namespace velkora::service {

class ComandaClosedError;
class ComandaGuard;
class ComandaHeaderPanel;
class ComandaNameSearch;
class ShownOrder;
class ItemEntryPanel;
class OptionsPanel;
class OrderItemsView;
class PaymentPanel;
class PizzaAssemblyPanel;

// The comanda window (TfrmBalcao, "Venda Balcão / Mesas"): the open counter
// and table orders. The operator opens a comanda, gives it a table, a waiter
// and a name, adds products by code, by name search or as a pizza of
// several flavours, marks kitchen items, removes items, enters discount and
// addition, and finds comandas by table, number or customer name.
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
    const ServiceSettings& settings() const { return m_settings; }

    // The company data and printer devices of the printouts (the main
    // window's); the defaults until set.
    void setShopDetails(const ShopDetails& shop) { m_shop = shop; }
    const ShopDetails& shopDetails() const { return m_shop; }
    // The spooler the customer receipt goes to: the platform's unless a
    // test installs another.
    void setPrinterBackend(printing::PrinterBackend& backend) { m_printerBackend = &backend; }

    // NvComandaStatus: "A" asks for a new comanda when the window is shown;
    // "F" is written once a new comanda was opened.
    void setNewComandaStatus(const QString& status);
    QString newComandaStatus() const;
    // The table ("007") a new comanda opened here is given at once, saved
    // with it; empty for none.
    void setNewComandaTable(const QString& table) { m_newComandaTable = table; }

    // Sets the open comandas to the table order (MesaKey) and makes the
    // comanda of the table current ("007"); false when the table has none.
    bool showTable(const QString& table);

    // Operations, as the buttons and keys run them.
    void newComanda();
    void saveComanda();
    // Enter in "Codigo:" (fromQuantity: in "Qtd:").
    void addByCode(bool fromQuantity);
    // The item entry the entry lines show.
    ItemEntryController& itemEntry() const { return *m_entry; }
    void toggleKitchenFlag();
    // Recomputes the total; false when it could not be saved (said).
    bool recalculate();
    void findTable(const QString& table);
    void findByNumber();
    void searchName(const QString& text);
    void searchProduct();
    void leave();
    // The pizza assembly panel (pnlComb) over the item grid, built when
    // first wanted.
    PizzaAssemblyPanel& pizzaPanel();
    // The comanda report (Ctrl+T) in the print preview, as the comanda is
    // now: nothing is recalculated or saved first.
    void showComandaReport();
    // The payment panel (F6) and the closing it confirms: the comanda is
    // closed, the window says so and closes.
    void openPayment();
    void closeComanda(numbers::Money paid, const QString& means);
    // "Imprime Comanda (F7)": recalculates, asks for the printer in the print
    // dialog and sends the customer receipt there (printReceiptOn); nothing
    // when the dialog is cancelled. While a receipt of the same comanda is
    // still being followed, says so and starts no second one.
    void printReceipt();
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
    OptionsPanel* buildOptionsPanel();
    void bindHeader();
    void bindEntry();
    void connectOperations();
    void connectKeys();

    // comanda_window_printing.cpp
    printing::TextEncoder printerEncoder();
    // True, after saying so, while the current comanda's receipt is printing.
    bool receiptStillPrinting();

    // comanda_window.cpp
    void openTables();
    void menuMesas();
    // The comanda on screen (see ShownOrder); none when the cursor moved by
    // itself to another.
    bool hasCurrentComanda() const;
    std::optional<double> currentComandaCode() const;
    void showChosenState();
    // A write refused because another terminal closed the comanda: what was
    // pending for it is dropped and the window shows no comanda.
    void comandaClosedElsewhere(const ComandaClosedError& error);
    // Removes a new comanda left as it was opened (no item, nothing typed);
    // true when it was removed.
    bool abandonMistake();
    // Says the comanda is not open and returns false when none is current.
    bool requireComanda();
    bool saveHeaderEdit();
    // Tells a commission percentage that is not a number while a waiter is set.
    void checkCommissionPercent();
    void showHeaderValues();
    // Writes a field the user chose into the comanda's header (put in edit).
    void writeHeader(const QString& field, const QString& value);
    void focusCode();
    void leaveDiscountOrAddition();
    bool runGuarded(const std::function<void()>& work);
    bool mayLeave();

    ServiceSettings m_settings;
    printing::PrinterSettings m_printerSettings;
    ShopDetails m_shop;
    printing::PrinterBackend* m_printerBackend = nullptr;
    bool m_codePageProblemShown = false;
    QDate m_businessDate;
    QString m_newComandaTable;

    data::Dataset* m_orders = nullptr;
    data::Dataset* m_items = nullptr;
    data::Dataset* m_products = nullptr;
    data::Dataset* m_employees = nullptr;
    ComandaGuard* m_guard = nullptr;
    ShownOrder* m_shown = nullptr;
    std::optional<double> m_newComanda; // opened here and not saved by "Grava Comanda"
    models::BindingSet* m_headerBindings = nullptr;
    models::ActionEnabler* m_headerButtons = nullptr;

    // The item entry: the entry lines' controls show its texts, and the
    // item is saved with its amounts, never with the texts shown.
    ItemEntryController* m_entry = nullptr;
    QLabel* m_status = nullptr; // NvComandaStatus
    bool m_shownOnce = false;

    // header panel
    ComandaHeaderPanel* m_headerPanel = nullptr; // Panel6

    ItemEntryPanel* m_entryPanel = nullptr; // the entry lines

    OrderItemsView* m_itemsView = nullptr;  // the item grid and the pizza panel over it
    PaymentPanel* m_paymentPanel = nullptr; // pnlPgto
    std::optional<double> m_paymentComanda; // the comanda the panel was opened for
    OptionsPanel* m_optionsPanel = nullptr; // pnlOpcoes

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

    // name search
    ComandaNameSearch* m_namePanel = nullptr; // Panpesquisa
};

} // namespace velkora::service
