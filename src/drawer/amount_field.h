#pragma once

#include "numbers/money.h"

#include <QString>
#include <optional>

class QLineEdit;

namespace velkora::drawer::amount_field {

using numbers::Money;

// The amount typed in a field in the Brazilian form ("1.234,56"), when it
// is money and at least `least` (more than `least` when `strictly`); else
// says why in a box captioned `caption`, puts the cursor back in the field
// and gives nothing.
std::optional<Money> read(QLineEdit* field, const QString& caption, Money least, bool strictly);

} // namespace velkora::drawer::amount_field
