#pragma once

#include "numbers/money.h"

#include <QString>

namespace velkora::data {
class Database;
}

namespace velkora::drawer::cancel_audit {

// Keeps a cancelled order, or an item taken off an order that already went
// to the kitchen, at Clock::now(): the order, the item (empty for the whole
// order), its amount, who and why. The row can never be changed or deleted;
// the close of the drawer open at that time lists it.
void record(data::Database& db, double order, const QString& item, numbers::Money amount,
            const QString& user, const QString& reason);

} // namespace velkora::drawer::cancel_audit
