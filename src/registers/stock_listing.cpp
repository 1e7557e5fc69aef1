/*
 * Describes the product stock listing for the report module. It gives the column definitions, a
 * page layout built from them for one company and print time, and the rows, keyed by the same
 * field names.
 */
#include "registers/stock_listing.h"

namespace velkora::registers::stock_listing {

reports::Listing listing() {
    using reports::ValueFormat;
    // The second string of each column (Codigo, Produto, Venda, Estoque) must match the keys
    // data() writes for every row.
    return {QStringLiteral("Listagem de Produtos"),
            reports::kA4Paper,
            {{QStringLiteral("Código"), QStringLiteral("Codigo"), 0, ValueFormat::General},
             {QStringLiteral("Produto"), QStringLiteral("Produto"), 20},
             {QStringLiteral("Preço"), QStringLiteral("Venda"), 106, ValueFormat::Money},
             {QStringLiteral("Estoque"), QStringLiteral("Estoque"), 129, ValueFormat::General}}};
}

reports::ReportLayout layout(const QString& company, const QDateTime& printedAt) {
    return reports::listingLayout(listing(), company, printedAt);
}

reports::ReportData data(const QList<Product>& products) {
    reports::ReportData d;
    // One row is made per product, in the list's order; an empty list gives a report with no rows.
    for (const Product& p : products)
        d.rows.append({{QStringLiteral("Codigo"), p.code},
                       {QStringLiteral("Produto"), p.name},
                       {QStringLiteral("Venda"), p.price},
                       {QStringLiteral("Estoque"), p.stock}});
    return d;
}

} // namespace velkora::registers::stock_listing
