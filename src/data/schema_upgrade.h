#pragma once

#include <QSqlDatabase>

namespace velkora::data {

class Dialect;

// The steps that bring a database from the schema version it was found at
// to this program's, run inside the write transaction that opens it.
//   2: kept row counts for numbering; indexes in the views' order (ties in
//      key order, empty values first on PostgreSQL).
//   3: kept free codes (FreeCodes).
//   4: kept telephone keys of the customers (PhoneKeys).
//   5: PostgreSQL notices when the orders change (OrderChanges).
//   6: the cash drawer's own tables (DrawerTables).
class SchemaUpgrade {
public:
    // found: the version the database had, 0 for one just created.
    static void run(QSqlDatabase db, const Dialect& dialect, int found);
};

} // namespace velkora::data
