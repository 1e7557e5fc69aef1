/*
 * Drives the on-screen assembly of a fractional pizza over a scratch dataset on the items'
 * database. start() parses the fraction, empties the scratch table and opens a pending row;
 * leaving the flavour box picks a product into that row, Enter on the price saves it and opens the
 * next, and Esc ends picking. confirm() checks the count against the fraction and hands the rows
 * to pizza_assembly::confirm() with an order stamp, then hides and asks the host to recalculate.
 * The Host supplies the products, the items table, the order code and the callbacks.
 */
#include "service/pizza_assembly_panel.h"

#include "base/clock.h"
#include "data/data_error.h"
#include "data/dataset.h"
#include "models/binding_set.h"
#include "models/dataset_model.h"
#include "models/grid_cursor_link.h"
#include "models/line_edit_binding.h"
#include "service/pizza_assembly.h"
#include "service/product_list.h"
#include "ui/prompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

namespace velkora::service {

using data::Dataset;

namespace {
const QString kWrongAssembly = QStringLiteral("A montagem da Pizza não está correta. VERIFIQUE !");
}

PizzaAssemblyPanel::PizzaAssemblyPanel(Host host, QWidget* parent)
    : QFrame(parent), m_host(std::move(host)) {
    setObjectName(QStringLiteral("pnlComb"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);

    m_scratch = new Dataset(QStringLiteral("Temp.db"), m_host.items->database(), this);
    m_scratch->setObjectName(QStringLiteral("tabtemp"));
    m_scratch->open();
    // The bindings tie the price edit to the scratch row's Valor field; flush() and cancel() in
    // this class go through them.
    m_bindings = std::make_unique<models::BindingSet>(*m_scratch);

    auto* layout = new QGridLayout(this);
    auto* caption =
        new QLabel(QStringLiteral("Montagem       * P/ Confirmar ESC e Botão Confirma"), this);
    caption->setObjectName(QStringLiteral("lblMontagem"));
    layout->addWidget(caption, 0, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("Produto"), this), 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Valor UN"), this), 1, 1);

    m_flavour = new QComboBox(this);
    m_flavour->setObjectName(QStringLiteral("dblProdComb"));
    m_flavour->setEditable(true);
    // NoInsert keeps typed text from becoming a list entry, so chosenCode() matches only listed
    // products.
    m_flavour->setInsertPolicy(QComboBox::NoInsert);
    m_flavourList = setColumnList(*m_flavour, {QStringLiteral("Código"), QStringLiteral("Produto")},
                                  {10, 50}, 1);
    m_flavour->setMinimumContentsLength(30);
    m_flavour->installEventFilter(this);
    // Key presses reach the editable box's line edit, while focus-out is watched on the box
    // itself, so both get the filter.
    m_flavour->lineEdit()->installEventFilter(this);
    layout->addWidget(m_flavour, 2, 0);

    m_price = new QLineEdit(this);
    m_price->setObjectName(QStringLiteral("DBEdit5"));
    m_bindings->bindLineEdit(m_price, QStringLiteral("Valor"))
        ->setUpperCase(true)
        ->setNumberForm(models::NumberForm::Money);
    m_price->installEventFilter(this);
    layout->addWidget(m_price, 2, 1);

    m_confirm = new QPushButton(QStringLiteral("Confirma"), this);
    m_confirm->setObjectName(QStringLiteral("Button3"));
    m_confirm->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("Cancela"), this);
    m_cancel->setObjectName(QStringLiteral("Button4"));
    m_cancel->setAutoDefault(false);
    layout->addWidget(m_confirm, 2, 2);
    layout->addWidget(m_cancel, 2, 3);
    connect(m_confirm, &QPushButton::clicked, this, &PizzaAssemblyPanel::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &PizzaAssemblyPanel::cancel);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_gridModel = new models::DatasetModel(
        *m_scratch,
        {{QStringLiteral("CodProduto"),
          QStringLiteral("CodProduto"),
          10,
          {},
          models::NumberForm::General},
         {QStringLiteral("NomeProduto"), QStringLiteral("Descrição"), 40},
         {QStringLiteral("Valor"), QStringLiteral("Valor"), 12, {}, models::NumberForm::Money}},
        m_grid);
    new models::GridCursorLink(*m_grid, *m_gridModel, m_grid);
    layout->addWidget(m_grid, 3, 0, 1, 4);
    // Tab order flavour, price, Confirma, Cancela, for the keys eventFilter() does not take.
    setTabOrder(m_flavour, m_price);
    setTabOrder(m_price, m_confirm);
    setTabOrder(m_confirm, m_cancel);
    hide();
}

PizzaAssemblyPanel::~PizzaAssemblyPanel() = default;

bool PizzaAssemblyPanel::isAssembling() const {
    return isVisible() && m_fraction.has_value();
}

bool PizzaAssemblyPanel::start(const QString& fractionText) {
    const auto fraction = pizzaFractionFromText(fractionText);
    // An unreadable fraction leaves the panel hidden and the host's pending item untouched.
    if (!fraction)
        return false;
    if (m_host.cancelPendingItem)
        m_host.cancelPendingItem();
    // On failure m_fraction is not set, so the panel stays hidden and isAssembling() stays false.
    try {
        fillFlavourList();
        pizza_assembly::start(*m_scratch);
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, windowTitle(), e.message());
        return false;
    }
    m_fraction = fraction;
    m_flavour->setCurrentIndex(-1);
    m_flavour->setEditText(QString());
    show();
    raise();
    m_flavour->setFocus();
    return true;
}

void PizzaAssemblyPanel::fillFlavourList() {
    fillProductList(*m_flavourList, m_host.items->database());
}

std::optional<double> PizzaAssemblyPanel::chosenCode() const {
    const QString text = m_flavour->currentText();
    // An exact match first, then MatchFixedString, which compares without regard to case, so text
    // differing only in case still finds its row. The code is the user data of column 0 in that
    // row.
    int row = m_flavour->findText(text, Qt::MatchExactly);
    if (row < 0)
        row = m_flavour->findText(text, Qt::MatchFixedString);
    if (row < 0)
        return std::nullopt;
    return m_flavourList->item(row, 0)->data(Qt::UserRole).toDouble();
}

bool PizzaAssemblyPanel::ensurePendingRow() {
    // A row already pending keeps what it holds; an edit of a saved row is cancelled before the
    // new row is appended.
    if (m_scratch->state() == Dataset::State::Insert)
        return true;
    try {
        if (m_scratch->isEditing())
            m_scratch->cancel();
        m_scratch->append();
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, windowTitle(), e.message());
        return false;
    }
    return true;
}

void PizzaAssemblyPanel::leaveFlavourBox() {
    // Only while assembling and visible, so focus-outs after confirm() or cancel() do nothing.
    if (!m_fraction || !isVisible())
        return;
    const auto code = chosenCode();
    const bool pending = m_scratch->state() == Dataset::State::Insert;
    if (m_flavour->currentText().isEmpty() || !code) {
        // Left empty while a flavour is awaited: back to the list. With no
        // row pending (after Esc) the user is on the way to "Confirma".
        if (pending)
            QTimer::singleShot(0, m_flavour, [this] { m_flavour->setFocus(); });
        return;
    }
    // Picking goes on after Esc or a refused "Confirma": a flavour chosen
    // with no row pending opens the next one.
    if (!ensurePendingRow())
        return;
    try {
        // findKey() moves the products dataset to the flavour; saveFlavour() and confirm() later
        // read its name and group from that same position.
        if (!m_host.products->findKey(*code))
            return;
        pizza_assembly::pickFlavour(*m_scratch, *m_fraction, *code, m_flavour->currentText(),
                                    m_host.products->asDouble(QStringLiteral("Venda")));
        // Refreshes the bound price edit with the product's price just written.
        m_bindings->showAll();
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, windowTitle(), e.message());
    }
}

void PizzaAssemblyPanel::saveFlavour() {
    if (m_scratch->state() != Dataset::State::Insert)
        return;
    if (m_scratch->isNull(QStringLiteral("CodProduto"))) { // no flavour picked yet
        m_flavour->setFocus();
        return;
    }
    // flush() writes the typed price into the row; when it refuses, the row stays pending and
    // nothing is posted.
    if (!m_bindings->flush())
        return;
    try {
        // The name is rewritten from the products record found in leaveFlavourBox(), replacing the
        // text typed in the box.
        m_scratch->setValue(QStringLiteral("NomeProduto"),
                            m_host.products->asString(QStringLiteral("Produto")));
        m_scratch->post();
        // A new pending row opens at once, so the next flavour can be picked without another step.
        m_scratch->append();
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, windowTitle(), e.message());
        return;
    }
    m_flavour->setCurrentIndex(-1);
    m_flavour->setEditText(QString());
    m_flavour->setFocus();
}

void PizzaAssemblyPanel::endPicking() {
    // Cancelling through the bindings drops the pending row and its typed price; saved rows stay.
    if (m_scratch->state() == Dataset::State::Insert)
        m_bindings->cancel();
    // The flavour of the cancelled row is no longer shown as picked.
    m_flavour->setCurrentIndex(-1);
    m_flavour->setEditText(QString());
    m_confirm->setFocus();
}

void PizzaAssemblyPanel::confirm() {
    if (!m_fraction)
        return;
    // Without an orderCode callback there is no order, which the message below treats like a wrong
    // count.
    const auto order = m_host.orderCode ? m_host.orderCode() : std::nullopt;
    try {
        if (!order || pizza_assembly::savedFlavours(*m_scratch) != m_fraction->flavours) {
            ui::Prompt::info(this, QString(), kWrongAssembly);
            return;
        }
        // The group is read from the products record last found, that is the flavour chosen last.
        const pizza_assembly::OrderLineStamp stamp{
            *order, m_host.products->asDouble(QStringLiteral("Grupo")), m_host.businessDate,
            Clock::time()};
        // The count was checked just above with the same function, so the returned flag is not
        // needed here.
        pizza_assembly::confirm(*m_scratch, *m_host.items, *m_fraction, stamp, m_host.priceRule);
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, windowTitle(), e.message());
        return;
    }
    // Reset before hiding so isAssembling() turns false and later focus-outs do nothing.
    m_fraction.reset();
    hide();
    if (m_host.recalculate)
        m_host.recalculate();
    emit assembled();
}

void PizzaAssemblyPanel::cancel() {
    // Saved scratch rows remain until the next start() deletes them.
    if (m_scratch->isEditing())
        m_bindings->cancel();
    m_fraction.reset();
    hide();
}

bool PizzaAssemblyPanel::eventFilter(QObject* watched, QEvent* event) {
    const bool inFlavour = watched == m_flavour || watched == m_flavour->lineEdit();
    if (event->type() == QEvent::FocusOut && watched == m_flavour) {
        auto* focus = static_cast<QFocusEvent*>(event);
        // Focus lost to the box's own popup or to another window does not count as leaving; any
        // other loss picks the typed flavour.
        if (focus->reason() != Qt::PopupFocusReason &&
            focus->reason() != Qt::ActiveWindowFocusReason)
            leaveFlavourBox();
    }
    // Focus-outs are not consumed; only the key presses below may be.
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (inFlavour && key == Qt::Key_Escape) {
        endPicking();
        return true;
    }
    // Moving focus to the price causes the focus-out that picks the typed flavour.
    if (inFlavour && (enter || key == Qt::Key_Tab)) {
        m_price->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == m_price && enter) {
        // Enter on the price saves the row; Tab goes on to Confirma without saving, leaving the
        // row pending.
        saveFlavour();
        return true;
    }
    if (watched == m_price && key == Qt::Key_Tab) {
        m_confirm->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace velkora::service
