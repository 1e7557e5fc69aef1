/*
 * Turns a filter text or a list of condition lines into a tree of Node values checked against a
 * table's fields, then turns that tree into an SQL boolean expression with bound values. tokenize
 * splits the text into tokens that end with an End token. Parser reads them by recursive descent:
 * "or" binds looser than "and", and "and" binds looser than "not" and parentheses. setConstant
 * converts the constant of each comparison to its field's kind. parseCondition reads the simpler
 * one-comparison line form without the Parser. appendSql walks the finished tree, pushing every
 * "not" down into the comparisons and appending placeholders and their values to one SqlFragment
 * in the same order.
 */
#include "data/filter_expression.h"

#include "data/dialect.h"

#include "data/data_error.h"
#include "data/field_value.h"

namespace velkora::data {

namespace {

using Node = FilterExpression::Node;
using Op = FilterExpression::Op;

// ---------------------------------------------------------------- tokens

struct Token {
    // End is always the last token appended, so the parser can peek at the next token without a
    // bounds check.
    enum class Type { End, Word, Text, Number, Compare, Open, Close };
    Type type = Type::End;
    QString text; // word, text constant (quotes removed), number as written
    // Set only for Compare tokens; other tokens keep the default.
    Op op = Op::Equal;
    // Index of the token's first character in the source; messages show it plus one, counting from
    // 1.
    qsizetype pos = 0;
};

// Raises a parse error: each call throws a DataError whose message names the error kind, then the
// detail, then the whole source text, so a call never returns to its caller.
class Failure {
public:
    Failure(QString kind, QString source) : m_kind(std::move(kind)), m_source(std::move(source)) {}
    [[noreturn]] void operator()(const QString& detail) const {
        throw DataError(QStringLiteral("%1: %2 (em \"%3\")").arg(m_kind, detail, m_source));
    }

private:
    QString m_kind;
    QString m_source;
};

// A word may start with a letter or underscore but not a digit, so a leading digit is read as a
// number instead.
bool isWordStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Scans left to right, one token per step, skipping blanks. An unknown character, an unclosed
// quote or a number running into letters throws through fail. An End token positioned at the
// text's length is always appended last.
QList<Token> tokenize(const QString& s, const Failure& fail) {
    QList<Token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (isWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(s.at(j)))
                ++j;
            t.type = Token::Type::Word;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Text constant; the quote character doubled stands for itself.
            qsizetype j = i + 1;
            QString text;
            bool closed = false;
            while (j < n) {
                if (s.at(j) == c) {
                    // For example 'D''AVILA' gives D'AVILA: the doubled quote is kept once and
                    // scanning jumps past both characters.
                    if (j + 1 < n && s.at(j + 1) == c) {
                        text.append(c);
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                text.append(s.at(j));
                ++j;
            }
            // Reaching the end without the closing quote is reported at the position of the
            // opening quote.
            if (!closed)
                fail(QStringLiteral("texto sem a aspa de fechamento na posição %1").arg(i + 1));
            t.type = Token::Type::Text;
            t.text = text;
            i = j;
        } else if (isDigit(c) ||
                   ((c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.')) &&
                    i + 1 < n && (isDigit(s.at(i + 1)) || s.at(i + 1) == '.'))) {
            // A number starts with a digit, or with a sign or dot directly followed by a digit or
            // dot, so -5, +.5 and .5 are numbers, while a lone - falls through to the
            // unexpected-character error. Once dot is set the loop stops at the next dot, so at
            // most one dot is taken.
            qsizetype j = i + 1;
            bool dot = c == QLatin1Char('.');
            while (j < n && (isDigit(s.at(j)) || (!dot && s.at(j) == QLatin1Char('.')))) {
                if (s.at(j) == QLatin1Char('.'))
                    dot = true;
                ++j;
            }
            // A digit run followed by a letter or underscore, as in 12abc, is refused rather than
            // split into a number and a word.
            if (j < n && isWordChar(s.at(j)))
                fail(QStringLiteral("número malformado na posição %1").arg(i + 1));
            t.type = Token::Type::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            t.type = c == QLatin1Char('(') ? Token::Type::Open : Token::Type::Close;
            t.text = c;
            ++i;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
                   c == QLatin1Char('!')) {
            // At the end of the text next is a null QChar, which matches none of the second
            // characters tested below.
            const QChar next = i + 1 < n ? s.at(i + 1) : QChar();
            t.type = Token::Type::Compare;
            // = takes one character, so == gives two Compare tokens, and the parser refuses the
            // second where it expects a value.
            if (c == QLatin1Char('=')) {
                t.op = Op::Equal;
                ++i;
            } else if (c == QLatin1Char('!')) {
                if (next != QLatin1Char('='))
                    fail(QStringLiteral("caractere inesperado \"!\" na posição %1").arg(i + 1));
                t.op = Op::NotEqual;
                i += 2;
            } else if (c == QLatin1Char('<') && next == QLatin1Char('>')) {
                // Both != and <> give NotEqual.
                t.op = Op::NotEqual;
                i += 2;
            } else if (next == QLatin1Char('=')) {
                t.op = c == QLatin1Char('<') ? Op::LessEqual : Op::GreaterEqual;
                i += 2;
            } else {
                t.op = c == QLatin1Char('<') ? Op::Less : Op::Greater;
                ++i;
            }
            // text keeps the operator as it was written, for error messages.
            t.text = s.mid(t.pos, i - t.pos);
        } else {
            fail(QStringLiteral("caractere inesperado \"%1\" na posição %2").arg(c).arg(i + 1));
        }
        out.append(t);
    }
    Token end;
    end.pos = n;
    out.append(end);
    return out;
}

// Keywords are words compared without regard to case, so AND, And and and are the same; a Text
// token 'and' never counts.
bool isKeyword(const Token& t, const char* word) {
    return t.type == Token::Type::Word &&
           t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The operator seen from the other side, used when a comparison is written constant-first: 10 <
// Total means Total > 10. Equal and NotEqual stay as they are.
Op mirrored(Op op) {
    switch (op) {
    case Op::Less:
        return Op::Greater;
    case Op::Greater:
        return Op::Less;
    case Op::LessEqual:
        return Op::GreaterEqual;
    case Op::GreaterEqual:
        return Op::LessEqual;
    default:
        return op;
    }
}

// The logical complement, used to push a "not" into a comparison: not (Total < 10) becomes Total
// >= 10.
Op negated(Op op) {
    switch (op) {
    case Op::Equal:
        return Op::NotEqual;
    case Op::NotEqual:
        return Op::Equal;
    case Op::Less:
        return Op::GreaterEqual;
    case Op::Greater:
        return Op::LessEqual;
    case Op::LessEqual:
        return Op::Greater;
    case Op::GreaterEqual:
        return Op::Less;
    }
    return op;
}

// SQL spelling of each operator; NotEqual is written <> whichever source form was used.
const char* opText(Op op) {
    switch (op) {
    case Op::Equal:
        return "=";
    case Op::NotEqual:
        return "<>";
    case Op::Less:
        return "<";
    case Op::Greater:
        return ">";
    case Op::LessEqual:
        return "<=";
    case Op::GreaterEqual:
        return ">=";
    }
    return "=";
}

// Whether op holds for a three-way result that is negative, zero or positive as the left side is
// below, equal to or above the right: holds(Less, -1) is true, holds(Equal, -1) is false.
bool holds(Op op, int comparison) {
    switch (op) {
    case Op::Equal:
        return comparison == 0;
    case Op::NotEqual:
        return comparison != 0;
    case Op::Less:
        return comparison < 0;
    case Op::Greater:
        return comparison > 0;
    case Op::LessEqual:
        return comparison <= 0;
    case Op::GreaterEqual:
        return comparison >= 0;
    }
    return false;
}

// Looks the name up through table.field. When the field is absent fail throws, so control never
// reaches the end of the function without a return.
const FieldDef& resolveField(const TableDef& table, const QString& name, const Failure& fail) {
    if (const FieldDef* f = table.field(name))
        return *f;
    fail(QStringLiteral("o campo \"%1\" não existe na tabela %2").arg(name, table.name));
}

// A constant written in a filter or condition line, as a value of `field`.
enum class ConstantKind { Text, Number, Truth, Null };

// Stores the comparison's constant in node.value, and sets node.prefix when it applies, as a value
// of node.field; node.field and node.op must already be set. NULL, a prefix text and a constant
// that converts to a null value are allowed only with = or <>. TRUE and FALSE are allowed only on
// Boolean fields, and a number on a Date or Time field is refused. wildcard is true only for
// filter text, so in condition lines a trailing * is ordinary text.
void setConstant(Node& node, ConstantKind kind, const QString& text, bool wildcard,
                 const Failure& fail) {
    const FieldDef& field = *node.field;
    const bool textField = field_value::isTextKind(field.kind);
    const bool equality = node.op == Op::Equal || node.op == Op::NotEqual;
    auto needEquality = [&](const QString& what) {
        if (!equality)
            fail(QStringLiteral("%1 só pode ser comparado com = ou <>").arg(what));
    };
    switch (kind) {
    case ConstantKind::Null:
        needEquality(QStringLiteral("NULL"));
        node.value = QVariant();
        return;
    case ConstantKind::Truth:
        if (field.kind != FieldKind::Boolean)
            fail(QStringLiteral("o campo %1 não é lógico e não pode ser comparado com %2")
                     .arg(field.name, text.toUpper()));
        // Only the true and false keywords reach this case, so a case-insensitive match on true
        // decides the value.
        node.value = text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return;
    case ConstantKind::Number:
        // For example Codigo = 007 on a text field compares against the text 007, keeping the
        // leading zeros as written.
        if (textField) {
            node.value = text; // compared as the text written
            return;
        }
        if (field.kind == FieldKind::Date || field.kind == FieldKind::Time)
            fail(QStringLiteral("o campo %1 é %2 e deve ser comparado com um texto entre aspas")
                     .arg(field.name, field_value::kindName(field.kind)));
        break;
    case ConstantKind::Text:
        if (textField) {
            // 'D''AVILA*' stores the prefix D'AVILA with prefix set. A lone '*' gives an empty
            // prefix, which appendSql turns into an always-true or always-false test.
            if (wildcard && text.endsWith(QLatin1Char('*'))) {
                needEquality(QStringLiteral("um texto terminado em *"));
                node.prefix = true;
                node.value = text.left(text.size() - 1);
            } else {
                node.value = text;
            }
            return;
        }
        break;
    }
    // Numbers and all constants on non-text fields go through field_value::convert; a DataError it
    // throws is thrown again with this expression's kind and source added to the message.
    try {
        node.value = field_value::convert(field, text);
    } catch (const DataError& e) {
        fail(e.message());
    }
    // A constant that converts to a null value is treated like NULL, so it too needs = or <>.
    if (node.value.isNull())
        needEquality(QStringLiteral("um valor vazio"));
}

// ---------------------------------------------------------------- parser

class Parser {
public:
    // m_fail is declared before m_tokens, so it is already constructed when tokenize receives it
    // here; a tokenizing error throws from the constructor.
    Parser(const QString& text, const TableDef& table)
        : m_fail(QStringLiteral("Filtro inválido"), text), m_table(table),
          m_tokens(tokenize(text, m_fail)) {}

    // The whole text must form one OR expression. Anything left before End, such as a stray ')',
    // is an error at that token.
    Node parseAll() {
        Node n = parseOr();
        if (peek().type != Token::Type::End)
            m_fail(QStringLiteral("\"%1\" inesperado na posição %2")
                       .arg(peek().text)
                       .arg(peek().pos + 1));
        return n;
    }

private:
    const Token& peek() const { return m_tokens.at(m_at); }
    // take never moves past End without a throw, because every caller that can take End fails on
    // it, so peek stays in range.
    const Token& take() { return m_tokens.at(m_at++); }

    // A single operand is returned unwrapped; a chain a or b or c becomes one Or node with three
    // children rather than nested pairs.
    Node parseOr() {
        Node first = parseAnd();
        if (!isKeyword(peek(), "or"))
            return first;
        Node n;
        n.kind = Node::Kind::Or;
        n.children.push_back(std::move(first));
        while (isKeyword(peek(), "or")) {
            take();
            n.children.push_back(parseAnd());
        }
        return n;
    }

    // Same flattening as parseOr, one level tighter, so a or b and c reads as a or (b and c).
    Node parseAnd() {
        Node first = parseUnary();
        if (!isKeyword(peek(), "and"))
            return first;
        Node n;
        n.kind = Node::Kind::And;
        n.children.push_back(std::move(first));
        while (isKeyword(peek(), "and")) {
            take();
            n.children.push_back(parseUnary());
        }
        return n;
    }

    // Counts one level of "not" or "(" while it is being parsed, and refuses
    // a text nested deeper than FilterExpression::kMaxNesting, so a
    // malicious or broken text cannot exhaust the stack.
    class Nested {
    public:
        // Raises the depth when a level is entered and fails past kMaxNesting, reporting the
        // position of the "not" or "(" that went too deep. The destructor lowers the depth again
        // on the way out, including when a deeper level throws.
        Nested(Parser& parser, const Token& at) : m_parser(parser) {
            if (++m_parser.m_depth > kMaxNesting)
                m_parser.m_fail(QStringLiteral("mais de %1 níveis de parênteses ou \"not\" "
                                               "na posição %2")
                                    .arg(kMaxNesting)
                                    .arg(at.pos + 1));
        }
        ~Nested() { --m_parser.m_depth; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        Parser& m_parser;
    };

    // not applies only to the next unary, so not a and b reads as (not a) and b. Parentheses
    // create no node: their inner expression is returned as it is.
    Node parseUnary() {
        if (isKeyword(peek(), "not")) {
            const Nested level(*this, take());
            Node n;
            n.kind = Node::Kind::Not;
            n.children.push_back(parseUnary());
            return n;
        }
        if (peek().type == Token::Type::Open) {
            const Token open = take();
            const Nested level(*this, open);
            Node inner = parseOr();
            // The closing parenthesis is checked only after the inner expression is parsed, and
            // the error points at the '(' left open.
            if (peek().type != Token::Type::Close)
                m_fail(QStringLiteral("falta fechar o parêntese aberto na posição %1")
                           .arg(open.pos + 1));
            take();
            return inner;
        }
        return parseComparison();
    }

    // One side of a comparison: either field is set, or constant and text describe a constant.
    struct Operand {
        const FieldDef* field = nullptr;
        ConstantKind constant = ConstantKind::Text;
        QString text;
    };

    // Consumes one token. and, or and not are refused as operands; null, true and false in any
    // case become constants; any other word must name a field of the table.
    Operand parseOperand() {
        const Token t = take();
        Operand o;
        switch (t.type) {
        case Token::Type::Word:
            if (isKeyword(t, "and") || isKeyword(t, "or") || isKeyword(t, "not"))
                m_fail(QStringLiteral("\"%1\" fora de lugar na posição %2")
                           .arg(t.text)
                           .arg(t.pos + 1));
            if (isKeyword(t, "null")) {
                o.constant = ConstantKind::Null;
            } else if (isKeyword(t, "true") || isKeyword(t, "false")) {
                o.constant = ConstantKind::Truth;
                o.text = t.text;
            } else {
                o.field = &resolveField(m_table, t.text, m_fail);
            }
            return o;
        case Token::Type::Text:
            o.constant = ConstantKind::Text;
            o.text = t.text;
            return o;
        case Token::Type::Number:
            o.constant = ConstantKind::Number;
            o.text = t.text;
            return o;
        // Every case that does not return throws through m_fail; Open, Close and Compare tokens
        // fall to the default message.
        case Token::Type::End:
            m_fail(QStringLiteral("o filtro terminou antes do esperado"));
        default:
            m_fail(QStringLiteral("esperado um campo ou um valor na posição %1, encontrado \"%2\"")
                       .arg(t.pos + 1)
                       .arg(t.text));
        }
    }

    // Reads operand, operator, operand. When only the right side is a field, the sides are swapped
    // and the operator mirrored, so the node always holds field op constant: 10 <= Total becomes
    // Total >= 10. Two constants, or two fields, are refused.
    Node parseComparison() {
        Operand left = parseOperand();
        // A token other than an operator here, such as ')' or End after a lone field, is reported
        // at its position.
        const Token opToken = take();
        if (opToken.type != Token::Type::Compare)
            m_fail(QStringLiteral("esperado um operador de comparação (=, <>, <, >, <=, >=) na "
                                  "posição %1")
                       .arg(opToken.pos + 1));
        Operand right = parseOperand();
        Op op = opToken.op;
        if (!left.field && right.field) {
            std::swap(left, right);
            op = mirrored(op);
        }
        if (!left.field)
            m_fail(QStringLiteral("a comparação na posição %1 não tem campo").arg(opToken.pos + 1));
        if (right.field)
            m_fail(QStringLiteral("comparar dois campos (%1 e %2) não é aceito")
                       .arg(left.field->name, right.field->name));
        Node n;
        n.kind = Node::Kind::Compare;
        n.field = left.field;
        n.op = op;
        // wildcard is true here, so a quoted text ending in * on a text field becomes a prefix
        // test.
        setConstant(n, right.constant, right.text, true, m_fail);
        return n;
    }

    static constexpr int kMaxNesting = FilterExpression::kMaxNesting;

    Failure m_fail;
    const TableDef& m_table;
    QList<Token> m_tokens;
    // Index of the next token in m_tokens.
    qsizetype m_at = 0;
    // Current count of open "not" and parenthesis levels, kept by Nested.
    int m_depth = 0;
};

// ---------------------------------------------------------------- SQL

void appendSql(const Node& n, bool negate, const Dialect& dialect, SqlFragment& out) {
    // negate says whether an odd number of enclosing "not" applies. Not nodes emit nothing
    // themselves; they only flip negate for their child.
    switch (n.kind) {
    case Node::Kind::Not:
        appendSql(n.children.front(), !negate, dialect, out);
        return;
    case Node::Kind::And:
    case Node::Kind::Or: {
        // Negation is pushed down to the comparisons, so every comparison
        // is a plain true/false test even on empty (NULL) fields.
        const bool conjunction = (n.kind == Node::Kind::And) != negate;
        // Every And and Or is wrapped in parentheses, so the result can be joined to other SQL
        // without regard to precedence.
        out.sql += QLatin1Char('(');
        bool first = true;
        for (const Node& child : n.children) {
            if (!first)
                out.sql += conjunction ? QLatin1String(" AND ") : QLatin1String(" OR ");
            first = false;
            appendSql(child, negate, dialect, out);
        }
        out.sql += QLatin1Char(')');
        return;
    }
    case Node::Kind::Compare:
        break;
    }

    const FieldDef& field = *n.field;
    const QString col = field_value::quoteIdentifier(field.column());
    // op is the operator actually tested: n.op, or its complement under negation.
    const Op op = negate ? negated(n.op) : n.op;
    const bool textField = field_value::isTextKind(field.kind);

    if (n.value.isNull() && !n.prefix) {
        // NULL: an empty field. Empty text counts as empty too.
        if (textField) {
            // Equal matches both NULL and ''. NotEqual is col <> '', which SQL already leaves
            // false on NULL, so empty fields stay out either way. Both forms bind one empty text
            // value of the field.
            out.sql += op == Op::Equal ? QStringLiteral("(%1 IS NULL OR %1 = ?)").arg(col)
                                       : QStringLiteral("%1 <> ?").arg(col);
            out.values.append({&field, QString()});
        } else {
            // Other kinds have no empty text, so IS NULL and IS NOT NULL need no bound value.
            out.sql += op == Op::Equal ? QStringLiteral("%1 IS NULL").arg(col)
                                       : QStringLiteral("%1 IS NOT NULL").arg(col);
        }
        return;
    }

    if (n.prefix) {
        const QString text = n.value.toString();
        if (text.isEmpty()) {
            // An empty prefix begins every text, so Equal is always true and NotEqual always
            // false.
            out.sql += op == Op::Equal ? QLatin1String("1 = 1") : QLatin1String("1 = 0");
            return;
        }
        // Never LIKE: case-sensitive, and no character of the text has a
        // meaning of its own.
        const Dialect::Prefix test = dialect.prefixTest(col, text, op != Op::Equal);
        out.sql += test.sql;
        for (const QVariant& v : test.values)
            out.values.append({&field, v});
        return;
    }

    // What the comparison gives on an empty field: an empty text field is
    // "", any other empty field equals nothing.
    // Negating a comparison negates this too.
    const bool onNull = textField ? holds(op, n.value.toString().isEmpty() ? 0 : -1)
                                  : (n.op == Op::NotEqual) != negate;
    const QString test = QStringLiteral("%1 %2 ?").arg(col, QLatin1String(opText(op)));
    // The plain SQL test is never true on NULL, so when onNull holds the column is also accepted
    // when it is NULL.
    out.sql += onNull ? QStringLiteral("(%1 OR %2 IS NULL)").arg(test, col) : test;
    // One placeholder and one value, bound as a value of the field.
    out.values.append({&field, n.value});
}

} // namespace

// Keeps placeholders in order: this fragment's sql comes first, so its values stay first and
// other's values are appended after them.
void SqlFragment::andWith(const SqlFragment& other) {
    if (other.isEmpty())
        return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    // Both sides are parenthesized so an OR inside either cannot bind across the AND.
    sql = QLatin1Char('(') + sql + QLatin1String(") AND (") + other.sql + QLatin1Char(')');
    values.append(other.values);
}

// A blank text gives an expression with no root; otherwise the root is the one node the Parser
// returns.
FilterExpression FilterExpression::parse(const QString& text, const TableDef& table) {
    FilterExpression e;
    if (text.trimmed().isEmpty())
        return e;
    e.m_root.push_back(Parser(text, table).parseAll());
    return e;
}

// Reads one line of the form FIELD op value, with its own value rules instead of the filter
// grammar: no and, or, not, wildcard or nesting beyond one outer pair of parentheses. Errors carry
// this line and the condition error kind.
FilterExpression FilterExpression::parseCondition(const QString& line, const TableDef& table) {
    FilterExpression e;
    const Failure fail(QStringLiteral("Condição de filtro inválida"), line);
    QString body = line.trimmed();
    if (body.isEmpty())
        return e;
    // Only one outer pair is removed, so (GRUPO =3) reads as GRUPO =3; a line opening with ( must
    // also end with ).
    if (body.startsWith(QLatin1Char('('))) {
        if (!body.endsWith(QLatin1Char(')')))
            fail(QStringLiteral("falta o parêntese de fechamento"));
        body = body.mid(1, body.size() - 2).trimmed();
    }

    // FIELD op value: the field and the operator are read as tokens; the
    // value is the rest of the line, either the text between the first and
    // the last double quote, or a single word or number.
    qsizetype i = 0;
    while (i < body.size() && isWordChar(body.at(i)))
        ++i;
    // i == 0 means the line has no leading word characters; a leading digit, as in 3A = 1, is
    // refused too.
    if (i == 0 || !isWordStart(body.at(0)))
        fail(QStringLiteral("a condição deve começar pelo nome de um campo"));
    Node n;
    n.field = &resolveField(table, body.left(i), fail);
    while (i < body.size() && body.at(i).isSpace())
        ++i;
    qsizetype opEnd = i;
    // The operator is the run of <, >, = and ! after the field. Tokenizing it must give exactly
    // one Compare and the End token, so == or =< are refused.
    while (opEnd < body.size() && QStringView(u"<>=!").contains(body.at(opEnd)))
        ++opEnd;
    const QList<Token> opTokens = tokenize(body.mid(i, opEnd - i), fail);
    if (opTokens.size() != 2 || opTokens.front().type != Token::Type::Compare)
        fail(QStringLiteral("esperado um operador de comparação depois de %1").arg(n.field->name));
    n.op = opTokens.front().op;
    const QString value = body.mid(opEnd).trimmed();

    // A value opening with a double quote runs to the last double quote, which must end the line.
    // Quotes inside are kept as text, so "A"B" gives A"B.
    if (value.startsWith(QLatin1Char('"'))) {
        const qsizetype last = value.lastIndexOf(QLatin1Char('"'));
        if (last == 0)
            fail(QStringLiteral("texto sem a aspa de fechamento"));
        if (last != value.size() - 1)
            fail(QStringLiteral("\"%1\" depois do valor").arg(value.mid(last + 1)));
        setConstant(n, ConstantKind::Text, value.mid(1, last - 1), false, fail);
    } else {
        if (value.isEmpty())
            fail(QStringLiteral("falta o valor"));
        // An unquoted value must be a single word or number: spaces, quotes and parentheses are
        // refused, and tokenize refuses any other character it does not know.
        for (const QChar c : value)
            if (c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'') ||
                c == QLatin1Char('(') || c == QLatin1Char(')'))
                fail(QStringLiteral("valor malformado \"%1\"").arg(value));
        const QList<Token> valueTokens = tokenize(value, fail);
        // One Number token plus End makes a number, as in =3; anything else, such as NAO, is taken
        // as text.
        const bool number =
            valueTokens.size() == 2 && valueTokens.front().type == Token::Type::Number;
        setConstant(n, number ? ConstantKind::Number : ConstantKind::Text, value, false, fail);
    }
    e.m_root.push_back(std::move(n));
    return e;
}

// Blank lines give empty expressions, which allOf leaves out; a line that fails throws before any
// later line is read.
FilterExpression FilterExpression::parseConditions(const QStringList& lines,
                                                   const TableDef& table) {
    QList<FilterExpression> parts;
    for (const QString& line : lines)
        parts.append(parseCondition(line, table));
    return allOf(parts);
}

// Builds one Compare node as given, without the field-kind and operator checks that parsing makes.
FilterExpression FilterExpression::compare(const FieldDef& field, Op op, const QVariant& value,
                                           bool prefix) {
    FilterExpression e;
    Node n;
    n.field = &field;
    n.op = op;
    n.value = value;
    n.prefix = prefix;
    e.m_root.push_back(std::move(n));
    return e;
}

// Empty parts are skipped and each remaining root is copied in as a child. A single condition is
// kept unwrapped, and no conditions leave the result empty, so toSql gives no SQL.
FilterExpression FilterExpression::allOf(const QList<FilterExpression>& parts) {
    FilterExpression e;
    Node all;
    all.kind = Node::Kind::And;
    for (const FilterExpression& p : parts)
        if (!p.isEmpty())
            all.children.push_back(p.m_root.front());
    if (all.children.size() == 1)
        e.m_root.push_back(std::move(all.children.front()));
    else if (!all.children.empty())
        e.m_root.push_back(std::move(all));
    return e;
}

// An empty expression gives an empty fragment, which andWith then ignores.
SqlFragment FilterExpression::toSql(const Dialect& dialect) const {
    SqlFragment out;
    if (const Node* r = root())
        appendSql(*r, false, dialect, out);
    return out;
}

} // namespace velkora::data
