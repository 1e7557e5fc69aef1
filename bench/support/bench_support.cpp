#include "bench_support.h"

#include "data/database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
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
    parser.addOptions({runsOption, ordersOption, databaseOption});
    parser.process(app);
    out.runs = parser.value(runsOption).toInt();
    out.orders = parser.value(ordersOption).toInt();
    out.config.sqlitePath = parser.isSet(databaseOption)
                                ? parser.value(databaseOption)
                                : out.scratch.filePath(QStringLiteral("velkora.db"));
    const bool seeded = QFileInfo::exists(out.config.sqlitePath);
    data::Database& db = data::Database::openMain(out.config);
    if (seeded)
        return;
    QElapsedTimer seeding;
    seeding.start();
    seed(db, out.orders);
    std::printf("seeded %d orders in %.1f s\n", seededRows ? seededRows(out.orders) : out.orders,
                seeding.elapsed() / 1000.0);
}

void exec(QSqlQuery& q) {
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double timedMs(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

} // namespace velkora::bench
