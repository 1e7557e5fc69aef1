#pragma once

#include "delivery/delivery_snapshot.h"
#include "service/device_printout.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace velkora::printing {
class DeviceOutput;
}

namespace velkora::delivery {

// The kitchen copy of a delivery order ("Imprime Pedido (Cozinha)") for the
// kitchen printer device: condensed print, the order's number and time,
// quantities and product names (an item whose kitchen flag Imprime is "NAO"
// is left off; delivery items have it empty), and the two notes; 54
// condensed columns.
struct DeliveryKitchenCopy {
    QString companyName;
    DeliverySnapshot order;
    QDateTime printedAt;

    // The lines after the opening byte 0F and its two empty lines.
    QList<service::device_printout::Line> lines() const;
    // Byte 0F, two empty lines, the lines, then ESPACAMENTO + 1 empty lines
    // (none when negative); closes the device. Throws PrintError naming the
    // device, or a spacing that is not a whole number.
    void write(printing::DeviceOutput& device, const QString& spacing) const;
};

} // namespace velkora::delivery
