#pragma once

#include <QString>
#include <memory>

namespace velkora::data {
class Database;
class Dataset;
} // namespace velkora::data

namespace velkora::settings {

// The receipt-printer model, `Daruma` of the one row of tbPortaImpressora.DB:
// "D" Daruma, "E" Epson TM-T20, "B" Bematech, "N" any other. A choice puts
// the row into editing (or appends it when the table is empty) until it is
// saved or discarded.
class PrinterModelRow {
public:
    explicit PrinterModelRow(data::Database& db);
    ~PrinterModelRow();

    // The model being chosen, or the stored one; empty when the table has
    // no row.
    QString current() const;
    void choose(const QString& code);
    bool isPending() const;
    // Throws data::DataError when the row cannot be written.
    void save();
    void discard();

private:
    std::unique_ptr<data::Dataset> m_table;
};

} // namespace velkora::settings
