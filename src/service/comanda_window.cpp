/*
 * Runs the comanda dialog: it opens the cursors, hands the comanda rules to a ComandaDesk, and
 * connects keys, buttons and panel signals to desk operations. The constructor's order matters.
 * The desk is built from the cursors that openTables sets, and its hooks use m_headerBindings and
 * the panels only when called, not when made. The desk reports back through shownChanged,
 * headerChanged and the payment signals, which the window turns into what its panels show. Every
 * way out (Esc, F12, the close box) first asks the desk's mayLeave.
 */
#include "service/comanda_window.h"

#include "data/dataset.h"
#include "data/profile_file.h"
#include "models/binding_set.h"
#include "printing/printer_backend.h"
#include "service/comanda_book.h"
#include "service/comanda_header_panel.h"
#include "service/comanda_name_search.h"
#include "service/field_keys.h"
#include "service/item_entry_panel.h"
#include "service/options_panel.h"
#include "service/order_items_view.h"
#include "service/payment_panel.h"
#include "service/product_search_dialog.h"
#include "service/shown_order.h"
#include "ui/prompt.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>

namespace velkora::service {

using data::Dataset;
using numbers::Money;

ComandaWindow::ComandaWindow(QWidget* parent) : QDialog(parent) {
    // The profile file is read once here; both the printer settings and the desk's ServiceSettings
    // come from this one read.
    const data::ProfileFile::Values ini = data::ProfileFile::config().read();
    m_printerSettings = printing::PrinterSettings::load(ini);
    m_printerBackend = &printing::PrinterBackend::platform();
    openTables();
    m_desk = makeDesk(ini);
    buildLayout();
    bindHeader();
    connectOperations();
    showHeaderValues();
}

ComandaWindow::~ComandaWindow() = default;

void ComandaWindow::openTables() {
    const ComandaDesk::Cursors cursors = ComandaDesk::openCursors(this);
    m_orders = cursors.orders;
    m_items = cursors.items;
    m_products = cursors.products;
    // Unlike the other cursors, the employees cursor is opened by the window itself, with only the
    // CODIGO and APELIDO fields.
    m_employees = new Dataset(QStringLiteral("funcionarios.DB"), this);
    m_employees->setObjectName(QStringLiteral("tabfuncionarios"));
    m_employees->setFieldNames(QStringLiteral("CODIGO;APELIDO"));
    m_employees->setIndexName(QStringLiteral("ApelidoKey"));
    m_employees->open();
}

// The desk asks and tells through the prompt seam, and keeps the header
// controls through their bindings.
ComandaDesk* ComandaWindow::makeDesk(const data::ProfileFile::Values& ini) {
    ComandaDesk::Hooks hooks;
    // ask and warn are both yes/no questions; warn differs only by its warning icon.
    hooks.ask = [this](const QString& q) { return ui::Prompt::yesNo(this, windowTitle(), q); };
    hooks.warn = [this](const QString& q) {
        return ui::Prompt::yesNo(this, windowTitle(), q, ui::Icon::Warning);
    };
    hooks.tell = [this](const QString& text) { tell(text); };
    hooks.fail = [this](const QString& text) { ui::Prompt::error(this, windowTitle(), text); };
    // The results of flush and edit are passed back to the desk, so it can stop an operation when
    // the header cannot be written.
    hooks.flushHeader = [this] { return m_headerBindings->flush(); };
    hooks.editHeader = [this] { return m_headerBindings->edit(); };
    hooks.discardHeader = [this] { m_headerBindings->cancel(); };
    hooks.showHeader = [this] { m_headerBindings->showAll(); };
    hooks.startPizza = [this](const QString& fraction) { pizzaPanel().start(fraction); };
    hooks.assemblingPizza = [this] { return pizzaPanel().isAssembling(); };
    hooks.dropPizza = [this] { m_itemsView->cancelPizza(); };
    return new ComandaDesk(*m_orders, *m_items, *m_products, ServiceSettings::load(ini),
                           std::move(hooks), this);
}

void ComandaWindow::connectOperations() {
    // The operations with a key, a button or both.
    const std::initializer_list<std::tuple<QKeySequence, QPushButton*, void (ComandaWindow::*)()>>
        operations{{Qt::Key_F1, nullptr, &ComandaWindow::searchProduct},
                   {Qt::Key_F3, nullptr, &ComandaWindow::findByNumber},
                   {Qt::Key_F5, m_newButton, &ComandaWindow::newComanda},
                   {Qt::Key_F6, m_closeButton, &ComandaWindow::openPayment},
                   {Qt::Key_F7, m_printButton, &ComandaWindow::printReceipt},
                   {Qt::Key_F12, m_leaveButton, &ComandaWindow::reject},
                   {Qt::CTRL | Qt::Key_T, nullptr, &ComandaWindow::showComandaReport},
                   {QKeySequence(), m_saveButton, &ComandaWindow::saveComanda}};
    for (const auto& [key, button, operation] : operations) {
        if (!key.isEmpty())
            connect(new QShortcut(key, this), &QShortcut::activated, this, operation);
        if (button)
            connect(button, &QPushButton::clicked, this, operation);
    }
    ComandaDesk* desk = m_desk;
    connect(m_searchButton, &QPushButton::clicked, m_namePanel, &ComandaNameSearch::open);
    connect(m_entryPanel, &ItemEntryPanel::productSearchWanted, this,
            &ComandaWindow::searchProduct);
    connect(m_paymentPanel, &PaymentPanel::closeRequested, this, &ComandaWindow::closeComanda);
    connect(m_optionsButton, &QPushButton::clicked, m_optionsPanel, &OptionsPanel::toggle);
    // An item changed in place in the grid counts in the total at once.
    connect(m_itemsView, &OrderItemsView::lineEdited, this,
            [this] { QTimer::singleShot(0, this, &ComandaWindow::recalculate); });
    connect(m_itemsView, &OrderItemsView::lineDoubleClicked, this, [this](int row) {
        // The double-clicked row is made current through the desk before the flag is toggled, so
        // the toggle acts on that row.
        m_desk->run([&] { m_items->moveTo(row); });
        toggleKitchenFlag();
    });
    connect(m_namePanel, &ComandaNameSearch::nameTyped, desk, &ComandaDesk::filterByName);
    connect(m_namePanel, &ComandaNameSearch::tableSearched, desk, &ComandaDesk::findTable);
    m_namePanel->setMoveGuard([this] {
        // If the header cannot be flushed, the guard returns false and the list click leaves the
        // cursor where it is.
        if (!m_headerBindings->flush())
            return false;
        m_desk->shown().chooseNextMove(); // the comanda clicked is the one the user chose
        return true;
    });

    // The casts below map each header Move to the desk Move with the same number. The assert
    // checks only that Last matches, so the other members must also keep the same order in both
    // enums.
    static_assert(int(ComandaHeaderPanel::Move::Last) == int(ComandaDesk::Move::Last));
    connect(m_headerPanel, &ComandaHeaderPanel::moveWanted, desk,
            [desk](ComandaHeaderPanel::Move move) { desk->move(ComandaDesk::Move(int(move))); });
    connect(m_headerPanel, &ComandaHeaderPanel::tableChosen, desk,
            [desk](const QString& table) { desk->writeHeader(QStringLiteral("Mesa"), table); });
    connect(m_headerPanel, &ComandaHeaderPanel::waiterChosen, desk, [desk](const QString& waiter) {
        desk->writeHeader(QStringLiteral("Entregador"), waiter);
    });
    connect(m_headerPanel, &ComandaHeaderPanel::tableSearched, desk, &ComandaDesk::findTable);
    connect(m_headerPanel, &ComandaHeaderPanel::numberSearchWanted, this,
            &ComandaWindow::findByNumber);

    connect(desk, &ComandaDesk::shownChanged, this, &ComandaWindow::showChosenState);
    connect(desk, &ComandaDesk::headerChanged, this, &ComandaWindow::showHeaderValues);
    connect(desk, &ComandaDesk::paymentOutdated, m_paymentPanel, &PaymentPanel::hide);
    connect(desk, &ComandaDesk::paymentTotalChanged, m_paymentPanel, &PaymentPanel::showTotal);

    // Enter in the discount and addition goes on to the table search;
    // leaving them saves and recalculates.
    auto* keys = new FieldKeys(this, [this] { focusNextChild(); });
    for (QLineEdit* amount : {m_discount, m_addition})
        keys->on(amount,
                 {.enter = [this] { m_headerPanel->tableSearch()->setFocus(Qt::TabFocusReason); },
                  .left = [desk] { desk->discountOrAdditionLeft(); }});
}

void ComandaWindow::tell(const QString& text) {
    ui::Prompt::info(this, windowTitle(), text);
}

void ComandaWindow::showChosenState() {
    // A cursor on another comanda than the chosen one shows none of it.
    const bool other = m_desk->showsAnother();
    m_itemsView->grid()->setVisible(!other);
    m_discount->setEnabled(!other);
    m_addition->setEnabled(!other);
    // When the cursor is on the chosen comanda, the panel is shown only if the window is visible
    // and a comanda is current; otherwise it is left as it was.
    if (other)
        m_headerPanel->hide();
    else if (isVisible() && m_desk->current())
        m_headerPanel->show();
}

void ComandaWindow::showHeaderValues() {
    const ComandaDesk::Header header = m_desk->header();
    m_total->setText(header.total);
    m_headerPanel->showComanda(header.code, header.table, header.waiter);
}

void ComandaWindow::showHeaderPanel() {
    // The header panel is visible exactly when the desk has a current comanda.
    m_headerPanel->setVisible(m_desk->current().has_value());
}

void ComandaWindow::showTableMenu() {
    showHeaderPanel();
    m_entryPanel->focusCode();
}

void ComandaWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later show events, for example after a minimize, do not start a new comanda again.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    showHeaderPanel();
    // The choice is deferred until the window is on screen. Status "A" starts a new comanda; any
    // other status shows the table menu.
    QTimer::singleShot(0, this, [this] {
        if (newComandaStatus() == QLatin1String("A"))
            newComanda();
        else
            showTableMenu();
    });
}

void ComandaWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Each time the window becomes active again, the header panel's visibility is checked again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showHeaderPanel();
}

void ComandaWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open while the desk refuses to leave.
    if (!m_desk->mayLeave()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ComandaWindow::reject() {
    // Esc, the close box and F12 leave alike.
    if (!m_desk->mayLeave())
        return;
    // The line being typed and any pizza being built are dropped only after mayLeave agreed.
    itemEntry().cancelLine();
    m_itemsView->cancelPizza();
    QDialog::reject();
}

// --- operations

void ComandaWindow::newComanda() {
    // When the desk refuses, the status is not set to "F", so it stays as it was.
    if (!m_desk->newComanda(m_newComandaTable))
        return;
    setNewComandaStatus(QStringLiteral("F"));
    showTableMenu();
}

void ComandaWindow::addByCode(bool fromQuantity) {
    if (fromQuantity)
        itemEntry().quantityEntered();
    else
        itemEntry().codeEntered();
}

void ComandaWindow::findByNumber() {
    const auto typed = ui::Prompt::current().input(
        this, {QStringLiteral("Localizar "),
               QStringLiteral("Digite aqui, o numéro da comanda a ser localizado:"), QString()});
    // A cancelled prompt gives no value and does nothing; any typed text, even empty, goes to
    // findNumber.
    if (typed)
        m_desk->findNumber(*typed);
}

void ComandaWindow::searchProduct() {
    ProductSearchDialog dialog(m_entryPanel->codeBox(), QStringLiteral("B"), this);
    ui::Prompt::current().showModal(dialog);
}

void ComandaWindow::openPayment() {
    // Without a payment due, the panel is not opened.
    if (const auto due = m_desk->payment())
        m_paymentPanel->open(due->total, due->means, due->comanda);
}

void ComandaWindow::closeComanda(Money paid, const QString& means) {
    // The panel's own total goes to the desk with the amount and means paid. If the close fails,
    // the panel and the window both stay open; on success the panel is hidden, the user is told,
    // and the dialog is accepted.
    if (!m_desk->close(paid, means, m_paymentPanel->total()))
        return;
    m_paymentPanel->hide();
    tell(ComandaDesk::kClosed);
    accept();
}

} // namespace velkora::service
