#pragma once

#include "data/alias_config.h"
#include "data/statement_cache.h"
#include "data/store_check.h"
#include "data/transaction_events.h"

#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace velkora::data {

class Dialect;

// An open connection to the database an alias names. Opening first checks,
// changing nothing (see StoreCheck): a missing file is created only where
// the alias expects a first start, and only an empty database or one with
// this program's schema mark and a schema it knows is used. Then it creates
// the eleven tables in an empty database or migrates an older schema.
// Refusals throw DataError in words for the owner.
//
// The program's windows share one connection, the "main" one, whose pages
// are checked too; other code (Back-Up, benchmarks, a second terminal in a
// test) opens its own under another name.
class Database {
public:
    using Pages = StoreCheck::Pages;

    explicit Database(const AliasConfig& config,
                      const QString& connectionName = QStringLiteral("velkora"),
                      Pages pages = Pages::Trust);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The connection the program's windows use; opens it on first use from
    // the alias "Velkora". Throws DataError when it cannot be opened.
    static Database& main();
    static bool hasMain();
    // Opens the main connection on the given configuration.
    static Database& openMain(const AliasConfig& config, Pages pages = Pages::Check);
    static void closeMain();

    QSqlDatabase sql() const;
    // The statements kept prepared on this connection (see StatementCache).
    StatementCache& statements() const { return *m_statements; }
    const Dialect& dialect() const { return *m_dialect; }
    const AliasConfig& config() const { return m_config; }
    QString connectionName() const { return m_name; }

    // Runs work in a write transaction (SQLite: BEGIN IMMEDIATE). While
    // other terminals write, the start is tried again, pausing a little
    // longer each time, for up to writeWait() in all; only then the store is
    // reported busy. Commits when work returns, rolls back and rethrows when
    // it throws. Called inside another, it joins the outer transaction: a
    // failure of the inner work rolls the whole outer transaction back, even
    // when the outer work goes on after catching it.
    void writeTransaction(const std::function<void()>& work);
    bool isInWriteTransaction() const;
    // Signals rolledBack() after a write transaction rolled back.
    TransactionEvents& transactionEvents() const { return *m_transactionEvents; }
    int schemaVersion() const;

    static constexpr std::chrono::milliseconds kDefaultWriteWait{60000};
    std::chrono::milliseconds writeWait() const { return m_writeWait; }
    // How long a write waits for other terminals in all: for SQLite's write
    // lock, and on PostgreSQL for each row another terminal holds.
    void setWriteWait(std::chrono::milliseconds wait);

private:
    void beginWrite();
    void configure();
    void applyLockWait();
    // Creates the tables of an empty database or migrates an older schema;
    // checked is the version the opening checks read.
    void ensureSchema(int checked);

    AliasConfig m_config;
    QString m_name;
    std::unique_ptr<Dialect> m_dialect;
    bool m_innerWorkFailed = false;
    std::unique_ptr<TransactionEvents> m_transactionEvents;
    std::unique_ptr<StatementCache> m_statements;
    std::chrono::milliseconds m_writeWait = kDefaultWriteWait;
};

} // namespace velkora::data
