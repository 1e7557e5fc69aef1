#include "data/order_changes.h"

#include "data/database.h"
#include "data/dialect.h"
#include "data/schema_statement.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace velkora::data {

const QString OrderChanges::kChannel = QStringLiteral("velkora_pedidos");

namespace {

// The notices read so far per PostgreSQL connection. Several watchers share
// a connection (the table map, the open deliveries): whichever drains
// libpq's buffer counts what it read here, and each watcher compares the
// count with the one it saw last. Connections live on the main thread.
QHash<const void*, long long>& noticesRead() {
    static QHash<const void*, long long> counts;
    return counts;
}

} // namespace

void OrderChanges::installNotices(QSqlDatabase db, const Dialect& dialect) {
    if (dialect.isSqlite())
        return;
    // One notice per statement; the server folds those of one transaction
    // into one and sends it on commit.
    runSchemaStatement(db, QStringLiteral("CREATE OR REPLACE FUNCTION velkora_orders_changed() "
                                          "RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                          "PERFORM pg_notify('%1', ''); RETURN NULL; END $$")
                               .arg(kChannel));
    for (const char* table : {"pedidos", "prodpedidos"})
        runSchemaStatement(db, QStringLiteral("CREATE OR REPLACE TRIGGER %1_notify AFTER INSERT OR "
                                              "UPDATE OR DELETE OR TRUNCATE ON %1 FOR EACH "
                                              "STATEMENT EXECUTE FUNCTION velkora_orders_changed()")
                                   .arg(QLatin1String(table)));
}

OrderChanges::OrderChanges(Database& db) : m_db(db) {}

// The connection is closed with its Database, which may be gone by now: the
// server forgets a closed connection's LISTEN by itself.
OrderChanges::~OrderChanges() = default;

bool OrderChanges::attach() {
    const QVariant handle = m_db.sql().driver()->handle();
    void* connection = nullptr;
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
        connection = *static_cast<sqlite3* const*>(handle.constData());
    else if (qstrcmp(handle.typeName(), "pg_conn*") == 0)
        connection = *static_cast<PGconn* const*>(handle.constData());
    if (connection == m_connection)
        return false;
    m_noticesSeen = noticesRead().value(connection);
    // A connection opened again (the server came back): listen anew.
    m_connection = connection;
    m_sqlite = m_postgres = false;
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        m_sqlite = true;
    } else if (connection) {
        QSqlQuery listen(m_db.sql());
        m_postgres = listen.exec(QStringLiteral("LISTEN ") + kChannel);
    }
    return true;
}

bool OrderChanges::changedSinceLastLook() {
    bool changed = attach();
    if (m_sqlite) {
        // The file's counter moves with other connections' commits only; this
        // connection's own writes are counted by SQLite without a statement.
        QSqlQuery version(m_db.sql());
        if (!version.exec(QStringLiteral("PRAGMA data_version")) || !version.next())
            return true;
        const long long own = sqlite3_total_changes64(static_cast<sqlite3*>(m_connection));
        const long long counter = version.value(0).toLongLong();
        changed = changed || counter != m_dataVersion || own != m_ownChanges;
        m_dataVersion = counter;
        m_ownChanges = own;
        return changed;
    }
    if (m_postgres) {
        auto* conn = static_cast<PGconn*>(m_connection);
        // Reads what the server has sent without waiting; a connection
        // that is gone counts as a change, so the reading reports it.
        if (!PQconsumeInput(conn))
            return true;
        long long& read = noticesRead()[conn];
        while (PGnotify* notice = PQnotifies(conn)) {
            ++read;
            PQfreemem(notice);
        }
        changed = changed || read != m_noticesSeen;
        m_noticesSeen = read;
        return changed;
    }
    return true;
}

} // namespace velkora::data
