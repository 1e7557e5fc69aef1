/*
 * Reads the receipt printer model from the first row of tbPortaImpressora.DB on every call and
 * maps that row's "Daruma" field through printing::printerModelFromCode.
 */
#include "service/stored_printer_model.h"

#include "data/dataset.h"

namespace velkora::service {

printing::PrinterModel readPrinterModel(data::Database& db) {
    data::Dataset settings(QStringLiteral("tbPortaImpressora.DB"), db);
    settings.open();
    settings.first();
    return settings.isEmpty() ? printing::PrinterModel::Other
                              : printing::printerModelFromCode(
                                    settings.value(QStringLiteral("Daruma")).toString());
}

} // namespace velkora::service
