#pragma once

#include <QLocale>
#include <QString>
#include <optional>

// Numbers as the user sees and types them: the Brazilian form, with a
// decimal comma and a thousands point ("1.234,50"). Every window, grid and
// bound editor formats and reads numbers through these functions only.
namespace velkora::numbers::brazilian_number {

// The Brazilian locale (pt_BR), whatever the machine's own locale is.
QLocale locale();

// Money in the form "#,##0.00": 1234.5 -> "1.234,50", -3 -> "-3,00".
QString money(double value);
// A quantity in the fewest digits that give the value back: 2 -> "2",
// 0.5 -> "0,5", 1234.25 -> "1.234,25".
QString quantity(double value);

// Any other number, without thousands points: 1234.5 -> "1234,5", 7 -> "7".
QString general(double value);

// Reads a number typed in the Brazilian form: "12,5" -> 12.5, "1.234" ->
// 1234, "1.234,50" -> 1234.5, "-3" -> -3; blanks around it and a leading
// "R$" are allowed. A blank text is no value (std::nullopt). Anything else
// ("12.5", "1,2,3", "abc", "1.23") throws data::DataError with a message
// for the user.
std::optional<double> parse(const QString& text);

} // namespace velkora::numbers::brazilian_number
