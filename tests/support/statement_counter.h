#pragma once

#include "data/database.h"

// Counts the SQL statements an SQLite connection runs while it lives, as
// SQLite itself reports them: how a test sees that a grid reads rows in
// blocks and not one statement per row.
namespace velkora::testing {

class StatementCounter {
public:
    explicit StatementCounter(const data::Database& db);
    ~StatementCounter();
    StatementCounter(const StatementCounter&) = delete;
    StatementCounter& operator=(const StatementCounter&) = delete;

    int count() const { return m_count; }
    void reset() { m_count = 0; }

private:
    void* m_handle = nullptr; // the connection's sqlite3
    int m_count = 0;
};

} // namespace velkora::testing
