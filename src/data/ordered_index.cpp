/*
 * Decides whether one index can serve a view. fixedFields() reduces a filter to the fields it pins
 * to one non-empty constant. servesView() then tries the table's indexes, primary key first, to
 * see whether an index's created column list begins with those fixed fields and goes on with the
 * remaining order fields. addFixed recurses through AND nodes, and createdFields appends the
 * missing primary key columns to non-unique indexes. startsWith compares names case-insensitively.
 */
#include "data/ordered_index.h"

#include "data/field_value.h"

namespace velkora::data::ordered_index {

namespace {

// Any node other than AND or a plain non-empty equality fails the whole condition, so a single OR
// anywhere gives nullopt.
bool addFixed(const FilterExpression::Node& node, QList<const FieldDef*>& out) {
    using Kind = FilterExpression::Node::Kind;
    if (node.kind == Kind::And) {
        for (const FilterExpression::Node& child : node.children)
            if (!addFixed(child, out))
                return false;
        return true;
    }
    // Only "column = ?": an empty constant also matches empty (NULL)
    // columns, a prefix is a range.
    if (node.kind != Kind::Compare || node.op != FilterExpression::Op::Equal || node.prefix ||
        node.value.isNull() ||
        (field_value::isTextKind(node.field->kind) && node.value.toString().isEmpty()))
        return false;
    out.append(node.field);
    return true;
}

// The index's columns as created: a non-unique index ends with the
// primary key's fields it lacks.
QStringList createdFields(const TableDef& table, const IndexDef& index) {
    QStringList fields = index.fields;
    if (!index.unique)
        for (const QString& key : table.primaryKey)
            if (!fields.contains(key, Qt::CaseInsensitive))
                fields.append(key);
    return fields;
}

bool startsWith(const QStringList& indexFields, const QList<const FieldDef*>& fixed,
                const QList<const FieldDef*>& order) {
    // Order fields already fixed add nothing inside an equality range, and a repeated field counts
    // once: fixed {a} and order (a, b, b) leave rest (b).
    QList<const FieldDef*> rest;
    for (const FieldDef* f : order)
        if (!fixed.contains(f) && !rest.contains(f))
            rest.append(f);
    if (fixed.size() + rest.size() > indexFields.size())
        return false;
    // The fixed fields may come in any order. Each of the first fixed.size() columns only has to
    // be one of them, so fixed {b, a} matches columns (a, b, c).
    for (qsizetype i = 0; i < fixed.size(); ++i) {
        const QString& name = indexFields.at(i);
        const bool isFixed = std::any_of(fixed.cbegin(), fixed.cend(), [&](const FieldDef* f) {
            return f->name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!isFixed)
            return false;
    }
    // The rest must follow in exactly the given order: rest (c, d) against columns (a, b, d, c)
    // fails.
    for (qsizetype i = 0; i < rest.size(); ++i)
        if (rest.at(i)->name.compare(indexFields.at(fixed.size() + i), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

} // namespace

std::optional<QList<const FieldDef*>> fixedFields(const FilterExpression& condition) {
    QList<const FieldDef*> out;
    // A condition without a root fixes nothing and yields an empty list, not nullopt.
    if (const FilterExpression::Node* root = condition.root(); root && !addFixed(*root, out))
        return std::nullopt;
    return out;
}

bool servesView(const TableDef& table, const QList<const FieldDef*>& fixed,
                const QList<const FieldDef*>& order) {
    QList<const FieldDef*> distinct;
    // Duplicates are dropped so that "a = 1 AND a = 1" needs only one index column.
    for (const FieldDef* f : fixed)
        if (!distinct.contains(f))
            distinct.append(f);
    QList<IndexDef> indexes = table.indexes + table.extraIndexes;
    // The primary key is tried first; any single matching index is enough.
    if (!table.primaryKey.isEmpty())
        indexes.prepend(table.primaryIndex());
    return std::any_of(indexes.cbegin(), indexes.cend(), [&](const IndexDef& index) {
        return startsWith(createdFields(table, index), distinct, order);
    });
}

} // namespace velkora::data::ordered_index
