#pragma once

#include "data/schema.h"

#include <QDate>
#include <QString>
#include <QVariant>

// How field values read on screen, in grids and bound editors alike.
namespace velkora::models {

// How a number field shows.
enum class NumberForm {
    Money,    // "1.234,50"
    Quantity, // "0,5", "2", "1.234,25"
    General,  // codes and plain numbers, the default: "1234", "0,5"
};

namespace display_format {

// A number value in the given form; "" for an empty field.
QString number(const QVariant& value, NumberForm form);
// Any value of the field as shown: text as stored, dates dd/mm/yyyy, times
// hh:mm:ss, truth values "Sim"/"Não", numbers in the general form (a grid
// column or an editor asks for money or quantities where it shows them).
QString text(const data::FieldDef& field, const QVariant& value);
// Whether the field holds a number.
bool isNumber(const data::FieldDef& field);
// Text typed for the field as its value: numbers in the Brazilian form
// ("1.234,50"), dates dd/mm/yyyy, text as typed; "" is an empty number or
// date. Throws data::DataError with a message for the user.
QVariant fromText(const data::FieldDef& field, const QString& text);
// A date typed dd/mm/yyyy (or d/m/yyyy); an invalid date for anything else.
QDate parseDate(const QString& text);

} // namespace display_format
} // namespace velkora::models
