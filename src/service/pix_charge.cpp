/*
 * Builds the Pix block of a printed receipt: of() decides whether there is a charge and makes its
 * payload, lines() and codeBytes() give its text and printer bytes, and receiptBytes() places them
 * between the head and tail lines.
 */
#include "service/pix_charge.h"

#include "pix/pix_settings.h"
#include "pix/qr_matrix.h"
#include "printing/qr_code_bytes.h"
#include "printing/receipt_text.h"
#include "service/device_printout.h"

namespace velkora::service {

std::optional<PixCharge> PixCharge::of(const pix::PixSettings& settings, numbers::Money total,
                                       std::optional<double> order) {
    // A zero or negative total gives no charge, since there is nothing to pay.
    if (!settings.printsOnReceipts() || total.cents() <= 0)
        return std::nullopt;
    return PixCharge{settings.receiver->payload(total, order), total, settings.paperMm};
}

QStringList PixCharge::lines() const {
    return {QStringLiteral("Pague com Pix"),
            QStringLiteral("Valor: ") + device_printout::currency(amount.toDouble())};
}

QByteArray PixCharge::codeBytes(printing::PrinterModel model) const {
    // The payload is taken as Latin-1 bytes; the same bytes feed both the matrix and the printer
    // command.
    const QByteArray text = payload.toLatin1();
    const auto matrix = pix::QrMatrix::encode(text);
    if (!matrix)
        return {};
    return printing::qrCodeBytes(model, text, *matrix, paperMm);
}

QByteArray receiptBytes(const QStringList& head, const std::optional<PixCharge>& pix,
                        const QStringList& tail, printing::PrinterModel model,
                        const printing::TextEncoder& encoder) {
    printing::ReceiptText text(encoder);
    for (const QString& line : head)
        text.line(line);
    if (pix) {
        for (const QString& line : pix->lines())
            text.line(line);
        // The code's command bytes, empty when no code could be made, are followed by a rule of 40
        // dashes that ends the block before the tail.
        text.command(pix->codeBytes(model)).line(QString(40, QLatin1Char('-')));
    }
    for (const QString& line : tail)
        text.line(line);
    text.end(model);
    return text.bytes();
}

} // namespace velkora::service
