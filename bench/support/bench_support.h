#pragma once

#include "data/alias_config.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

class QCoreApplication;
class QSqlQuery;
namespace velkora::data {
class Database;
}

namespace velkora::bench {

// The options the window benchmarks share: --runs N, --orders N (the
// history to seed), --database FILE (a database kept between runs; a
// scratch one otherwise) and --pg [user@]host:port/db (a PostgreSQL
// database instead, seeded when it has no orders).
struct SeededDatabase {
    int runs = 0;
    int orders = 0;
    QTemporaryDir scratch;
    data::AliasConfig config;
};

// Reads the options and opens the main database at the chosen file or
// server. When the file does not exist yet (or the server database has no
// orders), seed fills it and the time it took is printed
// (with seededRows, the rows seed wrote, or the orders asked for).
void openSeeded(QCoreApplication& app, SeededDatabase& out, int defaultRuns,
                const std::function<void(data::Database&, int orders)>& seed,
                const std::function<int(int orders)>& seededRows = {});

// Runs a prepared seeding statement; a failure ends the benchmark with the
// store's message (std::runtime_error).
void exec(QSqlQuery& q);

// Runs write (a seeding's inserts) in one write transaction. On PostgreSQL
// the tables' own triggers are off meanwhile (the kept row counts and free
// code ranges would update their rows once per row written, a million
// times in one transaction), and the counts, free ranges and telephone keys
// are then set from the rows as written. On SQLite the triggers keep them as rows go in.
void writeUntracked(data::Database& db, const std::function<void()>& write);

// The PostgreSQL database of --pg: "host:port/db" or "user@host:port/db"
// (the password from PGPASSWORD or the password file). Throws
// std::runtime_error for another text.
data::AliasConfig postgresConfig(const QString& text);

// --runs N among the program's arguments (at least 1), else defaultRuns:
// for the benchmarks that need no database.
int runsFrom(const QStringList& arguments, int defaultRuns);

double median(QList<double> values);
// Milliseconds one call of work takes.
double timedMs(const std::function<void()>& work);
// Milliseconds a window's step takes with the events it leaves (painting,
// queued calls), as a user waits for them.
double timedWithEventsMs(const std::function<void()>& work);

} // namespace velkora::bench
