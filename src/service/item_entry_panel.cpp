/*
 * Builds the widgets of an order window's item entry lines and wires them both ways to an
 * ItemEntryController. The constructor builds the main group box and the second line, connects the
 * four item buttons to controller operations and hands their enabling to an ActionEnabler over the
 * items dataset. It then mirrors texts: typing goes into the controller's setText, and the
 * controller's textChanged and focusWanted signals come back to the edits and to focusCode.
 * Finally it binds Enter, Esc, Tab and leaving for each field through FieldKeys. The product
 * drop-down's list is read from the products database only when the drop-down first gets the
 * focus.
 */
#include "service/item_entry_panel.h"

#include "data/dataset.h"
#include "models/action_enabler.h"
#include "service/field_keys.h"
#include "service/form_widgets.h"
#include "service/product_list.h"
#include "service/upper_case_validator.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velkora::service {

using Field = ItemEntryController::Field;
using form_widgets::caption;
using form_widgets::lineEdit;
using form_widgets::pushButton;
using models::EnableWhen;

ItemEntryPanel::ItemEntryPanel(ItemEntryController& entry, data::Dataset& items, Options options,
                               QWidget* parent)
    : QWidget(parent), m_entry(entry) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // buildMainLine and buildSecondLine fill every control pointer and m_buttons, and everything
    // below reads them, so these two calls must stay first.
    layout->addWidget(buildMainLine());
    layout->addWidget(buildSecondLine());
    m_quantity->setToolTip(options.quantityHint);
    setTabOrder(m_code, m_quantity);
    setTabOrder(m_quantity, m_subTotal);
    // Tab runs Codigo, Qtd, SubTotal, then Grava (m_buttons[0]). The second line joins the tab
    // chain only when the host calls placeSecondLineAfter.
    setTabOrder(m_subTotal, m_buttons[0]);

    // The binding order must match the order buildMainLine assigns the array in (Grava, remove,
    // Inclui, Cancela); swapping either one pairs a button with the wrong operation.
    const auto& [save, remove, add, cancel] = m_buttons;
    connect(save, &QPushButton::clicked, &m_entry, &ItemEntryController::saveLine);
    connect(remove, &QPushButton::clicked, &m_entry, &ItemEntryController::removeLine);
    connect(add, &QPushButton::clicked, &m_entry, &ItemEntryController::addLine);
    connect(cancel, &QPushButton::clicked, &m_entry, &ItemEntryController::cancelLine);
    // Inclui and remove follow the Browse state of the items, and Grava and Cancela follow the
    // Editing state, so a line can be saved or cancelled only while one is being edited.
    new models::ActionEnabler(items,
                              {{add, {EnableWhen::Browse}},
                               {remove, {EnableWhen::Browse, true}},
                               {save, {EnableWhen::Editing}},
                               {cancel, {EnableWhen::Editing}}},
                              this);
    // The drop-down shows column 1 of the list, but the code handed to productChosen is column 0
    // of the same row. Enter in the drop-down re-emits activated, so it takes this path too.
    connect(m_productLookup, &QComboBox::activated, &m_entry,
            [this](int index) { m_entry.productChosen(m_productList->item(index, 0)->text()); });
    mirrorTexts();
    connectKeys(options);
}

// Captions sit on grid row 0 and their controls on row 1, one column per field. The search button
// takes row 1 of column 0 and has no caption.
QWidget* ItemEntryPanel::buildMainLine() {
    auto* box = new QGroupBox(QStringLiteral("Adicionar Produtos - Cadastrados"), this);
    box->setObjectName(QStringLiteral("GroupBox_Vendas"));
    auto* row = new QGridLayout(box);

    auto* search = new QToolButton(box);
    search->setObjectName(QStringLiteral("SpeedButton10"));
    search->setText(QStringLiteral("(F1)"));
    search->setToolTip(QStringLiteral("Localizar Produtos!"));
    // NoFocus keeps the search button out of the Tab chain, so it is reached by click only.
    search->setFocusPolicy(Qt::NoFocus);
    connect(search, &QToolButton::clicked, this, &ItemEntryPanel::productSearchWanted);
    row->addWidget(search, 1, 0);

    row->addWidget(caption(QStringLiteral("Codigo:"), box), 0, 1);
    m_code = lineEdit(QStringLiteral("mskCodigo"), box,
                      QStringLiteral("Entre com o codigo do produto e tecle enter!"));
    m_code->setMaxLength(13);
    row->addWidget(m_code, 1, 1);

    row->addWidget(caption(QStringLiteral("Qtd:"), box), 0, 2);
    m_quantity = lineEdit(QStringLiteral("mskQuantidade"), box);
    row->addWidget(m_quantity, 1, 2);

    row->addWidget(caption(QStringLiteral("Valor Un.:"), box), 0, 3);
    m_unitPrice = lineEdit(QStringLiteral("fldPrecoUnitario"), box);
    m_unitPrice->setReadOnly(true);
    // The unit price is read only and skipped by Tab. SubTotal is read only too but keeps the
    // focus, because Enter there saves the line.
    m_unitPrice->setFocusPolicy(Qt::NoFocus);
    m_unitPrice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_unitPrice, 1, 3);

    row->addWidget(caption(QStringLiteral("SubTotal"), box), 0, 4);
    m_subTotal = lineEdit(QStringLiteral("eSubTotal"), box);
    m_subTotal->setReadOnly(true);
    m_subTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_subTotal, 1, 4);

    auto& [save, remove, add, cancel] = m_buttons;
    save = pushButton(QStringLiteral("btnGravaProduto"), QStringLiteral("Grava"), box);
    row->addWidget(save, 1, 5);
    // The remove button has no text, only the trash icon and its tooltip.
    remove = pushButton(QStringLiteral("btnExcluiProduto"), QString(), box);
    remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    remove->setToolTip(QStringLiteral("Remove o item selecionado abaixo!"));
    remove->setFocusPolicy(Qt::NoFocus);
    row->addWidget(remove, 1, 6);
    add = pushButton(QStringLiteral("btnInclui"), QStringLiteral("Inclui"), box);
    // Inclui and Cancela are hidden but still built, because the constructor connects and
    // registers all four buttons and needs none of them null.
    add->hide();
    cancel = pushButton(QStringLiteral("btnCancelaProd"), QStringLiteral("Cancela"), box);
    cancel->hide();
    return box;
}

QWidget* ItemEntryPanel::buildSecondLine() {
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("pnlEntrada2"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(caption(QStringLiteral("Qtde / Pizza (1/2, 1/3, 1/4):"), line));
    m_fraction = lineEdit(QStringLiteral("edQtde"), line);
    m_fraction->setMaximumWidth(60);
    row->addWidget(m_fraction);
    row->addWidget(caption(QStringLiteral("Produto:"), line));
    m_productText = lineEdit(QStringLiteral("eProduto"), line);
    UpperCaseValidator::install(m_productText);
    row->addWidget(m_productText, 1);
    row->addWidget(caption(QStringLiteral("Valor:"), line));
    m_value = lineEdit(QStringLiteral("eValor"), line);
    m_value->setMaximumWidth(100);
    row->addWidget(m_value);
    m_productLookup = new QComboBox(line);
    m_productLookup->setObjectName(QStringLiteral("dblProduto"));
    // The list starts with no rows and two columns: column 0 holds the code and column 1 the shown
    // text (setModelColumn(1)).
    m_productList = new QStandardItemModel(0, 2, m_productLookup);
    m_productLookup->setModel(m_productList);
    m_productLookup->setModelColumn(1);
    m_productLookup->setMinimumContentsLength(25);
    row->addWidget(m_productLookup, 1);
    return line;
}

// Each control shows its field of the entry, and what is typed there (or
// written by the product search) goes back to it.
void ItemEntryPanel::mirrorTexts() {
    // The hidden label holds only the ProductName text. It is left out of the edits because
    // nothing is typed into it.
    auto* name = new QLabel(this);
    name->setObjectName(QStringLiteral("lblProduto"));
    name->hide();
    const std::array<std::pair<Field, QLineEdit*>, 7> edits{{{Field::Code, m_code},
                                                             {Field::Quantity, m_quantity},
                                                             {Field::UnitPrice, m_unitPrice},
                                                             {Field::SubTotal, m_subTotal},
                                                             {Field::Fraction, m_fraction},
                                                             {Field::ProductText, m_productText},
                                                             {Field::Value, m_value}}};
    for (const auto& [field, edit] : edits) {
        // The edit's text is set before its textChanged is connected, so this first fill does not
        // echo back into the controller.
        edit->setText(m_entry.text(field));
        // The init-capture copies the field, so each of the seven connections writes its own
        // field.
        connect(edit, &QLineEdit::textChanged, &m_entry,
                [this, field = field](const QString& text) { m_entry.setText(field, text); });
    }
    // The lambda copies the edits array of seven pointers, so it still works after mirrorTexts
    // returns. Each change scans the whole array for the edit that shows that field.
    connect(&m_entry, &ItemEntryController::textChanged, this,
            [name, edits](Field field, const QString& text) {
                if (field == Field::ProductName)
                    name->setText(text);
                for (const auto& [shown, edit] : edits)
                    if (shown == field)
                        edit->setText(text);
            });
    // focusCode takes no argument, so any focusWanted, whatever field it names, moves the focus to
    // Codigo with its text selected.
    connect(&m_entry, &ItemEntryController::focusWanted, this, &ItemEntryPanel::focusCode);
}

// What Enter, Esc, Tab and leaving do in the entry fields.
void ItemEntryPanel::connectKeys(const Options& options) {
    // The callback given to FieldKeys moves the focus to the next child in the tab order.
    auto* keys = new FieldKeys(this, [this] { focusNextChild(); });
    const auto cancelLine = [this] { m_entry.cancelLine(); };
    // The focus goes back to Codigo through a zero-delay timer. It then runs once the event being
    // handled is done, after the focus change that Tab itself makes.
    const auto backToCode = [this] { QTimer::singleShot(0, this, [this] { focusCode(); }); };
    keys->on(
        m_code,
        {.enter = [this] { m_entry.codeEntered(); },
         .focusIn = [this] { QTimer::singleShot(0, m_code, [this] { m_code->selectAll(); }); }});
    FieldKeys::Actions quantity{.leftByTab = backToCode};
    // Without quantityEnterAdds, Enter in Qtd runs no controller operation. Only leaving by Tab
    // acts there, and it returns to Codigo.
    if (options.quantityEnterAdds)
        quantity.enter = [this] { m_entry.quantityEntered(); };
    keys->on(m_quantity, quantity);
    // Enter in SubTotal saves the pending line, and Esc there drops it, as in every second-line
    // field.
    keys->on(m_subTotal, {.enter = [this] { m_entry.saveLine(); }, .escape = cancelLine});
    keys->on(m_fraction, {.escape = cancelLine, .enterMovesOn = true, .left = [this] {
                              // Leaving the fraction field lets the controller start a pizza
                              // assembly for "1/2", "1/3" or "1/4".
                              m_entry.fractionLeft();
                          }});
    keys->on(m_productText, {.enter = [this] { m_entry.productTextEntered(); },
                             .escape = cancelLine,
                             .enterMovesOn = true});
    keys->on(m_value, {.escape = cancelLine,
                       .enterMovesOn = true,
                       .left = [this] { m_entry.valueLeft(); },
                       .leftByTab = backToCode});
    keys->on(m_productLookup,
             {.enter =
                  [this] {
                      // With an empty list currentIndex is -1, and Enter chooses nothing.
                      if (const int row = m_productLookup->currentIndex(); row >= 0)
                          emit m_productLookup->activated(row);
                  },
              .focusIn =
                  [this] {
                      // The product list is read when first wanted, not with the window.
                      if (m_productList->rowCount() == 0)
                          fillProductList(*m_productList, m_entry.products().database());
                  }});
}

void ItemEntryPanel::placeSecondLineAfter(QWidget* previous) {
    // The chain runs previous, fraction, product text, value, then drop-down.
    setTabOrder(previous, m_fraction);
    setTabOrder(m_fraction, m_productText);
    setTabOrder(m_productText, m_value);
    setTabOrder(m_value, m_productLookup);
}

void ItemEntryPanel::focusCode() {
    m_code->setFocus();
    // With the old code selected, the next digits typed replace it.
    m_code->selectAll();
}

} // namespace velkora::service
