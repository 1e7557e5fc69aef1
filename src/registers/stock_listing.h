#pragma once

#include "reports/listing_layout.h"

#include <QDateTime>

// The stock listing: the products a product query shows, in its order, with
// their price and stock, on A4 paper.
namespace velkora::registers::stock_listing {

// The listing's title, paper and columns.
reports::Listing listing();

// company: the company name printed at the top of every page.
reports::ReportLayout layout(const QString& company, const QDateTime& printedAt);

// One row per product: the fields Codigo, Produto, Venda and Estoque.
struct Product {
    double code = 0;
    QString name;
    double price = 0;
    double stock = 0;
};
reports::ReportData data(const QList<Product>& products);

} // namespace velkora::registers::stock_listing
