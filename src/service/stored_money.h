#pragma once

#include "numbers/money.h"

#include <QString>
#include <QVariant>

// The store keeps amounts (Total, Pago, Troco, Desconto, Valor, ValorTotal
// ...) as doubles; the service reads and writes them as Money through these
// two functions only, so the conversion happens in one place.
namespace velkora::service::stored_money {

using numbers::Money;

// The amount of field `name` of a cursor or query's current row (any type
// with asDouble(name)), rounded to the cent.
template <typename Row> Money read(const Row& row, const QString& name) {
    return Money::fromDouble(row.asDouble(name));
}

// A money field's stored value (a cell read from a cursor's rows).
inline Money fromValue(const QVariant& stored) {
    return Money::fromDouble(stored.toDouble());
}

// The value a money field is written with.
inline QVariant value(Money amount) {
    return amount.toDouble();
}

// Writes amount into field `name` of a cursor being edited.
template <typename Cursor> void write(Cursor& cursor, const QString& name, Money amount) {
    cursor.setValue(name, value(amount));
}

} // namespace velkora::service::stored_money
