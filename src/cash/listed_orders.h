#pragma once

#include "cash/cash_search.h"
#include "data/database.h"

#include <QDate>
#include <QList>
#include <QString>

// The orders a search lists and their item lines, read whole in the list's
// order (by order number), for the cash report and the export.
namespace velkora::cash {

struct ListedOrder {
    QDate date;
    double code = 0;
    QString kind; // "BALCAO" or "PEDIDO"
    QString name;
    qint64 totalCents = 0;
    qint64 paidCents = 0;
    QString payment;
    qint64 changeCents = 0;
    QString employee;
    qint64 commissionCents = 0;
};

struct ListedItem {
    QDate date;
    double orderCode = 0;
    QString product;
    double quantity = 0;
    qint64 unitPriceCents = 0;
    qint64 totalCents = 0;
};

// Throw DataError.
QList<ListedOrder> listedOrders(data::Database& db, const CashSearch& search);
QList<ListedItem> listedItems(data::Database& db, const CashSearch& search);

} // namespace velkora::cash
