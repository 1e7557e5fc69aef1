/*
 * Formats the 40-column delivery receipt as text lines and encodes them for the chosen printer
 * model. The lines are split into a head and a tail so that receiptBytes can place the Pix code
 * between them.
 */
#include "delivery/delivery_receipt.h"

#include "numbers/brazilian_number.h"

namespace velkora::delivery {

namespace {
const QString kDoubleRule(40, QLatin1Char('='));
const QString kRule(40, QLatin1Char('-'));
const QString kMoneyLead = QStringLiteral("         R$ ");
const QString kSeparator = QStringLiteral(" | ");

// Money is turned into a double only for the Brazilian formatter.
QString money(numbers::Money amount) {
    return numbers::brazilian_number::money(amount.toDouble());
}
} // namespace

QStringList DeliveryReceipt::lines() const {
    return headLines() + tailLines();
}

// The header line joins the order number, the print date and the print time with " | "; the date
// and time come from printedAt, not from the order.
QStringList DeliveryReceipt::headLines() const {
    QStringList out{
        kDoubleRule,
        companyName,
        kDoubleRule,
        QStringLiteral("PEDIDO....: ") + numbers::brazilian_number::general(order.code) +
            kSeparator + printedAt.date().toString(QStringLiteral("dd/MM/yyyy")) + kSeparator +
            printedAt.time().toString(QStringLiteral("HH:mm:ss")),
        QStringLiteral("Nome......: ") + order.customer,
        QStringLiteral("Endereco..: ") + order.address,
        QStringLiteral("Referencia: ") + order.reference,
        QStringLiteral("Bairro....: ") + order.district + QStringLiteral(" Fone: ") + order.phone,
        kRule,
        QStringLiteral("QTDE.   PRODUTO    VALOR UN  VALOR TOTAL"),
        kRule};
    // Snapshot items are converted to the comanda receipt's item type, with Money turned into
    // doubles, so both receipts share one item layout.
    QList<service::CustomerReceipt::Item> items;
    items.reserve(order.items.size());
    for (const DeliverySnapshot::Item& item : order.items)
        items << service::CustomerReceipt::Item{item.quantity, item.name, item.unitPrice.toDouble(),
                                                item.amount.toDouble()};
    out << service::CustomerReceipt::itemLines(items);
    // kMoneyLead lines up every amount after an 18-column label, e.g. "TROCO............:"
    // followed by nine spaces and "R$ ".
    out << kRule << QStringLiteral("Obs: ") + order.note1 << QStringLiteral("     ") + order.note2
        << kRule << QStringLiteral("TAXA DE ENTREGA..:") + kMoneyLead + money(order.fee)
        << QStringLiteral("TOTAL DO PEDIDO..:") + kMoneyLead + money(order.total)
        << QStringLiteral("VALOR A SER PAGO.:") + kMoneyLead + money(order.paid)
        << QStringLiteral("TROCO............:") + kMoneyLead + money(order.change) << kRule;
    return out;
}

QStringList DeliveryReceipt::tailLines() const {
    // The deliverer and the two configured messages close the receipt, after the Pix code when
    // there is one.
    return {QStringLiteral("Entregador: ") + order.deliverer, kRule, message1, message2};
}

QByteArray DeliveryReceipt::bytes(printing::PrinterModel model,
                                  const printing::TextEncoder& encoder) const {
    return service::receiptBytes(headLines(), pix, tailLines(), model, encoder);
}

} // namespace velkora::delivery
