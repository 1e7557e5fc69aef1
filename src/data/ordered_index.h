#pragma once

#include "data/filter_expression.h"
#include "data/schema.h"

#include <QList>
#include <optional>

// Whether one of a table's indexes holds the rows of a view as one range,
// already in the view's order: the first rows are then read straight from
// it, and PostgreSQL can keep one plan for the statement instead of
// planning it anew on every run.
namespace velkora::data::ordered_index {

// The fields a condition holds to one value each, when it is nothing but a
// conjunction of such equalities ("field = constant", the constant not
// empty); nullopt for any other condition. No condition fixes no field.
std::optional<QList<const FieldDef*>> fixedFields(const FilterExpression& condition);

// True when an index of `table`, as the store creates it (its fields, then
// the primary key's fields it lacks), begins with exactly the fields
// `fixed` (in any order), followed by the fields of `order` that are not
// fixed, in that order.
bool servesView(const TableDef& table, const QList<const FieldDef*>& fixed,
                const QList<const FieldDef*>& order);

} // namespace velkora::data::ordered_index
