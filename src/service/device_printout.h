#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace velkora::printing {
class DeviceOutput;
}

// What the comanda's device printouts (the counter bill and the kitchen
// ticket) share: condensed print, lines padded to 50 characters, the rule of
// 54 hyphens, the lines naming the comanda, and how a printout is written.
namespace velkora::service::device_printout {

// Condensed print on and off, each a single byte.
inline constexpr char kCondensedOn = 0x0F;
inline constexpr char kCondensedOff = 0x12;
// The width ordinary lines are padded to.
inline constexpr int kLineWidth = 50;

// One line of a printout: its text and, apart from it, the printout's own
// control bytes (condensed print on and off) where they go in the line.
// Text never carries a command: a control character in stored text is
// written as a blank (printing::TextEncoder).
class Line {
public:
    Line() = default;
    Line(const QString& text) { append(text); } // NOLINT: a line of plain text
    Line& append(const QString& text);
    Line& control(char byte);
    // Printer commands, as they are (a raster image).
    Line& command(const QByteArray& bytes);

    // The pieces in order, then CR LF.
    void writeTo(printing::DeviceOutput& device) const;

private:
    struct Piece {
        QString text;
        QByteArray control; // empty: a piece of text
    };
    QList<Piece> m_pieces;
};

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
QList<Line> comandaLines(double code, const QString& table, const QDateTime& printedAt);

// Byte 0F and two empty lines, the lines, then ESPACAMENTO + 1 empty lines;
// closes the device. Throws PrintError naming the device.
void write(printing::DeviceOutput& device, const QList<Line>& lines, const QString& spacing);

} // namespace velkora::service::device_printout
