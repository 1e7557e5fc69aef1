/*
 * Builds the counter bill for the counter printer device from a comanda snapshot. of copies the
 * code, table, items, sums and waiter from the customer receipt of the same snapshot. lines then
 * lays out the shop heading, the items, the four total lines, an optional Pix block and the
 * waiter. write hands those lines to the shared device printout writer with the spacing.
 */
#include "service/counter_bill.h"

#include "service/comanda_snapshot.h"
#include "service/device_printout.h"
#include "service/kitchen_ticket.h"

namespace velkora::service {

using device_printout::currency;
using device_printout::kLineWidth;
using device_printout::Line;
using device_printout::padded;
using device_printout::paddedAndCut;
using device_printout::rule;

namespace {
// A total line: its label in condensed print, cut to 31 characters and
// padded to 36, then the value in normal print, wider.
Line totalLine(const QString& label, double value) {
    // For example, "DESCONTO R$....:" (16 characters) is padded with spaces to 36, then the
    // currency text follows in normal print.
    return Line()
        .control(device_printout::kCondensedOn)
        .append(padded(label.left(31), 36))
        .control(device_printout::kCondensedOff)
        .append(currency(value));
}
} // namespace

// pix and printedAt are not set here, so the bill starts with no Pix block and an unset time until
// the caller fills them.
CounterBill CounterBill::of(const ComandaSnapshot& comanda, const ShopDetails& shop) {
    const CustomerReceipt receipt = CustomerReceipt::of(comanda);
    CounterBill bill;
    bill.shop = shop;
    bill.code = receipt.code;
    bill.table = receipt.table;
    bill.items = receipt.items;
    bill.itemSum = receipt.itemSum;
    bill.discount = receipt.discount;
    bill.addition = receipt.addition;
    bill.total = receipt.total;
    bill.waiter = receipt.waiter;
    return bill;
}

QList<Line> CounterBill::lines() const {
    // Each heading line is padded to kLineWidth, and the address and city lines join their parts
    // with " - ".
    QList<Line> out{padded(shop.companyName, kLineWidth),
                    padded(shop.address + QStringLiteral(" - ") + shop.district, kLineWidth),
                    padded(shop.city + QStringLiteral(" - Fone: ") + shop.telephone, kLineWidth),
                    rule()};
    out << device_printout::comandaLines(code, table, printedAt)
        << QStringLiteral("QTDE. PRODUTO                    VALOR UN  VALOR TOTAL") << rule();
    for (const Item& item : items)
        out << QString(KitchenTicket::quantityColumn(item.quantity) + paddedAndCut(item.name, 28) +
                       padded(currency(item.unitPrice), 12) + currency(item.total));
    out << QString() << rule() << totalLine(QStringLiteral("SUB-TOTAL R$...:"), itemSum)
        << totalLine(QStringLiteral("DESCONTO R$....:"), discount)
        << totalLine(QStringLiteral("ACRESCIMO R$...:"), addition)
        << totalLine(QStringLiteral("VALOR TOTAL R$.:"), total)
        << Line().control(device_printout::kCondensedOn).append(rule());
    // The Pix text lines come first, then its code as a raw command for PrinterModel::Other, then
    // a rule.
    if (pix) {
        for (const QString& line : pix->lines())
            out << line;
        out << Line().command(pix->codeBytes(printing::PrinterModel::Other)) << rule();
    }
    out << QString(QStringLiteral("GARCOM: ") + waiter) << rule()
        << QStringLiteral("AGRADECEMOS A PREFERENCIA !");
    return out;
}

void CounterBill::write(printing::DeviceOutput& device, const QString& spacing) const {
    device_printout::write(device, lines(), spacing);
}

} // namespace velkora::service
