#pragma once

#include "data/alias_config.h"
#include "data/database.h"
#include "data/dataset.h"
#include "test_server.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariantMap>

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

// Skips without a server (PostgreSQL build) and empties it; returns an error text.
inline QString prepareDatabase() {
#ifdef VELKORA_DATASET_ON_POSTGRES
    if (!serverConfig())
        return QStringLiteral("skip");
    return emptyServer();
#else
    return QString();
#endif
}

inline void addRow(Dataset& ds, const QVariantMap& values) {
    ds.append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ds.setValue(it.key(), it.value());
    ds.post();
}

inline QVariant scalar(Database& db, const QString& sql) {
    QSqlQuery q(db.sql());
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

} // namespace velkora::data::test
