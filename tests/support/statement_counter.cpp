/*
 * Counts statements by hooking the driver's native connection. On SQLite a trace callback adds one
 * to m_count for each statement; on PostgreSQL libpq writes its protocol trace into an in-memory
 * stream that count() scans line by line. The constructor picks the branch from the handle's type
 * name. The destructor removes the hook through the saved pointers, so the counter has to go
 * before the Database does.
 */
#include "support/statement_counter.h"

#include <QSqlDriver>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace velkora::testing {

namespace {

int onStatement(unsigned, void* context, void*, void*) {
    // context is the &m_count given at registration, so each traced statement adds one.
    ++*static_cast<int*>(context);
    return 0;
}

} // namespace

StatementCounter::StatementCounter(const data::Database& db) {
    const QVariant handle = db.sql().driver()->handle();
    // typeName tells which driver owns the handle; the variant holds the pointer itself, hence the
    // dereference.
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        m_sqlite = *static_cast<sqlite3* const*>(handle.constData());
        sqlite3_trace_v2(static_cast<sqlite3*>(m_sqlite), SQLITE_TRACE_STMT, onStatement, &m_count);
        return;
    }
    if (qstrcmp(handle.typeName(), "pg_conn*") == 0) {
        m_postgres = *static_cast<PGconn* const*>(handle.constData());
        startTrace();
        return;
    }
    QTest::qFail("neither an SQLite nor a PostgreSQL connection", __FILE__, __LINE__);
}

StatementCounter::~StatementCounter() {
    // A zero mask with no callback removes the trace, so SQLite stops writing into m_count once it
    // is gone.
    if (m_sqlite)
        sqlite3_trace_v2(static_cast<sqlite3*>(m_sqlite), 0, nullptr, nullptr);
    // On SQLite both m_postgres and m_trace are null, so this only clears the empty buffer fields.
    stopTrace();
}

void StatementCounter::startTrace() {
    // The stream grows m_traceText as libpq writes; the pointer and m_traceSize are only current
    // after a flush or close.
    m_trace = open_memstream(&m_traceText, &m_traceSize);
    if (!m_trace) {
        QTest::qFail("no memory for the trace", __FILE__, __LINE__);
        return;
    }
    PQtrace(static_cast<PGconn*>(m_postgres), m_trace);
    PQsetTraceFlags(static_cast<PGconn*>(m_postgres), PQTRACE_SUPPRESS_TIMESTAMPS);
}

void StatementCounter::stopTrace() {
    if (m_postgres)
        PQuntrace(static_cast<PGconn*>(m_postgres));
    if (m_trace)
        std::fclose(m_trace);
    m_trace = nullptr;
    // The memstream buffer belongs to the caller and is freed only after fclose.
    std::free(m_traceText);
    m_traceText = nullptr;
    m_traceSize = 0;
}

// The trace has a line per protocol message, "F" for those the program
// sends; a statement goes as one simple query message.
int StatementCounter::count() const {
    if (!m_trace)
        return m_count;
    // Brings m_traceText and m_traceSize up to what libpq has written so far.
    std::fflush(m_trace);
    int queries = 0;
    const char* line = m_traceText;
    const char* const end = m_traceText + m_traceSize;
    while (line < end) {
        const char* next = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        const char* lineEnd = next ? next : end;
        const QByteArray text = QByteArray::fromRawData(line, qsizetype(lineEnd - line));
        // Only lines starting "F" and a tab that carry a Query field count; every other line is
        // skipped.
        if (text.startsWith("F\t") && text.contains("\tQuery\t"))
            ++queries;
        // When the last line has no newline this steps just past end, and the loop ends.
        line = lineEnd + 1;
    }
    return queries;
}

void StatementCounter::reset() {
    m_count = 0;
    if (m_postgres) { // a new trace: a long benchmark's trace does not pile up
        stopTrace();
        startTrace();
    }
}

} // namespace velkora::testing
