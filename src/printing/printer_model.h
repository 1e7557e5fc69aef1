#pragma once

#include <QByteArray>
#include <QString>

namespace velkora::printing {

// The receipt printer's model, field Daruma of the printer-settings row:
// "D" Daruma, "E" Epson TM-T20, "B" Bematech, anything else another printer.
// It chooses how a receipt ends: the paper feed and the cut command.
enum class PrinterModel { Daruma, Epson, Bematech, Other };

// "D", "E", "B" (blanks around ignored, either case); anything else, an
// empty value or no row at all is Other. The caller reads the code where it
// is stored and hands the model to what it prints.
PrinterModel printerModelFromCode(const QString& code);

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
