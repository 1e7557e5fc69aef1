#pragma once

#include "cash/cash_search.h"
#include "data/database.h"

#include <QList>
#include <QString>

// The series the charts of the daily cash draw, as plain values: what a
// chart shows is decided here, the charts view only draws it.
namespace velkora::cash {

struct SalesGroup {
    QString label;
    int orders = 0;
    qint64 totalCents = 0;
    bool operator==(const SalesGroup&) const = default;
};

struct ProductSales {
    QString name;
    double quantity = 0;
    qint64 totalCents = 0;
    bool operator==(const ProductSales&) const = default;
};

struct CashCharts {
    // Hours 0 to 23, in order, each with its orders (by the hour the order
    // was opened) and their total; hours without sales hold zeros.
    QList<SalesGroup> byHour;
    // Means of payment (`ForPagamento`), the largest total first; orders
    // without one under kNoPayment.
    QList<SalesGroup> byPayment;
    // The best-selling products by amount sold, at most kTopProducts.
    QList<ProductSales> topProducts;
    // Comandas ("BALCAO") and deliveries ("PEDIDO").
    SalesGroup comandas;
    SalesGroup deliveries;

    // No order in the period (every order has a means of payment group).
    bool isEmpty() const { return byPayment.isEmpty(); }
};

inline constexpr int kTopProducts = 10;
inline const QString kNoPayment = QStringLiteral("NÃO INFORMADO");
inline const QString kNoSales = QStringLiteral("Sem vendas no período");

// The series of the orders the search finds and their item lines, grouped
// and summed by the engine. Throws DataError.
CashCharts cashCharts(data::Database& db, const CashSearch& search);

} // namespace velkora::cash
