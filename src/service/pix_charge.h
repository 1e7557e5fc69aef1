#pragma once

#include "numbers/money.h"
#include "printing/printer_model.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace velkora::pix {
struct PixSettings;
}
namespace velkora::printing {
class TextEncoder;
}

namespace velkora::service {

// The Pix code a receipt or bill carries below its total: the payment code
// for the order's amount, the lines above it and the printer's bytes for it.
struct PixCharge {
    QString payload;
    numbers::Money amount;
    int paperMm = 80;

    // The charge for an order's total, when the settings have a receiver,
    // receipts carry the code and there is something to pay; else nothing.
    static std::optional<PixCharge> of(const pix::PixSettings& settings, numbers::Money total,
                                       std::optional<double> order);

    // "Pague com Pix" and the amount, as text lines.
    QStringList lines() const;
    // The code as the model prints it (see printing::qrCodeBytes); empty
    // when the payload makes no QR code.
    QByteArray codeBytes(printing::PrinterModel model) const;
};

// A receipt's bytes for the character printer: the head lines, the Pix
// charge when there is one (its lines, the code, a rule), the tail lines,
// each ended with CR LF, then the model's feed and cut.
QByteArray receiptBytes(const QStringList& head, const std::optional<PixCharge>& pix,
                        const QStringList& tail, printing::PrinterModel model,
                        const printing::TextEncoder& encoder);

} // namespace velkora::service
