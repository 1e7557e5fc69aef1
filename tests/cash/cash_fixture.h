#pragma once

#include "data/database.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Orders, item lines and registers for the daily cash and listing tests,
// written through the program's own SQL with bound values, so the same
// fixture serves both engines.
namespace velkora::testing::cash {

// "Today" for the fixture: a January, so "Mês Anterior" crosses a year.
inline const QDate kToday(2025, 1, 15);

// Orders 1 to 9 (see the .cpp for each one's story) and their item lines.
void seedCashDay(data::Database& db);

// Runs one statement of the program's SQL with its parameters in order;
// a failure fails the running test.
void exec(data::Database& db, const QString& sql, const QVariantList& params = {});

// A CSV file read by Python's csv module (";" separator, UTF-8 with BOM):
// its rows, or one row holding the reason it could not be read.
QList<QStringList> readCsv(const QString& path);

} // namespace velkora::testing::cash
