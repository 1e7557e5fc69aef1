#pragma once

#include "data/database.h"
#include "data/schema.h"

namespace velkora::data {

// The numbering rule of orders and registers: the row count of the whole
// table plus one, then upward past every code already taken. After the
// highest code is deleted it is given again; a gap lower down is never
// filled. Call it inside the write transaction that inserts the row, so two
// terminals never take the same code.
class CodeAllocator {
public:
    static double next(Database& db, const TableDef& table);
};

} // namespace velkora::data
