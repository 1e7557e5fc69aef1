// The comanda window's controls, their names, captions and hints, and the
// bindings and enabling rules that tie them to the window's cursors.
#include "service/comanda_window.h"

#include "data/dataset.h"
#include "models/binding_set.h"
#include "models/dataset_model.h"
#include "models/line_edit_binding.h"
#include "service/comanda_header_panel.h"
#include "service/comanda_name_search.h"
#include "service/form_widgets.h"
#include "service/item_entry_panel.h"
#include "service/options_panel.h"
#include "service/order_items_view.h"
#include "service/payment_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velkora::service {

using data::Dataset;
using form_widgets::caption;
using form_widgets::lineEdit;
using form_widgets::pushButton;

// Everything here reads m_employees, m_items, m_products, m_orders, m_desk and m_printerSettings,
// so they must be set before this runs. The panels are stacked top to bottom in the order they are
// added: header, entry lines, item grid, totals and buttons, name search, payment, options, status
// bar.
void ComandaWindow::buildLayout() {
    setObjectName(QStringLiteral("TfrmBalcao"));
    setWindowTitle(QStringLiteral("Venda Balcão / Mesas"));
    resize(900, 640);

    // setNewComandaStatus and newComandaStatus only write and read this hidden label, so it must
    // exist before an opener calls either of them.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("NvComandaStatus"));
    m_status->hide();

    auto* layout = new QVBoxLayout(this);
    m_headerPanel = new ComandaHeaderPanel(settings().businessDateText, *m_employees, this);
    layout->addWidget(m_headerPanel);
    m_entryPanel = new ItemEntryPanel(itemEntry(), *m_items, {}, this);
    layout->addWidget(m_entryPanel);

    const auto typed = models::GridColumn::Edit::Text;
    const auto money = models::NumberForm::Money;
    const auto quantity = models::NumberForm::Quantity;
    // The callbacks capture this and read m_desk when they run, so orderCode gives the comanda
    // that is current when the pizza is assembled. The business date and the price rule are copied
    // now and do not follow later changes.
    PizzaAssemblyPanel::Host pizza;
    pizza.items = m_items;
    pizza.products = m_products;
    pizza.orderCode = [this] { return m_desk->current(); };
    pizza.cancelPendingItem = [this] { itemEntry().cancelLine(); };
    pizza.recalculate = [this] { recalculate(); };
    pizza.businessDate = m_desk->businessDate();
    pizza.priceRule = settings().pizzaPriceRule;
    // Each column gives the field, its caption and a width, then the number form and the edit kind
    // where they are set. Imprime gives only the first three values and takes the defaults for the
    // rest.
    m_itemsView = new OrderItemsView(
        *m_items,
        {{QStringLiteral("NomeProduto"), QStringLiteral("Produto"), 60, {}, std::nullopt, typed},
         {QStringLiteral("Valor"), QStringLiteral("Valor"), 15, {}, money, typed},
         {QStringLiteral("Quantidade"), QStringLiteral("Qtde"), 8, {}, quantity, typed},
         {QStringLiteral("ValorTotal"), QStringLiteral("SubTotal"), 12, {}, money, typed},
         {QStringLiteral("Imprime"), QStringLiteral("Imprime"), 3}},
        std::move(pizza), this);
    // The stretch of 1 gives the item grid all the spare height; the other panels keep their own
    // height.
    layout->addWidget(m_itemsView, 1);

    // buildTotals creates m_discount and m_addition, which the tab order at the end of this method
    // and bindHeader both rely on.
    layout->addWidget(buildTotals());
    m_namePanel = new ComandaNameSearch(*m_orders, this);
    layout->addWidget(m_namePanel);
    m_paymentPanel = new PaymentPanel(this);
    // The Pix settings are passed as they are when the window is built.
    m_paymentPanel->setPix(m_printerSettings.pix);
    layout->addWidget(m_paymentPanel);
    // The printouts to the counter and kitchen printer devices, behind "Opções".
    OptionsPanel::Host options;
    // prepare flushes the header edits first and, because of &&, asks for a comanda only when the
    // flush succeeded. It uses m_headerBindings, so it must not run before bindHeader. shop
    // returns m_shop when called, so a later setShopDetails still reaches these printouts.
    options.orders = m_orders;
    options.items = m_items;
    options.prepare = [this] { return m_headerBindings->flush() && m_desk->requireComanda(); };
    options.recalculate = [this] { return recalculate(); };
    options.shop = [this] { return m_shop; };
    options.waiter = [this] { return m_headerPanel->waiter(); };
    options.printer = m_printerSettings;
    m_optionsPanel = new OptionsPanel(options, this);
    layout->addWidget(m_optionsPanel);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("RzStatusBar1"));
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QStringLiteral("Atalhos"), status));
    status->addWidget(
        new QLabel(QStringLiteral("Impressão Termica: Ctrl+T |  Localizar Comanda (F3)"), status),
        1);
    layout->addWidget(status);

    // The discount is followed by the addition, and then by the entry panel's second line.
    setTabOrder(m_discount, m_addition);
    m_entryPanel->placeSecondLineAfter(m_addition);
}

PizzaAssemblyPanel& ComandaWindow::pizzaPanel() {
    return m_itemsView->pizzaPanel();
}

// The total is read-only and takes no focus, so tabbing skips it. The discount and the addition
// are editable; bindHeader ties them to Desconto and Acrescimo.
QWidget* ComandaWindow::buildTotals() {
    auto* area = new QWidget(this);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* totals = new QHBoxLayout;
    totals->addWidget(caption(QStringLiteral("TOTAL R$..........:"), area));
    m_total = lineEdit(QStringLiteral("DBEdit2"), area);
    m_total->setReadOnly(true);
    m_total->setFocusPolicy(Qt::NoFocus);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_total->setStyleSheet(QStringLiteral("color: red;"));
    totals->addWidget(m_total);
    totals->addWidget(caption(QStringLiteral("DESCONTO R$...:"), area));
    m_discount = lineEdit(QStringLiteral("DBEdit4"), area);
    m_discount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_discount->setStyleSheet(QStringLiteral("color: blue;"));
    totals->addWidget(m_discount);
    totals->addWidget(caption(QStringLiteral("ACRÉSCIMO R$..:"), area));
    m_addition = lineEdit(QStringLiteral("DBEdit1"), area);
    m_addition->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_addition->setStyleSheet(QStringLiteral("color: red; background: black;"));
    totals->addWidget(m_addition);
    layout->addLayout(totals);

    auto* buttons = new QHBoxLayout;
    m_newButton =
        pushButton(QStringLiteral("btnnovacomanda"), QStringLiteral("Nova Comanda (F5)"), area);
    m_saveButton =
        pushButton(QStringLiteral("btngravacomanda"), QStringLiteral("Grava Comanda"), area);
    m_printButton = pushButton(QStringLiteral("btnImprimeComanda"),
                               QStringLiteral("Imprime Comanda (F7)"), area);
    m_closeButton =
        pushButton(QStringLiteral("btnFechaComanda"), QStringLiteral("Fecha Comanda (F6)"), area);
    m_leaveButton = pushButton(QStringLiteral("SpeedButton1"), QStringLiteral("(F12)"), area);
    m_searchButton = pushButton(QStringLiteral("SpeedButton2"), QStringLiteral("Pesquisar"), area);
    m_optionsButton = pushButton(QStringLiteral("btnOpcoes"), QStringLiteral("Opções"), area);
    m_optionsButton->setToolTip(QStringLiteral("Imprime a conta no balcão ou o pedido na cozinha"));
    // The buttons appear in the row left to right in this order.
    for (QPushButton* b : {m_newButton, m_saveButton, m_printButton, m_closeButton, m_leaveButton,
                           m_searchButton, m_optionsButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    return area;
}

// Must follow buildLayout: it binds the header panel's customer name, m_discount and m_addition to
// the current comanda row. The name is stored in upper case, and both amounts in money form.
void ComandaWindow::bindHeader() {
    m_headerBindings = new models::BindingSet(*m_orders, this);
    m_headerBindings->bindLineEdit(m_headerPanel->customerName(), QStringLiteral("Nome"))
        ->setUpperCase(true);
    m_headerBindings->bindLineEdit(m_discount, QStringLiteral("Desconto"))
        ->setNumberForm(models::NumberForm::Money);
    m_headerBindings->bindLineEdit(m_addition, QStringLiteral("Acrescimo"))
        ->setNumberForm(models::NumberForm::Money);

    // The buttons follow the header's state as the desk tells it.
    const auto enable = [this](ComandaDesk::Buttons on) {
        // New and print follow on.open, save follows on.save, and the header navigator follows
        // on.navigate. The close, leave, search and options buttons are left as they are.
        for (QPushButton* b : {m_newButton, m_printButton})
            b->setEnabled(on.open);
        m_saveButton->setEnabled(on.save);
        for (QToolButton* b : m_headerPanel->navigator())
            b->setEnabled(on.navigate);
    };
    connect(m_desk, &ComandaDesk::buttonsChanged, this, enable);
    // The signal only reports later changes, so the current state is applied once here.
    enable(m_desk->buttons());
}

} // namespace velkora::service
