/*
 * Runs FilterExpression's parsers over table-driven Qt test rows: parse for filter texts,
 * parseCondition for single condition lines, parseConditions for a list of lines, and compare for
 * a single comparison. Each data row names a schema table, the input text, and either the expected
 * SQL with its bound values or a piece of the DataError message. The shared check helper fetches a
 * row, looks up the table's TableDef, and either expects a throw or renders the expression for
 * SQLite and compares it. Separate tests cover how a prefix's range is built on each engine and
 * how two rendered fragments are joined with andWith.
 */
#include "data/data_error.h"
#include "data/dialect.h"
#include "data/filter_expression.h"
#include "data/schema.h"

#include <QDate>
#include <QTime>
#include <QtTest>

using namespace velkora::data;

// Filter texts and condition lines turned into SQL: the expected text and
// bound values, or the refusal.
class TestFilterExpression : public QObject {
    Q_OBJECT

    static const Dialect& sqlite() {
        // Built once, on the first call, and shared by every case. Every case renders for SQLite
        // except prefixOnEachEngine, which builds its own dialect.
        static const Dialect dialect(Dialect::Engine::Sqlite);
        return dialect;
    }

    // Keeps only the raw values, in bind order, so rows can state them as a plain QVariantList.
    // The field each value is bound to is checked in conditionsAndFilterCombine.
    static QVariantList valuesOf(const SqlFragment& f) {
        QVariantList out;
        for (const SqlValue& v : f.values)
            out.append(v.value);
        return out;
    }

    // The empty error column is what marks a row as a success case for check.
    static void addCase(const char* name, const QString& table, const QString& text,
                        const QString& sql, const QVariantList& values) {
        QTest::newRow(name) << table << text << sql << values << QString();
    }
    // The sql and values columns stay empty because check returns before reading them.
    static void addError(const char* name, const QString& table, const QString& text,
                         const QString& error) {
        QTest::newRow(name) << table << text << QString() << QVariantList() << error;
    }

    // The column types and their order must match the order in which addCase and addError stream
    // values into each row.
    static void columns() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("error");
    }

    // Takes the parser as a function, so filter and conditionLine share one checking path. It may
    // only be called from a test whose _data function called columns(), because QFETCH reads those
    // five columns.
    static void
    check(const std::function<FilterExpression(const QString&, const TableDef&)>& parse) {
        QFETCH(QString, table);
        QFETCH(QString, text);
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, error);
        const TableDef& def = Schema::table(table);
        // An error row passes when the parser throws a DataError whose message contains the
        // expected text. An exact match is not required.
        if (!error.isEmpty()) {
            try {
                parse(text, def);
                QFAIL("accepted");
            } catch (const DataError& e) {
                QVERIFY2(e.message().contains(error), qPrintable(e.message()));
            }
            return;
        }
        // Only success rows reach this point, and they are always rendered for SQLite.
        const SqlFragment f = parse(text, def).toSql(sqlite());
        QCOMPARE(f.sql, sql);
        QCOMPARE(valuesOf(f), values);
    }

private slots:
    void filter_data() {
        columns();
        const QString p = QStringLiteral("pedidos.db");
        const QString s = QStringLiteral("Produtos.DB");
        // This is the generic message. It is used where the case expects no more specific hint.
        const QString bad = QStringLiteral("Filtro inválido");
        addCase("open comandas", p, "FECHADO='NAO' and TIPO='BALCAO'",
                "(\"fechado\" = ? AND \"tipo\" = ?)", {"NAO", "BALCAO"});
        // Blank text gives empty SQL and no values.
        addCase("empty", p, "   ", "", {});
        addCase("names in any case", p, "fEcHaDo = 'NAO' AND tipo='PEDIDO' Or Mesa='001'",
                "((\"fechado\" = ? AND \"tipo\" = ?) OR \"mesa\" = ?)", {"NAO", "PEDIDO", "001"});
        // A doubled single quote inside a quoted text becomes one quote in the bound value.
        addCase("doubled quote", p, "Nome='D''AVILA'", "\"nome\" = ?", {"D'AVILA"});
        addCase("double-quoted text", p, "Nome = \"O'BRIEN\"", "\"nome\" = ?", {"O'BRIEN"});
        // A prefix is the index range from the text to the next text of its length.
        addCase("prefix", p, "Nome='D''AVILA*' and FECHADO='NAO' and TIPO='BALCAO'",
                "((\"nome\" >= ? AND \"nome\" < ?) AND \"fechado\" = ? AND \"tipo\" = ?)",
                {"D'AVILA", "D'AVILB", "NAO", "BALCAO"});
        // % and _ stay plain characters because the prefix is a range, not LIKE. The upper bound
        // raises the last character: '_' (U+005F) becomes '`' (U+0060).
        addCase("prefix with like characters", p, "Nome='50%_*'",
                "(\"nome\" >= ? AND \"nome\" < ?)", {"50%_", "50%`"});
        // Ã (U+00C3) becomes Ä (U+00C4) as the end of the range.
        addCase("prefix ending in an accent", p, "Nome='JOÃ*'", "(\"nome\" >= ? AND \"nome\" < ?)",
                {"JOÃ", "JOÄ"});
        // A bare star matches every row, so it renders as the constant condition 1 = 1.
        addCase("empty prefix is every row", p, "Nome='*'", "1 = 1", {});
        // The negated prefix is everything outside the range, plus NULL.
        addCase("not prefix keeps empty names", p, "Nome<>'AB*'",
                "(\"nome\" < ? OR \"nome\" >= ? OR \"nome\" IS NULL)", {"AB", "AC"});
        // A star counts as a prefix marker only at the end of the text.
        addCase("star inside is literal", p, "Nome='A*B'", "\"nome\" = ?", {"A*B"});
        addCase("float", p, "Total >= 10.5", "\"total\" >= ?", {10.5});
        // Numeric literals are bound as doubles, so -2 becomes -2.0.
        addCase("negative", p, "Troco < -2", "\"troco\" < ?", {-2.0});
        addCase("code", p, "Codigo = 12", "\"codigo\" = ?", {12.0});
        addCase("number as text", p, "Codigo = '12'", "\"codigo\" = ?", {12.0});
        // With the constant on the left, the operator flips: 12 < Total becomes total > 12.
        addCase("constant first", p, "12 < Total", "\"total\" > ?", {12.0});
        // A number compared with a text field is bound as the text "7".
        addCase("number against text field", p, "Mesa = 7", "\"mesa\" = ?", {"7"});
        // Not-equal also matches NULL, so an empty field counts as different from the value.
        addCase("not equal keeps empty", p, "Total <> 0", "(\"total\" <> ? OR \"total\" IS NULL)",
                {0.0});
        addCase("text not equal keeps empty", p, "Mesa <> '007'",
                "(\"mesa\" <> ? OR \"mesa\" IS NULL)", {"007"});
        // An empty text compared with a text field matches either '' or NULL.
        addCase("empty text is empty field", p, "Mesa = ''", "(\"mesa\" = ? OR \"mesa\" IS NULL)",
                {""});
        addCase("text less keeps empty", p, "Nome < 'B'", "(\"nome\" < ? OR \"nome\" IS NULL)",
                {"B"});
        // A not is pushed into the comparison by inverting its operator, which brings in the NULL
        // branch.
        addCase("not pushed down", p, "not (Fechado = 'SIM')",
                "(\"fechado\" <> ? OR \"fechado\" IS NULL)", {"SIM"});
        // A not over an or becomes an and of the inverted comparisons, each with its own NULL
        // branch.
        addCase("de morgan", p, "not (Total < 10 or Tipo = 'PEDIDO')",
                "((\"total\" >= ? OR \"total\" IS NULL) AND (\"tipo\" <> ? OR \"tipo\" IS NULL))",
                {10.0, "PEDIDO"});
        addCase("double not", p, "not not Fechado='SIM'", "\"fechado\" = ?", {"SIM"});
        // Dates are written day/month/year and bound as QDate.
        addCase("date", p, "Data >= '01/03/2024'", "\"data\" >= ?", {QDate(2024, 3, 1)});
        addCase("time", p, "Hora < '12:30'", "\"hora\" < ?", {QTime(12, 30)});
        // NULL on a text field matches NULL or an empty text. On a date field, as the next two
        // rows show, no value is bound at all.
        addCase("null text", p, "Entregador = NULL",
                "(\"entregador\" IS NULL OR \"entregador\" = ?)", {""});
        addCase("not null date", p, "Data <> NULL", "\"data\" IS NOT NULL", {});
        addCase("empty date", p, "Data = ''", "\"data\" IS NULL", {});
        addCase("boolean", s, "ControlaEstoque = TRUE", "\"controlaestoque\" = ?", {true});
        addCase("boolean text", s, "ProdutoComposto = 'False'", "\"produtocomposto\" = ?", {false});
        // The column named Update is rendered as update_.
        addCase("reserved word column", "tbPortaImpressora.DB", "Update = 'x'", "\"update_\" = ?",
                {"x"});
        // Everything between the outer quotes, including or 1=1 --, ends up as a single bound
        // value.
        addCase("injection stays a value", p, "Nome='x'' or 1=1 --'", "\"nome\" = ?",
                {"x' or 1=1 --"});

        addError("dangling and", p, "FECHADO='NAO' and", bad);
        addError("unknown field", p, "XPTO='1'", "não existe");
        addError("unclosed text", p, "FECHADO='NAO", "aspa");
        addError("missing operator", p, "FECHADO 'NAO'", "operador");
        addError("missing and", p, "FECHADO='NAO' TIPO='X'", "inesperado");
        addError("bad date", p, "Data = '31/02/2024'", "Valor inválido");
        addError("date as number", p, "Data = 5", "entre aspas");
        addError("bad number", p, "Total = 'abc'", bad);
        addError("two fields", p, "Codigo = Total", "dois campos");
        addError("no field", p, "'A' = 'B'", "não tem campo");
        addError("prefix with less", p, "Nome > 'AB*'", "só pode");
        addError("statement separator", p, "Fechado='NAO'; drop table pedidos", "\";\"");
        addError("comment", p, "Fechado='NAO' -- x", bad);
        addError("unclosed parenthesis", p, "(FECHADO='NAO'", "parêntese");
        addError("null with less", p, "Total < NULL", "só pode");
        addError("truth on text", p, "Nome = TRUE", "não é lógico");
        addError("like operator", p, "Nome like 'A%'", bad);

        // Nesting is refused beyond a fixed depth instead of exhausting the stack.
        const int limit = FilterExpression::kMaxNesting;
        // Repeats open depth times before the comparison and close depth times after it.
        const auto nested = [](int depth, const QString& open, const QString& close) -> QString {
            return open.repeated(depth) + QStringLiteral("Fechado='SIM'") + close.repeated(depth);
        };
        addCase("parentheses at the limit", p, nested(limit, "(", ")"), "\"fechado\" = ?", {"SIM"});
        // An odd number of nots inverts the comparison, and an even number cancels out.
        addCase("not at the limit", p, nested(limit, "not ", ""),
                limit % 2 ? "(\"fechado\" <> ? OR \"fechado\" IS NULL)" : "\"fechado\" = ?",
                {"SIM"});
        // Each repeat nests both a not and a parenthesis around the comparison.
        addCase("mixed, at the limit", p, nested(limit / 2, "not (", ")"), "\"fechado\" = ?",
                {"SIM"});
        // One level past kMaxNesting is refused with the levels message.
        addError("parentheses past the limit", p, nested(limit + 1, "(", ")"), "níveis");
        // Depths of 200000, whether closed, made of nots, or never closed, must all be refused
        // with the same levels message.
        addError("thousands of parentheses", p, nested(200000, "(", ")"), "níveis");
        addError("thousands of nots", p, nested(200000, "not ", ""), "níveis");
        addError("thousands unclosed", p, QStringLiteral("(").repeated(200000), "níveis");
    }
    void filter() {
        check([](const QString& t, const TableDef& d) { return FilterExpression::parse(t, d); });
    }

    // Condition lines quote their values with double quotes.
    void conditionLine_data() {
        columns();
        const QString p = QStringLiteral("pedidos.db");
        const QString s = QStringLiteral("produtos.db");
        const QString bad = QStringLiteral("Condição de filtro inválida");
        addCase("from date", p, "DATA >= \"01/03/2024\"", "\"data\" >= ?", {QDate(2024, 3, 1)});
        addCase("until date", p, "DATA <= \"31/03/2024\"", "\"data\" <= ?", {QDate(2024, 3, 31)});
        addCase("short date", p, "DATA >= \"1/3/2024\"", "\"data\" >= ?", {QDate(2024, 3, 1)});
        addCase("employee", p, "ENTREGADOR = \"JOAO DA SILVA\"", "\"entregador\" = ?",
                {"JOAO DA SILVA"});
        // A quote in the middle of the value is kept, so D"AVILA is bound whole.
        addCase("quote inside the name", p, "ENTREGADOR = \"D\"AVILA\"", "\"entregador\" = ?",
                {"D\"AVILA"});
        // Unlike in filter texts, a trailing star here is a literal character.
        addCase("star is literal", p, "ENTREGADOR = \"MARIA*\"", "\"entregador\" = ?", {"MARIA*"});
        addCase("injection stays a value", p, "ENTREGADOR = \"A\" or \"1\"=\"1\"",
                "\"entregador\" = ?", {"A\" or \"1\"=\"1"});
        // The parentheses and the trailing space around a condition are accepted.
        addCase("group", s, "(GRUPO =3) ", "\"grupo\" = ?", {3.0});
        addCase("supplier", s, "(FORNECEDOR =7) ", "\"fornecedor\" = ?", {7.0});
        addCase("blank", s, "   ", "", {});

        addError("bad date", p, "DATA >= \"32/13/2024\"", "Valor inválido");
        addError("unclosed quote", p, "DATA >= \"01/03/2024", "aspa");
        addError("unclosed parenthesis", s, "(GRUPO =3", "parêntese");
        addError("unknown field", p, "XPTO = \"1\"", "não existe");
        addError("no operator", s, "GRUPO 3", "operador");
        addError("two operators", s, "GRUPO <>= 3", "operador");
        // A second condition after the value is refused as malformed.
        addError("extra words", s, "GRUPO = 3 or 1=1", "malformado");
        addError("no value", s, "GRUPO = ", "falta o valor");
        addError("text after value", p, "ENTREGADOR = \"A\" x", bad);
        addError("text as group", s, "(GRUPO =abc) ", "Valor inválido");
        // For a condition line buried in 200000 parentheses, the expected message mentions the
        // field.
        addError("thousands of parentheses", s,
                 QStringLiteral("(").repeated(200000) + QStringLiteral("GRUPO =3") +
                     QStringLiteral(")").repeated(200000),
                 "campo");
    }
    void conditionLine() {
        check([](const QString& t, const TableDef& d) {
            return FilterExpression::parseCondition(t, d);
        });
    }

    // The end of a prefix's range in code point order (SQLite's byte order
    // of UTF-8), and PostgreSQL's "begins with".
    void prefixOnEachEngine_data() {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        // Builds a QString from code points; points above U+FFFF become surrogate pairs.
        const auto text = [](std::initializer_list<char32_t> points) {
            return QString::fromUcs4(std::data(points), qsizetype(points.size()));
        };
        const QString range = QStringLiteral("(\"produto\" >= ? AND \"produto\" < ?)");
        // The range ends at the text with its last code point raised by one: AGU becomes AGV.
        QTest::newRow("plain") << false << "AGU" << range << QVariantList{"AGU", "AGV"};
        QTest::newRow("lower case") << false << "agu" << range << QVariantList{"agu", "agv"};
        // ÿ (U+00FF) is followed by Ā (U+0100).
        QTest::newRow("last of Latin-1") << false << "Aÿ" << range << QVariantList{"Aÿ", "AĀ"};
        // The end of the range skips the surrogate block, going from U+D7FF straight to U+E000.
        QTest::newRow("before the surrogates")
            << false << text({'A', 0xD7FF}) << range
            << QVariantList{text({'A', 0xD7FF}), text({'A', 0xE000})};
        // UTF-16 would put U+1F355 before U+FFFD; the range follows code points.
        QTest::newRow("last of the first plane")
            << false << text({'A', 0xFFFD}) << range
            << QVariantList{text({'A', 0xFFFD}), text({'A', 0xFFFE})};
        QTest::newRow("outside the first plane")
            << false << text({'A', 0x1F355}) << range
            << QVariantList{text({'A', 0x1F355}), text({'A', 0x1F356})};
        // U+10FFFF has no successor, so it is dropped and the character before it is raised: A
        // becomes B.
        QTest::newRow("last code point dropped")
            << false << text({'A', 0x10FFFF}) << range << QVariantList{text({'A', 0x10FFFF}), "B"};
        // With no character left to raise, only the lower bound remains.
        QTest::newRow("nothing after it")
            << false << text({0x10FFFF}) << QStringLiteral("\"produto\" >= ?")
            << QVariantList{text({0x10FFFF})};
        // On PostgreSQL, a prefix renders as the ^@ operator with the prefix alone as its value.
        QTest::newRow("postgres") << true << "ÁGU" << QStringLiteral("\"produto\" ^@ ?")
                                  << QVariantList{"ÁGU"};
    }
    void prefixOnEachEngine() {
        QFETCH(bool, postgres);
        QFETCH(QString, filter);
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        const Dialect dialect(postgres ? Dialect::Engine::Postgres : Dialect::Engine::Sqlite);
        const TableDef& products = Schema::table(QStringLiteral("produtos"));
        const FieldDef& name = *products.field(QStringLiteral("Produto"));
        // The final true makes the value a prefix even without a star, as the expected range in
        // every row shows.
        const SqlFragment f =
            FilterExpression::compare(name, FilterExpression::Op::Equal, filter, true)
                .toSql(dialect);
        QCOMPARE(f.sql, sql);
        QCOMPARE(valuesOf(f), values);
    }

    void conditionsAndFilterCombine() {
        const TableDef& pedidos = Schema::table(QStringLiteral("pedidos"));
        // The empty middle line adds no condition, and the other two lines are joined with AND.
        const FilterExpression lines = FilterExpression::parseConditions(
            {"DATA >= \"01/03/2024\"", "", "DATA <= \"02/03/2024\""}, pedidos);
        SqlFragment all =
            FilterExpression::parse(QStringLiteral("FECHADO='SIM'"), pedidos).toSql(sqlite());
        // andWith wraps each side in parentheses before joining them, as the compared text shows.
        all.andWith(lines.toSql(sqlite()));
        QCOMPARE(all.sql,
                 QStringLiteral("(\"fechado\" = ?) AND ((\"data\" >= ? AND \"data\" <= ?))"));
        QCOMPARE(valuesOf(all), (QVariantList{"SIM", QDate(2024, 3, 1), QDate(2024, 3, 2)}));
        // Every value is bound as a value of its field.
        for (const SqlValue& v : all.values)
            QVERIFY(v.field && pedidos.field(v.field->name) == v.field);

        // A bad line refuses the whole list.
        QVERIFY_THROWS_EXCEPTION(DataError, FilterExpression::parseConditions(
                                                {"DATA >= \"01/03/2024\"", "DATA"}, pedidos));
    }
};

// Builds main() without a GUI application, because no widgets are involved.
QTEST_GUILESS_MAIN(TestFilterExpression)
#include "test_filter_expression.moc"
