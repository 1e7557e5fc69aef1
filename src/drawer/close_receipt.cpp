/*
 * Builds the 40-column text of a drawer close and of a withdrawal or addition slip, then hands
 * those lines to printing::ReceiptText to get the printer's bytes. lines and movementLines produce
 * plain strings through small helpers that pad, cut or align each line to kWidth; bytes and
 * movementBytes only pass those lists through encoded. Sections with no rows (commissions,
 * deliverers, cancellations) are left out together with their headings, and the reason line
 * appears only when the close has one.
 */
#include "drawer/close_receipt.h"

#include "printing/receipt_text.h"

namespace velkora::drawer::close_receipt {

namespace {

// Every helper lays its line out against this width, and kDoubleRule and kRule are built from it,
// so changing it reshapes the whole receipt.
constexpr int kWidth = 40;
const QString kDoubleRule(kWidth, QLatin1Char('='));
const QString kRule(kWidth, QLatin1Char('-'));

// Cuts text at 40 characters without padding; used for fields of any length, such as the company
// name, the operator or a reason.
QString fit(const QString& text) {
    return text.left(kWidth);
}

QString when(const QDateTime& moment) {
    return moment.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// "Label.......:     123,45": the label filled with dots, the value at the right.
QString figure(const QString& label, const QString& value) {
    // The label plus one dot is padded with dots to 26 characters, or cut there, and ": " follows,
    // so lead is always 28 wide and the value gets the last 12 columns, cut if longer. For
    // "Sangrias" the line is "Sangrias." dotted out to column 26, then ": ", then the amount
    // right-aligned.
    const QString lead =
        QString(label + QLatin1Char('.')).leftJustified(26, QLatin1Char('.'), true) +
        QStringLiteral(": ");
    return lead + value.rightJustified(kWidth - lead.size(), QLatin1Char(' '), true);
}

// A name at the left and an amount at the right of one line.
QString nameAndAmount(const QString& name, const QString& amount) {
    // room leaves one space before the amount. For amount "123,45" (6 characters) room is 33: the
    // name is cut or padded to 33, then a space and the amount make exactly 40.
    const int room = kWidth - amount.size() - 1;
    return name.left(room).leftJustified(room) + QLatin1Char(' ') + amount;
}

// Three amounts in columns of 12 under a 4-column indent.
QString threeColumns(const QString& a, const QString& b, const QString& c) {
    // 4 + 3 × 12 = 40 columns. The headings ESPERADO, CONTADO and DIFERENÇA go through the same
    // call, so they sit over their amounts.
    return QStringLiteral("    ") + a.rightJustified(12) + b.rightJustified(12) +
           c.rightJustified(12);
}

void section(QStringList& out, const QString& title) {
    out << kRule << title;
}

QByteArray encoded(const QStringList& lines, printing::PrinterModel model,
                   const printing::TextEncoder& encoder) {
    // end(model) is called after all lines and before bytes(), so the buffer is taken once the
    // text is finished.
    printing::ReceiptText text(encoder);
    for (const QString& line : lines)
        text.line(line);
    text.end(model);
    return text.bytes();
}

} // namespace

QStringList lines(const CloseRecord& close, const QString& company, bool copy) {
    const ShiftFigures& f = close.figures;
    // The close number has its own heading line; the copy mark follows it only on a reprint.
    QStringList out{kDoubleRule, fit(company), kDoubleRule,
                    QStringLiteral("FECHAMENTO DE CAIXA Nº %1").arg(close.number)};
    if (copy)
        out << QStringLiteral("*** 2ª VIA ***");
    out << fit(QStringLiteral("Terminal..: ") + f.session.terminal)
        << fit(QStringLiteral("Operador..: ") + f.session.operatorName)
        << QStringLiteral("Abertura..: ") + when(f.session.openedAt)
        << QStringLiteral("Fechamento: ") + when(close.closedAt);

    section(out, threeColumns(QStringLiteral("ESPERADO"), QStringLiteral("CONTADO"),
                              QStringLiteral("DIFERENÇA")));
    // Each means takes two lines: its name with the count of orders, then its three amounts under
    // the column heading above.
    for (const MeansLine& l : f.means)
        out << fit(QStringLiteral("%1 (%2)").arg(l.means).arg(l.orders))
            << threeColumns(l.expected.text(), l.counted.text(), l.difference().text());

    out << kRule << figure(QStringLiteral("Fundo de troco"), f.session.fund.text())
        << figure(QStringLiteral("Recebido em dinheiro"), f.cashReceived.text())
        << figure(QStringLiteral("Troco dado"), f.changeGiven.text())
        << figure(QStringLiteral("Sangrias"), f.withdrawals.text())
        << figure(QStringLiteral("Suprimentos"), f.deposits.text())
        << figure(QStringLiteral("Pedidos"), QString::number(f.orders))
        << figure(QStringLiteral("Total vendido"), f.sales.text())
        << figure(QStringLiteral("Ticket médio"), f.averageTicket().text())
        << figure(QStringLiteral("Descontos"), f.discounts.text())
        << figure(QStringLiteral("Acréscimos"), f.additions.text());

    if (!f.commissions.isEmpty()) {
        section(out, QStringLiteral("COMISSÕES"));
        for (const CommissionLine& c : f.commissions)
            out << nameAndAmount(
                QStringLiteral("%1 %2 (%3)")
                    .arg(c.kind == QLatin1String("GARCOM") ? QStringLiteral("GARÇOM") : c.kind,
                         c.person)
                    .arg(c.orders),
                c.amount.text());
    }
    if (!f.deliverers.isEmpty()) {
        section(out, QStringLiteral("ACERTO DE ENTREGADORES"));
        out << threeColumns(QStringLiteral("ESPERADO"), QStringLiteral("DEVOLVIDO"),
                            QStringLiteral("DIFERENÇA"));
        // Each deliverer also takes two lines: name, deliveries, change and fees, then expected
        // back, returned and difference.
        for (const DelivererLine& d : f.deliverers)
            out << fit(QStringLiteral("%1 (%2) troco %3 taxas %4")
                           .arg(d.deliverer)
                           .arg(d.deliveries)
                           .arg(d.change.text(), d.fees.text()))
                << threeColumns(d.expectedBack.text(), d.returned.text(), d.difference().text());
    }
    if (!f.cancellations.isEmpty()) {
        section(out, QStringLiteral("CANCELAMENTOS"));
        for (const Cancellation& c : f.cancellations) {
            // arg(c.order, 0, 'f', 0) prints the order code with no decimals.
            out << nameAndAmount(QStringLiteral("%1 Ped. %2 %3")
                                     .arg(c.at.toString(QStringLiteral("dd/MM HH:mm")))
                                     .arg(c.order, 0, 'f', 0)
                                     .arg(c.user),
                                 c.amount.text());
            // The reason alone when no item is named, otherwise "item - reason", indented two
            // spaces under the cancellation line.
            const QString what =
                c.item.isEmpty() ? c.reason : c.item + QStringLiteral(" - ") + c.reason;
            out << fit(QStringLiteral("  ") + what);
        }
    }
    // The closing rule is printed whether or not any of the optional sections above appeared.
    out << kRule;
    if (!close.reason.isEmpty())
        out << fit(QStringLiteral("Motivo: ") + close.reason);
    out << fit(QStringLiteral("Usuário: ") + close.user);
    return out;
}

QByteArray bytes(const CloseRecord& close, const QString& company, bool copy,
                 printing::PrinterModel model, const printing::TextEncoder& encoder) {
    return encoded(lines(close, company, copy), model, encoder);
}

QStringList movementLines(const DrawerMovement& movement, const QString& terminal,
                          const QString& company) {
    // The two empty strings leave blank space above the underscore line for a handwritten
    // signature; only this slip prefixes the amount with "R$ ".
    return {kDoubleRule,
            fit(company),
            kDoubleRule,
            DrawerMovement::kindText(movement.kind),
            fit(QStringLiteral("Terminal..: ") + terminal),
            QStringLiteral("Data/Hora.: ") + when(movement.at),
            QStringLiteral("Valor.....: R$ ") + movement.amount.text(),
            fit(QStringLiteral("Motivo....: ") + movement.reason),
            fit(QStringLiteral("Usuário...: ") + movement.user),
            QString(),
            QString(),
            QString(kWidth, QLatin1Char('_')),
            QStringLiteral("Assinatura")};
}

QByteArray movementBytes(const DrawerMovement& movement, const QString& terminal,
                         const QString& company, printing::PrinterModel model,
                         const printing::TextEncoder& encoder) {
    return encoded(movementLines(movement, terminal, company), model, encoder);
}

} // namespace velkora::drawer::close_receipt
