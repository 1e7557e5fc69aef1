#pragma once

#include "service/customer_receipt.h"
#include "service/device_printout.h"
#include "service/shop_details.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace velkora::printing {
class DeviceOutput;
}

namespace velkora::service {

struct ComandaSnapshot;

// The comanda's bill ("Balcão") for the counter printer device: condensed
// print, the shop's name, address and telephone, the comanda and table,
// every item with its unit and total price, the sub-total, discount,
// addition and total to pay, and the waiter.
struct CounterBill {
    // Quantidade, NomeProduto, Valor and ValorTotal, as on the receipt.
    using Item = CustomerReceipt::Item;

    ShopDetails shop;
    double code = 0;
    QString table;
    QList<Item> items;
    double itemSum = 0;
    double discount = 0;
    double addition = 0;
    double total = 0;
    QString waiter;
    QDateTime printedAt;
    // The Pix code printed below the total (as a raster image, which every
    // model prints); none: the bill as ever.
    std::optional<PixCharge> pix;

    // The bill of a comanda for the shop; the time is left for the caller.
    static CounterBill of(const ComandaSnapshot& comanda, const ShopDetails& shop);

    // The lines after the opening byte 0F and its two empty lines; the
    // total lines carry the bytes 0F and 12 that switch condensed print on
    // and off around their labels.
    QList<device_printout::Line> lines() const;
    // Byte 0F, two empty lines, the lines, then ESPACAMENTO + 1 empty lines;
    // closes the device. Throws PrintError naming the device.
    void write(printing::DeviceOutput& device, const QString& spacing) const;
};

} // namespace velkora::service
