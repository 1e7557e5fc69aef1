#pragma once

#include "cash/csv_writer.h"
#include "cash/listed_orders.h"

// The daily cash's "Exportar": the listed orders, and the item lines of
// those orders, as CSV tables.
namespace velkora::cash {

csv::Table ordersTable(const QList<ListedOrder>& orders);
csv::Table itemsTable(const QList<ListedItem>& items);

} // namespace velkora::cash
