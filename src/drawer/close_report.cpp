/*
 * Turns a saved close into the report engine's layout and rows for the print preview or a PDF.
 * listing fixes the title and four columns, layout wraps them with the company and the print time,
 * and data builds one row per figure, keyed by the same names the columns use. exportPdf and
 * preview both build layout and data from the same close at Clock::now(), so the preview and the
 * PDF show the same rows.
 */
#include "drawer/close_report.h"

#include "base/clock.h"
#include "reports/listing_layout.h"
#include "reports/report_output.h"

namespace velkora::drawer::close_report {

namespace {

// Amounts are right-aligned and vertically centred in their cells.
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

reports::Listing listing(const CloseRecord& close, bool copy) {
    reports::Listing l;
    l.title = QStringLiteral("Fechamento de Caixa Nº %1").arg(close.number);
    if (copy)
        l.title += QStringLiteral(" - 2ª VIA");
    // The second string of each column is the key its values are read by; it must match the keys
    // row() writes, which is why it carries no accents.
    l.columns = {{QStringLiteral("Descrição"), QStringLiteral("Descricao"), 0},
                 {QStringLiteral("Esperado"), QStringLiteral("Esperado"), 100,
                  reports::ValueFormat::Text, kRight},
                 {QStringLiteral("Contado"), QStringLiteral("Contado"), 130,
                  reports::ValueFormat::Text, kRight},
                 {QStringLiteral("Diferença"), QStringLiteral("Diferenca"), 160,
                  reports::ValueFormat::Text, kRight}};
    return l;
}

// The defaults leave the three amount cells empty, so text-only rows such as the terminal line or
// the reason fill the description alone.
QVariantMap row(const QString& what, const QString& expected = {}, const QString& counted = {},
                const QString& difference = {}) {
    return {{QStringLiteral("Descricao"), what},
            {QStringLiteral("Esperado"), expected},
            {QStringLiteral("Contado"), counted},
            {QStringLiteral("Diferenca"), difference}};
}

QString when(const QDateTime& moment) {
    return moment.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

reports::ReportLayout layout(const CloseRecord& close, bool copy, const QString& company,
                             const QDateTime& printedAt) {
    // documentName is assigned after listingLayout returns, so this value is the one kept.
    reports::ReportLayout l = reports::listingLayout(listing(close, copy), company, printedAt);
    l.documentName = QStringLiteral("Fechamento de Caixa %1").arg(close.number);
    return l;
}

reports::ReportData data(const CloseRecord& close) {
    const ShiftFigures& f = close.figures;
    reports::ReportData d;
    QList<QVariantMap>& rows = d.rows;
    // The first two rows carry the session's terminal, operator and times as plain text, with no
    // amounts.
    rows << row(QStringLiteral("Terminal %1 - Operador %2")
                    .arg(f.session.terminal, f.session.operatorName))
         << row(QStringLiteral("Abertura %1 - Fechamento %2")
                    .arg(when(f.session.openedAt), when(close.closedAt)));
    // Unlike the receipt, each means shares one row with its expected, counted and difference
    // amounts.
    for (const MeansLine& l : f.means)
        rows << row(QStringLiteral("%1 (%2)").arg(l.means).arg(l.orders), l.expected.text(),
                    l.counted.text(), l.difference().text());
    // Single figures use only the Esperado column; Pedidos holds a count, not an amount.
    rows << row(QStringLiteral("Fundo de troco"), f.session.fund.text())
         << row(QStringLiteral("Recebido em dinheiro"), f.cashReceived.text())
         << row(QStringLiteral("Troco dado"), f.changeGiven.text())
         << row(QStringLiteral("Sangrias"), f.withdrawals.text())
         << row(QStringLiteral("Suprimentos"), f.deposits.text())
         << row(QStringLiteral("Pedidos"), QString::number(f.orders))
         << row(QStringLiteral("Total vendido"), f.sales.text())
         << row(QStringLiteral("Ticket médio"), f.averageTicket().text())
         << row(QStringLiteral("Descontos"), f.discounts.text())
         << row(QStringLiteral("Acréscimos"), f.additions.text());
    // A kind of "GARCOM" reads "garçom"; every other kind is labelled "entregador".
    for (const CommissionLine& c : f.commissions)
        rows << row(QStringLiteral("Comissão %1 %2 (%3)")
                        .arg(c.kind == QLatin1String("GARCOM") ? QStringLiteral("garçom")
                                                               : QStringLiteral("entregador"),
                             c.person)
                        .arg(c.orders),
                    c.amount.text());
    for (const DelivererLine& e : f.deliverers)
        rows << row(QStringLiteral("Entregador %1 (%2) - troco %3, taxas %4")
                        .arg(e.deliverer)
                        .arg(e.deliveries)
                        .arg(e.change.text(), e.fees.text()),
                    e.expectedBack.text(), e.returned.text(), e.difference().text());
    // The multi-argument arg fills %3, %4 and %5 with item, user and reason in one pass; an empty
    // item leaves its place blank.
    for (const Cancellation& c : f.cancellations)
        rows << row(QStringLiteral("Cancelado %1 pedido %2 %3 por %4: %5")
                        .arg(when(c.at))
                        .arg(c.order, 0, 'f', 0)
                        .arg(c.item, c.user, c.reason),
                    c.amount.text());
    // Only a close saved with a reason gets this row.
    if (!close.reason.isEmpty())
        rows << row(QStringLiteral("Motivo da diferença: ") + close.reason);
    rows << row(QStringLiteral("Usuário: ") + close.user);
    return d;
}

std::optional<QString> exportPdf(const CloseRecord& close, bool copy, const QString& company,
                                 const QString& path) {
    // The print time is taken at export, not at saving, so a reprint shows the moment it was
    // printed.
    return reports::exportPdf(layout(close, copy, company, Clock::now()), data(close), path);
}

void preview(QWidget* parent, const CloseRecord& close, bool copy, const QString& company) {
    reports::showPreview(parent, layout(close, copy, company, Clock::now()), data(close));
}

} // namespace velkora::drawer::close_report
