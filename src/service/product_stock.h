#pragma once

namespace velkora::data {
class Database;
}

namespace velkora::service {

// Takes the quantity of each stored item line of order `orderCode` from the
// stock of its product, where the product controls its stock (a flavour of
// a half pizza by 0,5; several lines of one product by their sum); lines of
// products that are no longer registered are skipped. One statement for all
// the lines, whatever their number. Run it inside the write transaction that
// closes the order, so the stock and the closed order are stored together
// or not at all.
void lowerStock(data::Database& db, double orderCode);

} // namespace velkora::service
