#pragma once

#include "data/schema.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

namespace velkora::data {

// Conversions between what the program hands the table store (typed text, a
// QDate, a number) and the value a field of a given kind holds. A field's
// value is a null QVariant when the field is empty, otherwise a QString
// (text, memo), double (float), int (small integer, integer, auto-increment),
// QDate, QTime or bool.
namespace field_value {

// The value `in` as the field holds it. Text is cut to the field's width;
// numbers outside a small integer's or an integer's range, and text that is
// not a number, date, time or truth value of the field's kind, throw
// DataError naming the field. An empty text is null for every kind but text.
QVariant coerce(const FieldDef& field, const QVariant& in);
// As coerce(), without cutting text to its width (keys looked up, constants
// compared: a longer text simply matches nothing).
QVariant convert(const FieldDef& field, const QVariant& in);

// Reading a value as the program asks for it; an empty field reads as "",
// 0, an invalid date or time, false.
QString toText(const FieldDef& field, const QVariant& value);
double toDouble(const QVariant& value);
int toInt(const QVariant& value);
QDate toDate(const QVariant& value);
QTime toTime(const QVariant& value);
bool toBool(const QVariant& value);

// Text forms used throughout the program: "dd/MM/yyyy" and "HH:mm:ss".
QString dateText(const QDate& date);
QString timeText(const QTime& time);
// A number as text without a trailing ".0": 12 -> "12", 12.5 -> "12.5".
QString numberText(double value);

// `text` cut to at most `width` characters, never splitting a surrogate pair.
QString cutToWidth(const QString& text, int width);

bool isTextKind(FieldKind kind);
bool isIntegerKind(FieldKind kind);
QString kindName(FieldKind kind);

// An identifier written for SQL: always double-quoted, so reserved words and
// mixed case are safe on both engines.
QString quoteIdentifier(const QString& name);

} // namespace field_value
} // namespace velkora::data
