#pragma once

#include <QString>

// Quantities and percentages typed by the operator or read from the settings
// file, read as numbers in the Brazilian form ("3", "01", "1,5").
namespace velkora::service::quantity_text {

// The text as a decimal number. Throws InputError naming the text when it
// is not a number.
double decimal(const QString& text);
// The text as a whole number ("01" -> 1). Throws InputError naming the text
// when it is not a number or not a whole one ("1,5").
int whole(const QString& text);
// The quantity of an item line as a whole number (as whole()) that is more
// than zero: a line of 0 or of -2 units is refused with InputError.
int itemCount(const QString& text);
// The quantity typed for an item as a decimal number (as decimal()) that is
// more than zero; InputError otherwise.
double itemQuantity(const QString& text);
// A percentage from the settings file: "10", "7,5" or "7.5". Throws
// InputError naming the text when it is not a number.
double percentage(const QString& text);

} // namespace velkora::service::quantity_text
