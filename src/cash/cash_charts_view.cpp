/*
 * Turns a CashCharts value into four Qt charts on a two-page stacked layout: a centered no-sales
 * label and a grid of chart views. showCharts keeps the value, then either switches to the label
 * or redraws each chart through the helpers below. Each helper clears its chart, builds one series
 * from the groups, attaches axes and hides the legend. Amounts arrive in cents and are drawn in
 * reais.
 */
#include "cash/cash_charts_view.h"

#include "numbers/brazilian_number.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPieSeries>
#include <QStackedLayout>
#include <QValueAxis>
#include <algorithm>

namespace velkora::cash {

namespace {

double reais(qint64 cents) {
    return double(cents) / 100;
}

QString money(qint64 cents) {
    return numbers::brazilian_number::money(reais(cents));
}

// Replaces the chart's series and axes.
void clear(QChart* chart) {
    // Clearing first keeps repeated calls from stacking a new series over the old one. Removed
    // axes are deleted here because the chart hands their ownership back on removal.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

QValueAxis* moneyAxis(qint64 largestCents) {
    auto* axis = new QValueAxis;
    // The axis runs from zero to 10% above the largest amount, so the tallest bar stays below the
    // top. With no sales it still spans 0 to 1. Example: a largest total of 25000 cents is 250.0
    // reais, giving a top of 275.
    axis->setRange(0, std::max(1.0, reais(largestCents) * 1.1));
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setTitleText(QStringLiteral("R$"));
    return axis;
}

void drawByHour(QChart* chart, const QList<SalesGroup>& hours) {
    clear(chart);
    auto* set = new QBarSet(QStringLiteral("Vendas (R$)"));
    QStringList categories;
    qint64 largest = 0;
    for (const SalesGroup& h : hours) {
        *set << reais(h.totalCents);
        // Only the first two characters of each label become the bar's category.
        categories << h.label.left(2);
        largest = std::max(largest, h.totalCents);
    }
    auto* series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    QValueAxis* y = moneyAxis(largest);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->legend()->hide();
}

// byOrders picks what sizes a slice: the order count or the total in reais. Each slice label shows
// the name, the count and the total either way.
void drawPie(QChart* chart, const QList<SalesGroup>& groups, bool byOrders) {
    clear(chart);
    auto* series = new QPieSeries;
    for (const SalesGroup& g : groups) {
        const double value = byOrders ? double(g.orders) : reais(g.totalCents);
        // Groups with nothing to show get no slice, so a zero or negative value never enters the
        // pie.
        if (value <= 0)
            continue;
        QPieSlice* slice =
            series->append(QStringLiteral("%1: %2 (R$ %3)")
                               .arg(g.label, QString::number(g.orders), money(g.totalCents)),
                           value);
        slice->setLabelVisible(true);
    }
    chart->addSeries(series);
    chart->legend()->hide();
}

void drawTopProducts(QChart* chart, const QList<ProductSales>& products) {
    clear(chart);
    auto* set = new QBarSet(QStringLiteral("Vendido (R$)"));
    QStringList names;
    qint64 largest = 0;
    // The best seller on top: a horizontal bar chart draws its first category at the bottom.
    for (auto p = products.crbegin(); p != products.crend(); ++p) {
        *set << reais(p->totalCents);
        // Names are collected in the same reversed order as the values, so each name stays beside
        // its own bar.
        names << p->name;
        largest = std::max(largest, p->totalCents);
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* y = new QBarCategoryAxis;
    y->append(names);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    QValueAxis* x = moneyAxis(largest);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    chart->legend()->hide();
}

} // namespace

// m_chartsPage must exist before addChart runs, since each chart view is created as its child.
CashChartsView::CashChartsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnlGraficos"));
    m_pages = new QStackedLayout(this);
    m_noSales = new QLabel(kNoSales, this);
    m_noSales->setObjectName(QStringLiteral("lblSemVendas"));
    m_noSales->setAlignment(Qt::AlignCenter);
    QFont big = m_noSales->font();
    big.setPointSize(14);
    big.setBold(true);
    m_noSales->setFont(big);
    m_chartsPage = new QWidget(this);
    auto* grid = new QGridLayout(m_chartsPage);
    grid->setContentsMargins(0, 0, 0, 0);
    m_byHour = addChart("chtVendasHora");
    m_byHour->chart()->setTitle(QStringLiteral("Vendas por Hora"));
    m_byPayment = addChart("chtPagamentos");
    m_byPayment->chart()->setTitle(QStringLiteral("Por Forma de Pagamento"));
    m_topProducts = addChart("chtProdutos");
    m_topProducts->chart()->setTitle(QStringLiteral("Produtos Mais Vendidos"));
    m_kinds = addChart("chtBalcaoEntregas");
    m_kinds->chart()->setTitle(QStringLiteral("Balcão x Entregas (pedidos)"));
    grid->addWidget(m_byHour, 0, 0);
    grid->addWidget(m_byPayment, 0, 1);
    grid->addWidget(m_topProducts, 1, 0);
    grid->addWidget(m_kinds, 1, 1);
    // The label is added first and shown first, so showsNoSales is true until a non-empty
    // CashCharts arrives.
    m_pages->addWidget(m_noSales);
    m_pages->addWidget(m_chartsPage);
    m_pages->setCurrentWidget(m_noSales);
}

QChartView* CashChartsView::addChart(const char* name) {
    auto* view = new QChartView(m_chartsPage);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

bool CashChartsView::showsNoSales() const {
    return m_pages->currentWidget() == m_noSales;
}

void CashChartsView::showCharts(const CashCharts& charts) {
    // The value is kept even when empty, so charts() returns the last one given.
    m_charts = charts;
    if (charts.isEmpty()) {
        // The four charts are not redrawn here. They keep their earlier drawing on the hidden page
        // until the next non-empty call replaces all four.
        m_pages->setCurrentWidget(m_noSales);
        return;
    }
    drawByHour(m_byHour->chart(), charts.byHour);
    drawPie(m_byPayment->chart(), charts.byPayment, false);
    drawTopProducts(m_topProducts->chart(), charts.topProducts);
    // The two kinds are sized by order count, so a kind with zero orders gets no slice.
    drawPie(m_kinds->chart(), {charts.comandas, charts.deliveries}, true);
    m_pages->setCurrentWidget(m_chartsPage);
}

} // namespace velkora::cash
