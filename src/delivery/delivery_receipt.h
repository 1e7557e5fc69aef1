#pragma once

#include "delivery/delivery_snapshot.h"
#include "service/customer_receipt.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace velkora::printing {
class TextEncoder;
enum class PrinterModel;
} // namespace velkora::printing

namespace velkora::delivery {

// The delivery receipt ("CUPOM DE VENDA") that goes with the deliverer:
// the customer's address, the items, the delivery fee, the total, the
// amount the customer will pay and the change; 40 columns.
struct DeliveryReceipt {
    QString companyName;
    DeliverySnapshot order;
    QString message1; // [MENSAGEM] MSG1
    QString message2; // [MENSAGEM] MSG2
    QDateTime printedAt;
    // The Pix code printed below the change, for the customer to pay at the
    // door; none: the receipt as ever.
    std::optional<service::PixCharge> pix;

    // The lines, each without its line end. Items print as on the comanda's
    // receipt (service::CustomerReceipt::itemLines): a pizza fraction as
    // "1/2", "1/3" or "1/4" with its prices on one line, any other quantity
    // with the name, and the prices on the next line.
    QStringList lines() const;
    // The lines down to the change, and from the deliverer on: the Pix code
    // goes between them.
    QStringList headLines() const;
    QStringList tailLines() const;

    // The bytes for the character printer: every line encoded and ended with
    // CR LF, then the model's feed and cut command.
    QByteArray bytes(printing::PrinterModel model, const printing::TextEncoder& encoder) const;
};

} // namespace velkora::delivery
