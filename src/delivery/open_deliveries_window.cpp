/*
 * Shows the delivery orders that are still open and, beside them, the lines of the order under the
 * cursor, and lets the user confirm or cancel that order. The constructor opens both datasets,
 * with the lines following the orders on Codigo, and then builds the window. The grids, the
 * details panel and the button enabler all read the same orders dataset, so moving the cursor in
 * the list updates each of them. Confirm and cancel both go through endSelected: it asks first,
 * runs the delivery_ending function inside a try, then always refreshes the list. A successful
 * confirmation emits deliveryConfirmed with the order's code.
 */
#include "delivery/open_deliveries_window.h"

#include "data/data_error.h"
#include "data/database.h"
#include "data/dataset.h"
#include "delivery/delivery_ending.h"
#include "delivery/stored_delivery.h"
#include "models/action_enabler.h"
#include "models/binding_set.h"
#include "models/dataset_model.h"
#include "models/grid_cursor_link.h"
#include "ui/prompt.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace velkora::delivery {

namespace {
const QString kCaption = QStringLiteral("Pedidos em Aberto");
const QString kConfirmQuestion = QStringLiteral("ATENÇÃO\nConfirma a Entrega ?");
const QString kCancelQuestion = QStringLiteral("ATENÇÃO\nCancela o Pedido ?");

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // A QPushButton in a QDialog is auto-default unless told otherwise, so Enter in the window
    // could press it; turning that off keeps Enter from confirming or cancelling an order by
    // accident.
    b->setAutoDefault(false);
    return b;
}

// A null name leaves the object name unset, and a pointSize of 0 keeps the inherited size; the
// text is always bold.
QLabel* label(const QString& text, const char* name, QWidget* parent, int pointSize = 0) {
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    QFont font = l->font();
    font.setBold(true);
    if (pointSize)
        font.setPointSize(pointSize);
    l->setFont(font);
    return l;
}

QTableView* grid(const char* name, QWidget* parent) {
    auto* g = new QTableView(parent);
    g->setObjectName(QLatin1String(name));
    // The grids only display and select rows; their cells never open an editor.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}
} // namespace

OpenDeliveriesWindow::OpenDeliveriesWindow(data::Database& db, QWidget* parent)
    : QDialog(parent), m_db(db),
      m_orders(std::make_unique<data::Dataset>(QStringLiteral("pedidos.db"), db)),
      m_items(std::make_unique<data::Dataset>(QStringLiteral("prodpedidos.DB"), db)) {
    setObjectName(QStringLiteral("TfrmConPedidos"));
    setWindowTitle(kCaption);
    resize(900, 520);
    // If opening either dataset fails, the error is shown and the window is still built on the
    // unopened datasets. This is why showDetails and endSelected check isActive before reading a
    // row.
    try {
        m_orders->setFilter(stored_delivery::kOpenDeliveriesFilter);
        m_orders->setFiltered(true);
        m_orders->open();
        m_items->setIndexName(QStringLiteral("CodigoKey"));
        // The orders dataset is opened before the lines are tied to it, so the lines start on the
        // first open order's Codigo.
        m_items->setMaster(m_orders.get(), QStringLiteral("Codigo"), QStringLiteral("Codigo"));
        m_items->open();
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kCaption, e.message(), e.detail());
    }
    buildLayout();
}

OpenDeliveriesWindow::~OpenDeliveriesWindow() {
    // The grids' models and the bindings go before the cursors they read.
    m_ordersGrid->setModel(nullptr);
    m_itemsGrid->setModel(nullptr);
    delete m_ordersModel;
    delete m_itemsModel;
    // Deleting these explicitly places them before m_orders and m_items, which, as unique_ptr
    // members, are destroyed only after this body.
    delete m_details;
    delete m_buttons;
}

void OpenDeliveriesWindow::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    auto* strip = new QHBoxLayout;
    m_cancelButton = button(QStringLiteral("Cancela o Pedido"), "btnCancela", this);
    m_confirmButton = button(QStringLiteral("Confirma Entrega"), "btnConfirma", this);
    auto* close = button(QStringLiteral("Fechar"), "btnFechar", this);
    strip->addWidget(m_cancelButton);
    strip->addWidget(m_confirmButton);
    strip->addStretch(1);
    strip->addWidget(label(QStringLiteral("Controle de Entregas"), "lblTitulo", this, 16));
    strip->addStretch(1);
    strip->addWidget(close);
    layout->addLayout(strip);
    connect(m_cancelButton, &QPushButton::clicked, this, &OpenDeliveriesWindow::cancelOrder);
    connect(m_confirmButton, &QPushButton::clicked, this, &OpenDeliveriesWindow::confirmDelivery);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    using models::GridColumn;
    using models::NumberForm;
    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(
        label(QStringLiteral("Pedidos em Aberto (2 cliques para detalhes)"), "lblPedidos", this));
    m_ordersGrid = grid("grdPedidos", this);
    m_ordersModel = new models::DatasetModel(
        *m_orders, {{QStringLiteral("Nome"), QStringLiteral("Nome"), 33},
                    {QStringLiteral("Telefone"), QStringLiteral("Fone"), 10},
                    {QStringLiteral("Total"), QStringLiteral("Total"), 8, {}, NumberForm::Money},
                    {QStringLiteral("Entregador"), QStringLiteral("Entregador"), 16}});
    // Given the grid as its parent, the link is never stored in a member.
    new models::GridCursorLink(*m_ordersGrid, *m_ordersModel, m_ordersGrid);
    connect(m_ordersGrid, &QTableView::doubleClicked, this, &OpenDeliveriesWindow::showDetails);
    left->addWidget(m_ordersGrid, 1);
    // Stretch factors 3 and 2 give the orders list three fifths of the width the two lists share,
    // for example about 540 of 900 pixels before margins.
    lists->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    right->addWidget(label(QStringLiteral("Produtos do Pedido"), "lblProdutos", this));
    m_itemsGrid = grid("grdProdutos", this);
    m_itemsModel = new models::DatasetModel(
        *m_items,
        {{QStringLiteral("NomeProduto"), QStringLiteral("Produto"), 33},
         {QStringLiteral("Quantidade"), QStringLiteral("Qtde"), 4,
          Qt::AlignHCenter | Qt::AlignVCenter, NumberForm::Quantity},
         {QStringLiteral("ValorTotal"), QStringLiteral("Total"), 8, {}, NumberForm::Money}});
    new models::GridCursorLink(*m_itemsGrid, *m_itemsModel, m_itemsGrid);
    right->addWidget(m_itemsGrid, 1);
    lists->addLayout(right, 2);
    layout->addLayout(lists, 1);
    layout->addWidget(buildDetailsPanel());

    // Enables Cancela and Confirma according to the orders dataset's state, using the given
    // EnableWhen::Browse settings.
    m_buttons = new models::ActionEnabler(*m_orders,
                                          {{m_cancelButton, {models::EnableWhen::Browse, true}},
                                           {m_confirmButton, {models::EnableWhen::Browse, true}}});
}

QWidget* OpenDeliveriesWindow::buildDetailsPanel() {
    m_detailsPanel = new QFrame(this);
    m_detailsPanel->setObjectName(QStringLiteral("pnlDetalhes"));
    m_detailsPanel->setFrameShape(QFrame::StyledPanel);
    auto* form = new QFormLayout(m_detailsPanel);
    // The details show the selected order; it is changed in the delivery
    // window, which keeps its total with its lines.
    m_details = new models::BindingSet(*m_orders);
    m_details->setAutoEdit(false);
    const QList<std::pair<QString, QString>> fields{
        {QStringLiteral("Hora do Pedido"), QStringLiteral("Hora")},
        {QStringLiteral("Fone"), QStringLiteral("Telefone")},
        {QStringLiteral("Nome"), QStringLiteral("Nome")},
        {QStringLiteral("Endereco"), QStringLiteral("Endereco")},
        {QStringLiteral("Referencia"), QStringLiteral("Referencia")},
        {QStringLiteral("Bairro"), QStringLiteral("Bairro")}};
    for (const auto& [caption, field] : fields) {
        auto* editor = new QLineEdit(m_detailsPanel);
        // Each editor is named after its field, for example "edNome" or "edBairro".
        editor->setObjectName(QStringLiteral("ed") + field);
        editor->setReadOnly(true);
        m_details->bindLineEdit(editor, field);
        form->addRow(caption, editor);
    }
    auto* leave = button(QStringLiteral("Sair"), "btnSair", m_detailsPanel);
    // Sair only hides the panel; the next double click on the list shows it again.
    connect(leave, &QPushButton::clicked, m_detailsPanel, &QWidget::hide);
    form->addRow(leave);
    // The panel starts hidden and appears only through showDetails.
    m_detailsPanel->hide();
    return m_detailsPanel;
}

void OpenDeliveriesWindow::showDetails() {
    // With no open order there is nothing to bind, so the panel stays hidden.
    if (m_orders->isActive() && !m_orders->isEmpty())
        m_detailsPanel->show();
}

bool OpenDeliveriesWindow::endSelected(const QString& question,
                                       void (*ending)(data::Database&, double)) {
    // Returns false without asking anything when there is no order, so an empty list never reaches
    // the ending function.
    if (!m_orders->isActive() || m_orders->isEmpty())
        return false;
    // The code is read before the question, while the cursor is certain to be on the order the
    // user chose.
    const double code = m_orders->asDouble(QStringLiteral("Codigo"));
    if (!ui::Prompt::yesNo(this, kCaption, question, ui::Icon::Warning))
        return false;
    // done becomes true only when the ending returns without a DataError; a refused question or a
    // failed ending leaves it false.
    bool done = false;
    try {
        ending(m_db, code);
        done = true;
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kCaption, e.message(), e.detail());
    }
    // The refresh runs whether or not the ending succeeded, so a confirmed or cancelled order
    // leaves the list, and one already ended elsewhere disappears too. A refresh failure is
    // reported on its own and does not change the result.
    try {
        m_orders->refresh();
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kCaption, e.message(), e.detail());
    }
    return done;
}

void OpenDeliveriesWindow::confirmDelivery() {
    // The code is taken before endSelected because its refresh can move the cursor to another
    // order. On an empty list the 0 is never emitted, since endSelected returns false there.
    const double code = m_orders->isEmpty() ? 0 : m_orders->asDouble(QStringLiteral("Codigo"));
    if (endSelected(kConfirmQuestion, &delivery_ending::confirm))
        emit deliveryConfirmed(code);
}

void OpenDeliveriesWindow::cancelOrder() {
    endSelected(kCancelQuestion, &delivery_ending::cancel);
}

} // namespace velkora::delivery
