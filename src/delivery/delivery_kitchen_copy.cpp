/*
 * Lays out the kitchen copy of a delivery order as fixed-width lines and hands them to the shared
 * device printout writer.
 */
#include "delivery/delivery_kitchen_copy.h"

#include "service/kitchen_ticket.h"

namespace velkora::delivery {

namespace printout = service::device_printout;

QList<printout::Line> DeliveryKitchenCopy::lines() const {
    using printout::padded;
    // The order code is printed as a whole number, because qint64 drops any fraction. The date
    // line is padded to 30 columns rather than to kLineWidth.
    QList<printout::Line> out{
        padded(companyName, printout::kLineWidth),
        printout::rule(),
        padded(QStringLiteral("Comanda No.: ") + QString::number(qint64(order.code)),
               printout::kLineWidth),
        padded(QStringLiteral("Data.......: ") +
                   printedAt.date().toString(QStringLiteral("dd/MM/yyyy")) +
                   QStringLiteral(" Hora: ") +
                   printedAt.time().toString(QStringLiteral("HH:mm:ss")),
               30),
        printout::Line(),
        QStringLiteral("QTDE. PRODUTO                                         "),
        printout::rule()};
    // Only an item whose kitchen flag is exactly "NAO" is left off, so an empty flag prints. Each
    // kept line is the quantity column followed by the name, padded or cut to 28 columns.
    for (const DeliverySnapshot::Item& item : order.items)
        if (item.kitchenFlag != QLatin1String("NAO"))
            out << QString(service::KitchenTicket::quantityColumn(item.quantity) +
                           printout::paddedAndCut(item.name, 28));
    out << printout::Line() << padded(QStringLiteral("Obs.: ") + order.note1, printout::kLineWidth)
        << padded(QStringLiteral("      ") + order.note2, printout::kLineWidth) << printout::rule();
    return out;
}

void DeliveryKitchenCopy::write(printing::DeviceOutput& device, const QString& spacing) const {
    printout::write(device, lines(), spacing);
}

} // namespace velkora::delivery
