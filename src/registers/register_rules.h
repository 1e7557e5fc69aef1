#pragma once

#include <QString>
#include <optional>

namespace velkora::data {
class Dataset;
}

// The rules the register windows apply, apart from any window.
namespace velkora::registers {

// The code a new record of the dataset's table is offered: the table's row
// count + 1, then upward past every code in use (the numbering rule shared by
// orders and registers). The dataset is switched to its primary index; when
// codes had to be skipped it is left on the record with the last code
// skipped, as the classic key search leaves it.
double proposeCode(data::Dataset& dataset);

// The sale price from the cost and the margin in per cent: cost × margin /
// 100 + cost, in extended precision, not rounded. An empty value counts as 0.
double salePrice(std::optional<double> cost, std::optional<double> margin);

// Whether a customer other than the one being added already has this
// telephone. byTelephone is a cursor on the customers, open; it is switched to
// the telephone index and may move.
bool isTelephoneTaken(data::Dataset& byTelephone, const QString& telephone);

} // namespace velkora::registers
