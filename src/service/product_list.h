#pragma once

class QStandardItemModel;

namespace velkora::data {
class Database;
}

namespace velkora::service {

// Fills a two-column list (code, name) with every product in name order,
// for the product drop-downs; the code column carries the code as a number
// in Qt::UserRole.
void fillProductList(QStandardItemModel& list, data::Database& db);

} // namespace velkora::service
