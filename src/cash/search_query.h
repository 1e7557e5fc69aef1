#pragma once

#include "cash/cash_search.h"
#include "data/database.h"

#include <QSqlQuery>

// Statements over the orders a search finds, run by the engine.
namespace velkora::cash {

// Runs a SELECT in which "%1" stands for the search's condition on the
// orders table (unqualified columns), its values bound; forward only.
// Throws DataError, with the engine's text as detail, when it fails.
QSqlQuery runSearchQuery(data::Database& db, const QString& pattern, const CashSearch& search);

// The FROM clause of the item lines of the orders a search finds, for a
// runSearchQuery pattern: the lines as "i", joined to the period's orders
// (read through the index on Fechado, Data), whose "%1" stays for the
// search's condition. An order's code is unique, so each line comes once.
QString periodLines();

// Money as the store keeps it (a float of reais) in whole cents.
qint64 toCents(const QVariant& reais);

} // namespace velkora::cash
