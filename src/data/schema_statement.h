#pragma once

#include "data/data_error.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

namespace velkora::data {

// Runs one statement of the program's own schema work (tables, triggers,
// kept counts and ranges); a refusal is a DataError naming the statement.
inline void runSchemaStatement(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DataError(
            QStringLiteral("Erro no banco de dados: %1\n%2").arg(q.lastError().text(), sql));
}

} // namespace velkora::data
