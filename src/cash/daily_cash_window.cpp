/*
 * A dialog that lists the orders matching a period and an optional employee, with their totals,
 * charts, a printed report and CSV export. The constructor builds the widgets, sets both dates to
 * today, opens the orders dataset under the search condition, ties the items dataset to it on
 * Codigo, fills the employee box and then runs search(). search() copies the boxes into m_search
 * and fills m_totals. Printing, export and the charts all read the database again with that stored
 * m_search, not with whatever the boxes hold now. The charts are rebuilt only when their tab is
 * showing and marked stale.
 */
#include "cash/daily_cash_window.h"

#include "base/clock.h"
#include "cash/cash_charts_view.h"
#include "cash/cash_date_edit.h"
#include "cash/cash_export.h"
#include "cash/cash_report.h"
#include "data/data_error.h"
#include "data/database.h"
#include "data/dataset.h"
#include "models/dataset_model.h"
#include "models/grid_cursor_link.h"
#include "numbers/brazilian_number.h"
#include "reports/report_output.h"
#include "service/grid_colours.h"
#include "ui/letter_case.h"
#include "ui/prompt.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace velkora::cash {

namespace {

// Used as the window title, the heading and the title of every error prompt the window raises.
const QString kCaption = QStringLiteral("Caixa Diário");
const QColor kLightYellow(0xFF, 0xFF, 0xE1);

// The totals keep whole cents, so the value is divided by 100 before Brazilian formatting; for
// example, 12345 cents becomes 123.45 reais.
QString money(qint64 cents) {
    return numbers::brazilian_number::money(double(cents) / 100);
}

// A zero point size keeps the widget's default size. Boldness is always set explicitly, so false
// clears any bold in the inherited font. A null name leaves the object name unset.
QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr, int points = 0,
              bool bold = false) {
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    if (points > 0)
        f.setPointSize(points);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

// A small coloured square and its caption, for the legend.
QWidget* legendEntry(const QColor& colour, const QString& text, QWidget* parent) {
    auto* entry = new QWidget(parent);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    auto* square = new QLabel(entry);
    square->setFixedSize(12, 12);
    // Without auto-fill, the palette's Window colour set below would not be painted, and the
    // square would stay blank.
    square->setAutoFillBackground(true);
    QPalette p = square->palette();
    p.setColor(QPalette::Window, colour);
    square->setPalette(p);
    row->addWidget(square);
    row->addWidget(label(text, entry, nullptr, 0, true));
    return entry;
}

// Both grids are read-only and show no row-number header.
void setUpGrid(QTableView* grid) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->setAlternatingRowColors(false);
}

} // namespace

// The call order matters. The datasets are created before buildLayout because the grid models made
// there take *m_orders and *m_items. The dates are set after buildLayout because the date edits
// only exist from then on.
DailyCashWindow::DailyCashWindow(data::Database& db, QWidget* parent, const QString& company)
    : QDialog(parent), m_db(db), m_company(company) {
    setObjectName(QStringLiteral("TfrmCaixaDiario"));
    setWindowTitle(kCaption);
    resize(1000, 640);

    // The field names given here include Tipo, which no grid column shows; the orders row rule
    // reads it by name.
    m_orders = std::make_unique<data::Dataset>(QStringLiteral("pedidos.db"), db);
    m_orders->setObjectName(QStringLiteral("tabpedidos"));
    m_orders->setFieldNames(
        QStringLiteral("Codigo;Data;Nome;Total;Pago;ForPagamento;Troco;Entregador;Comissao;Tipo"));
    m_items = std::make_unique<data::Dataset>(QStringLiteral("prodpedidos.DB"), db);
    m_items->setObjectName(QStringLiteral("tabprodpedidos"));
    m_items->setFieldNames(QStringLiteral("Codigo;NomeProduto;Quantidade;ValorTotal"));
    m_employees = std::make_unique<data::Dataset>(QStringLiteral("funcionarios.DB"), db);
    m_employees->setObjectName(QStringLiteral("tabfuncionarios"));

    buildLayout();
    // Both edits are set to today, so the first search covers a single day.
    m_startEdit->setValue(Clock::today());
    m_endEdit->setValue(Clock::today());
    // If opening fails, the error is shown, but construction goes on and search() still runs; it
    // catches its own data errors.
    try {
        m_orders->applyConditions(orderCondition(searchFromBoxes()));
        m_orders->open();
        m_items->setIndexName(QStringLiteral("CodigoKey"));
        // The items dataset is tied to the orders dataset on Codigo on both sides, using the
        // CodigoKey index. It is opened only after the orders are open and the master is set.
        m_items->setMaster(m_orders.get(), QStringLiteral("Codigo"), QStringLiteral("Codigo"));
        m_items->open();
        loadEmployees();
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kCaption, e.message(), e.detail());
    }
    // Fills the totals strip and records m_search, which printing and export rely on even when the
    // user never presses Pesquisa.
    search();
}

// The datasets are unique_ptr members, released only after this body has run. The explicit deletes
// here are what destroy the models first, and each grid is detached before its model is deleted.
DailyCashWindow::~DailyCashWindow() {
    // The grids' models go before the cursors they read.
    m_grid->setModel(nullptr);
    m_itemsGrid->setModel(nullptr);
    delete m_ordersModel;
    delete m_itemsModel;
}

// The vertical order is: heading, period box, totals strip, tab pages and the Fechar row.
// buildPeriodBox must run before anything reads m_startEdit, m_endEdit or m_employeeBox.
void DailyCashWindow::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    auto* heading = label(kCaption, this, "lblCaixaDiario", 16, true);
    layout->addWidget(heading);
    layout->addWidget(buildPeriodBox());
    layout->addWidget(buildTotalsStrip());

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pgcCaixa"));
    auto* listPage = new QWidget(m_pages);
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->addWidget(label(QStringLiteral("Resumo das Vendas (2 cliques para detalhes)"),
                                listPage, "lblResumo", 0, true));
    m_grid = new QTableView(listPage);
    m_grid->setObjectName(QStringLiteral("grdPedidos"));
    setUpGrid(m_grid);
    using models::GridColumn;
    using models::NumberForm;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Each entry gives the field, the caption, the width, and optionally the alignment and number
    // form. Column positions count from Data at 0, so Total is column 3.
    m_ordersModel = new models::DatasetModel(
        *m_orders,
        {{QStringLiteral("Data"), QStringLiteral("Data"), 10},
         {QStringLiteral("Codigo"), QStringLiteral("Com. Nº"), 7, centre, NumberForm::General},
         {QStringLiteral("Nome"), QStringLiteral("Nome"), 30},
         {QStringLiteral("Total"), QStringLiteral("Total"), 10, {}, NumberForm::Money},
         {QStringLiteral("Pago"), QStringLiteral("Pago"), 10, {}, NumberForm::Money},
         {QStringLiteral("ForPagamento"), QStringLiteral("PAGAMENTO"), 14, centre},
         {QStringLiteral("Troco"), QStringLiteral("Troco"), 10, {}, NumberForm::Money},
         {QStringLiteral("Entregador"), QStringLiteral("Funcionário"), 14, right},
         {QStringLiteral("Comissao"), QStringLiteral("Comissão"), 10, {}, NumberForm::Money}},
        m_grid);
    // Tipo PEDIDO paints the row blue and BALCAO dark green; any other value keeps the default
    // look. These colours match the legend built in buildTotalsStrip.
    m_ordersModel->setRowRule([](const models::DatasetModel& model, int row) {
        const QString kind = model.value(row, QStringLiteral("Tipo")).toString();
        models::RowLook look;
        if (kind == QLatin1String("PEDIDO"))
            look.foreground = QColor(Qt::blue);
        else if (kind == QLatin1String("BALCAO"))
            look.foreground = QColor(Qt::darkGreen);
        return look;
    });
    new models::GridCursorLink(*m_grid, *m_ordersModel, m_grid);
    // There is one default entry per model column, and only index 3 (Total) gets the light-yellow
    // cells. If the column list is reordered, this index must follow Total.
    QList<service::ColumnColours> colours(m_ordersModel->columnCount());
    colours[3].cells = kLightYellow;
    service::colourColumns(*m_grid, colours);
    // The details panel starts hidden; a double-click on any row shows it, and its Sair button
    // hides it again.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { m_detailsPanel->show(); });
    listLayout->addWidget(m_grid, 1);
    listLayout->addWidget(buildDetailsPanel());
    m_pages->addTab(listPage, QStringLiteral("Pedidos"));

    m_chartsView = new CashChartsView(m_pages);
    m_pages->addTab(m_chartsView, QStringLiteral("Gráficos"));
    // A switch to the charts tab queries the database only when a search has run since the last
    // successful refresh.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        if (m_pages->currentWidget() == m_chartsView && m_chartsStale)
            refreshCharts();
    });
    layout->addWidget(m_pages, 1);

    m_closeButton = new QPushButton(QStringLiteral("&Fechar"), this);
    m_closeButton->setObjectName(QStringLiteral("btnFechar"));
    // With autoDefault off, the button never becomes the dialog's default button that Enter would
    // press.
    m_closeButton->setAutoDefault(false);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_closeButton);
    layout->addLayout(bottom);
}

QWidget* DailyCashWindow::buildPeriodBox() {
    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);

    auto* period = new QGroupBox(QStringLiteral("Data Inicial            Data Final"), strip);
    period->setObjectName(QStringLiteral("gbPeriodo"));
    auto* periodRow = new QHBoxLayout(period);
    m_startEdit = new CashDateEdit(period);
    m_startEdit->setObjectName(QStringLiteral("eInicio"));
    m_endEdit = new CashDateEdit(period);
    m_endEdit->setObjectName(QStringLiteral("eFinal"));
    // Shares the setup of the three period buttons: each is parented to the group box and has
    // autoDefault off for the same reason as Fechar.
    const auto button = [period](const char* name, const QString& text) {
        auto* b = new QPushButton(text, period);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    m_searchButton = button("btnPesquisa", QStringLiteral("&Pesquisa"));
    m_printButton = button("btnImprime", QStringLiteral("&Imprime"));
    m_exportButton = button("btnExportar", QStringLiteral("E&xportar"));
    // Export has no direct action; its menu offers orders or item lines, and both routes end in
    // exportTable.
    auto* exportMenu = new QMenu(m_exportButton);
    exportMenu->setObjectName(QStringLiteral("mnuExportar"));
    QAction* ordersAction = exportMenu->addAction(QStringLiteral("Pedidos listados (CSV)..."));
    ordersAction->setObjectName(QStringLiteral("actExportarPedidos"));
    QAction* itemsAction = exportMenu->addAction(QStringLiteral("Itens dos pedidos (CSV)..."));
    itemsAction->setObjectName(QStringLiteral("actExportarItens"));
    m_exportButton->setMenu(exportMenu);
    connect(ordersAction, &QAction::triggered, this, &DailyCashWindow::exportOrders);
    connect(itemsAction, &QAction::triggered, this, &DailyCashWindow::exportItems);
    connect(m_searchButton, &QPushButton::clicked, this, &DailyCashWindow::search);
    connect(m_printButton, &QPushButton::clicked, this, &DailyCashWindow::printReport);

    // The box is editable but inserts nothing typed. searchFromBoxes uses its trimmed text, not
    // the CODIGO stored as item data.
    m_employeeBox = new QComboBox(period);
    m_employeeBox->setObjectName(QStringLiteral("dblcliente"));
    m_employeeBox->setEditable(true);
    m_employeeBox->setInsertPolicy(QComboBox::NoInsert);
    m_employeeBox->setMinimumContentsLength(16);
    ui::typeInUpperCase(m_employeeBox);
    periodRow->addWidget(m_startEdit);
    periodRow->addWidget(m_endEdit);
    periodRow->addWidget(m_searchButton);
    periodRow->addWidget(m_printButton);
    periodRow->addWidget(m_exportButton);
    periodRow->addWidget(new QLabel(QStringLiteral("Entregador / Garçom"), period));
    periodRow->addWidget(m_employeeBox);
    row->addWidget(period, 1);

    auto* choices = new QGroupBox(QStringLiteral("Periodo Especifico: "), strip);
    choices->setObjectName(QStringLiteral("gbPeriodoEspecifico"));
    auto* choiceRow = new QHBoxLayout(choices);
    auto* group = new QButtonGroup(choices);
    // The names and periods arrays are matched by index, and the loop bound of 4 assumes both hold
    // exactly four entries in the same order.
    const std::pair<const char*, QString> names[] = {
        {"rbHoje", QStringLiteral("Hoje")},
        {"rbOntem", QStringLiteral("Ontem")},
        {"rbEsteMes", QStringLiteral("Este Mês")},
        {"rbMesAnterior", QStringLiteral("Mês Anterior")}};
    const PeriodChoice periods[] = {PeriodChoice::Today, PeriodChoice::Yesterday,
                                    PeriodChoice::ThisMonth, PeriodChoice::PreviousMonth};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(names[i].second, choices);
        radio->setObjectName(QLatin1String(names[i].first));
        group->addButton(radio);
        choiceRow->addWidget(radio);
        const PeriodChoice choice = periods[i];
        // Each radio captures its own PeriodChoice by value, so the lambda does not depend on the
        // loop variable after the loop ends.
        connect(radio, &QRadioButton::clicked, this, [this, choice] { choosePeriod(choice); });
    }
    row->addWidget(choices);
    return strip;
}

QWidget* DailyCashWindow::buildTotalsStrip() {
    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("pnlTotais"));
    strip->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(strip);
    // Each figure adds a bold caption, then a named value label at least 90 pixels wide, then 16
    // pixels of spacing. It returns the value label so showTotals can update it.
    const auto figure = [strip, row](const QString& caption, const char* name) {
        row->addWidget(label(caption, strip, nullptr, 10, true));
        QLabel* value = label(QStringLiteral("0,00"), strip, name, 12, true);
        value->setMinimumWidth(90);
        row->addWidget(value);
        row->addSpacing(16);
        return value;
    };
    m_totalLabel = figure(QStringLiteral("TOTAL DO CAIXA"), "lblTotalCaixa");
    m_commissionLabel = figure(QStringLiteral("COMISSÕES"), "lblComissoes");
    m_ordersLabel = figure(QStringLiteral("PEDIDOS"), "lblPedidos");
    m_ticketLabel = figure(QStringLiteral("TICKET MÉDIO"), "lblTicketMedio");
    // The order count is an integer, so its initial text drops the money-style "0,00" that
    // figure() sets.
    m_ordersLabel->setText(QStringLiteral("0"));
    row->addStretch(1);
    row->addWidget(legendEntry(Qt::blue, QStringLiteral("ENTREGAS"), strip));
    row->addWidget(legendEntry(Qt::darkGreen, QStringLiteral("BALCÃO"), strip));
    return strip;
}

QWidget* DailyCashWindow::buildDetailsPanel() {
    m_detailsPanel = new QFrame(this);
    m_detailsPanel->setObjectName(QStringLiteral("pnlDetalhes"));
    m_detailsPanel->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(m_detailsPanel);
    layout->addWidget(
        label(QStringLiteral("Produtos Consumidos"), m_detailsPanel, nullptr, 0, true));
    m_itemsGrid = new QTableView(m_detailsPanel);
    m_itemsGrid->setObjectName(QStringLiteral("grdProdutos"));
    setUpGrid(m_itemsGrid);
    using models::NumberForm;
    // Here the column positions run Produto 0, Qtde. 1 and Total 2, which is why itemColours has
    // three entries and highlights index 2.
    m_itemsModel = new models::DatasetModel(
        *m_items,
        {{QStringLiteral("NomeProduto"), QStringLiteral("Produto"), 40},
         {QStringLiteral("Quantidade"), QStringLiteral("Qtde."), 6,
          Qt::AlignHCenter | Qt::AlignVCenter, NumberForm::Quantity},
         {QStringLiteral("ValorTotal"), QStringLiteral("Total"), 10, {}, NumberForm::Money}},
        m_itemsGrid);
    new models::GridCursorLink(*m_itemsGrid, *m_itemsModel, m_itemsGrid);
    QList<service::ColumnColours> itemColours(3);
    itemColours[2].cells = kLightYellow;
    service::colourColumns(*m_itemsGrid, itemColours);
    layout->addWidget(m_itemsGrid);
    auto* leave = new QPushButton(QStringLiteral("Sair"), m_detailsPanel);
    leave->setObjectName(QStringLiteral("btnSairDetalhes"));
    leave->setAutoDefault(false);
    connect(leave, &QPushButton::clicked, m_detailsPanel, &QWidget::hide);
    layout->addWidget(leave, 0, Qt::AlignRight);
    // The height cap stops the panel from taking space from the orders grid when it is shown.
    m_detailsPanel->setMaximumHeight(240);
    m_detailsPanel->hide();
    return m_detailsPanel;
}

// The employees dataset is opened only to fill the box, in ApelidoKey index order, and is closed
// afterwards. Each entry shows APELIDO and carries CODIGO as its data.
void DailyCashWindow::loadEmployees() {
    m_employees->setFieldNames(QStringLiteral("CODIGO;APELIDO"));
    m_employees->setIndexName(QStringLiteral("ApelidoKey"));
    m_employees->open();
    for (m_employees->first(); !m_employees->eof(); m_employees->next())
        m_employeeBox->addItem(m_employees->asString(QStringLiteral("APELIDO")),
                               m_employees->value(QStringLiteral("CODIGO")));
    m_employees->close();
    // An index of -1 plus clearing the edit text makes the box start empty, so the first search is
    // not tied to the first employee.
    m_employeeBox->setCurrentIndex(-1);
    m_employeeBox->clearEditText();
}

CashSearch DailyCashWindow::searchFromBoxes() const {
    return {m_startEdit->value(), m_endEdit->value(), m_employeeBox->currentText().trimmed()};
}

// The totals are reset first, so a failed query shows zeros. m_search is replaced even when the
// query fails, so printing and export then use the new, failed search.
void DailyCashWindow::search() {
    m_totals = {};
    m_search = searchFromBoxes();
    try {
        m_orders->applyConditions(orderCondition(m_search));
        // Puts the orders cursor back on the first row of the newly filtered list.
        m_orders->first();
        m_totals = cashTotals(m_db, m_search);
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kCaption, e.message(), e.detail());
    }
    showTotals();
    // The charts are marked stale whether or not the query succeeded. They are redrawn at once
    // only when their tab is the current one.
    m_chartsStale = true;
    if (m_pages->currentWidget() == m_chartsView)
        refreshCharts();
}

// Both dates come from periodOf applied to today's date, and the search runs immediately. No press
// of Pesquisa is needed.
void DailyCashWindow::choosePeriod(PeriodChoice choice) {
    const Period p = periodOf(choice, Clock::today());
    m_startEdit->setValue(p.start);
    m_endEdit->setValue(p.end);
    search();
}

void DailyCashWindow::showTotals() {
    m_totalLabel->setText(money(m_totals.totalCents));
    m_commissionLabel->setText(money(m_totals.commissionCents));
    m_ordersLabel->setText(QString::number(m_totals.orders));
    // The average ticket is derived inside CashTotals from the values the strip already shows.
    m_ticketLabel->setText(money(m_totals.averageTicketCents()));
}

// On failure, the view is given empty charts and the stale flag stays true. The next switch to the
// tab tries the query again.
void DailyCashWindow::refreshCharts() {
    try {
        m_chartsView->showCharts(cashCharts(m_db, m_search));
        m_chartsStale = false;
    } catch (const data::DataError& e) {
        m_chartsView->showCharts({});
        ui::Prompt::error(this, kCaption, e.message(), e.detail());
    }
}

// The orders are read again from the database with m_search, and the totals come from m_totals of
// that same search. Dates edited since the last search have no effect.
void DailyCashWindow::printReport() {
    try {
        reports::showPreview(this, cash_report::layout(m_company, Clock::now()),
                             cash_report::data(listedOrders(m_db, m_search), m_totals));
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kCaption, e.message(), e.detail());
    }
}

void DailyCashWindow::exportOrders() {
    exportTable(false);
}

void DailyCashWindow::exportItems() {
    exportTable(true);
}

void DailyCashWindow::exportTable(bool items) {
    // A Save request for a CSV file whose default suffix is csv. The title tells the user which of
    // the two tables is being exported.
    const std::optional<QString> path = ui::Prompt::current().fileName(
        this, {ui::FileRequest::Kind::Save,
               items ? QStringLiteral("Exportar itens dos pedidos")
                     : QStringLiteral("Exportar pedidos listados"),
               QStringLiteral("Planilha CSV (*.csv)"), QStringLiteral("csv"), QString()});
    // Both a cancelled dialog and an empty name end the export silently.
    if (!path || path->isEmpty())
        return;
    try {
        const csv::Table table = items ? itemsTable(listedItems(m_db, m_search))
                                       : ordersTable(listedOrders(m_db, m_search));
        // csv::write returns a failure text when it fails, and no value on success. Only on
        // success does the user see the row count and the path.
        if (const std::optional<QString> failure = csv::write(table, *path)) {
            ui::Prompt::error(this, kCaption, *failure);
            return;
        }
        ui::Prompt::info(this, kCaption,
                         QStringLiteral("%1 linha(s) exportada(s) para \"%2\".")
                             .arg(QString::number(table.rows.size()), *path));
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kCaption, e.message(), e.detail());
    }
}

} // namespace velkora::cash
