/*
 * Describes the product register to the shared RegisterWindow through productsForm: its table,
 * code field, questions, required edits, lookup search and bound controls. ProductsWindow adds
 * what is particular to products. It opens the group and supplier tables to fill two lookup
 * controls and keeps a hidden composition panel. When the margin edit loses focus, it recomputes
 * the sale price from cost and margin.
 */
#include "registers/products_window.h"

#include "data/data_error.h"
#include "data/dataset.h"
#include "models/binding_set.h"
#include "registers/choice_control.h"
#include "registers/register_rules.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace velkora::registers {

namespace {

// Background shared by the lookup search, the description edit and the sale-price edit.
const QColor kHighlight(0xFC, 0xF8, 0xC5);

} // namespace

RegisterForm ProductsWindow::productsForm() {
    using K = RecordControl::Kind;
    RegisterForm f;
    f.windowName = QStringLiteral("TfrmCadProdutos");
    f.caption = QStringLiteral("Cadastro de Produtos");
    f.table = QStringLiteral("produtos.DB");
    f.codeField = QStringLiteral("Codigo");
    f.counterName = QStringLiteral("Label3");
    f.exitName = QStringLiteral("BitBtn3");
    f.start = RegisterForm::Start::Last;
    f.includeQuestion = QStringLiteral("CONFIRMAÇÃO!\nConfima a inclusão de um novo produto ?");
    f.focusAfterInclude = QStringLiteral("DBECODIGO");
    // The description and the sale price must both be filled. When either is missing, focus goes
    // to the description.
    f.requiredEdits = {QStringLiteral("dbeDescricaoGeral"), QStringLiteral("DBEdit4")};
    f.focusWhenRequiredMissing = QStringLiteral("dbeDescricaoGeral");
    f.cancelForm = RegisterForm::CancelForm::DiscardInclusion;
    f.cancelPrefix = QStringLiteral("Cancela a inclusão do produto? ");
    f.cancelEdits = {QStringLiteral("DBECODIGO"), QStringLiteral("dbeDescricaoGeral")};
    f.deleteQuestion = QStringLiteral("ATENÇÃO\nDeseja realmente excluir este produto ?");
    f.lookup = {QStringLiteral("wwDBLookupComboDlg1"),
                QStringLiteral("Produto"),
                {{QStringLiteral("Produto"), 50, QStringLiteral("Produto")}},
                kHighlight,
                false,
                true}; // searched case-sensitively, as typed
    // The widget names given here are the handles used later: DBEdit3, DBEdit7 and wwCheckBox1 in
    // the constructor, and DBLGRUPO and DBLFORNECEDOR in fillLookups.
    f.controls = {
        {QStringLiteral("DBECODIGO"), QStringLiteral("Código Interno"), QStringLiteral("Codigo"),
         K::Number, 0},
        {QStringLiteral("wwCheckBox1"), QStringLiteral("Controla Estoque"),
         QStringLiteral("ControlaEstoque"), K::Check, 0},
        {QStringLiteral("dbeDescricaoGeral"), QStringLiteral("Descrição "),
         QStringLiteral("Produto"), K::Text, 1, false, kHighlight, 36},
        {QStringLiteral("DBLGRUPO"), QStringLiteral("Grupo"), QStringLiteral("Grupo"), K::Lookup,
         2},
        {QStringLiteral("DBLFORNECEDOR"), QStringLiteral("Fornecedor"),
         QStringLiteral("Fornecedor"), K::Lookup, 3},
        {QStringLiteral("DBECUSTO"), QStringLiteral("Preço (Custo)"), QStringLiteral("Custo"),
         K::Money, 4},
        {QStringLiteral("DBEdit3"), QStringLiteral("Margem %"), QStringLiteral("Margem"), K::Number,
         4},
        {QStringLiteral("DBEdit4"), QStringLiteral("Preço (Venda)"), QStringLiteral("Venda"),
         K::Money, 4, false, kHighlight},
        {QStringLiteral("DBEdit7"), QStringLiteral("Estoque Atual"), QStringLiteral("Estoque"),
         K::Number, 4},
    };
    return f;
}

ProductsWindow::ProductsWindow(data::Database& db, QWidget* parent)
    : RegisterWindow(productsForm(), db, parent),
      m_groups(std::make_unique<data::Dataset>(QStringLiteral("grupos.db"), db)),
      m_suppliers(std::make_unique<data::Dataset>(QStringLiteral("fornecedores.DB"), db)) {
    // Both tables must be open before fillLookups reads their names. They are members so they live
    // as long as the window.
    m_groups->setFieldNames(QStringLiteral("Codigo;Grupo"));
    m_groups->open();
    m_suppliers->setFieldNames(QStringLiteral("Codigo;RazaoSocial"));
    m_suppliers->open();
    fillLookups();

    // Compositions are not kept here: their panel stays hidden and its table closed.
    auto* composition = new QGroupBox(QStringLiteral("Composição do Produto"), this);
    composition->setObjectName(QStringLiteral("pnlComposicao"));
    auto* compositionLayout = new QVBoxLayout(composition);
    auto* composed = new QCheckBox(QStringLiteral("Produto Composto"), composition);
    composed->setObjectName(QStringLiteral("wwCheckBox2"));
    compositionLayout->addWidget(composed);
    compositionLayout->addWidget(new QTableView(composition));
    composition->hide();
    layout()->addWidget(composition);

    // Focus leaving the margin edit reaches eventFilter, which recomputes the sale price.
    control(QStringLiteral("DBEdit3"))->installEventFilter(this);
    // "Controla Estoque" sits beside the code but is reached last, after the
    // stock: the description typed after the code must not go to the check
    // box (a blank would tick it and the text be lost).
    setTabOrder(control(QStringLiteral("DBEdit7")), control(QStringLiteral("wwCheckBox1")));
}

ProductsWindow::~ProductsWindow() = default;

// Each lookup offers the names of its table, each carrying its Codigo as the value stored in the
// product.
void ProductsWindow::fillLookups() {
    choiceControl(QStringLiteral("DBLGRUPO"))
        ->setChoices(ChoiceControl::choicesFrom(*m_groups, QStringLiteral("Grupo"),
                                                QStringLiteral("Codigo")));
    choiceControl(QStringLiteral("DBLFORNECEDOR"))
        ->setChoices(ChoiceControl::choicesFrom(*m_suppliers, QStringLiteral("RazaoSocial"),
                                                QStringLiteral("Codigo")));
}

bool ProductsWindow::eventFilter(QObject* watched, QEvent* event) {
    // The price is updated first, and the base filter still sees every event, so the focus change
    // goes on as usual.
    if (event->type() == QEvent::FocusOut && watched == control(QStringLiteral("DBEdit3")))
        applyMargin();
    return RegisterWindow::eventFilter(watched, event);
}

void ProductsWindow::applyMargin() {
    data::Dataset& products = records();
    // Nothing is computed outside an edit, or when the edits' pending texts cannot be written into
    // the record.
    if (!products.isEditing() || !bindings().flush())
        return;
    auto read = [&](const char* name) -> std::optional<double> {
        const QString field = QLatin1String(name);
        // A null cost or margin is passed to salePrice as none, and salePrice decides the result.
        // A DataError from it or from setValue is reported instead.
        return products.isNull(field) ? std::nullopt
                                      : std::optional<double>(products.asDouble(field));
    };
    try {
        products.setValue(QStringLiteral("Venda"), salePrice(read("Custo"), read("Margem")));
    } catch (const data::DataError& e) {
        report(e.message());
    }
    // Refreshes every edit from the record, so the new sale price appears even though it was set
    // on the record directly.
    bindings().showAll();
}

} // namespace velkora::registers
