/*
 * Keeps prepared queries of one connection keyed by their SQL text, up to a limit, and lends them
 * out as Statement handles that share ownership with the cache. A kept query that is already lent
 * is not shared: that use gets a fresh one that is never kept. When full, the least recently used
 * entry is dropped. A Statement finishes its query when it lets go, so the next borrower starts
 * with no pending result.
 */
#include "data/statement_cache.h"

#include <QSqlQuery>
#include <algorithm>

namespace velkora::data {

Statement::~Statement() {
    giveBack();
}

// The held query is given back before taking over the other's.
Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        giveBack();
        m_query = std::move(other.m_query);
    }
    return *this;
}

void Statement::giveBack() {
    if (m_query && m_query->isActive())
        m_query->finish();
    m_query.reset();
}

StatementCache::StatementCache(QSqlDatabase db, int limit)
    : m_db(std::move(db)), m_limit(std::max(1, limit)) {}

StatementCache::~StatementCache() = default;

std::shared_ptr<QSqlQuery> StatementCache::prepare(const QString& sql, QSqlError* error) {
    auto q = std::make_shared<QSqlQuery>(m_db);
    q->setForwardOnly(true);
    ++m_prepares;
    if (!q->prepare(sql)) {
        if (error)
            *error = q->lastError();
        return nullptr;
    }
    return q;
}

Statement StatementCache::prepared(const QString& sql, QSqlError* error) {
    const auto it = m_kept.find(sql);
    if (it != m_kept.end()) {
        it->lastUse = ++m_uses;
        // Lent out and not back yet: this use gets one of its own.
        if (it->query.use_count() > 1)
            return Statement(prepare(sql, error));
        return Statement(it->query);
    }
    std::shared_ptr<QSqlQuery> q = prepare(sql, error);
    if (!q)
        return {};
    // Eviction drops only the cache's reference; a query lent out stays alive until its Statement
    // lets go.
    if (m_kept.size() >= m_limit)
        dropOldest();
    m_kept.insert(sql, {q, ++m_uses});
    return Statement(std::move(q));
}

void StatementCache::dropOldest() {
    auto oldest = m_kept.begin();
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
        if (it->lastUse < oldest->lastUse)
            oldest = it;
    if (oldest != m_kept.end())
        m_kept.erase(oldest);
}

void StatementCache::clear() {
    // Queries still lent out survive until their Statements release them.
    m_kept.clear();
}

} // namespace velkora::data
