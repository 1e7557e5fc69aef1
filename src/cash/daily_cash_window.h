#pragma once

#include "cash/cash_charts.h"
#include "cash/cash_search.h"
#include "cash/cash_totals.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace velkora::data {
class Database;
class Dataset;
} // namespace velkora::data

namespace velkora::models {
class DatasetModel;
}

namespace velkora::cash {

class CashChartsView;
class CashDateEdit;

// The daily cash ("Caixa Diário"): the closed orders of a period, comandas
// in green and deliveries in blue, optionally of one employee, with the cash
// total, the commissions, the number of orders and the average ticket; the
// period's charts; the cash report; the export to CSV. It opens on today's
// closed orders and only reads.
class DailyCashWindow : public QDialog {
    Q_OBJECT

public:
    // company: the company name the cash report prints.
    explicit DailyCashWindow(data::Database& db, QWidget* parent = nullptr,
                             const QString& company = QString());
    ~DailyCashWindow() override;

    // "&Pesquisa": lists and sums the closed orders the boxes ask for.
    void search();
    // A period button: sets both dates from the computer's clock and searches.
    void choosePeriod(PeriodChoice choice);
    // "&Imprime": the cash report of the last search, in the print preview.
    void printReport();
    // "Exportar": the listed orders, or the item lines of the listed orders,
    // to a CSV file chosen through the prompt seam.
    void exportOrders();
    void exportItems();

    const CashSearch& lastSearch() const { return m_search; }
    const CashTotals& totals() const { return m_totals; }
    // The charts page's series (read when the page is shown).
    const CashChartsView& chartsView() const { return *m_chartsView; }
    data::Dataset& orders() const { return *m_orders; }
    data::Dataset& items() const { return *m_items; }
    models::DatasetModel& ordersModel() const { return *m_ordersModel; }

private:
    void buildLayout();
    QWidget* buildPeriodBox();
    QWidget* buildTotalsStrip();
    QWidget* buildDetailsPanel();
    void loadEmployees();
    CashSearch searchFromBoxes() const;
    void showTotals();
    void refreshCharts();
    void exportTable(bool items);

    data::Database& m_db;
    QString m_company;
    std::unique_ptr<data::Dataset> m_orders;    // `tabpedidos`
    std::unique_ptr<data::Dataset> m_items;     // `tabprodpedidos`
    std::unique_ptr<data::Dataset> m_employees; // `tabfuncionarios`
    CashSearch m_search;
    CashTotals m_totals;
    bool m_chartsStale = true;

    CashDateEdit* m_startEdit = nullptr;
    CashDateEdit* m_endEdit = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_printButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QComboBox* m_employeeBox = nullptr;
    QLabel* m_totalLabel = nullptr;
    QLabel* m_commissionLabel = nullptr;
    QLabel* m_ordersLabel = nullptr;
    QLabel* m_ticketLabel = nullptr;
    QTabWidget* m_pages = nullptr;
    QTableView* m_grid = nullptr;
    models::DatasetModel* m_ordersModel = nullptr;
    QFrame* m_detailsPanel = nullptr;
    QTableView* m_itemsGrid = nullptr;
    models::DatasetModel* m_itemsModel = nullptr;
    CashChartsView* m_chartsView = nullptr;
    QPushButton* m_closeButton = nullptr;
};

} // namespace velkora::cash
