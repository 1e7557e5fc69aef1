#include "service/kitchen_ticket.h"

#include "models/brazilian_number.h"
#include "printing/device_output.h"
#include "service/customer_receipt.h"

namespace velkora::service {

namespace {
constexpr char kCondensedOn = 0x0F;
const QString kRule(54, QLatin1Char('-'));

QString padded(const QString& text, int width) {
    return text.leftJustified(width);
}
QString paddedAndCut(const QString& text, int width) {
    return text.leftJustified(width, QLatin1Char(' '), true);
}
} // namespace

QString KitchenTicket::quantityColumn(double quantity) {
    QString text = CustomerReceipt::fractionText(quantity);
    if (text.isEmpty())
        text = models::brazilian_number::general(quantity);
    return padded(text, 6).left(5);
}

QStringList KitchenTicket::lines() const {
    QStringList out{padded(companyName, 50),
                    kRule,
                    padded(QStringLiteral("Comanda No.: ") + QString::number(qint64(code)), 50),
                    padded(QStringLiteral("Mesa No....: ") + table, 50),
                    padded(QStringLiteral("Data.......: ") +
                               printedAt.date().toString(QStringLiteral("dd/MM/yyyy")) +
                               QStringLiteral(" Hora: ") +
                               printedAt.time().toString(QStringLiteral("HH:mm:ss")),
                           30),
                    QString(),
                    QStringLiteral("QTDE. PRODUTO                                         "),
                    kRule};
    for (const Item& item : items)
        if (item.kitchenFlag != QLatin1String("NAO"))
            out << quantityColumn(item.quantity) + paddedAndCut(item.name, 28);
    out << QString() << kRule;
    return out;
}

void KitchenTicket::write(printing::DeviceOutput& device, const QString& spacing) const {
    device.writeControl(kCondensedOn);
    device.writeLine();
    device.writeLine();
    for (const QString& line : lines())
        device.writeLine(line);
    device.finish(spacing);
}

} // namespace velkora::service
