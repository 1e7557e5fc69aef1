#pragma once

#include "service/device_printout.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace velkora::printing {
class DeviceOutput;
}

namespace velkora::service {

struct ComandaSnapshot;

// The comanda's kitchen ticket ("Cozinha") for the kitchen printer device:
// condensed print, the comanda and table, and the items meant for the
// kitchen (an item whose kitchen flag Imprime is "NAO" is left off).
struct KitchenTicket {
    struct Item {
        double quantity = 0;
        QString name;
        QString kitchenFlag; // Imprime
    };

    QString companyName;
    double code = 0;
    QString table;
    QList<Item> items;
    QDateTime printedAt;

    // The ticket of a comanda, every item with its kitchen flag; the time is
    // left for the caller.
    static KitchenTicket of(const ComandaSnapshot& comanda, const QString& companyName);

    // The lines after the opening byte 0F and its two empty lines.
    QList<device_printout::Line> lines() const;
    // Byte 0F, two empty lines, the lines, then ESPACAMENTO + 1 empty lines;
    // closes the device. Throws PrintError naming the device.
    void write(printing::DeviceOutput& device, const QString& spacing) const;

    // The quantity column of the device printouts: "1/2", "1/3", "1/4" or
    // the number, cut to 5 characters and padded to 6.
    static QString quantityColumn(double quantity);
};

} // namespace velkora::service
