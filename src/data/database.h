#pragma once

#include "data/alias_config.h"
#include "data/transaction_events.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

namespace velkora::data {

class Dialect;

// An open connection to the database an alias names. Opening creates the
// data folder, the database and the eleven tables when they are missing and
// migrates an older schema. The program's windows share one connection, the
// "main" one; other code (Back-Up, benchmarks, a second terminal in a test)
// opens its own under another name.
class Database {
public:
    explicit Database(const AliasConfig& config,
                      const QString& connectionName = QStringLiteral("velkora"));
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The connection the program's windows use; opens it on first use from
    // the alias "Velkora". Throws DataError when it cannot be opened.
    static Database& main();
    static bool hasMain();
    // Opens the main connection on the given configuration (tests).
    static Database& openMain(const AliasConfig& config);
    static void closeMain();

    QSqlDatabase sql() const;
    const Dialect& dialect() const { return *m_dialect; }
    const AliasConfig& config() const { return m_config; }
    QString connectionName() const { return m_name; }

    // Runs work in a write transaction (SQLite: BEGIN IMMEDIATE, waiting for
    // other writers). Commits when work returns, rolls back and rethrows when
    // it throws. Called inside another, it joins the outer transaction: a
    // failure of the inner work rolls the whole outer transaction back, even
    // when the outer work goes on after catching it.
    void writeTransaction(const std::function<void()>& work);
    bool isInWriteTransaction() const;
    // Signals rolledBack() after a write transaction rolled back.
    TransactionEvents& transactionEvents() const { return *m_transactionEvents; }
    int schemaVersion() const;

private:
    void configure();
    void ensureSchema();

    AliasConfig m_config;
    QString m_name;
    std::unique_ptr<Dialect> m_dialect;
    bool m_innerWorkFailed = false;
    std::unique_ptr<TransactionEvents> m_transactionEvents;
};

} // namespace velkora::data
