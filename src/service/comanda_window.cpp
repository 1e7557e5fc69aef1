#include "service/comanda_window.h"

#include "base/clock.h"
#include "data/data_error.h"
#include "data/dataset.h"
#include "data/profile_file.h"
#include "models/binding_set.h"
#include "models/display_format.h"
#include "printing/printer_backend.h"
#include "service/comanda_closing.h"
#include "service/comanda_guard.h"
#include "service/comanda_report.h"
#include "service/options_panel.h"
#include "service/payment_panel.h"
#include "service/pizza_assembly_panel.h"
#include "service/product_list.h"
#include "service/product_search_dialog.h"
#include "service/quantity_text.h"
#include "service/service_error.h"
#include "service/stored_money.h"
#include "ui/prompt.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace velkora::service {

using data::Dataset;
using numbers::Money;

namespace {

const QString kNoComanda =
    QStringLiteral("Prezado Operador:\nComanda não aberta para abrir uma Nova Tecle (F5)!");
const QString kNewComandaQuestion = QStringLiteral("CONFIRMAÇÃO!\nDeseja abrir uma nova comanda ?");
const QString kRemoveQuestion = QStringLiteral("ATENÇÃO\nDeseja excluir o produto selecionado ?");
const QString kClosed = QStringLiteral("Comanda Fechada com sucesso!");

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

ComandaWindow::ComandaWindow(QWidget* parent) : QDialog(parent) {
    const data::ProfileFile::Values ini = data::ProfileFile::config().read();
    m_settings = ServiceSettings::load(ini);
    m_printerSettings = printing::PrinterSettings::load(ini);
    m_printerBackend = &printing::PrinterBackend::platform();
    m_businessDate = m_settings.businessDate();
    openTables();
    buildLayout();
    bindHeader();
    fillWaiterList();
    connectOperations();
    m_shownComanda = cursorComanda();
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
    connect(m_searchButton, &QPushButton::clicked, this, &ComandaWindow::showNameSearch);
    connect(m_searchProductButton, &QToolButton::clicked, this, &ComandaWindow::searchProduct);
    connect(m_saveItemButton, &QPushButton::clicked, this, &ComandaWindow::saveItem);
    connect(m_addItemButton, &QPushButton::clicked, this, &ComandaWindow::addItem);
    connect(m_cancelItemButton, &QPushButton::clicked, this, &ComandaWindow::cancelItem);
    connect(m_removeItemButton, &QPushButton::clicked, this, &ComandaWindow::removeItem);
    connect(m_closeButton, &QPushButton::clicked, this, &ComandaWindow::openPayment);
    connect(m_printButton, &QPushButton::clicked, this, &ComandaWindow::printReceipt);
    connect(m_paymentPanel, &PaymentPanel::closeRequested, this, &ComandaWindow::closeComanda);
    connect(m_optionsButton, &QPushButton::clicked, m_optionsPanel, &OptionsPanel::toggle);
    m_grid->viewport()->installEventFilter(this);
    // An item changed in place in the grid counts in the total at once.
    connect(m_grid->itemDelegate(), &QAbstractItemDelegate::commitData, this,
            [this] { QTimer::singleShot(0, this, &ComandaWindow::recalculate); });
    connect(m_closeNamePanel, &QPushButton::clicked, m_namePanel, &QWidget::hide);
    connect(m_nameSearch, &QLineEdit::textChanged, this, &ComandaWindow::searchName);

    const QList<void (Dataset::*)()> moves{&Dataset::first, &Dataset::prior, &Dataset::next,
                                           &Dataset::last};
    for (int i = 0; i < moves.size(); ++i)
        connect(m_navigator.at(i), &QToolButton::clicked, this, [this, move = moves.at(i)] {
            runGuarded([&] { chooseBy([&] { (m_orders->*move)(); }); });
        });

    connect(m_table, &QComboBox::activated, this, [this](int index) {
        runGuarded([&] {
            if (!m_orders->isEditing() && !m_headerBindings->edit())
                return;
            m_orders->setValue(QStringLiteral("Mesa"), m_table->itemText(index));
        });
    });
    connect(m_waiter, &QComboBox::activated, this, [this](int index) {
        runGuarded([&] {
            if (!m_orders->isEditing() && !m_headerBindings->edit())
                return;
            m_orders->setValue(QStringLiteral("Entregador"), m_waiterList->item(index, 0)->text());
        });
    });
    connect(m_productLookup, &QComboBox::activated, this, [this](int index) {
        const QString code = m_productList->item(index, 0)->text();
        m_productText->setText(code);
        m_code->setText(code);
        focusCode();
    });

    connect(m_orders, &Dataset::afterScroll, this, &ComandaWindow::followCursor);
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

    for (QWidget* w : std::initializer_list<QWidget*>{
             m_code, m_quantity, m_subTotal, m_fraction, m_productText, m_value, m_productLookup,
             m_discount, m_addition, m_tableSearch, m_nameSearch})
        w->installEventFilter(this);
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
    ui::Prompt::info(this, windowTitle(), kNoComanda);
    return false;
}

std::optional<double> ComandaWindow::cursorComanda() const {
    if (!m_orders->isActive() || m_orders->isNull(QStringLiteral("Codigo")))
        return std::nullopt;
    if (m_orders->isEmpty() && m_orders->state() != Dataset::State::Insert)
        return std::nullopt;
    return m_orders->asDouble(QStringLiteral("Codigo"));
}

std::optional<double> ComandaWindow::currentComandaCode() const {
    const auto code = cursorComanda();
    return code == m_shownComanda ? code : std::nullopt;
}

void ComandaWindow::chooseBy(const std::function<void()>& move) {
    m_choosing = true;
    const auto chosen = qScopeGuard([this] {
        m_choosing = false;
        m_shownComanda = cursorComanda();
        showChosenState();
    });
    move();
}

void ComandaWindow::followCursor() {
    if (m_choosing || m_nextMoveChosen) {
        m_nextMoveChosen = false;
        m_shownComanda = cursorComanda();
    }
    showChosenState();
}

void ComandaWindow::showChosenState() {
    // A cursor on another comanda than the chosen one shows none of it:
    // neither its items nor its discount and addition to type over.
    const bool other = cursorComanda().has_value() && !hasCurrentComanda();
    m_grid->setVisible(!other);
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
    cancelItem();
    if (m_pizzaPanel)
        m_pizzaPanel->cancel();
    m_headerBindings->cancel();
    try {
        m_orders->refresh();
    } catch (const data::DataError&) {
        // the message below says what matters; the list is read again on the next move
    }
    resetEntryLine();
    m_code->clear();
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
    m_number->setText(code ? models::display_format::number(*code, models::NumberForm::General)
                           : QString());
    const bool any = code.has_value();
    m_total->setText(any ? stored_money::read(*m_orders, QStringLiteral("Total")).text()
                         : QString());
    const QString table = any ? m_orders->asString(QStringLiteral("Mesa")) : QString();
    m_table->setCurrentIndex(qMax(0, m_table->findText(table)));
    const QString waiter = any ? m_orders->asString(QStringLiteral("Entregador")) : QString();
    const int waiterRow = m_waiter->findText(waiter);
    if (waiterRow < 0 && !waiter.isEmpty()) {
        m_waiterList->appendRow({new QStandardItem(waiter), new QStandardItem(QString())});
        m_waiter->setCurrentIndex(m_waiterList->rowCount() - 1);
    } else {
        m_waiter->setCurrentIndex(qMax(0, waiterRow));
    }
}

void ComandaWindow::menuMesas() {
    m_headerPanel->setVisible(hasCurrentComanda());
    focusCode();
}

void ComandaWindow::focusCode() {
    m_code->setFocus();
    m_code->selectAll();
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
            chooseBy([&] {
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
    const QString typed = m_code->text().trimmed();
    if (!hasCurrentComanda()) {
        ui::Prompt::info(this, windowTitle(), kNoComanda);
        m_code->clear();
        if (fromQuantity)
            m_quantity->setText(QStringLiteral("01"));
        focusCode();
        return;
    }
    bool isNumber = false;
    const double code = typed.toDouble(&isNumber);
    bool found = false;
    if (isNumber && !runGuarded([&] { found = m_products->findKey(code); }))
        return;
    if (!found) {
        ui::Prompt::info(this, windowTitle(),
                         QStringLiteral("Codigo %1 não cadastrado digite novamente!").arg(typed));
        m_code->clear();
        focusCode();
        m_quantity->setText(QStringLiteral("01"));
        m_entry.clearAmounts();
        m_unitPrice->setText(m_entry.unitPrice().text());
        return;
    }
    const bool counted = runGuarded([&] { m_entry.chooseProduct(product(), m_quantity->text()); });
    m_productName->setText(m_entry.productName());
    m_unitPrice->setText(m_entry.unitPrice().text());
    if (!counted)
        return;
    m_subTotal->setText(m_entry.subTotal().text());
    addItem();
}

void ComandaWindow::addItem() {
    // The item goes to the comanda on screen now, or nowhere.
    const auto comanda = currentComandaCode();
    if (!saveHeaderEdit())
        return;
    if (m_items->state() == Dataset::State::Insert)
        return;
    if (!comanda || currentComandaCode() != comanda)
        return;
    if (!runGuarded([&] {
            if (m_items->isEditing())
                m_items->post();
            m_items->append();
            m_items->setValue(QStringLiteral("Imprime"), QStringLiteral("SIM"));
        }))
        return;
    saveItem();
}

void ComandaWindow::saveItem() {
    if (!m_items->isEditing())
        return;
    const auto comanda = currentComandaCode();
    if (!comanda)
        return;
    const bool saved = runGuarded([&] {
        const double group =
            m_products->isEmpty() ? 0 : m_products->asDouble(QStringLiteral("Grupo"));
        comanda_book::saveItem(*m_items, *comanda, m_entry.entry(m_quantity->text(), group),
                               m_businessDate, Clock::time());
    });
    if (!saved)
        return;
    resetEntryLine();
    // The total was stored with the item; a percentage that is no number is
    // still told, as the recalculation tells it.
    checkCommissionPercent();
    m_code->clear();
    focusCode();
}

void ComandaWindow::checkCommissionPercent() {
    if (hasCurrentComanda() && !m_orders->asString(QStringLiteral("Entregador")).isEmpty())
        runGuarded([&] { quantity_text::percentage(m_settings.commissionPercent); });
}

void ComandaWindow::resetEntryLine() {
    m_productText->clear();
    m_value->clear();
    m_fraction->setText(QStringLiteral("1"));
    m_entry.clearAmounts();
    m_subTotal->setText(QStringLiteral("0"));
    m_quantity->setText(QStringLiteral("01"));
    m_unitPrice->setText(m_entry.unitPrice().text());
}

ItemEntry::Product ComandaWindow::product() const {
    return {m_products->asDouble(QStringLiteral("Codigo")),
            m_products->asString(QStringLiteral("Produto")),
            stored_money::read(*m_products, QStringLiteral("Venda"))};
}

void ComandaWindow::cancelItem() {
    if (m_items->isEditing())
        m_items->cancel();
}

void ComandaWindow::removeItem() {
    if (m_items->isEmpty())
        return;
    if (!ui::Prompt::yesNo(this, windowTitle(), kRemoveQuestion, ui::Icon::Warning))
        return;
    if (runGuarded([&] { m_items->remove(); }))
        checkCommissionPercent(); // the total was stored with the removal
}

void ComandaWindow::toggleKitchenFlag() {
    runGuarded([&] { comanda_book::toggleKitchenFlag(*m_items); });
}

void ComandaWindow::searchProduct() {
    ProductSearchDialog dialog(m_code, QStringLiteral("B"), this);
    ui::Prompt::current().showModal(dialog);
}

void ComandaWindow::showComandaReport() {
    if (requireComanda())
        runGuarded([&] { comanda_report::preview(this, m_shop.companyName, *m_orders, *m_items); });
}

// The second entry line: it prepares the current product, price and
// sub-total like the main line; a fraction starts the pizza assembly.
void ComandaWindow::productCodeEntered() {
    const QString text = m_productText->text().trimmed();
    const std::optional<qlonglong> code = ItemEntry::codeOf(text);
    if (!code) {
        m_entry.freeText(text);
        m_productName->setText(text);
        return;
    }
    bool found = false;
    if (!runGuarded([&] { found = m_products->findKey(double(*code)); }) || !found)
        return;
    m_entry.showProduct(product());
    m_productName->setText(m_entry.productName());
    m_value->setText(m_entry.unitPrice().text());
    m_unitPrice->setText(m_entry.unitPrice().text());
}

void ComandaWindow::valueLeft() {
    if (m_value->text().trimmed().isEmpty())
        return;
    if (runGuarded([&] { m_entry.priceTyped(m_value->text(), m_fraction->text()); })) {
        m_unitPrice->setText(m_entry.unitPrice().text());
        m_subTotal->setText(m_entry.subTotal().text());
    }
}

void ComandaWindow::fractionLeft() {
    if (!pizzaFractionFromText(m_fraction->text()) || pizzaPanel().isAssembling())
        return;
    if (!requireComanda() || !saveHeaderEdit())
        return;
    pizzaPanel().start(m_fraction->text());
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
                         m_orders->asString(QStringLiteral("ForPagamento")));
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

bool ComandaWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == m_code) {
        QTimer::singleShot(0, m_code, [this] { m_code->selectAll(); });
    } else if (event->type() == QEvent::FocusIn && watched == m_productLookup &&
               m_productList->rowCount() == 0) {
        // The product list is read when first wanted, not with the window.
        fillProductList(*m_productList, m_orders->database());
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool moved = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
        if (moved && (watched == m_discount || watched == m_addition))
            leaveDiscountOrAddition();
        else if (moved && watched == m_fraction)
            fractionLeft();
        else if (moved && watched == m_value)
            valueLeft();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) &&
            (watched == m_quantity || watched == m_value))
            QTimer::singleShot(0, this, [this] { focusCode(); });
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == m_grid->viewport()) {
        const QModelIndex index =
            m_grid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (index.isValid()) {
            runGuarded([&] { m_items->moveTo(index.row()); });
            toggleKitchenFlag();
        }
        return true;
    } else if (event->type() == QEvent::MouseButtonRelease && watched == m_numberCaption) {
        findByNumber();
        return true;
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = isEnter(key);
        if (key == Qt::Key_Escape && (watched == m_subTotal || watched == m_fraction ||
                                      watched == m_productText || watched == m_value)) {
            cancelItem();
            return true;
        }
        if (!enter && key != Qt::Key_Tab)
            return QDialog::eventFilter(watched, event);
        if (watched == m_code && enter) {
            addByCode(false);
            return true;
        }
        if (watched == m_quantity && enter) {
            if (m_code->text().trimmed().isEmpty())
                focusCode();
            else
                addByCode(true);
            return true;
        }
        if (watched == m_subTotal && enter) {
            saveItem();
            return true;
        }
        if ((watched == m_discount || watched == m_addition) && enter) {
            m_tableSearch->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (watched == m_tableSearch && enter) {
            if (!m_tableSearch->text().isEmpty())
                findTable(m_tableSearch->text());
            return true;
        }
        if (watched == m_nameSearch && enter) {
            if (!m_nameSearch->text().isEmpty())
                findTable(m_nameSearch->text());
            return true;
        }
        if (watched == m_productText && enter) {
            productCodeEntered();
            focusNextChild();
            return true;
        }
        if (watched == m_productLookup && enter) {
            const int row = m_productLookup->currentIndex();
            if (row >= 0)
                emit m_productLookup->activated(row);
            return true;
        }
        if (watched == m_fraction || watched == m_value) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace velkora::service
