#pragma once

#include "data/alias_config.h"
#include "data/database.h"
#include "data/dataset.h"
#include "support/test_database.h"
#include "test_server.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

// Helpers the cursor tests share: the database they run on (an SQLite file
// in a temporary folder, or the PostgreSQL test server when the suite is
// built with VELKORA_DATASET_ON_POSTGRES), adding a row, reading one value.
namespace velkora::data::test {

inline AliasConfig databaseConfig(const QTemporaryDir& dir) {
#ifdef VELKORA_DATASET_ON_POSTGRES
    Q_UNUSED(dir);
    return *serverConfig();
#else
    AliasConfig c;
    c.sqlitePath = dir.filePath(QStringLiteral("velkora.db"));
    return c;
#endif
}

// Two terminals (connections) on one fresh database, opened in a test's
// init() with VELKORA_OPEN_TERMINALS and closed in cleanup().
struct Terminals {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Database> first;
    std::unique_ptr<Database> second;

    // "" when open; "skip" for a PostgreSQL build without a server; else the error.
    QString open() {
#ifdef VELKORA_DATASET_ON_POSTGRES
        if (!serverConfig())
            return QStringLiteral("skip");
        if (const QString error = emptyServer(); !error.isEmpty())
            return error;
#endif
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid())
            return QStringLiteral("no temporary folder");
        first = std::make_unique<Database>(databaseConfig(*dir), QStringLiteral("terminal1"));
        second = std::make_unique<Database>(databaseConfig(*dir), QStringLiteral("terminal2"));
        return QString();
    }
    void close() {
        second.reset();
        first.reset();
        dir.reset();
    }
};

#define VELKORA_OPEN_TERMINALS(terminals)                                                          \
    do {                                                                                           \
        const QString error = (terminals).open();                                                  \
        if (error == QLatin1String("skip"))                                                        \
            QSKIP("VELKORA_TEST_PG names no PostgreSQL server");                                   \
        QVERIFY2(error.isEmpty(), qPrintable(error));                                              \
    } while (false)

inline void addRow(Dataset& ds, const QVariantMap& values) {
    ds.append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ds.setValue(it.key(), it.value());
    ds.post();
}

inline QVariant scalar(Database& db, const QString& sql) {
    return velkora::testing::scalar(db, sql);
}

} // namespace velkora::data::test
