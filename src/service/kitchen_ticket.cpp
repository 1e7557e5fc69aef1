/*
 * Builds the kitchen ticket from a comanda snapshot and turns it into printer lines. of copies the
 * code, table and every item with its kitchen flag, leaving printedAt to the caller. lines drops
 * only items flagged "NAO". write hands those lines and the spacing to device_printout::write.
 */
#include "service/kitchen_ticket.h"

#include "numbers/brazilian_number.h"
#include "service/comanda_snapshot.h"
#include "service/customer_receipt.h"
#include "service/device_printout.h"

namespace velkora::service {

KitchenTicket KitchenTicket::of(const ComandaSnapshot& comanda, const QString& companyName) {
    KitchenTicket ticket;
    ticket.companyName = companyName;
    ticket.code = comanda.code;
    ticket.table = comanda.table;
    // Items flagged "NAO" are kept here too. They are filtered only when lines() is built.
    for (const ComandaSnapshot::Item& item : comanda.items)
        ticket.items << Item{item.quantity, item.name, item.kitchenFlag};
    return ticket;
}

using device_printout::padded;
using device_printout::paddedAndCut;

QString KitchenTicket::quantityColumn(double quantity) {
    // fractionText gives an empty string for a quantity that is not one of its fractions, and the
    // number is then written plainly.
    QString text = CustomerReceipt::fractionText(quantity);
    if (text.isEmpty())
        text = numbers::brazilian_number::general(quantity);
    // Cut to 5 characters and padded to 6, the column always leaves one space before the name.
    return padded(text.left(5), 6);
}

QList<device_printout::Line> KitchenTicket::lines() const {
    QList<device_printout::Line> out{padded(companyName, device_printout::kLineWidth),
                                     device_printout::rule()};
    out << device_printout::comandaLines(code, table, printedAt)
        << QStringLiteral("QTDE. PRODUTO                                         ")
        << device_printout::rule();
    for (const Item& item : items)
        if (item.kitchenFlag != QLatin1String("NAO"))
            out << QString(quantityColumn(item.quantity) + paddedAndCut(item.name, 28));
    out << QString() << device_printout::rule();
    return out;
}

void KitchenTicket::write(printing::DeviceOutput& device, const QString& spacing) const {
    device_printout::write(device, lines(), spacing);
}

} // namespace velkora::service
