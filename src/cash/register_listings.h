#pragma once

#include "reports/listing_layout.h"

class QWidget;

namespace velkora::data {
class Database;
}

// The listings of the registers printed from the "Relatórios" menu, each a
// listing layout over the report engine, reading its table when opened.
namespace velkora::cash {

enum class RegisterListing { Customers, Suppliers, Employees, Groups, Products };

// Title, paper and columns.
reports::Listing listingOf(RegisterListing which);

// The table's rows as stored now: customers, suppliers and groups in
// Portuguese order of their names (ties by code), employees and products by
// code. Throws DataError.
reports::ReportData listingData(RegisterListing which, data::Database& db);

// Reads the listing and shows it in the print preview, printed now (Clock),
// with the company name at the top; a failure to read goes to the user.
void previewListing(QWidget* parent, RegisterListing which, data::Database& db,
                    const QString& company);

} // namespace velkora::cash
