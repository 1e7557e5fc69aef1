#pragma once

#include "service/stored_comanda.h"

#include <QList>

namespace velkora::data {
class Database;
}

namespace velkora::service {

// Takes each line's quantity from the stock of its product, where the
// product controls its stock (a flavour of a half pizza by 0,5); lines of
// products that are no longer registered are skipped. Run it inside the
// write transaction that closes the order, so the stock and the closed
// order are stored together or not at all.
void lowerStock(data::Database& db, const QList<stored_comanda::Line>& lines);

} // namespace velkora::service
