#include "service/pix_charge.h"

#include "pix/pix_settings.h"
#include "pix/qr_matrix.h"
#include "printing/qr_code_bytes.h"
#include "service/device_printout.h"

namespace velkora::service {

std::optional<PixCharge> PixCharge::of(const pix::PixSettings& settings, numbers::Money total,
                                       std::optional<double> order) {
    if (!settings.printsOnReceipts() || total.cents() <= 0)
        return std::nullopt;
    return PixCharge{settings.receiver->payload(total, order), total, settings.paperMm};
}

QStringList PixCharge::lines() const {
    return {QStringLiteral("Pague com Pix"),
            QStringLiteral("Valor: ") + device_printout::currency(amount.toDouble())};
}

QByteArray PixCharge::codeBytes(printing::PrinterModel model) const {
    const QByteArray text = payload.toLatin1();
    const auto matrix = pix::QrMatrix::encode(text);
    if (!matrix)
        return {};
    return printing::qrCodeBytes(model, text, *matrix, paperMm);
}

} // namespace velkora::service
