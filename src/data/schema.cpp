/*
 * Describes, once for the whole program, every table the data layer knows: its name, SQL name,
 * fields with kind and width, primary key, and two lists of indexes. build() assembles the list
 * with short helpers for text, numeric and other fields and for indexes; Schema::tables() builds
 * it on first use and keeps it, and find() or table() look a table up by either name, ignoring
 * case, blanks and a trailing ".db". TableDef::field() and index() look up within one table,
 * ignoring case.
 */
#include "data/schema.h"

#include "data/data_error.h"

namespace velkora::data {

namespace {

using K = FieldKind;

// A text field with its width in characters.
FieldDef text(const char* name, int width) {
    return {QString::fromLatin1(name), K::Text, width};
}
// A numeric field, stored as Float and given no width.
FieldDef num(const char* name) {
    return {QString::fromLatin1(name), K::Float};
}
// A field of any other kind, with no width.
FieldDef of(const char* name, FieldKind kind) {
    return {QString::fromLatin1(name), kind};
}
// A named index over the listed fields, in order; false marks it as not primary, while
// primaryIndex() alone builds one with true.
IndexDef idx(const char* name, std::initializer_list<const char*> fields) {
    IndexDef def{QString::fromLatin1(name), {}, false};
    for (const char* f : fields)
        def.fields.append(QString::fromLatin1(f));
    return def;
}

QList<TableDef> build() {
    QList<TableDef> t;

    // pedidos: primary key Codigo, MesaKey in the index list searched by index(), and three x_
    // indexes in the last list, described by the comment above as serving the open-comanda and
    // open-delivery views and the daily cash.
    t.append({QStringLiteral("pedidos"),
              QStringLiteral("pedidos"),
              {num("Codigo"),
               text("Mesa", 3),
               num("CodCli"),
               text("Nome", 50),
               text("Endereco", 50),
               text("Referencia", 50),
               text("Bairro", 30),
               text("Cidade", 30),
               text("Telefone", 16),
               text("Celular", 16),
               of("Data", K::Date),
               of("Hora", K::Time),
               num("Total"),
               num("Pago"),
               num("Troco"),
               text("Entregador", 30),
               text("Tipo", 10),
               text("Fechado", 3),
               num("Comissao"),
               text("Obs1", 50),
               text("Obs2", 50),
               text("Obs", 50),
               num("Desconto"),
               num("Acrescimo"),
               text("ForPagamento", 50)},
              {QStringLiteral("Codigo")},
              {idx("MesaKey", {"Mesa"})},
              // The open-comanda and open-delivery views, and the daily cash.
              {idx("x_pedidos_aberto", {"Fechado", "Tipo", "Mesa"}),
               idx("x_pedidos_fechado_data", {"Fechado", "Data"}),
               idx("x_pedidos_telefone", {"Telefone"})}});

    // prodpedidos has an empty primary key, so primaryIndex() gives it no fields; Codigo is
    // reached through CodigoKey.
    t.append({QStringLiteral("prodpedidos"),
              QStringLiteral("prodpedidos"),
              {num("Codigo"), num("CodCliente"), num("CodProduto"), text("NomeProduto", 50),
               num("Valor"), num("Quantidade"), num("ValorTotal"), of("Data", K::Date),
               of("Hora", K::Time), num("Grupo"), text("Imprime", 3)},
              {},
              {idx("CodigoKey", {"Codigo"})},
              {}});

    // Of these fields, only ControlaEstoque and ProdutoComposto are booleans; the rest are text or
    // numeric.
    t.append({QStringLiteral("produtos"),
              QStringLiteral("produtos"),
              {num("Codigo"), text("CodigoEAN", 13), text("Produto", 50), num("Grupo"),
               num("Custo"), num("Margem"), num("Venda"), num("Estoque"), num("Fornecedor"),
               of("ControlaEstoque", K::Boolean), of("ProdutoComposto", K::Boolean)},
              {QStringLiteral("Codigo")},
              {idx("ProdutoKey", {"Produto"})},
              {idx("x_produtos_grupo", {"Grupo"}), idx("x_produtos_fornecedor", {"Fornecedor"})}});

    // prodcompostos is the only table here whose code is AutoInc instead of a number the program
    // assigns.
    t.append(
        {QStringLiteral("prodcompostos"),
         QStringLiteral("prodcompostos"),
         {of("Codigo", K::AutoInc), num("CodPrincipal"), text("Produto", 50), num("Quantidade")},
         {QStringLiteral("Codigo")},
         {idx("CodPrincipalKey", {"CodPrincipal"})},
         {}});

    t.append({QStringLiteral("grupos"),
              QStringLiteral("grupos"),
              {num("Codigo"), text("Grupo", 30)},
              {QStringLiteral("Codigo")},
              {idx("GrupoKey", {"Grupo"})},
              {}});

    // clientes keeps its code as SmallInt, not Float as most codes are.
    t.append({QStringLiteral("clientes"),
              QStringLiteral("clientes"),
              {of("Codigo", K::SmallInt), text("Nome", 50), text("Fone", 16), text("CPF", 18),
               text("RG", 18), of("DataCadastro", K::Date), of("DataNascimento", K::Date),
               text("Endereco", 50), text("Referencia", 50), text("Bairro", 30), text("Cidade", 30),
               text("UF", 2), text("DDD", 5), text("Celular", 16), text("Cep", 9),
               of("UltimaCompra", K::Date), num("TaxaEntrega")},
              {QStringLiteral("Codigo")},
              {idx("FoneKey", {"Fone"}), idx("NomeKey", {"Nome"})},
              {}});

    t.append({QStringLiteral("fornecedores"),
              QStringLiteral("fornecedores"),
              {num("Codigo"), text("CNPJ", 18), text("IE", 18), text("RazaoSocial", 50),
               of("DataCadastro", K::Date), text("Endereco", 50), text("Bairro", 30),
               text("Cidade", 30), text("UF", 2), text("DDD", 5), text("Fone", 16), text("Fax", 16),
               text("Cep", 10), text("Email", 50), of("Obs", K::Memo), text("Contato", 50)},
              {QStringLiteral("Codigo")},
              {idx("RazaoSocialKey", {"RazaoSocial"})},
              {}});

    // Upper-case field names; field() ignores case, so "codigo" still finds CODIGO.
    t.append({QStringLiteral("funcionarios"),
              QStringLiteral("funcionarios"),
              {num("CODIGO"), text("APELIDO", 20), text("NOME", 50), text("RG", 14),
               text("CPF", 14), text("CTPS", 20), text("ENDERECO", 50), text("BAIRRO", 30),
               text("CIDADE", 30), text("TELEFONE", 20), text("CELULAR", 20), text("CARGO", 20),
               num("SALARIO"), of("ADMISSAO", K::Date), num("COMISSAO"), of("NASCIMENTO", K::Date)},
              {QStringLiteral("CODIGO")},
              {idx("ApelidoKey", {"APELIDO"})},
              {}});

    // SENHA holds a salted one-way hash, wider than the 15 typed characters.
    t.append(
        {QStringLiteral("usuarios"),
         QStringLiteral("usuarios"),
         {of("ID", K::Integer), text("STATUS", 1), of("DT_INC", K::Date), of("DT_ALT", K::Date),
          text("NOME", 30), text("LOGIN", 15), text("SENHA", 128), text("ADMIN", 1)},
         {},
         {},
         {idx("x_usuarios_login", {"LOGIN"})}});

    // Pizza flavours being assembled; one private table per connection so two
    // terminals on a shared database never see each other's flavours.
    TableDef temp{QStringLiteral("temp"),
                  QStringLiteral("sabores_temp"),
                  {num("CodProduto"), text("NomeProduto", 50), text("Quantidade", 4), num("Valor")},
                  {},
                  {},
                  {}};
    // perConnection is set apart from the brace list, which leaves it at its default. The name
    // "temp" and the SQL name "sabores_temp" differ, and find() accepts either.
    temp.perConnection = true;
    t.append(temp);

    // Update is the only field here given a fourth value, "update_"; its name itself is an SQL
    // keyword.
    t.append({QStringLiteral("tbportaimpressora"),
              QStringLiteral("tbportaimpressora"),
              {text("Porta", 255), text("Imprimir", 1), num("Auto"),
               FieldDef{QStringLiteral("Update"), K::Text, 20, QStringLiteral("update_")},
               text("Daruma", 1)},
              {},
              {},
              {}});
    return t;
}

} // namespace

// A linear scan, case ignored; the first match wins and null means no such field.
const FieldDef* TableDef::field(const QString& fieldName) const {
    for (const FieldDef& f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Searches only the indexes list, not the primary key or the last list of indexes; null when none
// matches.
const IndexDef* TableDef::index(const QString& indexName) const {
    for (const IndexDef& i : indexes)
        if (i.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

// The primary key as an unnamed index marked primary; empty fields for a table declared without
// one.
IndexDef TableDef::primaryIndex() const {
    return {QString(), primaryKey, true};
}

// build() runs on the first call only; C++ initializes the local static once even across threads,
// and the returned references stay valid for the life of the program.
const QList<TableDef>& Schema::tables() {
    static const QList<TableDef> all = build();
    return all;
}

const TableDef* Schema::find(const QString& tableName) {
    // Normalizes the name, so " Pedidos.DB" becomes "pedidos"; this matches because every name and
    // SQL name in build() is lower-case.
    QString name = tableName.trimmed().toLower();
    if (name.endsWith(QLatin1String(".db")))
        name.chop(3);
    for (const TableDef& t : tables())
        if (t.name == name || t.sqlName == name)
            return &t;
    return nullptr;
}

const TableDef& Schema::table(const QString& tableName) {
    if (const TableDef* t = find(tableName))
        return *t;
    // An unknown name throws DataError quoting the name as given, untrimmed.
    throw DataError(QStringLiteral("Tabela desconhecida: %1").arg(tableName));
}

} // namespace velkora::data
