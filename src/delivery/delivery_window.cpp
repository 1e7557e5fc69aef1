/*
 * Wires the delivery window's tables, its DeliveryDesk and its item entry together, and runs each
 * button or key operation through them. Construction order matters: the settings and the four
 * datasets come first, and the desk is built over the orders and items cursors. The item entry
 * controller is made before the layout, which hands it to the entry panel, and the header bindings
 * exist before the buttons and keys that flush them are wired. Operations that touch the order
 * first flush the bound header into the orders cursor, then call the desk inside runGuarded, which
 * turns expected exceptions into messages and a false result. The printer object is built on first
 * use and dropped when the shop details change.
 */
#include "delivery/delivery_window.h"

#include "data/data_error.h"
#include "data/dataset.h"
#include "data/profile_file.h"
#include "delivery/customer_choice_dialog.h"
#include "delivery/customer_name_search.h"
#include "delivery/delivery_error.h"
#include "delivery/delivery_printing.h"
#include "delivery/open_deliveries_window.h"
#include "delivery/pix_code_dialog.h"
#include "delivery/stored_delivery.h"
#include "models/binding_set.h"
#include "printing/printer_backend.h"
#include "registers/customers_window.h"
#include "service/comanda_window.h"
#include "service/item_entry_controller.h"
#include "service/item_entry_panel.h"
#include "service/order_items_view.h"
#include "service/product_search_dialog.h"
#include "service/service_error.h"
#include "ui/prompt.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace velkora::delivery {

using data::Dataset;

// The backend is set first so setPrinterBackend can still replace it; printing() reads it only
// when the printer object is first built.
DeliveryWindow::DeliveryWindow(data::Database& db, QWidget* parent) : QDialog(parent) {
    m_printerBackend = &printing::PrinterBackend::platform();
    // Settings are read once here and moved into the desk; everything later reads them through
    // m_desk->settings().
    DeliverySettings settings = DeliverySettings::load(data::ProfileFile::config().read());
    openTables(db);
    DeliveryDesk::Hooks hooks;
    hooks.ask = [this](const QString& question) {
        return ui::Prompt::yesNo(this, windowTitle(), question);
    };
    hooks.tell = [this](const QString& text) { ui::Prompt::info(this, windowTitle(), text); };
    // After the customers window closes, the name drop-down reloads, so a customer just registered
    // under this phone can be picked by name.
    hooks.registerCustomer = [this](const QString& phone) {
        registers::CustomersWindow customers(m_orders->database(), this, phone);
        ui::Prompt::current().showModal(customers);
        m_nameSearch->reload();
    };
    // Two customers on one number: the cashier picks the caller.
    hooks.chooseCustomer = [this](const QList<PhoneMatch>& matches) {
        return chooseCustomer(this, matches);
    };
    // The desk keeps the orders and items cursors, so it can only be made after openTables; both
    // hook sets are moved into it.
    m_desk = new DeliveryDesk(*m_orders, *m_items, std::move(settings), std::move(hooks), this);
    // makeEntry must run before buildLayout, which passes *m_entry to the entry panel.
    makeEntry();
    buildLayout();
    bindHeader();
    connectOperations();
    connectKeys();
}

DeliveryWindow::~DeliveryWindow() = default;

// Orders are filtered to open deliveries, so prior, next and refresh move only among open orders.
// Items follow the current order through the master link on Codigo. Deliverers are limited to
// employees whose CARGO is ENTREGADOR, ordered by ApelidoKey, for the deliverer drop-down.
void DeliveryWindow::openTables(data::Database& db) {
    m_orders = new Dataset(QStringLiteral("pedidos.db"), db, this);
    m_orders->setObjectName(QStringLiteral("tabpedidos"));
    m_orders->setFilter(stored_delivery::kOpenDeliveriesFilter);
    m_orders->setFiltered(true);
    m_items = new Dataset(QStringLiteral("prodpedidos.DB"), db, this);
    m_items->setObjectName(QStringLiteral("tabprodpedidos"));
    m_items->setMaster(m_orders, QStringLiteral("Codigo"), QStringLiteral("Codigo"));
    m_products = new Dataset(QStringLiteral("produtos.DB"), db, this);
    m_products->setObjectName(QStringLiteral("tabprodutos"));
    m_deliverers = new Dataset(QStringLiteral("funcionarios.DB"), db, this);
    m_deliverers->setObjectName(QStringLiteral("tabfuncionarios"));
    m_deliverers->setFieldNames(QStringLiteral("CODIGO;APELIDO;CARGO"));
    m_deliverers->setIndexName(QStringLiteral("ApelidoKey"));
    m_deliverers->setFilter(QStringLiteral("CARGO='ENTREGADOR'"));
    m_deliverers->setFiltered(true);
    // Every dataset is opened only after its filter, master link and index are set.
    for (Dataset* table : {m_orders, m_items, m_products, m_deliverers})
        table->open();
}

// Gives no code while the desk has no order or the orders cursor is in Insert state, and the
// desk's current code otherwise. Item entry, the pizza panel and the Pix dialog take it as the
// order that lines belong to.
std::optional<double> DeliveryWindow::currentOrder() const {
    if (!m_desk->hasOrder() || m_orders->state() == Dataset::State::Insert)
        return std::nullopt;
    return m_desk->currentCode();
}

void DeliveryWindow::makeEntry() {
    service::ItemEntryController::Host host;
    host.items = m_items;
    host.products = m_products;
    host.orderCode = [this] { return currentOrder(); };
    // Before a line: the header typed so far is saved, the sale recorded on
    // the customer, and the telephone box emptied for the next call.
    host.postHeader = [this] {
        // A failed flush or a failed productFound stops the line here, before the telephone box is
        // cleared, so the number is still there to try again.
        if (!m_header->flush() || !runGuarded([this] { m_desk->productFound(); }))
            return false;
        m_phone->clear();
        // Both are cleared together so they stay equal: leaving the now-empty box runs no lookup,
        // and a later caller with the same number as before is still looked up.
        m_lookedUp.clear();
        return true;
    };
    host.linesChanged = [this] { recalculate(); };
    host.tell = [this](const QString& text) { ui::Prompt::info(this, windowTitle(), text); };
    host.ask = [this](const QString& question) {
        return ui::Prompt::yesNo(this, windowTitle(), question, ui::Icon::Warning);
    };
    // The entry controller's database work goes through the same guard, so its errors show the
    // same messages as the window's own.
    host.run = [this](const std::function<void()>& work) { return runGuarded(work); };
    host.startPizza = [this](const QString& fraction) {
        m_itemsView->pizzaPanel().start(fraction);
    };
    host.assemblingPizza = [this] { return m_itemsView->pizzaPanel().isAssembling(); };
    host.businessDate = m_desk->settings().order.businessDate();
    m_entry = new service::ItemEntryController(std::move(host), this);
}

// Returns true when work finishes. For the three caught error types it shows a message and returns
// false, so callers skip their next steps; any other exception type propagates.
bool DeliveryWindow::runGuarded(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const DeliveryGoneError& e) {
        // Confirmed or cancelled at another terminal: what was pending for
        // it goes, and the list shows what is still open.
        m_entry->reset();
        m_itemsView->cancelPizza();
        m_header->cancel();
        // A refresh failure is swallowed so the cashier sees the order-gone message rather than a
        // second error on top of it.
        try {
            m_orders->refresh();
        } catch (const data::DataError&) {
            // the message below says what matters
        }
        ui::Prompt::info(this, windowTitle(), e.message());
    } catch (const service::InputError& e) {
        ui::Prompt::info(this, windowTitle(), e.message());
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, windowTitle(), e.message(), e.detail());
    }
    return false;
}

void DeliveryWindow::setShopDetails(const service::ShopDetails& shop) {
    m_shop = shop;
    // Dropping the printer makes the next printing() build one with the new shop details.
    m_printing.reset();
}

// Built on first print with the desk, shop and backend current at that moment. Only setShopDetails
// resets it, so a later setPrinterBackend takes effect only if the printer is rebuilt.
DeliveryPrinting& DeliveryWindow::printing() {
    if (!m_printing)
        m_printing = std::make_unique<DeliveryPrinting>(*this, *m_desk, m_shop, *m_printerBackend);
    return *m_printing;
}

void DeliveryWindow::connectOperations() {
    // As a window shortcut, F1 opens the product search from whichever field has focus.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, &DeliveryWindow::searchProduct);

    connect(m_newButton, &QPushButton::clicked, this, &DeliveryWindow::newOrder);
    connect(m_ordersButton, &QPushButton::clicked, this, &DeliveryWindow::showOpenDeliveries);
    connect(m_counterButton, &QPushButton::clicked, this, &DeliveryWindow::openCounterSale);
    connect(m_closeButton, &QPushButton::clicked, this, &DeliveryWindow::close);
    connect(m_optionsButton, &QPushButton::clicked, m_optionsPanel, &QWidget::show);
    // Totals are recalculated only when the header flushes and the order has item lines, but focus
    // moves to the total box either way.
    connect(m_totalButton, &QPushButton::clicked, this, [this] {
        if (m_header->flush() && !m_items->isEmpty())
            recalculate();
        m_total->setFocus(Qt::OtherFocusReason);
    });
    connect(m_saveButton, &QPushButton::clicked, this, &DeliveryWindow::saveOrder);
    connect(m_cancelButton, &QPushButton::clicked, this, &DeliveryWindow::cancelOrder);
    connect(m_printButton, &QPushButton::clicked, this, &DeliveryWindow::printReceipt);
    // m_pixButton exists only when a Pix receiver is configured, so the connection is skipped
    // otherwise.
    if (m_pixButton)
        connect(m_pixButton, &QPushButton::clicked, this, &DeliveryWindow::payByPix);
    // Scrolling runs inside runGuarded, so a DeliveryGoneError or database error becomes a message
    // instead of escaping the click.
    connect(m_priorButton, &QPushButton::clicked, this,
            [this] { runGuarded([this] { m_orders->prior(); }); });
    connect(m_nextButton, &QPushButton::clicked, this,
            [this] { runGuarded([this] { m_orders->next(); }); });
    connect(m_entryPanel, &service::ItemEntryPanel::productSearchWanted, this,
            &DeliveryWindow::searchProduct);
    // Picking a name puts its phone in the box and empties m_lookedUp. Enter, or leaving the box
    // while the text differs from m_lookedUp, then looks the number up.
    connect(m_nameSearch, &CustomerNameSearch::phoneChosen, this, [this](const QString& phone) {
        m_phone->setText(phone);
        m_lookedUp.clear();
        m_phone->setFocus(Qt::OtherFocusReason);
    });
    connect(m_desk, &DeliveryDesk::orderButtonsChanged, this, &DeliveryWindow::showOrderButtons);
    // Another order on screen: a line or pizza pending for the one before
    // is not carried over to it.
    connect(m_orders, &Dataset::afterScroll, this, [this] {
        // Only an item row that is still being inserted is dropped; a saved line is untouched.
        if (m_items->state() == Dataset::State::Insert)
            m_entry->reset();
    });
}

void DeliveryWindow::showOrderButtons(bool enabled) {
    for (QPushButton* b : {m_newButton, m_ordersButton, m_counterButton})
        b->setEnabled(enabled);
}

// The desk returns the new order's code, or nothing when no order was opened. Focus goes to the
// phone box on success and back to the New button otherwise; after an error, focus stays where it
// was.
void DeliveryWindow::newOrder() {
    std::optional<double> opened;
    if (!runGuarded([&] { opened = m_desk->newOrder(); }))
        return;
    if (!opened) {
        m_newButton->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_phone->setFocus(Qt::OtherFocusReason);
}

// m_lookedUp is set before the blank and flush checks, so a blank or unflushable number is not
// retried when the cashier leaves the box. Only CustomerCopied moves focus, to Nome, the first
// customer field.
void DeliveryWindow::lookUpPhone() {
    const QString typed = m_phone->text();
    m_lookedUp = typed;
    if (typed.trimmed().isEmpty() || !m_header->flush())
        return;
    auto outcome = DeliveryDesk::PhoneOutcome::Nothing;
    if (!runGuarded([&] { outcome = m_desk->lookUpPhone(typed); }))
        return;
    if (outcome == DeliveryDesk::PhoneOutcome::CustomerCopied)
        m_customerFields.constFirst()->setFocus(Qt::OtherFocusReason);
}

void DeliveryWindow::recalculate() {
    if (m_header->flush())
        runGuarded([this] { m_desk->recalculate(); });
}

void DeliveryWindow::saveOrder() {
    if (m_header->flush())
        runGuarded([this] { m_desk->saveHeader(); });
}

void DeliveryWindow::cancelOrder() {
    if (!m_header->flush())
        return;
    // The pending line and the pizza are dropped before the desk decides, even when the cancel
    // then does nothing. The phone box is cleared only when the whole order was removed.
    m_entry->reset();
    m_itemsView->cancelPizza();
    auto outcome = DeliveryDesk::CancelOutcome::Nothing;
    if (runGuarded([&] { outcome = m_desk->cancel(); }) &&
        outcome == DeliveryDesk::CancelOutcome::OrderRemoved) {
        m_phone->clear();
        m_lookedUp.clear();
    }
}

void DeliveryWindow::printReceipt() {
    if (m_header->flush())
        printing().printReceipt();
}

void DeliveryWindow::printKitchenCopy() {
    if (m_header->flush())
        printing().printKitchenCopy();
}

void DeliveryWindow::showOpenDeliveries() {
    if (!m_header->flush())
        return;
    OpenDeliveriesWindow open(m_orders->database(), this);
    // While the open deliveries window is shown, each confirmed delivery refreshes this list at
    // once.
    connect(&open, &OpenDeliveriesWindow::deliveryConfirmed, this,
            [this] { runGuarded([this] { m_orders->refresh(); }); });
    ui::Prompt::current().showModal(open);
    // Orders cancelled there leave this list too.
    runGuarded([this] { m_orders->refresh(); });
}

void DeliveryWindow::openCounterSale() {
    try {
        service::ComandaWindow comandas(this);
        comandas.setShopDetails(m_shop);
        ui::Prompt::current().showModal(comandas);
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, windowTitle(),
                          QStringLiteral("Não foi possível abrir as comandas.\n\n") + e.message());
    }
}

void DeliveryWindow::searchProduct() {
    service::ProductSearchDialog dialog(m_entryPanel->codeBox(), QStringLiteral("E"), this);
    ui::Prompt::current().showModal(dialog);
}

void DeliveryWindow::payByPix() {
    const auto& receiver = m_desk->settings().printer.pix.receiver;
    std::optional<numbers::Money> amount;
    // There is nothing to do without a Pix receiver, which is also when the button is absent. The
    // desk returns no amount when no order is selected, and an amount of zero or less is refused
    // with its own message.
    if (!receiver || !m_header->flush() || !runGuarded([&] { amount = m_desk->payByPix(); }))
        return;
    if (!amount) {
        ui::Prompt::info(this, windowTitle(), QStringLiteral("Nenhum pedido selecionado."));
        return;
    }
    if (*amount <= numbers::Money()) {
        ui::Prompt::info(this, windowTitle(),
                         QStringLiteral("O pedido ainda não tem valor a pagar com Pix."));
        return;
    }
    // currentOrder() may be empty here, for example while the order is still in Insert state; the
    // dialog receives it as it is.
    PixCodeDialog code(*receiver, *amount, currentOrder(), this);
    ui::Prompt::current().showModal(code);
}

void DeliveryWindow::keyPressEvent(QKeyEvent* event) {
    // Esc is swallowed so QDialog does not treat it as reject and close the window; the fields
    // handle Esc themselves.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DeliveryWindow::closeEvent(QCloseEvent* event) {
    // What was typed and not saved is dropped; the order itself stays open.
    m_entry->reset();
    m_itemsView->cancelPizza();
    m_header->cancel();
    QDialog::closeEvent(event);
}

} // namespace velkora::delivery
