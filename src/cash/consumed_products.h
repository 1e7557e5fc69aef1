#pragma once

#include "data/database.h"

#include <QDate>
#include <QList>
#include <QString>

// The consumed-products listing's rows: per business date and product name,
// the quantity of every item line of that pair, whatever the state of its
// order.
namespace velkora::cash {

struct ConsumedProduct {
    QDate date;
    QString product;
    double quantity = 0;
    bool operator==(const ConsumedProduct&) const = default;
};

// Item lines dated start to end (both inclusive), grouped by the engine, in
// date then product-name order. Throws DataError.
QList<ConsumedProduct> consumedProducts(data::Database& db, const QDate& start, const QDate& end);

} // namespace velkora::cash
