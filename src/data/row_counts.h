#pragma once

#include "data/schema.h"

#include <QSqlDatabase>
#include <optional>

namespace velkora::data {

class Database;
class Dialect;

// The row count of every numbered table (a table with a one-field code),
// kept in the table velkora_row_counts by triggers on insert and delete, so
// it is right whoever writes the rows and changes in the same transaction
// as the rows. The code rule reads it instead of counting the table.
class RowCounts {
public:
    // Creates the count table and the triggers, and fills the counts from
    // the tables as they are. Run inside a write transaction; running it
    // again sets every count anew.
    static void install(QSqlDatabase db, const Dialect& dialect);
    // The kept count of a numbered table; none when the database keeps no
    // count for it. On PostgreSQL the count stays locked until the
    // transaction ends, so terminals numbering one table take turns instead
    // of all taking the same code and all but one starting over (SQLite's
    // write transactions take turns already).
    static std::optional<qint64> count(QSqlDatabase db, const Dialect& dialect,
                                       const TableDef& table);
    // The same, through the statement the connection keeps prepared.
    static std::optional<qint64> count(Database& db, const TableDef& table);
};

} // namespace velkora::data
