#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// CSV files for the spreadsheets used in Brazil: ";" between cells, numbers
// with a decimal comma, dates dd/mm/yyyy, UTF-8 with a byte order mark (so a
// spreadsheet reads the accents), lines ended by CR LF, a header row.
namespace velkora::cash::csv {

struct Table {
    QStringList header;
    QList<QStringList> rows; // cells already written by the functions below
};

// The file's bytes. A cell holding ";", a quote or a line break is put
// between quotes, its quotes doubled.
QByteArray bytes(const Table& table);

// Writes the file in one step: under a temporary name, renamed over path
// when complete, so a failure leaves any earlier file as it was. Returns
// the reason, in Portuguese, when it cannot.
std::optional<QString> write(const Table& table, const QString& path);

// Cells.
QString money(qint64 cents);      // 1234,50  -3,00 (no thousands point)
QString number(double value);     // 2  0,5  1234,25
QString date(const QDate& value); // dd/mm/yyyy; "" for no date
// Text as typed, except that a text a spreadsheet would take for a formula
// (starting with =, +, - or @) gets a leading apostrophe.
QString text(const QString& value);

} // namespace velkora::cash::csv
