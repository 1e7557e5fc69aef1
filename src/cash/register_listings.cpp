/*
 * Describes the five register listings, each as a title, a paper size and columns (listingOf), and
 * reads their rows from the schema's tables (listingData). Rows are fetched in primary-key order.
 * For customers, suppliers and groups, they are then stably re-sorted by the Portuguese collation
 * key of a name field. previewListing joins the layout and the data and sends any read error to
 * the user.
 */
#include "cash/register_listings.h"

#include "base/clock.h"
#include "data/data_error.h"
#include "data/database.h"
#include "data/dialect.h"
#include "data/schema.h"
#include "registers/portuguese_order.h"
#include "reports/report_output.h"
#include "ui/prompt.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <vector>

namespace velkora::cash {

namespace {

using reports::ValueFormat;

// Pairs the schema table to read with the optional field that decides the final row order.
struct Source {
    const char* table;
    // The field whose Portuguese order the rows take; null for the primary key's.
    const char* nameField;
};

Source sourceOf(RegisterListing which) {
    switch (which) {
    case RegisterListing::Customers:
        return {"clientes", "Nome"};
    case RegisterListing::Suppliers:
        return {"fornecedores", "RazaoSocial"};
    case RegisterListing::Employees:
        return {"funcionarios", nullptr};
    case RegisterListing::Groups:
        return {"grupos", "Grupo"};
    case RegisterListing::Products:
        return {"produtos", nullptr};
    }
    // Reached only by a value outside the enum. It falls back to the products source, just as
    // listingOf returns an empty Listing in that case.
    return {"produtos", nullptr};
}

} // namespace

reports::Listing listingOf(RegisterListing which) {
    // Converts from UTF-8, so accented captions such as "Últ. Pedido" and "Preço" keep their
    // characters.
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    switch (which) {
    case RegisterListing::Customers:
        return {s("Listagem de Clientes"),
                reports::kA4Paper,
                {{s("Nome"), s("Nome"), 0},
                 {s("Fone"), s("Fone"), 94},
                 {s("Bairro"), s("Bairro"), 121},
                 {s("Últ. Pedido"), s("UltimaCompra"), 152, ValueFormat::Date}}};
    case RegisterListing::Suppliers:
        return {s("Listagem de Fornecedores"),
                reports::kA4Paper,
                {{s("Nome"), s("RazaoSocial"), 0},
                 {s("Fone"), s("Fone"), 94},
                 {s("Cidade"), s("Cidade"), 121},
                 {s("CNPJ"), s("CNPJ"), 152}}};
    case RegisterListing::Employees:
        return {s("Listagem de Funcionários"),
                reports::kLetterPaper,
                {{s("Nome"), s("NOME"), 0},
                 {s("Nascimento"), s("NASCIMENTO"), 94, ValueFormat::Date},
                 {s("Fone"), s("TELEFONE"), 121},
                 {s("Cargo"), s("CARGO"), 152}}};
    case RegisterListing::Groups:
        return {
            s("Listagem de Grupos"),
            reports::kLetterPaper,
            {{s("Código"), s("Codigo"), 0, ValueFormat::General}, {s("Grupo"), s("Grupo"), 26}}};
    case RegisterListing::Products:
        return {s("Listagem de Produtos"),
                reports::kLetterPaper,
                {{s("Código"), s("Codigo"), 0, ValueFormat::General},
                 {s("Produto"), s("Produto"), 20},
                 {s("Preço"), s("Venda"), 106, ValueFormat::Money}}};
    }
    return {};
}

// Every listing column must name a field of the source table, since each one is looked up in the
// schema and its column name is used in the SELECT.
reports::ReportData listingData(RegisterListing which, data::Database& db) {
    const Source source = sourceOf(which);
    const data::TableDef& table = data::Schema::table(QLatin1String(source.table));
    QList<const data::FieldDef*> fields;
    QStringList columns;
    for (const reports::ListingColumn& c : listingOf(which).columns) {
        fields.append(table.field(c.field));
        columns.append(fields.last()->column());
    }
    QStringList order;
    // The primary-key terms come first and the row-id column last, so rows with equal keys still
    // come out in a fixed order.
    for (const QString& key : table.primaryKey)
        order.append(db.dialect().orderTerm(table.field(key)->column(), false));
    order.append(QLatin1String(data::Schema::rowIdColumn));

    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                    .arg(columns.join(QStringLiteral(", ")), table.sqlName,
                         order.join(QStringLiteral(", ")))))
        throw data::DataError(QStringLiteral("Não foi possível ler a tabela %1.").arg(table.name),
                              q.lastError().text());
    reports::ReportData out;
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < fields.size(); ++i)
            row.insert(fields.at(i)->name, db.dialect().fromDb(*fields.at(i), q.value(i)));
        out.rows.append(row);
    }
    if (source.nameField) {
        const QString name = table.field(QLatin1String(source.nameField))->name;
        // Each sort key is paired with the row's original index, so the rows can be gathered in
        // the new order once the keys are sorted.
        std::vector<std::pair<QCollatorSortKey, qsizetype>> keyed;
        keyed.reserve(size_t(out.rows.size()));
        for (qsizetype i = 0; i < out.rows.size(); ++i)
            keyed.emplace_back(
                registers::portuguese_order::sortKey(out.rows.at(i).value(name).toString()), i);
        // The sort is stable, so rows whose names compare equal keep their primary-key order. For
        // example, two customers with the same name stay in code order.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
        QList<QVariantMap> sorted;
        sorted.reserve(out.rows.size());
        for (const auto& k : keyed)
            sorted.append(out.rows.at(k.second));
        out.rows = std::move(sorted);
    }
    return out;
}

void previewListing(QWidget* parent, RegisterListing which, data::Database& db,
                    const QString& company) {
    // The layout is built outside the try block, because only reading the data raises DataError;
    // the listing title then labels the error prompt.
    const reports::Listing listing = listingOf(which);
    try {
        reports::showPreview(parent, reports::listingLayout(listing, company, Clock::now()),
                             listingData(which, db));
    } catch (const data::DataError& e) {
        ui::Prompt::error(parent, listing.title, e.message(), e.detail());
    }
}

} // namespace velkora::cash
