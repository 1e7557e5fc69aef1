/*
 * A tool window for finding a product by the start of its name. The grid, the three
 * current-product boxes and the name search all work on one Dataset, m_products: typing moves its
 * cursor to the first match and narrows it to the matching names, and the boxes show whichever row
 * the cursor is on. The shortcuts either write the current code into the caller's field and close
 * the dialog, or drop the filter and return to the name field. The caller's identity is only
 * stored, in a hidden label, for callerIdentity().
 */
#include "service/product_search_dialog.h"

#include "data/data_error.h"
#include "data/dataset.h"
#include "models/binding_set.h"
#include "models/dataset_model.h"
#include "models/grid_cursor_link.h"
#include "models/line_edit_binding.h"
#include "service/grid_colours.h"
#include "service/upper_case_validator.h"
#include "ui/prompt.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace velkora::service {

using data::Dataset;

namespace {

// A read-only box showing one field of the current product.
QLineEdit* currentProductBox(QWidget* parent, QHBoxLayout* row, const QString& title,
                             const QString& objectName, Qt::Alignment alignment) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(objectName);
    edit->setAlignment(alignment);
    // NoFocus keeps Tab and clicks off these display boxes, so focus moves only between the name
    // field and the grid.
    edit->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(edit);
    row->addWidget(box);
    return edit;
}

} // namespace

ProductSearchDialog::ProductSearchDialog(QLineEdit* callerCode, const QString& callerIdentity,
                                         QWidget* parent)
    : QDialog(parent, Qt::Tool), m_callerCode(callerCode) {
    setObjectName(QStringLiteral("TFConsulta"));
    setWindowTitle(QStringLiteral("Consulta Produtos"));
    resize(712, 448);
    setSizeGripEnabled(true);

    // The Dataset is opened without a filter, so the grid first lists every product.
    m_products = new Dataset(QStringLiteral("Produtos.DB"), this);
    m_products->setObjectName(QStringLiteral("QrProdutos"));
    m_products->setFieldNames(QStringLiteral("Codigo;CodigoEAN;Produto;Venda"));
    m_products->open();

    // Kept in a hidden label; it is read back only through callerIdentity().
    m_identity = new QLabel(callerIdentity, this);
    m_identity->setObjectName(QStringLiteral("LbIDENT"));
    m_identity->hide();

    auto* layout = new QVBoxLayout(this);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setStyleSheet(QStringLiteral("#Panel1 { background: white; }"));
    // A plain QWidget paints its style sheet background only with WA_StyledBackground, so without
    // it the white panel would not show.
    top->setAttribute(Qt::WA_StyledBackground);
    auto* topRow = new QHBoxLayout(top);
    auto* nameBox = new QGroupBox(QStringLiteral("Digite Descrição ou Parte dela:"), top);
    auto* nameLayout = new QVBoxLayout(nameBox);
    m_name = new QLineEdit(nameBox);
    m_name->setObjectName(QStringLiteral("EditNome"));
    nameLayout->addWidget(m_name);
    // A stretch of 2 gives the name box more of the row than the three product boxes, which are
    // added with the default stretch.
    topRow->addWidget(nameBox, 2);

    m_current = new models::BindingSet(*m_products, this);
    m_current->setAutoEdit(false);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    m_current->bindLineEdit(currentProductBox(top, topRow, QStringLiteral("Descrição: "),
                                              QStringLiteral("DBEdit1"), left),
                            QStringLiteral("Produto"));
    m_current->bindLineEdit(
        currentProductBox(top, topRow, QStringLiteral("Codigo: "), QStringLiteral("DBEdit2"), left),
        QStringLiteral("Codigo"));
    // Only the price box is right-aligned and formatted as money; the grid's Venda column uses the
    // general number form.
    m_current
        ->bindLineEdit(currentProductBox(top, topRow, QStringLiteral("Preço Unitário: "),
                                         QStringLiteral("DBEdit3"),
                                         Qt::AlignRight | Qt::AlignVCenter),
                       QStringLiteral("Venda"))
        ->setNumberForm(models::NumberForm::Money);
    layout->addWidget(top);

    const QColor black(Qt::black);
    const QColor moneyGreen(0xC0, 0xDC, 0xC0);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    m_model = new models::DatasetModel(
        *m_products,
        {{QStringLiteral("Codigo"),
          QStringLiteral("Codigo de Barra"),
          14,
          {},
          models::NumberForm::General},
         {QStringLiteral("Produto"), QStringLiteral("Descrição"), 50},
         {QStringLiteral("Venda"), QStringLiteral("Venda"), 12, {}, models::NumberForm::General}},
        m_grid);
    // The link is parented to the grid, so it is deleted with the grid.
    new models::GridCursorLink(*m_grid, *m_model, m_grid);
    // One colour entry for each grid column, in the order the model lists its columns.
    colourColumns(
        *m_grid,
        {{QColor(0xFF, 0xFF, 0xA8), black, QColor(Qt::yellow), Qt::AlignRight | Qt::AlignVCenter,
          true},
         {moneyGreen, moneyGreen, QColor(), Qt::AlignLeft | Qt::AlignVCenter, false},
         {QColor(0xB0, 0xDE, 0xFF), black, QColor(0xC2, 0xE3, 0xFC), Qt::AlignCenter, false}});
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    status->addWidget(
        new QLabel(QStringLiteral("Selecionar Codigo e Sair: Crtrl+S ou F1"), status));
    layout->addWidget(status);

    // The validator acts on each edit before textChanged fires, so onNameChanged receives the text
    // after the validator has handled it.
    UpperCaseValidator::install(m_name);
    connect(m_name, &QLineEdit::textChanged, this, &ProductSearchDialog::onNameChanged);
    // Ctrl+S, F1 and F3 all select; the status bar text names only the first two.
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_F3)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, &ProductSearchDialog::selectAndLeave);
    }
    auto* backShortcut = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(backShortcut, &QShortcut::activated, this, &ProductSearchDialog::backToName);
}

ProductSearchDialog::~ProductSearchDialog() = default;

QString ProductSearchDialog::callerIdentity() const {
    return m_identity->text();
}

void ProductSearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The focus is set through a zero-delay timer, so it runs after the dialog has been shown and
    // activated; set directly here, the dialog's own initial focus could take it back.
    QTimer::singleShot(0, m_name, [this] { m_name->setFocus(); });
}

void ProductSearchDialog::onNameChanged(const QString& text) {
    try {
        // Locate moves the cursor to the first product whose name begins with the text. The filter
        // is then switched off, given the new expression and switched on again, so the expression
        // for the current text is the one applied.
        m_products->locate(QStringLiteral("Produto"), text, Dataset::LocateMode::Partial);
        QString quoted = text;
        // Single quotes are doubled so that a name containing an apostrophe stays inside the
        // quoted expression; typing PAO gives Produto='PAO*'.
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        m_products->setFiltered(false);
        m_products->setFilter(QStringLiteral("Produto='%1*'").arg(quoted));
        m_products->setFiltered(true);
    } catch (const data::DataError& e) {
        // A refusal from locate or from the filter is shown under the window's title; the dialog
        // stays open and the name text is kept.
        ui::Prompt::error(this, windowTitle(), e.message());
    }
}

void ProductSearchDialog::selectAndLeave() {
    // With no product listed, the code is empty and the caller's field is cleared. Otherwise the
    // code uses the same general number form as the product drop-downs.
    const QString code =
        m_products->isEmpty()
            ? QString()
            : models::display_format::number(m_products->value(QStringLiteral("Codigo")),
                                             models::NumberForm::General);
    // If the caller's field is gone, the dialog still closes; no code is handed back.
    if (m_callerCode) {
        m_callerCode->setText(code);
        m_callerCode->setFocus();
    }
    accept();
}

void ProductSearchDialog::backToName() {
    // Removing the filter lists every product again. Selecting the kept text lets the next
    // keystroke replace it, which filters again through onNameChanged.
    m_products->setFiltered(false);
    m_name->show();
    m_name->setFocus();
    m_name->selectAll();
}

} // namespace velkora::service
