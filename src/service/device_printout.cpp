#include "service/device_printout.h"

#include "numbers/brazilian_number.h"
#include "printing/device_output.h"

namespace velkora::service::device_printout {

Line& Line::append(const QString& text) {
    if (!text.isEmpty())
        m_pieces.append({text, 0});
    return *this;
}

Line& Line::control(char byte) {
    return command(QByteArray(1, byte));
}

Line& Line::command(const QByteArray& bytes) {
    if (!bytes.isEmpty())
        m_pieces.append({QString(), bytes});
    return *this;
}

void Line::writeTo(printing::DeviceOutput& device) const {
    for (const Piece& piece : m_pieces) {
        if (!piece.control.isEmpty())
            device.writeCommand(piece.control);
        else
            device.write(piece.text);
    }
    device.writeLine();
}

QString rule() {
    return QString(54, QLatin1Char('-'));
}

QString padded(const QString& text, int width) {
    return text.leftJustified(width);
}

QString paddedAndCut(const QString& text, int width) {
    return text.leftJustified(width, QLatin1Char(' '), true);
}

QString currency(double value) {
    // Written with an ordinary blank after "R$": the locale's own currency
    // text puts a no-break space there, which the code pages of character
    // printers have at another position or not at all, so cheap printers
    // print it as a stray sign.
    const QString amount = numbers::brazilian_number::money(value);
    if (amount.startsWith(QLatin1Char('-')))
        return QStringLiteral("-R$ ") + amount.mid(1);
    return QStringLiteral("R$ ") + amount;
}

QList<Line> comandaLines(double code, const QString& table, const QDateTime& printedAt) {
    return {padded(QStringLiteral("Comanda No.: ") + QString::number(qint64(code)), kLineWidth),
            padded(QStringLiteral("Mesa No....: ") + table, kLineWidth),
            padded(QStringLiteral("Data.......: ") +
                       printedAt.date().toString(QStringLiteral("dd/MM/yyyy")) +
                       QStringLiteral(" Hora: ") +
                       printedAt.time().toString(QStringLiteral("HH:mm:ss")),
                   30),
            Line()};
}

void write(printing::DeviceOutput& device, const QList<Line>& lines, const QString& spacing) {
    device.writeControl(kCondensedOn);
    device.writeLine();
    device.writeLine();
    for (const Line& line : lines)
        line.writeTo(device);
    device.finish(spacing);
}

} // namespace velkora::service::device_printout
