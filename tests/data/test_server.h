#pragma once

#include "data/alias_config.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <optional>

// The PostgreSQL server the data tests run on when VELKORA_TEST_PG names one,
// as libpq keywords: "host=127.0.0.1 port=5432 dbname=velkora_test user=postgres"
// (the password, if any, from PGPASSWORD). Tests built for the server skip
// without it.
namespace velkora::data::test {

inline std::optional<AliasConfig> serverConfig() {
    const QString keywords = qEnvironmentVariable("VELKORA_TEST_PG");
    if (keywords.isEmpty())
        return std::nullopt;
    AliasConfig c;
    c.driver = AliasConfig::Driver::Postgres;
    for (const QString& item : keywords.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = item.section(QLatin1Char('='), 0, 0);
        const QString value = item.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            c.host = value;
        else if (key == QLatin1String("port"))
            c.port = value.toInt();
        else if (key == QLatin1String("dbname"))
            c.database = value;
        else if (key == QLatin1String("user"))
            c.user = value;
    }
    return c;
}

// Drops every table of the server's public schema; returns the error, if any.
inline QString emptyServer() {
    const AliasConfig c = *serverConfig();
    const QString name = QStringLiteral("velkora-test-reset");
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(c.host);
        db.setPort(c.port);
        db.setDatabaseName(c.database);
        db.setUserName(c.user);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("DROP SCHEMA public CASCADE")) ||
                !q.exec(QStringLiteral("CREATE SCHEMA public")))
                error = q.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

} // namespace velkora::data::test
