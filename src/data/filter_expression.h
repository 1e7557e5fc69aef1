#pragma once

#include "data/schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace velkora::data {

// A value bound to a statement: converted for the engine as a value of
// `field` (a date becomes ISO text on SQLite), or bound as it is when there
// is no field.
struct SqlValue {
    const FieldDef* field = nullptr;
    QVariant value;
};

// A piece of SQL with its "?" placeholders and the values they take, in order.
struct SqlFragment {
    QString sql;
    QList<SqlValue> values;

    bool isEmpty() const { return sql.isEmpty(); }
    // "(a) AND (b)" of two fragments; an empty one leaves the other.
    void andWith(const SqlFragment& other);
};

// A row condition on one table, parsed from the program's text:
//
//   filter text       FECHADO='NAO' and TIPO='BALCAO'
//                     Nome='D''AVILA*' and not (Total < 10 or Total >= 100)
//   condition lines   DATA >= "01/03/2024"
//                     ENTREGADOR = "JOAO"
//                     (GRUPO =3)
//
// Field names are matched in any case; constants are converted to the
// field's kind (a date field compares as a date); a text constant ending in
// "*" matches every value beginning with the text before it. Text compares
// case-sensitively and an empty text field counts as "". The SQL made from a
// condition carries every constant as a bound value. Text the parser does not
// accept, nested deeper than kMaxNesting, or naming a field the table does
// not have, throws DataError.
class Dialect;

class FilterExpression {
public:
    enum class Op { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

    struct Node {
        enum class Kind { Compare, And, Or, Not };
        Kind kind = Kind::Compare;
        // Compare: field op value. A null value is the constant NULL (empty).
        const FieldDef* field = nullptr;
        Op op = Op::Equal;
        QVariant value;
        bool prefix = false; // text constant ended in "*": value is the text before it
        std::vector<Node> children;
    };

    // Deepest nesting of parentheses and "not" a filter text may have.
    static constexpr int kMaxNesting = 100;

    FilterExpression() = default; // no condition: every row passes

    // Parses a filter text; an empty or blank text is no condition.
    static FilterExpression parse(const QString& text, const TableDef& table);
    // Parses one line of a condition list; a blank line is no condition.
    static FilterExpression parseCondition(const QString& line, const TableDef& table);
    // All lines of a condition list, every one of which a row must satisfy.
    static FilterExpression parseConditions(const QStringList& lines, const TableDef& table);

    // field = value; with prefix, field begins with the text `value`.
    static FilterExpression compare(const FieldDef& field, Op op, const QVariant& value,
                                    bool prefix = false);
    // Every one of the given conditions (empty ones are left out).
    static FilterExpression allOf(const QList<FilterExpression>& parts);

    bool isEmpty() const { return m_root.empty(); }
    const Node* root() const { return m_root.empty() ? nullptr : &m_root.front(); }

    // The condition as an SQL boolean expression on the table's columns
    // (unqualified, double-quoted) for the dialect's engine, or an empty
    // fragment for no condition.
    SqlFragment toSql(const Dialect& dialect) const;

private:
    std::vector<Node> m_root; // zero or one node
};

} // namespace velkora::data
