#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <memory>

class QSqlQuery;

namespace velkora::data {

// A prepared statement lent by a StatementCache for one use: bind, run,
// read, and give it back by letting the lease go. A statement still active
// then is finished, so no lent statement keeps a read open on SQLite.
class Statement {
public:
    Statement() = default;
    explicit Statement(std::shared_ptr<QSqlQuery> query) : m_query(std::move(query)) {}
    ~Statement();
    Statement(Statement&&) noexcept = default;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return m_query != nullptr; }
    QSqlQuery& operator*() const { return *m_query; }
    QSqlQuery* operator->() const { return m_query.get(); }

private:
    void giveBack();
    std::shared_ptr<QSqlQuery> m_query;
};

// The prepared statements of one connection, by SQL text, so a statement
// the program runs again and again is prepared once per connection: on
// SQLite it is compiled once, on PostgreSQL it stays prepared on the server
// and each run is one round trip. At most `limit` statements are kept; the
// one unused longest goes first. A statement lent out and asked for again
// before it came back (a walk inside a walk of the same text) is lent as a
// fresh statement that is not kept.
class StatementCache {
public:
    static constexpr int kDefaultLimit = 128;

    explicit StatementCache(QSqlDatabase db, int limit = kDefaultLimit);
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The statement prepared for sql (forward only); an empty lease with
    // *error set when the database refuses the text.
    Statement prepared(const QString& sql, QSqlError* error);
    // Drops every kept statement (those lent out stay with their holders).
    void clear();

    int size() const { return int(m_kept.size()); }
    // The texts of the statements kept, in no order: what a test shows a
    // plan of.
    QStringList texts() const { return m_kept.keys(); }
    int limit() const { return m_limit; }
    // Statements prepared since the cache was made: how a test sees reuse.
    int prepareCount() const { return m_prepares; }

private:
    struct Kept {
        std::shared_ptr<QSqlQuery> query;
        quint64 lastUse = 0;
    };
    std::shared_ptr<QSqlQuery> prepare(const QString& sql, QSqlError* error);
    void dropOldest();

    QSqlDatabase m_db;
    int m_limit;
    QHash<QString, Kept> m_kept;
    quint64 m_uses = 0;
    int m_prepares = 0;
};

} // namespace velkora::data
