#pragma once

#include <QSqlDatabase>
#include <QString>

namespace velkora::data {

class Database;
class Dialect;

// Whether the orders may have changed since a terminal last looked, asked
// without reading a table, so a screen that follows the orders (the table
// map) reads them again only when something happened:
// - on SQLite, the file's change counter (PRAGMA data_version, which moves
//   when another connection commits) and this connection's own count of
//   changed rows (no statement);
// - on PostgreSQL, the notices the orders' triggers send on commit
//   (kChannel), which this connection listens to; they are read from what
//   the server already sent, own writes included, with no statement.
// Several watchers may share one connection; each sees every change.
// A connection where neither can be had (a PostgreSQL server that refused
// LISTEN) always answers "changed", so a screen goes on reading every time.
class OrderChanges {
public:
    // The channel the PostgreSQL triggers on pedidos and prodpedidos notify.
    static const QString kChannel;

    // The triggers that notify kChannel when pedidos or prodpedidos change
    // (PostgreSQL; SQLite needs none). A step of the schema's upgrade.
    static void installNotices(QSqlDatabase db, const Dialect& dialect);

    explicit OrderChanges(Database& db);
    ~OrderChanges();
    OrderChanges(const OrderChanges&) = delete;
    OrderChanges& operator=(const OrderChanges&) = delete;

    Database& database() const { return m_db; }
    // True the first time, then when the orders may have changed since the
    // previous call. The Database must be alive.
    bool changedSinceLastLook();

private:
    // Takes the database's connection as it is now; true when it is
    // another than at the last look (or the first).
    bool attach();

    Database& m_db;
    void* m_connection = nullptr; // the driver's sqlite3 or PGconn
    bool m_sqlite = false;
    bool m_postgres = false; // listening to kChannel
    long long m_dataVersion = 0;
    long long m_ownChanges = 0;
    long long m_noticesSeen = 0; // of the connection's, at the last look
};

} // namespace velkora::data
