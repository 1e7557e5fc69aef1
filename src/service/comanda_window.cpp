#include "service/comanda_window.h"

#include "base/clock.h"
#include "data/data_error.h"
#include "data/dataset.h"
#include "data/profile_file.h"
#include "models/binding_set.h"
#include "printing/printer_backend.h"
#include "service/comanda_closing.h"
#include "service/comanda_guard.h"
#include "service/comanda_header_panel.h"
#include "service/comanda_name_search.h"
#include "service/comanda_report.h"
#include "service/field_keys.h"
#include "service/item_entry_panel.h"
#include "service/options_panel.h"
#include "service/order_items_view.h"
#include "service/payment_panel.h"
#include "service/product_search_dialog.h"
#include "service/quantity_text.h"
#include "service/service_error.h"
#include "service/shown_order.h"
#include "service/stored_money.h"
#include "ui/prompt.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>

namespace velkora::service {

using data::Dataset;
using numbers::Money;

namespace {

const QString kNewComandaQuestion = QStringLiteral("CONFIRMAÇÃO!\nDeseja abrir uma nova comanda ?");
const QString kClosed = QStringLiteral("Comanda Fechada com sucesso!");

} // namespace

ComandaWindow::ComandaWindow(QWidget* parent) : QDialog(parent) {
    const data::ProfileFile::Values ini = data::ProfileFile::config().read();
    m_settings = ServiceSettings::load(ini);
    m_printerSettings = printing::PrinterSettings::load(ini);
    m_printerBackend = &printing::PrinterBackend::platform();
    m_businessDate = m_settings.businessDate();
    openTables();
    bindEntry();
    buildLayout();
    bindHeader();
    connectOperations();
    showHeaderValues();
}

ComandaWindow::~ComandaWindow() = default;

void ComandaWindow::openTables() {
    m_items = new Dataset(QStringLiteral("prodpedidos.DB"), this);
    m_items->setObjectName(QStringLiteral("tabprodpedidos"));
    m_employees = new Dataset(QStringLiteral("funcionarios.DB"), this);
    m_employees->setObjectName(QStringLiteral("tabfuncionarios"));
    m_employees->setFieldNames(QStringLiteral("CODIGO;APELIDO"));
    m_employees->setIndexName(QStringLiteral("ApelidoKey"));
    m_orders = new Dataset(QStringLiteral("pedidos.db"), this);
    m_orders->setObjectName(QStringLiteral("tabpedidos"));
    m_orders->setFilter(comanda_book::kOpenComandasFilter);
    m_orders->setFiltered(true);
    m_orders->setIndexName(QStringLiteral("MesaKey"));
    m_products = new Dataset(QStringLiteral("produtos.DB"), this);
    m_products->setObjectName(QStringLiteral("tabprodutos"));

    m_items->setMaster(m_orders, QStringLiteral("Codigo"), QStringLiteral("Codigo"));
    m_items->open();
    m_employees->open();
    m_orders->open();
    m_products->open();
    m_shown = new ShownOrder(*m_orders, this);
    // Every write of an item or header checks that its comanda is still
    // open and is the one on screen, and stores the total with it.
    m_guard = new ComandaGuard(*m_orders, *m_items, m_settings.commissionPercent, this);
    m_guard->setShownComanda([this] { return currentComandaCode(); });
}

void ComandaWindow::connectOperations() {
    auto shortcut = [this](const QKeySequence& key, auto slot) {
        auto* s = new QShortcut(key, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_F1), [this] { searchProduct(); });
    shortcut(QKeySequence(Qt::Key_F3), [this] { findByNumber(); });
    shortcut(QKeySequence(Qt::Key_F5), [this] { newComanda(); });
    shortcut(QKeySequence(Qt::Key_F6), [this] { openPayment(); });
    shortcut(QKeySequence(Qt::Key_F7), [this] { printReceipt(); });
    shortcut(QKeySequence(Qt::Key_F12), [this] { leave(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_T), [this] { showComandaReport(); });

    connect(m_newButton, &QPushButton::clicked, this, &ComandaWindow::newComanda);
    connect(m_saveButton, &QPushButton::clicked, this, &ComandaWindow::saveComanda);
    connect(m_leaveButton, &QPushButton::clicked, this, &ComandaWindow::leave);
    connect(m_searchButton, &QPushButton::clicked, m_namePanel, &ComandaNameSearch::open);
    connect(m_entryPanel, &ItemEntryPanel::productSearchWanted, this,
            &ComandaWindow::searchProduct);
    connect(m_closeButton, &QPushButton::clicked, this, &ComandaWindow::openPayment);
    connect(m_printButton, &QPushButton::clicked, this, &ComandaWindow::printReceipt);
    connect(m_paymentPanel, &PaymentPanel::closeRequested, this, &ComandaWindow::closeComanda);
    connect(m_optionsButton, &QPushButton::clicked, m_optionsPanel, &OptionsPanel::toggle);
    // An item changed in place in the grid counts in the total at once.
    connect(m_itemsView, &OrderItemsView::lineEdited, this,
            [this] { QTimer::singleShot(0, this, &ComandaWindow::recalculate); });
    connect(m_itemsView, &OrderItemsView::lineDoubleClicked, this, [this](int row) {
        runGuarded([&] { m_items->moveTo(row); });
        toggleKitchenFlag();
    });
    connect(m_namePanel, &ComandaNameSearch::nameTyped, this, &ComandaWindow::searchName);
    connect(m_namePanel, &ComandaNameSearch::tableSearched, this, &ComandaWindow::findTable);
    m_namePanel->setMoveGuard([this] {
        if (!m_headerBindings->flush())
            return false;
        m_shown->chooseNextMove(); // the comanda clicked is the one the user chose
        return true;
    });

    connect(m_headerPanel, &ComandaHeaderPanel::moveWanted, this,
            [this](ComandaHeaderPanel::Move move) {
                const std::array moves{&Dataset::first, &Dataset::prior, &Dataset::next,
                                       &Dataset::last};
                runGuarded([&] { m_shown->choose([&] { (m_orders->*moves.at(int(move)))(); }); });
            });
    connect(m_headerPanel, &ComandaHeaderPanel::tableChosen, this,
            [this](const QString& table) { writeHeader(QStringLiteral("Mesa"), table); });
    connect(m_headerPanel, &ComandaHeaderPanel::waiterChosen, this,
            [this](const QString& waiter) { writeHeader(QStringLiteral("Entregador"), waiter); });
    connect(m_headerPanel, &ComandaHeaderPanel::tableSearched, this, &ComandaWindow::findTable);
    connect(m_headerPanel, &ComandaHeaderPanel::numberSearchWanted, this,
            &ComandaWindow::findByNumber);

    connect(m_shown, &ShownOrder::changed, this, &ComandaWindow::showChosenState);
    for (auto signal :
         {&Dataset::afterPost, &Dataset::afterCancel, &Dataset::afterInsert, &Dataset::afterEdit})
        connect(m_orders, signal, this, &ComandaWindow::showHeaderValues);
    connect(m_orders, &Dataset::fieldChanged, this, &ComandaWindow::showHeaderValues);
    // The payment panel is for the comanda it was opened on: when another
    // becomes current (a move, or the comanda left the list because another
    // terminal closed it) its amounts no longer apply.
    connect(m_orders, &Dataset::afterScroll, this, [this] {
        if (m_paymentPanel->isVisible() && currentComandaCode() != m_paymentComanda)
            m_paymentPanel->hide();
    });
    connectKeys();
}

void ComandaWindow::bindEntry() {
    ItemEntryController::Host host;
    host.items = m_items;
    host.products = m_products;
    host.orderCode = [this] { return currentComandaCode(); };
    host.postHeader = [this] { return saveHeaderEdit(); };
    // The total was stored with the line (or its removal); a percentage that
    // is no number is still told, as the recalculation tells it.
    host.linesChanged = [this] { checkCommissionPercent(); };
    host.tell = [this](const QString& text) { ui::Prompt::info(this, windowTitle(), text); };
    host.ask = [this](const QString& question) {
        return ui::Prompt::yesNo(this, windowTitle(), question, ui::Icon::Warning);
    };
    host.run = [this](const std::function<void()>& work) { return runGuarded(work); };
    host.startPizza = [this](const QString& fraction) { pizzaPanel().start(fraction); };
    host.assemblingPizza = [this] { return pizzaPanel().isAssembling(); };
    host.kitchenFlag = QStringLiteral("SIM");
    host.businessDate = m_businessDate;
    m_entry = new ItemEntryController(std::move(host), this);
}

// What Enter and leaving do in the window's own fields (the entry lines
// have theirs), and the clicks on the number caption and the item grid.
void ComandaWindow::connectKeys() {
    auto* keys = new FieldKeys(this, [this] { focusNextChild(); });
    for (QLineEdit* amount : {m_discount, m_addition})
        keys->on(amount,
                 {.enter = [this] { m_headerPanel->tableSearch()->setFocus(Qt::TabFocusReason); },
                  .left = [this] { leaveDiscountOrAddition(); }});
}

bool ComandaWindow::runGuarded(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const ComandaClosedError& e) {
        comandaClosedElsewhere(e);
    } catch (const InputError& e) {
        ui::Prompt::info(this, windowTitle(), e.message());
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, windowTitle(), e.message());
    }
    return false;
}

void ComandaWindow::setNewComandaStatus(const QString& status) {
    m_status->setText(status);
}

QString ComandaWindow::newComandaStatus() const {
    return m_status->text();
}

bool ComandaWindow::hasCurrentComanda() const {
    return currentComandaCode().has_value();
}

bool ComandaWindow::requireComanda() {
    if (hasCurrentComanda())
        return true;
    ui::Prompt::info(this, windowTitle(), kNoOrderOpen);
    return false;
}

std::optional<double> ComandaWindow::currentComandaCode() const {
    return m_shown->current();
}

void ComandaWindow::showChosenState() {
    // A cursor on another comanda than the chosen one shows none of it:
    // neither its items nor its discount and addition to type over.
    const bool other = m_shown->cursor().has_value() && !hasCurrentComanda();
    m_itemsView->grid()->setVisible(!other);
    m_discount->setEnabled(!other);
    m_addition->setEnabled(!other);
    if (other)
        m_headerPanel->hide();
    else if (isVisible() && hasCurrentComanda())
        m_headerPanel->show();
    if (m_newComanda && m_newComanda != currentComandaCode())
        m_newComanda.reset();
    showHeaderValues();
}

void ComandaWindow::comandaClosedElsewhere(const ComandaClosedError& error) {
    m_entry->cancelLine();
    m_itemsView->cancelPizza();
    m_headerBindings->cancel();
    try {
        m_orders->refresh();
    } catch (const data::DataError&) {
        // the message below says what matters; the list is read again on the next move
    }
    m_entry->reset();
    ui::Prompt::info(this, windowTitle(),
                     error.message() + QStringLiteral("\nEscolha a comanda (Pesquisa Mesa, F3) "
                                                      "ou abra uma nova (F5)."));
}

bool ComandaWindow::abandonMistake() {
    if (!m_newComanda || m_newComanda != currentComandaCode() || m_orders->isModified())
        return false;
    bool removed = false;
    const bool done = runGuarded([&] { removed = comanda_book::abandonUntouched(*m_orders); });
    if (removed)
        m_newComanda.reset();
    return done && removed;
}

void ComandaWindow::showHeaderValues() {
    const auto code = currentComandaCode();
    const auto field = [&](const char* name) {
        return code ? m_orders->asString(QLatin1String(name)) : QString();
    };
    m_total->setText(code ? stored_money::read(*m_orders, QStringLiteral("Total")).text()
                          : QString());
    m_headerPanel->showComanda(code, field("Mesa"), field("Entregador"));
}

void ComandaWindow::writeHeader(const QString& field, const QString& value) {
    runGuarded([&] {
        if (m_orders->isEditing() || m_headerBindings->edit())
            m_orders->setValue(field, value);
    });
}

void ComandaWindow::menuMesas() {
    m_headerPanel->setVisible(hasCurrentComanda());
    focusCode();
}

void ComandaWindow::focusCode() {
    m_entryPanel->focusCode();
}

void ComandaWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_headerPanel->setVisible(hasCurrentComanda());
    QTimer::singleShot(0, this, [this] {
        if (newComandaStatus() == QLatin1String("A"))
            newComanda();
        else
            menuMesas();
    });
}

void ComandaWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_headerPanel->setVisible(hasCurrentComanda());
}

// --- the comanda

void ComandaWindow::newComanda() {
    if (!ui::Prompt::yesNo(this, windowTitle(), kNewComandaQuestion))
        return;
    if (m_orders->isEditing() && !m_headerBindings->flush())
        return;
    // A new comanda opened by mistake just before goes: nothing was typed in it.
    abandonMistake();
    if (!runGuarded([&] {
            m_shown->choose([&] {
                m_newComanda = comanda_book::openComanda(*m_orders, m_businessDate, Clock::time());
                if (!m_newComandaTable.isEmpty()) {
                    m_orders->setValue(QStringLiteral("Mesa"), m_newComandaTable);
                    m_orders->post();
                    m_orders->edit();
                }
            });
        }))
        return;
    m_headerBindings->showAll();
    setNewComandaStatus(QStringLiteral("F"));
    menuMesas();
}

void ComandaWindow::saveComanda() {
    if (!m_headerBindings->flush())
        return;
    if (runGuarded([&] { comanda_book::saveHeader(*m_orders, m_businessDate, Clock::time()); }))
        m_newComanda.reset(); // saved on purpose: kept even without items
}

bool ComandaWindow::saveHeaderEdit() {
    if (!m_orders->isEditing())
        return true;
    if (!m_headerBindings->flush())
        return false;
    // Nothing typed: nothing to write (the header is as stored).
    return runGuarded([&] {
        if (m_orders->isModified())
            m_orders->post();
        else
            m_orders->cancel();
    });
}

bool ComandaWindow::recalculate() {
    if (!m_headerBindings->flush())
        return false;
    if (!hasCurrentComanda())
        return true; // nothing to recalculate
    return runGuarded([&] { comanda_book::recalculate(*m_orders, m_settings.commissionPercent); });
}

void ComandaWindow::leaveDiscountOrAddition() {
    if (!saveHeaderEdit())
        return;
    recalculate();
}

// --- items

void ComandaWindow::addByCode(bool fromQuantity) {
    if (fromQuantity)
        m_entry->quantityEntered();
    else
        m_entry->codeEntered();
}

void ComandaWindow::checkCommissionPercent() {
    if (hasCurrentComanda() && !m_orders->asString(QStringLiteral("Entregador")).isEmpty())
        runGuarded([&] { quantity_text::percentage(m_settings.commissionPercent); });
}

void ComandaWindow::toggleKitchenFlag() {
    runGuarded([&] { comanda_book::toggleKitchenFlag(*m_items); });
}

void ComandaWindow::searchProduct() {
    ProductSearchDialog dialog(m_entryPanel->codeBox(), QStringLiteral("B"), this);
    ui::Prompt::current().showModal(dialog);
}

void ComandaWindow::showComandaReport() {
    if (requireComanda())
        runGuarded([&] { comanda_report::preview(this, m_shop.companyName, *m_orders, *m_items); });
}

// --- closing

void ComandaWindow::openPayment() {
    if (!m_headerBindings->flush())
        return;
    if (!requireComanda())
        return;
    // The total shown is the one of the items as stored now, which the
    // closing charges (or refuses, when it changes before "Confirma").
    if (!recalculate() || !hasCurrentComanda())
        return;
    m_paymentComanda = currentComandaCode();
    m_paymentPanel->open(stored_money::read(*m_orders, QStringLiteral("Total")),
                         m_orders->asString(QStringLiteral("ForPagamento")), m_paymentComanda);
}

void ComandaWindow::closeComanda(Money paid, const QString& means) {
    if (!m_headerBindings->flush())
        return;
    if (!runGuarded([&] {
            try {
                ComandaClosing(*m_orders, m_settings.commissionPercent)
                    .close(paid, means, m_businessDate, Clock::time(), m_paymentPanel->total());
            } catch (const ComandaChangedError& e) {
                m_paymentPanel->showTotal(e.newTotal());
                throw;
            }
        }))
        return;
    m_paymentPanel->hide();
    ui::Prompt::info(this, windowTitle(), kClosed);
    accept();
}

} // namespace velkora::service
