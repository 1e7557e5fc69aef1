#pragma once

#include "data/database.h"

#include <cstdio>

// Counts the SQL statements a connection sends while the counter lives: on
// SQLite each statement SQLite runs, as SQLite itself reports them; on
// PostgreSQL each query message libpq sends to the server, that is each
// round trip (a PREPARE, an EXECUTE, a DEALLOCATE, a BEGIN are one each).
// How a test sees that a grid reads rows in blocks and not one statement
// per row, and how a benchmark shows the statements of an action.
namespace velkora::testing {

class StatementCounter {
public:
    explicit StatementCounter(const data::Database& db);
    ~StatementCounter();
    StatementCounter(const StatementCounter&) = delete;
    StatementCounter& operator=(const StatementCounter&) = delete;

    int count() const;
    void reset();

private:
    void startTrace();
    void stopTrace();

    void* m_sqlite = nullptr; // the connection's sqlite3
    int m_count = 0;
    void* m_postgres = nullptr; // the connection's PGconn, traced into m_trace
    std::FILE* m_trace = nullptr;
    char* m_traceText = nullptr;
    std::size_t m_traceSize = 0;
};

} // namespace velkora::testing
