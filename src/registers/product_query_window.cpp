/*
 * Builds the product query dialog: a products cursor, a dataset model over it, and a sorting proxy
 * (NameOrder) that shows the rows in Portuguese name order. Choosing a supplier or group text
 * stores its code. search turns the stored codes into conditions on the cursor and reapplies them,
 * and clear removes them again. The proxy keeps one place per name across sorts and drops its
 * per-row places whenever the source model reports a change. The rows read back through the proxy,
 * in display order, feed the stock listing preview.
 */
#include "registers/product_query_window.h"

#include "base/clock.h"
#include "data/data_error.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/schema.h"
#include "models/dataset_model.h"
#include "registers/choice_control.h"
#include "registers/portuguese_order.h"
#include "reports/report_output.h"
#include "ui/prompt.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <vector>

namespace velkora::registers {

namespace {

// Used for the window title, the heading and the caption of every prompt.
const QString kCaption = QStringLiteral("Consulta de Produtos");

// The grid in Portuguese order of the product names; rows of one name keep
// the database's order. Sorting a view reads its names in one query (the
// grid's own reading goes row block by row block) and compares each name's
// place among all names, worked out again only when a name is new to it (a
// product added or renamed, here or elsewhere).
class NameOrder : public QSortFilterProxyModel {
public:
    NameOrder(data::Dataset& rows, data::Database& db, QObject* parent)
        : QSortFilterProxyModel(parent), m_rows(rows), m_db(db) {}

    // Any source change that can add, remove or alter rows clears only the row places, so the next
    // comparison reads them again. The places already given to names stay in m_placeByName.
    void setSourceModel(QAbstractItemModel* source) override {
        QSortFilterProxyModel::setSourceModel(source);
        const auto forget = [this] { m_rowPlaces.clear(); };
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, forget);
        connect(source, &QAbstractItemModel::rowsInserted, this, forget);
        connect(source, &QAbstractItemModel::rowsRemoved, this, forget);
        connect(source, &QAbstractItemModel::dataChanged, this, forget);
    }

protected:
    // Called many times per sort. The first call after a change reads every row's place at once,
    // and later calls are lookups. Rows whose names the collator holds equal, such as "José" and
    // "JOSÉ", share a place and keep their source row order.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        if (m_rowPlaces.empty())
            readPlaces();
        const int a = m_rowPlaces.at(size_t(left.row()));
        const int b = m_rowPlaces.at(size_t(right.row()));
        return a != b ? a < b : left.row() < right.row();
    }

private:
    // The names of the view's rows: one query by row id, the grid for a row
    // the query cannot see (one being added).
    QStringList viewNames() const {
        const int rows = sourceModel()->rowCount();
        const data::TableDef& table = m_rows.table();
        QString nameColumn;
        // The field called Produto, matched in any case, gives the column the query reads.
        for (const data::FieldDef& f : table.fields)
            if (f.name.compare(QLatin1String("Produto"), Qt::CaseInsensitive) == 0)
                nameColumn = f.column();
        QHash<qint64, QString> byRowId;
        QSqlQuery q(m_db.sql());
        q.setForwardOnly(true);
        // If the query fails, byRowId stays empty and every name below comes from the grid.
        if (q.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                       .arg(QLatin1String(data::Schema::rowIdColumn), nameColumn, table.sqlName))) {
            byRowId.reserve(rows);
            while (q.next())
                byRowId.insert(q.value(0).toLongLong(), q.value(1).toString());
        }
        QStringList names;
        names.reserve(rows);
        for (int row = 0; row < rows; ++row) {
            // A row without a row id, or one the query did not return (such as a product being
            // added), takes its text from the grid's sort column.
            const std::optional<qint64> rid = m_rows.rowIdAt(row);
            const auto found = rid ? byRowId.constFind(*rid) : byRowId.cend();
            names.append(found != byRowId.cend()
                             ? found.value()
                             : sourceModel()->index(row, sortColumn()).data().toString());
        }
        return names;
    }

    void readPlaces() const {
        const QStringList names = viewNames();
        // Names are renumbered only when at least one of them has no place yet. Otherwise a sort
        // after an edit costs the query and the lookups alone.
        const bool known = std::all_of(names.cbegin(), names.cend(), [this](const QString& n) {
            return m_placeByName.contains(n);
        });
        if (!known)
            placeNames(names);
        m_rowPlaces.clear();
        m_rowPlaces.reserve(size_t(names.size()));
        for (const QString& n : names)
            m_rowPlaces.push_back(m_placeByName.value(n));
    }

    // Numbers every name known and every name given in Portuguese order;
    // names the collator holds equal share a number.
    void placeNames(const QStringList& more) const {
        // Known and new names are merged and duplicates dropped, so each distinct name gets one
        // sort key. This std::sort only brings equal strings together for std::unique.
        QStringList all = m_placeByName.keys();
        all.append(more);
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        std::vector<std::pair<QCollatorSortKey, QString>> keyed;
        keyed.reserve(size_t(all.size()));
        for (const QString& n : all)
            keyed.emplace_back(portuguese_order::sortKey(n), n);
        std::sort(keyed.begin(), keyed.end(),
                  [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
        m_placeByName.clear();
        int place = 0;
        // The place grows only where two neighbouring keys differ. Keys A, A, B get places 0, 0,
        // 1, so names the collator holds equal tie in lessThan.
        for (size_t i = 0; i < keyed.size(); ++i) {
            if (i > 0 && keyed[i - 1].first.compare(keyed[i].first) != 0)
                ++place;
            m_placeByName.insert(keyed[i].second, place);
        }
    }

    data::Dataset& m_rows;
    data::Database& m_db;
    // The place of each name seen so far among all of them. It is mutable because the const
    // lessThan fills it.
    mutable QHash<QString, int> m_placeByName;
    // The places of the view's rows, by row; cleared when the view changes.
    mutable std::vector<int> m_rowPlaces;
};

QString codeText(double code) {
    return QString::number(code, 'f', 0);
}

} // namespace

// The supplier and group cursors are opened before the boxes are built, because lookupBox fills
// each box from its cursor.
ProductQueryWindow::ProductQueryWindow(data::Database& db, QWidget* parent, const QString& company)
    : QDialog(parent),
      m_products(std::make_unique<data::Dataset>(QStringLiteral("Produtos.DB"), db)),
      m_suppliers(std::make_unique<data::Dataset>(QStringLiteral("fornecedores.DB"), db)),
      m_groups(std::make_unique<data::Dataset>(QStringLiteral("Grupos.db"), db)),
      m_company(company) {
    setObjectName(QStringLiteral("TfrmConProdutos"));
    setWindowTitle(kCaption);
    setWindowState(Qt::WindowMaximized);

    // Grupo and Fornecedor are read with the other fields but have no grid column.
    m_products->setIndexName(QStringLiteral("ProdutoKey"));
    m_products->setFieldNames(
        QStringLiteral("Codigo;Produto;Grupo;Custo;Margem;Venda;Estoque;Fornecedor"));
    m_products->open();
    m_suppliers->setFieldNames(QStringLiteral("Codigo;RazaoSocial"));
    m_suppliers->open();
    m_groups->setFieldNames(QStringLiteral("Codigo;Grupo"));
    m_groups->open();

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(kCaption, this);
    title->setObjectName(QStringLiteral("RxLabel1"));
    QFont titleFont = title->font();
    titleFont.setPointSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* shadow = new QGraphicsDropShadowEffect(title);
    shadow->setColor(QColor(0x00, 0x80, 0xFF));
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(0);
    title->setGraphicsEffect(shadow);
    layout->addWidget(title);

    auto* options = new QHBoxLayout;
    auto box = [&](const QString& caption, QComboBox* combo) {
        auto* group = new QGroupBox(caption, this);
        auto* inner = new QHBoxLayout(group);
        inner->addWidget(combo);
        options->addWidget(group, 1);
    };
    m_supplierBox =
        lookupBox(QStringLiteral("dblfornecedor"), *m_suppliers, QStringLiteral("RazaoSocial"));
    m_groupBox = lookupBox(QStringLiteral("dblgrupo"), *m_groups, QStringLiteral("Grupo"));
    box(QStringLiteral("Fornecedor"), m_supplierBox);
    box(QStringLiteral("Grupo"), m_groupBox);
    // Every text change, typed or picked, recomputes the stored code. A text that names no item
    // leaves it empty.
    connect(m_supplierBox, &QComboBox::currentTextChanged, this,
            [this] { m_supplierCode = codeOf(m_supplierBox); });
    connect(m_groupBox, &QComboBox::currentTextChanged, this,
            [this] { m_groupCode = codeOf(m_groupBox); });

    // The group is exclusive by default, so at most one of the two tool buttons is checked at a
    // time.
    auto* actions = new QButtonGroup(this);
    auto toolButton = [&](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        actions->addButton(b);
        options->addWidget(b);
        return b;
    };
    m_searchButton =
        toolButton("btnAtiva", QStringLiteral("&Pesquisar"), QStringLiteral("Ativa a pesquisa"));
    m_clearButton =
        toolButton("SpeedButton1", QStringLiteral("&Limpar"), QStringLiteral("Limpa os campos"));
    connect(m_searchButton, &QToolButton::clicked, this, &ProductQueryWindow::search);
    connect(m_clearButton, &QToolButton::clicked, this, &ProductQueryWindow::clear);

    m_printButton = new QPushButton(QStringLiteral("Imprimir"), this);
    m_printButton->setObjectName(QStringLiteral("BitBtn4"));
    m_printButton->setAutoDefault(false);
    connect(m_printButton, &QPushButton::clicked, this, &ProductQueryWindow::print);
    options->addWidget(m_printButton);
    layout->addLayout(options);

    // Each column gives the field, the header and a width in average characters. The loop below
    // turns width into pixels as width × character width + 12, so 40 characters at 7 pixels give
    // 292.
    QList<models::GridColumn> columns{{QStringLiteral("Codigo"), QStringLiteral("Codigo"), 8},
                                      {QStringLiteral("Produto"), QStringLiteral("Produto"), 40},
                                      {QStringLiteral("Custo"), QStringLiteral("Custo"), 10},
                                      {QStringLiteral("Margem"), QStringLiteral("Margem"), 8},
                                      {QStringLiteral("Venda"), QStringLiteral("Venda"), 10},
                                      {QStringLiteral("Estoque"), QStringLiteral("Estoque"), 8}};
    columns[0].numberForm = models::NumberForm::General;
    columns[2].numberForm = models::NumberForm::Money;
    columns[3].numberForm = models::NumberForm::General;
    columns[4].numberForm = models::NumberForm::Money;
    columns[5].numberForm = models::NumberForm::Quantity;
    m_model = new models::DatasetModel(*m_products, columns, this);
    // The proxy gets its source before sort(1), so the first sort already reads the names. Column
    // 1 is Produto, which supplies a row's name when the query misses it.
    m_order = new NameOrder(*m_products, db, this);
    m_order->setSourceModel(m_model);
    m_order->sort(1);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_order);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setShowGrid(false);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const int charWidth = m_grid->fontMetrics().averageCharWidth();
    for (int c = 0; c < columns.size(); ++c)
        m_grid->setColumnWidth(c, columns.at(c).width * charWidth + 12);
    QPalette p = m_grid->palette();
    p.setColor(QPalette::Base, Qt::white);
    m_grid->setPalette(p);
    layout->addWidget(m_grid, 1);
}

ProductQueryWindow::~ProductQueryWindow() {
    // The grid's models go before the cursor they read.
    m_grid->setModel(nullptr);
    // The proxy goes before the model it wraps. Both are deleted here because the dialog's
    // children would be destroyed only after the member cursors.
    delete m_order;
    delete m_model;
}

// The box is editable so a name can be typed, and NoInsert keeps typed text out of the list. Each
// item carries its Codigo as item data. Index -1 with a cleared text starts the box empty.
QComboBox* ProductQueryWindow::lookupBox(const QString& name, data::Dataset& table,
                                         const QString& nameField) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (const ChoiceControl::Choice& c :
         ChoiceControl::choicesFrom(table, nameField, QStringLiteral("Codigo")))
        combo->addItem(c.text, c.value);
    combo->setCurrentIndex(-1);
    combo->clearEditText();
    return combo;
}

std::optional<double> ProductQueryWindow::codeOf(const QComboBox* box) {
    // An empty text, or one that names no item, gives none. Otherwise the result is the matched
    // item's code, read as a double.
    const int index = box->findText(box->currentText(), Qt::MatchExactly);
    if (box->currentText().isEmpty() || index < 0)
        return std::nullopt;
    return box->itemData(index).toDouble();
}

// An empty box does not filter. A text with no code is noted, that filter is skipped, and the
// notes are shown only after a search that succeeds.
void ProductQueryWindow::search() {
    QStringList unknown;
    try {
        // The conditions are replaced and applied at once: the view goes
        // straight from what it showed to what was asked.
        m_products->clearConditions();
        if (!m_supplierBox->currentText().isEmpty()) {
            if (m_supplierCode)
                m_products->addCondition(QStringLiteral("(FORNECEDOR =") +
                                         codeText(*m_supplierCode) + QStringLiteral(") "));
            else
                unknown.append(QStringLiteral("Fornecedor não encontrado: \"%1\". A pesquisa não "
                                              "filtra por fornecedor.")
                                   .arg(m_supplierBox->currentText()));
        }
        if (!m_groupBox->currentText().isEmpty()) {
            if (m_groupCode)
                m_products->addCondition(QStringLiteral("(GRUPO =") + codeText(*m_groupCode) +
                                         QStringLiteral(") "));
            else
                unknown.append(QStringLiteral("Grupo não encontrado: \"%1\". A pesquisa não "
                                              "filtra por grupo.")
                                   .arg(m_groupBox->currentText()));
        }
        m_products->applyConditions();
        m_products->first();
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kCaption, e.message());
        return;
    }
    if (!unknown.isEmpty())
        ui::Prompt::info(this, kCaption, unknown.join(QLatin1Char('\n')));
}

// Every product is shown again. The boxes are emptied even if reapplying fails, and emptying them
// reaches the stored codes through the text-change connections.
void ProductQueryWindow::clear() {
    try {
        m_products->clearConditions();
        m_products->applyConditions();
        m_products->first();
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kCaption, e.message());
    }
    for (QComboBox* box : {m_supplierBox, m_groupBox}) {
        box->setCurrentIndex(-1);
        box->clearEditText();
    }
}

// Walks the proxy's rows in display order and maps each one to its source row, so the list follows
// the grid's name order.
QList<stock_listing::Product> ProductQueryWindow::shownProducts() const {
    QList<stock_listing::Product> out;
    for (int row = 0; row < m_order->rowCount(); ++row) {
        const int source = m_order->mapToSource(m_order->index(row, 0)).row();
        auto value = [&](const char* field) {
            return m_model->value(source, QLatin1String(field));
        };
        out.append({value("Codigo").toDouble(), value("Produto").toString(),
                    value("Venda").toDouble(), value("Estoque").toDouble()});
    }
    return out;
}

QList<double> ProductQueryWindow::shownCodes() const {
    QList<double> out;
    for (const stock_listing::Product& p : shownProducts())
        out.append(p.code);
    return out;
}

// The listing is stamped with the company name and the current time.
void ProductQueryWindow::print() {
    reports::showPreview(this, stock_listing::layout(m_company, Clock::now()),
                         stock_listing::data(shownProducts()));
}

} // namespace velkora::registers
