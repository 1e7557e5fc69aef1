#pragma once

#include "printing/printer_model.h"

namespace velkora::data {
class Database;
}

namespace velkora::service {

// The receipt printer's model stored in the one row of tbPortaImpressora.DB,
// read now, so a choice saved in the settings window counts for the next
// receipt; Other when the table has no row. Throws data::DataError when the
// table cannot be read.
printing::PrinterModel readPrinterModel(data::Database& db);

} // namespace velkora::service
