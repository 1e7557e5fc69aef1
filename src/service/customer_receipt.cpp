/*
 * Builds the customer receipt from a comanda snapshot and turns it into 40-column text lines or
 * printer bytes. of copies the header values and items, converting money to double. headLines
 * writes the heading, the item lines and the four totals; tailLines writes the attendant and the
 * two messages. bytes passes both parts and the optional Pix charge to receiptBytes, which places
 * the Pix between them, while lines simply joins the two parts.
 */
#include "service/customer_receipt.h"

#include "data/dataset.h"
#include "numbers/brazilian_number.h"
#include "service/comanda_snapshot.h"

#include <QLocale>
#include <cmath>

namespace velkora::service {

namespace {
// Both rules are 40 characters, the width of the receipt.
const QString kDoubleRule(40, QLatin1Char('='));
const QString kRule(40, QLatin1Char('-'));
// Nine spaces and "R$ " line the amounts up after the 18-character labels.
const QString kMoneyLead = QStringLiteral("         R$ ");

// The shortest text of up to 15 significant digits, decimal comma, no
// thousands points: 2, 36, 12,5.
QString general(double value) {
    QLocale plain = numbers::brazilian_number::locale();
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value, 'g', 15);
}
QString money(double value) {
    return numbers::brazilian_number::money(value);
}
} // namespace

CustomerReceipt CustomerReceipt::of(const ComandaSnapshot& comanda) {
    CustomerReceipt r;
    r.code = comanda.code;
    r.table = comanda.table;
    r.customer = comanda.customer;
    r.waiter = comanda.waiter;
    r.addition = comanda.addition.toDouble();
    r.discount = comanda.discount.toDouble();
    r.total = comanda.total.toDouble();
    // The item sum comes from the snapshot, not from adding up the converted items.
    r.itemSum = comanda.itemSum().toDouble();
    for (const ComandaSnapshot::Item& item : comanda.items)
        r.items << Item{item.quantity, item.name, item.unitPrice.toDouble(),
                        item.amount.toDouble()};
    return r;
}

CustomerReceipt CustomerReceipt::ofComanda(data::Dataset& orders, data::Dataset& items) {
    return of(ComandaSnapshot::ofCursors(orders, items));
}

QByteArray CustomerReceipt::bytes(printing::PrinterModel model,
                                  const printing::TextEncoder& encoder) const {
    return receiptBytes(headLines(), pix, tailLines(), model, encoder);
}

QString CustomerReceipt::fractionText(double quantity) {
    // The tolerance is 1e-9, so only a stored 0.33 prints "1/3". A true third, 0.3333…, differs
    // from it by about 0.0033 and prints as a plain quantity.
    const auto is = [quantity](double v) { return std::abs(quantity - v) < 1e-9; };
    if (is(0.5))
        return QStringLiteral("1/2");
    if (is(0.33))
        return QStringLiteral("1/3");
    if (is(0.25))
        return QStringLiteral("1/4");
    return {};
}

QStringList CustomerReceipt::itemLines(const QList<Item>& items) {
    QStringList out;
    for (const Item& item : items) {
        // For example, a unit price of 36 and a total of 72 give 20 spaces, then "R$ 36  R$ 72".
        const QString prices = QString(20, QLatin1Char(' ')) + QStringLiteral("R$ ") +
                               general(item.unitPrice) + QStringLiteral("  R$ ") +
                               general(item.total);
        const QString fraction = fractionText(item.quantity);
        // A fraction line is the fraction padded to 6 columns ("1/2   ") followed by the prices;
        // the product name is not printed on it.
        if (!fraction.isEmpty()) {
            out << fraction.leftJustified(6) + prices;
        } else {
            // Otherwise a quantity of 2 gives " 2  X  " and the name, with the prices on the next
            // line.
            out << QStringLiteral(" ") + general(item.quantity) + QStringLiteral("  X  ") +
                       item.name;
            out << prices;
        }
    }
    return out;
}

QStringList CustomerReceipt::lines() const {
    // No Pix lines appear here; only bytes puts them between the two parts.
    return headLines() + tailLines();
}

QStringList CustomerReceipt::headLines() const {
    QStringList out{kDoubleRule,
                    companyName,
                    kDoubleRule,
                    QStringLiteral("COMANDA...: ") + general(code) + QStringLiteral(" | ") +
                        printedAt.date().toString(QStringLiteral("dd/MM/yyyy")) +
                        QStringLiteral(" | ") +
                        printedAt.time().toString(QStringLiteral("HH:mm:ss")),
                    QStringLiteral("MESA Nr...: ") + table,
                    QStringLiteral("Cliente...: ") + customer,
                    kRule,
                    QStringLiteral("QTDE.   PRODUTO    VALOR UN  VALOR TOTAL"),
                    kRule};
    out << itemLines(items);
    // The items' sum comes first, then the addition and the discount, then the total to pay, each
    // after kMoneyLead.
    out << kRule << QStringLiteral("TOTAL............:") + kMoneyLead + money(itemSum)
        << QStringLiteral("ACRESCIMO........:") + kMoneyLead + money(addition)
        << QStringLiteral("DESCONTO.........:") + kMoneyLead + money(discount)
        << QStringLiteral("TOTAL A PAGAR....:") + kMoneyLead + money(total) << kRule;
    return out;
}

QStringList CustomerReceipt::tailLines() const {
    // Unset messages print as empty lines.
    return {QStringLiteral("ATENDENTE.: ") + waiter, kRule, message1, message2};
}

} // namespace velkora::service
