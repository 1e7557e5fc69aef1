#pragma once

#include "cash/cash_totals.h"
#include "cash/listed_orders.h"
#include "reports/listing_layout.h"

// The cash report ("Movimento Financeiro"): the orders of the daily cash's
// last search, in its order, with the cash total after the last one, on
// Letter paper. It prints its header, footer and total even when empty.
namespace velkora::cash::cash_report {

reports::Listing listing();
reports::ReportLayout layout(const QString& company, const QDateTime& printedAt);
// One row per order (Data, Nome, Total, Entregador, Comissao) and the cash
// total (the window's "TOTAL DO CAIXA") as the value TotalCaixa.
reports::ReportData data(const QList<ListedOrder>& orders, const CashTotals& totals);

} // namespace velkora::cash::cash_report
