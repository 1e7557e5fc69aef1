#pragma once

#include "data/schema.h"

#include <QSqlDatabase>
#include <optional>

namespace velkora::data {

class Database;
class Dialect;

// The free whole codes of every numbered table, kept as disjoint ranges
// (lo, hi) in the table velkora_free_codes by triggers on insert, delete,
// change of code and (PostgreSQL) truncate. The last range of a table runs
// from above its highest code to kUnbounded. Codes below 1, above
// kUnbounded or with a fraction are never given, so they are not kept.
// The first free code from any point upward is then one index look-up,
// however many codes were deleted or are taken above it.
class FreeCodes {
public:
    static constexpr double kUnbounded = 9007199254740992.0; // 2^53

    // Creates the range table and the triggers, and fills the ranges from
    // the tables as they are. Run inside a write transaction; running it
    // again fills every range anew.
    static void install(QSqlDatabase db, const Dialect& dialect);
    // The first free whole code at or above `from`; none when the database
    // keeps no ranges for the table.
    static std::optional<double> firstFrom(Database& db, const TableDef& table, double from);
};

} // namespace velkora::data
