/*
 * Implements Floor twice over the engines' C APIs. SqliteFloor maps each caller id to a prepared
 * sqlite3_stmt, and PostgresFloor names a server-side prepared statement floor_<id>. The caller
 * prepares each id once and then runs it with text parameters. Each row is handed to onRow through
 * one Row view over the live statement or result, so a Row is only valid during that call.
 * Floor::open picks the class from the config's driver and opens a connection of its own.
 */
#include "floor.h"

#include <QFile>
#include <cstdlib>
#include <libpq-fe.h>
#include <map>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace velkora::bench {

namespace {

class SqliteFloor final : public Floor {
public:
    // The file is opened read-write without SQLITE_OPEN_CREATE, so a missing file fails here
    // instead of becoming an empty database.
    explicit SqliteFloor(const QString& file) {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("floor: ") + sqlite3_errmsg(m_db));
        // Waits up to 15 s on a lock held by another connection to the file before failing with
        // SQLITE_BUSY.
        sqlite3_busy_timeout(m_db, 15000);
    }
    ~SqliteFloor() override {
        // Statements are finalized first, because sqlite3_close will not close a connection that
        // still has statements.
        for (auto& [id, statement] : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }

    void prepare(int id, const QByteArray& sql) override {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &statement, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(std::string("floor: ") + sqlite3_errmsg(m_db));
        m_statements[id] = statement;
    }

    int run(int id, const QList<QByteArray>& params,
            const std::function<bool(const Row&)>& onRow) override {
        sqlite3_stmt* statement = m_statements.at(id);
        // Parameters bind as text to positions 1..n. SQLITE_TRANSIENT makes SQLite copy each
        // value, so params need not outlive the bind.
        for (int i = 0; i < params.size(); ++i)
            sqlite3_bind_text(statement, i + 1, params[i].constData(), int(params[i].size()),
                              SQLITE_TRANSIENT);
        // The view holds only the statement, so one instance reads whichever row the latest step
        // produced.
        const StepRow row(statement);
        int rows = 0;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            // The row on which onRow stops is counted: stopping on the first of ten returns 1.
            ++rows;
            if (onRow && !onRow(row))
                break;
        }
        // A stop by onRow leaves rc at SQLITE_ROW, which is not an error.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(std::string("floor: ") + sqlite3_errmsg(m_db));
        // Resetting makes the statement runnable again. Its bindings stay until the next run binds
        // over them.
        sqlite3_reset(statement);
        return rows;
    }

private:
    class StepRow final : public Row {
    public:
        explicit StepRow(sqlite3_stmt* s) : m_s(s) {}
        double number(int column) const override { return sqlite3_column_double(m_s, column); }
        QByteArray text(int column) const override {
            // The text is copied with its byte length, so bytes past an embedded NUL are kept.
            return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(m_s, column)),
                              sqlite3_column_bytes(m_s, column));
        }

    private:
        sqlite3_stmt* m_s;
    };

    sqlite3* m_db = nullptr;
    std::map<int, sqlite3_stmt*> m_statements;
};

class PostgresFloor final : public Floor {
public:
    explicit PostgresFloor(const data::AliasConfig& c) {
        // Host db, port 5432, database orders and user bench give "host=db port=5432 dbname=orders
        // user=bench". With no user the user= part is left out and libpq's defaults apply.
        const QByteArray info =
            QStringLiteral("host=%1 port=%2 dbname=%3%4")
                .arg(c.host)
                .arg(c.port)
                .arg(c.database, c.user.isEmpty() ? QString() : QStringLiteral(" user=") + c.user)
                .toUtf8();
        m_conn = PQconnectdb(info.constData());
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw std::runtime_error(std::string("floor: ") + PQerrorMessage(m_conn));
    }
    ~PostgresFloor() override { PQfinish(m_conn); }

    void prepare(int id, const QByteArray& sql) override {
        // Passing no parameter types leaves the server to infer each one from the statement.
        PGresult* r = PQprepare(m_conn, name(id).c_str(), sql.constData(), 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok)
            throw std::runtime_error(std::string("floor: ") + PQerrorMessage(m_conn));
    }

    int run(int id, const QList<QByteArray>& params,
            const std::function<bool(const Row&)>& onRow) override {
        std::vector<const char*> values;
        // The pointers borrow from params, which lives through the call. With no lengths or
        // formats given, every value goes as text.
        for (const QByteArray& p : params)
            values.push_back(p.constData());
        PGresult* r = PQexecPrepared(m_conn, name(id).c_str(), int(values.size()), values.data(),
                                     nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            const std::string error = PQerrorMessage(m_conn);
            PQclear(r);
            throw std::runtime_error("floor: " + error);
        }
        // The whole result is already in memory, so rows counts all of it even when onRow stops
        // early, unlike the SQLite count.
        const int rows = PQntuples(r);
        ResultRow row(r);
        for (int i = 0; i < rows && onRow; ++i) {
            // at moves the one row view down the result instead of making a view per row.
            row.at = i;
            if (!onRow(row))
                break;
        }
        PQclear(r);
        return rows;
    }

private:
    class ResultRow final : public Row {
    public:
        explicit ResultRow(PGresult* r) : m_r(r) {}
        double number(int column) const override {
            // libpq returns values as text, so numbers are parsed here. A NULL comes back as an
            // empty string and reads as 0.
            return std::strtod(PQgetvalue(m_r, at, column), nullptr);
        }
        QByteArray text(int column) const override {
            return QByteArray(PQgetvalue(m_r, at, column), PQgetlength(m_r, at, column));
        }
        int at = 0;

    private:
        PGresult* m_r;
    };

    // Prepared names are per connection, so two floors may use the same ids.
    static std::string name(int id) { return "floor_" + std::to_string(id); }

    PGconn* m_conn = nullptr;
};

} // namespace

std::unique_ptr<Floor> Floor::open(const data::AliasConfig& config) {
    // Any driver other than SQLite goes to PostgresFloor.
    if (config.driver == data::AliasConfig::Driver::Sqlite)
        return std::make_unique<SqliteFloor>(config.sqlitePath);
    return std::make_unique<PostgresFloor>(config);
}

} // namespace velkora::bench
