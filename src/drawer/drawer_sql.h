#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace velkora::data {
class Database;
}

namespace velkora::drawer::drawer_sql {

// Runs the drawer's own SQL with its "?" parameters bound in order (dates
// and times as the store keeps them); throws data::DataError with the
// engine's text as detail when the store refuses it (data::DuplicateKeyError
// for a unique key taken).
QSqlQuery run(data::Database& db, const QString& sql, const QVariantList& values = {});
// The first column of the first row, invalid without a row.
QVariant value(data::Database& db, const QString& sql, const QVariantList& values = {});

} // namespace velkora::drawer::drawer_sql
