#include "support/statement_counter.h"

#include <QSqlDriver>
#include <QtTest>
#include <sqlite3.h>

namespace velkora::testing {

namespace {

int onStatement(unsigned, void* context, void*, void*) {
    ++*static_cast<int*>(context);
    return 0;
}

} // namespace

StatementCounter::StatementCounter(const data::Database& db) {
    const QVariant handle = db.sql().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        QTest::qFail("not an SQLite connection", __FILE__, __LINE__);
        return;
    }
    m_handle = *static_cast<sqlite3* const*>(handle.constData());
    sqlite3_trace_v2(static_cast<sqlite3*>(m_handle), SQLITE_TRACE_STMT, onStatement, &m_count);
}

StatementCounter::~StatementCounter() {
    if (m_handle)
        sqlite3_trace_v2(static_cast<sqlite3*>(m_handle), 0, nullptr, nullptr);
}

} // namespace velkora::testing
