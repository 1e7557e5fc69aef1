#pragma once

#include "cash/cash_charts.h"

#include <QWidget>

class QChart;
class QChartView;
class QLabel;
class QStackedLayout;

namespace velkora::cash {

// The "Gráficos" page of the daily cash: sales by hour (bars), totals by
// means of payment (pie), the best-selling products (bars) and comandas
// against deliveries (pie), or "Sem vendas no período" when nothing sold.
class CashChartsView : public QWidget {
    Q_OBJECT

public:
    explicit CashChartsView(QWidget* parent = nullptr);

    void showCharts(const CashCharts& charts);
    const CashCharts& charts() const { return m_charts; }
    // True while the page shows "Sem vendas no período" instead of charts.
    bool showsNoSales() const;

private:
    QChartView* addChart(const char* name);

    CashCharts m_charts;
    QStackedLayout* m_pages = nullptr;
    QLabel* m_noSales = nullptr;
    QWidget* m_chartsPage = nullptr;
    QChartView* m_byHour = nullptr;
    QChartView* m_byPayment = nullptr;
    QChartView* m_topProducts = nullptr;
    QChartView* m_kinds = nullptr;
};

} // namespace velkora::cash
