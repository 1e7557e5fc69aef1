/*
 * Describes the Movimento Financeiro report for the listing engine. listing gives the title, paper
 * and columns, and layout adds a summary band with a rule, a caption and the cash total. data
 * fills the rows and the single value that band reads. Field names link the three, so a column's
 * field, a row key and the summary field must match exactly, as with Comissao, which has no
 * accent.
 */
#include "cash/cash_report.h"

namespace velkora::cash::cash_report {

namespace {

// The index of the Total column in listing's column list. The summary lines its caption and figure
// up with that column.
constexpr int kTotalColumn = 2;

double reais(qint64 cents) {
    return double(cents) / 100;
}

} // namespace

reports::Listing listing() {
    using reports::ValueFormat;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        QStringLiteral("Movimento Financeiro"),
        reports::kLetterPaper,
        {{QStringLiteral("Data"), QStringLiteral("Data"), 0, ValueFormat::Date},
         {QStringLiteral("Nome"), QStringLiteral("Nome"), 22},
         {QStringLiteral("Total"), QStringLiteral("Total"), 100, ValueFormat::Money, right},
         {QStringLiteral("Entregador"), QStringLiteral("Entregador"), 128},
         {QStringLiteral("Comissão"), QStringLiteral("Comissao"), 170, ValueFormat::Money, right}}};
}

reports::ReportLayout layout(const QString& company, const QDateTime& printedAt) {
    const reports::Listing l = listing();
    reports::ReportLayout out = reports::listingLayout(l, company, printedAt);
    reports::ReportElement caption;
    caption.text = QStringLiteral("Valor (TOTAL) R$:");
    // The caption spans from the left edge to where the Total column starts, so it reads just left
    // of the total figure.
    caption.rect = QRectF(0, 1, l.columns.at(kTotalColumn).left, 5);
    caption.fontSize = 9;
    caption.bold = true;
    reports::ReportElement total;
    total.kind = reports::ElementKind::Field;
    total.field = QStringLiteral("TotalCaixa");
    total.format = reports::ValueFormat::Money;
    total.rect = reports::columnRect(l, kTotalColumn, 1, 5);
    total.alignment = Qt::AlignRight | Qt::AlignVCenter;
    total.fontSize = 9;
    total.bold = true;
    reports::ReportElement line;
    line.kind = reports::ElementKind::Rule;
    line.rect = QRectF(0, 0, reports::printableWidth(l), 1);
    // A height of 7 fits the one-unit rule at the top plus the caption and total placed one unit
    // down and five high.
    out.summary.height = 7;
    out.summary.elements = {line, caption, total};
    return out;
}

reports::ReportData data(const QList<ListedOrder>& orders, const CashTotals& totals) {
    reports::ReportData d;
    d.rows.reserve(orders.size());
    for (const ListedOrder& o : orders)
        d.rows.append({{QStringLiteral("Data"), o.date},
                       {QStringLiteral("Nome"), o.name},
                       {QStringLiteral("Total"), reais(o.totalCents)},
                       {QStringLiteral("Entregador"), o.employee},
                       {QStringLiteral("Comissao"), reais(o.commissionCents)}});
    d.values.insert(QStringLiteral("TotalCaixa"), reais(totals.totalCents));
    return d;
}

} // namespace velkora::cash::cash_report
