#pragma once

#include "printing/printer_model.h"
#include "printing/text_encoder.h"

#include <QByteArray>
#include <QStringView>

namespace velkora::printing {

// The bytes of a receipt for a character printer, built line by line: text
// is encoded in the installation's code page, every line ends with CR LF,
// and the receipt ends as the printer model requires.
class ReceiptText {
public:
    explicit ReceiptText(TextEncoder encoder = TextEncoder());

    // The text followed by CR LF.
    ReceiptText& line(QStringView text);
    // The text with no line end (the next piece continues the line).
    ReceiptText& text(QStringView text);
    // One control byte, such as 0F (condensed print on), as it is.
    ReceiptText& control(char byte);
    // Printer commands, as they are (a raster image, a QR code).
    ReceiptText& command(const QByteArray& bytes);
    // The model's paper feed and cut command (see receiptEnding).
    ReceiptText& end(PrinterModel model);

    const QByteArray& bytes() const { return m_bytes; }

private:
    TextEncoder m_encoder;
    QByteArray m_bytes;
};

} // namespace velkora::printing
