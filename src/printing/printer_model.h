#pragma once

#include <QByteArray>
#include <QString>

namespace velkora::data {
class Database;
}

namespace velkora::printing {

// The receipt printer's model, field Daruma of the printer-settings row:
// "D" Daruma, "E" Epson TM-T20, "B" Bematech, anything else another printer.
// It chooses how a receipt ends: the paper feed and the cut command.
enum class PrinterModel { Daruma, Epson, Bematech, Other };

// "D", "E", "B" (blanks around ignored, either case); anything else, an
// empty value or no row at all is Other.
PrinterModel printerModelFromCode(const QString& code);

// The model stored in the one row of tbPortaImpressora.DB, read now; Other
// when the table has no row. Throws DataError when the table cannot be read.
PrinterModel readPrinterModel(data::Database& db);

// The bytes that end a receipt after its last line: five CR LF and the cut
// command for a model that cuts (ESC "m" for Daruma and Bematech; GS V 66 0,
// feed to the cutter and cut, for the Epson), eight CR LF for any other.
QByteArray receiptEnding(PrinterModel model);

// True for the models whose receipt ends with a cut command.
bool cutsPaper(PrinterModel model);

// The message shown once a receipt has printed: "Impressão Enviada com
// Sucesso!" for a model that cuts, "Impressão Padrão Enviada com Sucesso!"
// for any other (after which the caller ends its operation).
QString successMessage(PrinterModel model);

} // namespace velkora::printing
