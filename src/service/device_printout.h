#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace velkora::printing {
class DeviceOutput;
}

// What the comanda's device printouts (the counter bill and the kitchen
// ticket) share: condensed print, lines padded to 50 characters, the rule of
// 54 hyphens, the lines naming the comanda, and how a printout is written.
namespace velkora::service::device_printout {

// Condensed print on and off, each a single byte in the text.
inline constexpr QChar kCondensedOn = QChar(0x0F);
inline constexpr QChar kCondensedOff = QChar(0x12);
// The width ordinary lines are padded to.
inline constexpr int kLineWidth = 50;

// 54 hyphens.
QString rule();
// Left-aligned and filled with blanks up to width; a longer text is kept whole.
QString padded(const QString& text, int width);
// Left-aligned, filled with blanks and cut to exactly width characters.
QString paddedAndCut(const QString& text, int width);

// Money in the currency format: "R$ 1.234,50", "-R$ 3,00".
QString currency(double value);

// "Comanda No.: 12", "Mesa No....: 007", "Data.......: dd/mm/yyyy Hora:
// hh:mm:ss" and an empty line.
QStringList comandaLines(double code, const QString& table, const QDateTime& printedAt);

// Byte 0F and two empty lines, the lines (control bytes inside a line go out
// as single bytes), then ESPACAMENTO + 1 empty lines; closes the device.
// Throws PrintError naming the device.
void write(printing::DeviceOutput& device, const QStringList& lines, const QString& spacing);

} // namespace velkora::service::device_printout
