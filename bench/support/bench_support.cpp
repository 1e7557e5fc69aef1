/*
 * Gives the database benchmarks their shared setup and measurements. openSeeded reads the command
 * line, opens the main database on a scratch file, a given SQLite file or a PostgreSQL server, and
 * seeds it only when it holds nothing yet. writeUntracked lets a seeding write in bulk, and
 * timedMs, timedWithEventsMs and median turn repeated calls into one figure. A benchmark calls
 * openSeeded first and only then works on data::Database::main().
 */
#include "bench_support.h"

#include "data/database.h"
#include "data/dialect.h"
#include "data/free_codes.h"
#include "data/phone_keys.h"
#include "data/row_counts.h"
#include "data/schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace velkora::bench {

void openSeeded(QCoreApplication& app, SeededDatabase& out, int defaultRuns,
                const std::function<void(data::Database&, int orders)>& seed,
                const std::function<int(int orders)>& seededRows) {
    QCommandLineParser parser;
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs"),
                                        QStringLiteral("N"), QString::number(defaultRuns));
    const QCommandLineOption ordersOption(QStringLiteral("orders"), QStringLiteral("orders"),
                                          QStringLiteral("N"), QStringLiteral("1000000"));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"), QStringLiteral("database file"), QStringLiteral("FILE"));
    const QCommandLineOption pgOption(QStringLiteral("pg"), QStringLiteral("PostgreSQL database"),
                                      QStringLiteral("[user@]host:port/db"));
    parser.addOptions({runsOption, ordersOption, databaseOption, pgOption});
    parser.addHelpOption();
    parser.process(app);
    out.runs = parser.value(runsOption).toInt();
    out.orders = parser.value(ordersOption).toInt();
    bool seeded = false;
    if (parser.isSet(pgOption)) {
        out.config = postgresConfig(parser.value(pgOption));
    } else {
        // Without --database the file goes in out.scratch, a new temporary folder, so it does not
        // exist yet and is seeded. A given file that already exists is used as it is.
        out.config.sqlitePath = parser.isSet(databaseOption)
                                    ? QFileInfo(parser.value(databaseOption)).absoluteFilePath()
                                    : out.scratch.filePath(QStringLiteral("velkora.db"));
        seeded = QFileInfo::exists(out.config.sqlitePath);
    }
    data::Database& db = data::Database::openMain(out.config);
    // A server has no file to test, so a one-row probe of pedidos decides after opening. A failing
    // query, as on a database without the table, leaves seeded false, so seeding runs.
    if (parser.isSet(pgOption)) {
        QSqlQuery any(db.sql());
        seeded = any.exec(QStringLiteral("SELECT 1 FROM pedidos LIMIT 1")) && any.next();
    }
    if (seeded)
        return;
    QElapsedTimer seeding;
    seeding.start();
    seed(db, out.orders);
    // seededRows lets the printed count include rows that seed writes besides the orders: the
    // table map's 1,000,000 orders print as 1,000,060.
    std::printf("seeded %d orders in %.1f s\n", seededRows ? seededRows(out.orders) : out.orders,
                seeding.elapsed() / 1000.0);
}

void exec(QSqlQuery& q) {
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}

void writeUntracked(data::Database& db, const std::function<void()>& write) {
    // SQLite's triggers keep the counts current row by row, so the write runs as it is.
    if (db.dialect().isSqlite()) {
        db.writeTransaction(write);
        return;
    }
    // USER limits this to user-defined triggers, leaving PostgreSQL's internal constraint triggers
    // in force.
    const auto triggers = [&](const char* state) {
        for (const data::TableDef& t : data::Schema::tables()) {
            QSqlQuery q(db.sql());
            if (!q.exec(QStringLiteral("ALTER TABLE %1 %2 TRIGGER USER")
                            .arg(t.sqlName, QLatin1String(state))))
                throw std::runtime_error(q.lastError().text().toStdString());
        }
    };
    db.writeTransaction([&] {
        triggers("DISABLE");
        write();
        triggers("ENABLE");
        // Nothing kept these up to date while the triggers were off, so they are set again from
        // the rows now present, inside the same transaction.
        data::RowCounts::install(db.sql(), db.dialect());
        data::FreeCodes::install(db.sql(), db.dialect());
        data::PhoneKeys::install(db.sql(), db.dialect());
    });
}

data::AliasConfig postgresConfig(const QString& text) {
    // For "bench@db:5433/orders" the groups are bench, db, 5433 and orders. "db/orders" leaves the
    // user and port empty, and the port becomes 5432.
    static const QRegularExpression shape(
        QStringLiteral("^(?:([^@]+)@)?([^:/]+)(?::(\\d+))?/(.+)$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        throw std::runtime_error("--pg takes host:port/database or user@host:port/database");
    data::AliasConfig c;
    c.driver = data::AliasConfig::Driver::Postgres;
    c.user = m.captured(1);
    c.host = m.captured(2);
    c.port = m.captured(3).isEmpty() ? 5432 : m.captured(3).toInt();
    c.database = m.captured(4);
    return c;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    // The element at size/2 after sorting is the middle one for an odd count and the upper middle
    // one for an even count: 4 values give index 2. The list must not be empty.
    return values.at(values.size() / 2);
}

double timedMs(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    // Nanoseconds divided down keep fractions of a millisecond.
    return t.nsecsElapsed() / 1e6;
}

double timedWithEventsMs(const std::function<void()>& work) {
    // Events the step queued are handled inside the timing, so their cost counts.
    return timedMs([&] {
        work();
        QCoreApplication::processEvents();
    });
}

int runsFrom(const QStringList& arguments, int defaultRuns) {
    const qsizetype i = arguments.indexOf(QStringLiteral("--runs"));
    // i > 0 skips index 0, the program's own name. A --runs with nothing after it gives
    // defaultRuns, and a non-number gives 0, which is raised to 1.
    if (i > 0 && i + 1 < arguments.size())
        return std::max(1, arguments.at(i + 1).toInt());
    return defaultRuns;
}

} // namespace velkora::bench
