#pragma once

#include "data/database.h"
#include "data/schema.h"

#include <functional>

namespace velkora::data {

// The numbering rule of orders and registers: the row count of the whole
// table plus one, then upward past every code already taken. The count is
// the one the database keeps (RowCounts), so numbering costs the same at
// any size of the table. After the
// highest code is deleted it is given again; a gap lower down is never
// filled. Call it inside the write transaction that inserts the row, so two
// terminals never take the same code.
class CodeAllocator {
public:
    static double next(Database& db, const TableDef& table);
    static qint64 rowCount(Database& db, const TableDef& table);

    // Numbers and inserts one row in a single write transaction: insert
    // receives the new code and writes the row. When another terminal took
    // the code first (a unique-key conflict), the whole step is retried.
    static double insertWithNewCode(Database& db, const TableDef& table,
                                    const std::function<void(double code)>& insert);
};

} // namespace velkora::data
