#pragma once

#include "data/alias_config.h"

#include <QList>
#include <QTemporaryDir>
#include <functional>

class QCoreApplication;
class QSqlQuery;
namespace velkora::data {
class Database;
}

namespace velkora::bench {

// The options the window benchmarks share: --runs N, --orders N (the
// history to seed) and --database FILE (a database kept between runs; a
// scratch one otherwise).
struct SeededDatabase {
    int runs = 0;
    int orders = 0;
    QTemporaryDir scratch;
    data::AliasConfig config;
};

// Reads the options and opens the main database at the chosen file. When the
// file does not exist yet, seed fills it and the time it took is printed
// (with seededRows, the rows seed wrote, or the orders asked for).
void openSeeded(QCoreApplication& app, SeededDatabase& out, int defaultRuns,
                const std::function<void(data::Database&, int orders)>& seed,
                const std::function<int(int orders)>& seededRows = {});

// Runs a prepared seeding statement; a failure ends the benchmark with the
// store's message (std::runtime_error).
void exec(QSqlQuery& q);

double median(QList<double> values);
// Milliseconds one call of work takes.
double timedMs(const std::function<void()>& work);

} // namespace velkora::bench
