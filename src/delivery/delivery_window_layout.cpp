// The delivery window's controls, their names and captions, the bindings
// of the order's header and what Enter, leaving and clicks do in its fields.
#include "delivery/customer_name_search.h"
#include "delivery/delivery_window.h"

#include "base/clock.h"
#include "base/program_identity.h"
#include "data/dataset.h"
#include "models/action_enabler.h"
#include "models/binding_set.h"
#include "models/dataset_model.h"
#include "models/line_edit_binding.h"
#include "service/field_keys.h"
#include "service/form_widgets.h"
#include "service/item_entry_panel.h"
#include "service/order_items_view.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace velkora::delivery {

using service::form_widgets::caption;
using service::form_widgets::lineEdit;
using service::form_widgets::pushButton;

namespace {

// The customer fields of the order: caption, field (also the edit's name).
const QList<QPair<QString, QString>> kCustomerFields{
    {QStringLiteral("Nome"), QStringLiteral("Nome")},
    {QStringLiteral("Endereço"), QStringLiteral("Endereco")},
    {QStringLiteral("Referência"), QStringLiteral("Referencia")},
    {QStringLiteral("Bairro"), QStringLiteral("Bairro")},
    {QStringLiteral("Cidade"), QStringLiteral("Cidade")},
    {QStringLiteral("Fone"), QStringLiteral("Telefone")},
    {QStringLiteral("Celular"), QStringLiteral("Celular")}};

// Shown-only values such as the order number and Fechado: read-only and unframed, with NoFocus so
// that Tab skips them.
QLineEdit* shownOnly(const QString& name, QWidget* parent) {
    QLineEdit* edit = lineEdit(name, parent);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setFrame(false);
    return edit;
}

} // namespace

// Relies on m_entry and m_desk already existing, as the constructor arranges. The left column
// holds the customer fields, the options panel (hidden until opened) and the products group, which
// takes the spare height; the right panel sits beside it.
void DeliveryWindow::buildLayout() {
    setObjectName(QStringLiteral("TfrmVendas"));
    setWindowTitle(QStringLiteral("Terminal de Vendas"));
    resize(1000, 700);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildTopStrip());
    layout->addWidget(buildPhoneStrip());

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(buildCustomerFields());
    m_optionsPanel = buildOptionsPanel();
    left->addWidget(m_optionsPanel);

    auto* products = new QGroupBox(QStringLiteral("Produtos do Pedido"), this);
    auto* productsLayout = new QVBoxLayout(products);
    m_entryPanel = new service::ItemEntryPanel(
        *m_entry, *m_items,
        {.quantityEnterAdds = false, .quantityHint = QStringLiteral("Dite a Quatidade Desejada!")},
        products);
    productsLayout->addWidget(m_entryPanel);

    // The pizza panel gets the same orderCode as the item entry, so pizza lines go to the same
    // order. Its recalculate is the window's, which flushes the header first, and its price rule
    // and business date come from the desk's settings.
    service::PizzaAssemblyPanel::Host pizza;
    pizza.items = m_items;
    pizza.products = m_products;
    pizza.orderCode = [this] { return currentOrder(); };
    pizza.cancelPendingItem = [this] { m_entry->cancelLine(); };
    pizza.recalculate = [this] { recalculate(); };
    pizza.businessDate = m_desk->settings().order.businessDate();
    pizza.priceRule = m_desk->settings().order.pizzaPriceRule;
    using models::GridColumn;
    using models::NumberForm;
    // All four grid columns are edited as text. Valor and SubTotal are shown in Money form and
    // Qtde in Quantity form, with widths 46, 9, 6 and 13.
    const auto typed = GridColumn::Edit::Text;
    m_itemsView = new service::OrderItemsView(
        *m_items,
        {{QStringLiteral("NomeProduto"), QStringLiteral("Produto"), 46, {}, std::nullopt, typed},
         {QStringLiteral("Valor"), QStringLiteral("Valor"), 9, {}, NumberForm::Money, typed},
         {QStringLiteral("Quantidade"), QStringLiteral("Qtde"), 6, {}, NumberForm::Quantity, typed},
         {QStringLiteral("ValorTotal"),
          QStringLiteral("SubTotal"),
          13,
          {},
          NumberForm::Money,
          typed}},
        std::move(pizza), products);
    productsLayout->addWidget(m_itemsView, 1);
    left->addWidget(products, 1);
    middle->addLayout(left, 1);
    middle->addWidget(buildRightPanel());
    layout->addLayout(middle, 1);
    layout->addWidget(buildStatusBar());

    // The second entry line follows the item grid in the tab order.
    m_entryPanel->placeSecondLineAfter(m_itemsView->grid());
}

QWidget* DeliveryWindow::buildTopStrip() {
    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    m_newButton = pushButton(QStringLiteral("btnNovo"), QStringLiteral("Novo Pedido"), strip);
    m_ordersButton =
        pushButton(QStringLiteral("btnConsulta"), QStringLiteral("Ver Pedidos"), strip);
    m_counterButton = pushButton(QStringLiteral("btnVenda"), QStringLiteral("Venda Balcão"), strip);
    // These three are the buttons showOrderButtons enables and disables together.
    for (QPushButton* b : {m_newButton, m_ordersButton, m_counterButton})
        row->addWidget(b);
    row->addStretch(1);
    auto* date = new QVBoxLayout;
    date->addWidget(caption(QStringLiteral("Data do Sistema"), strip));
    // The business date text is taken from settings once, so the label does not change while the
    // window is open.
    auto* business = new QLabel(m_desk->settings().order.businessDateText, strip);
    business->setObjectName(QStringLiteral("DataSistema"));
    QFont bold = business->font();
    bold.setBold(true);
    business->setFont(bold);
    date->addWidget(business);
    row->addLayout(date);
    m_closeButton = pushButton(QStringLiteral("btnFechar"), QStringLiteral("X"), strip);
    m_closeButton->setToolTip(QStringLiteral("Fechar"));
    row->addWidget(m_closeButton);
    return strip;
}

QWidget* DeliveryWindow::buildPhoneStrip() {
    auto* strip = new QGroupBox(QStringLiteral("Consulta"), this);
    auto* row = new QHBoxLayout(strip);
    row->addWidget(caption(QStringLiteral("Telefone"), strip));
    m_phone = lineEdit(QStringLiteral("editfone"), strip);
    row->addWidget(m_phone);
    // The name search uses the orders' database, so it finds customers in the same data the order
    // is written to.
    m_nameSearch = new CustomerNameSearch(m_orders->database(), strip);
    row->addWidget(m_nameSearch, 1);
    m_priorButton = pushButton(QStringLiteral("btnAnterior"), QStringLiteral("<"), strip);
    m_priorButton->setToolTip(QStringLiteral("Pedido anterior"));
    m_nextButton = pushButton(QStringLiteral("btnProximo"), QStringLiteral(">"), strip);
    m_nextButton->setToolTip(QStringLiteral("Próximo pedido"));
    row->addWidget(m_priorButton);
    row->addWidget(m_nextButton);
    m_optionsButton = pushButton(QStringLiteral("btnF1"), QStringLiteral("Opções"), strip);
    m_totalButton = pushButton(QStringLiteral("btnF2"), QStringLiteral("Total"), strip);
    m_saveButton = pushButton(QStringLiteral("btnF3"), QStringLiteral("Grava"), strip);
    m_cancelButton = pushButton(QStringLiteral("btnF4"), QStringLiteral("Cancela"), strip);
    m_printButton = pushButton(QStringLiteral("btnF5"), QStringLiteral("Imprime"), strip);
    for (QPushButton* b :
         {m_optionsButton, m_totalButton, m_saveButton, m_cancelButton, m_printButton})
        row->addWidget(b);
    return strip;
}

QWidget* DeliveryWindow::buildCustomerFields() {
    auto* box = new QGroupBox(this);
    auto* form = new QFormLayout(box);
    // Each edit is named after its field, and bindHeader binds it by that objectName. Rows keep
    // kCustomerFields' order, so m_customerFields starts with Nome.
    for (const auto& [title, field] : kCustomerFields) {
        QLineEdit* edit = lineEdit(field, box);
        form->addRow(caption(title, box), edit);
        m_customerFields.append(edit);
    }
    return box;
}

QWidget* DeliveryWindow::buildRightPanel() {
    auto* panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("pnlDireita"));
    auto* form = new QFormLayout(panel);
    form->addRow(caption(QStringLiteral("Pedido Nº:"), panel),
                 shownOnly(QStringLiteral("Codigo"), panel));
    m_fee = lineEdit(QStringLiteral("Acrescimo"), panel);
    form->addRow(caption(QStringLiteral("Taxa de Entrega"), panel), m_fee);
    m_total = lineEdit(QStringLiteral("Total"), panel);
    form->addRow(caption(QStringLiteral("Total do Pedido.:"), panel), m_total);
    m_paid = lineEdit(QStringLiteral("Pago"), panel);
    form->addRow(caption(QStringLiteral("Valor à ser Pago:"), panel), m_paid);
    // Without a Pix receiver, m_pixButton stays null and its row is not added.
    if (m_desk->settings().printer.pix.receiver) {
        m_pixButton = pushButton(QStringLiteral("btnPix"), QStringLiteral("PIX"), panel);
        m_pixButton->setToolTip(QStringLiteral("O cliente paga o total com Pix: mostra o código"));
        form->addRow(QString(), m_pixButton);
    }
    m_change = lineEdit(QStringLiteral("Troco"), panel);
    form->addRow(caption(QStringLiteral("Troco...................:"), panel), m_change);
    // The four amount boxes are right-aligned, as is usual for money.
    for (QLineEdit* money : {m_fee, m_total, m_paid, m_change})
        money->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(caption(QStringLiteral("Observações"), panel));
    m_note1 = lineEdit(QStringLiteral("Obs1"), panel);
    m_note2 = lineEdit(QStringLiteral("Obs2"), panel);
    for (QLineEdit* note : {m_note1, m_note2}) {
        // The two notes are limited to 35 characters each.
        note->setMaxLength(35);
        form->addRow(note);
    }
    // Only a local pointer is kept; bindHeader finds the combo again through its object name,
    // Entregador.
    auto* deliverer = new QComboBox(panel);
    deliverer->setObjectName(QStringLiteral("Entregador"));
    form->addRow(caption(QStringLiteral("Entregador"), panel), deliverer);
    form->addRow(caption(QStringLiteral("Fechado:"), panel),
                 shownOnly(QStringLiteral("Fechado"), panel));
    return panel;
}

QFrame* DeliveryWindow::buildOptionsPanel() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlOpcoes"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(panel);
    QPushButton* kitchen =
        pushButton(QStringLiteral("btnCozinha"), QStringLiteral("Imprime Pedido (Cozinha)"), panel);
    QPushButton* leave = pushButton(QStringLiteral("btnSairOpcoes"), QStringLiteral("Sair"), panel);
    row->addWidget(kitchen);
    row->addWidget(leave);
    row->addStretch(1);
    connect(kitchen, &QPushButton::clicked, this, &DeliveryWindow::printKitchenCopy);
    // Sair only hides the panel. It starts hidden, and the Opções button shows it.
    connect(leave, &QPushButton::clicked, panel, &QWidget::hide);
    panel->hide();
    return panel;
}

QWidget* DeliveryWindow::buildStatusBar() {
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    m_clock = new QLabel(bar);
    m_clock->setObjectName(QStringLiteral("stClock"));
    m_today = new QLabel(bar);
    m_today->setObjectName(QStringLiteral("stData"));
    bar->addWidget(m_clock);
    bar->addWidget(m_today, 1);
    // A one-second timer redraws the clock (hh:mm) and the long date in the Brazilian locale.
    // refresh() also runs once at once, so both labels are filled before the first tick.
    auto* tick = new QTimer(this);
    tick->setInterval(1000);
    const auto refresh = [this] {
        const QDateTime now = Clock::now();
        m_clock->setText(now.time().toString(QStringLiteral("hh:mm")));
        m_today->setText(
            QStringLiteral("Data Atual: ") +
            brazilianLocale().toString(now.date(), QStringLiteral("dd 'de' MMMM 'de' yyyy")));
    };
    connect(tick, &QTimer::timeout, this, refresh);
    tick->start();
    refresh();
    return bar;
}

// Customer fields and notes are bound uppercase and the four amounts in Money form. The deliverer
// combo stores APELIDO in Entregador and lists the filtered deliverers by APELIDO.
void DeliveryWindow::bindHeader() {
    m_header = new models::BindingSet(*m_orders, this);
    for (QLineEdit* edit : m_customerFields)
        m_header->bindLineEdit(edit, edit->objectName())->setUpperCase(true);
    for (QLineEdit* note : {m_note1, m_note2})
        m_header->bindLineEdit(note, note->objectName())->setUpperCase(true);
    for (QLineEdit* money : {m_fee, m_total, m_paid, m_change})
        m_header->bindLineEdit(money, money->objectName())
            ->setNumberForm(models::NumberForm::Money);
    // Codigo and Fechado have no member pointers, so they are found by the object names shownOnly
    // gave them in buildRightPanel.
    for (const char* shown : {"Codigo", "Fechado"}) {
        auto* edit = findChild<QLineEdit*>(QLatin1String(shown));
        m_header->bindLineEdit(edit, edit->objectName());
    }
    m_header->bindLookup(findChild<QComboBox*>(QStringLiteral("Entregador")),
                         QStringLiteral("Entregador"), *m_deliverers, QStringLiteral("APELIDO"),
                         QStringLiteral("APELIDO"));

    using models::EnableWhen;
    // Save follows the orders cursor's editing state, and prior and next follow its browse state.
    new models::ActionEnabler(*m_orders,
                              {{m_saveButton, {EnableWhen::Editing}},
                               {m_priorButton, {EnableWhen::Browse, true}},
                               {m_nextButton, {EnableWhen::Browse, true}}},
                              this);
    // The save button is also set now, from the cursor's state as it was opened.
    m_saveButton->setEnabled(m_orders->isEditing());
}

void DeliveryWindow::connectKeys() {
    // Moving on means focusNextChild, so Enter follows the window's tab order.
    auto* keys = new service::FieldKeys(this, [this] { focusNextChild(); });
    const service::FieldKeys::Actions movesOn{.enterMovesOn = true};
    for (QLineEdit* edit : m_customerFields)
        keys->on(edit, movesOn);
    for (QLineEdit* edit : {m_total, m_change, m_note1, m_note2})
        keys->on(edit, movesOn);
    // Leaving the fee box recalculates, so a changed delivery fee reaches the total.
    keys->on(m_fee, {.enterMovesOn = true, .left = [this] { recalculate(); }});
    // Leaving the paid box saves the header and then lets the desk work out the change from the
    // amount just typed.
    keys->on(m_paid, {.enterMovesOn = true, .left = [this] {
                          if (m_header->flush())
                              runGuarded([this] { m_desk->noteChange(); });
                      }});
    // Enter always looks the number up, while leaving the box does so only when the text differs
    // from m_lookedUp. For example, Enter on a number stores it in m_lookedUp; Tab then finds the
    // same text and skips a second lookup. A double-click empties the box.
    keys->on(m_phone, {.enter = [this] { lookUpPhone(); },
                       .left =
                           [this] {
                               if (m_phone->text() != m_lookedUp)
                                   lookUpPhone();
                           },
                       .doubleClicked = [this](const QMouseEvent&) { m_phone->clear(); }});
    // In the name search, Enter chooses the name shown, and Esc sends focus back to the telephone
    // box.
    keys->on(m_nameSearch->lineEdit(),
             {.enter = [this] { m_nameSearch->chooseShown(); },
              .escape = [this] { m_phone->setFocus(Qt::OtherFocusReason); }});
}

} // namespace velkora::delivery
