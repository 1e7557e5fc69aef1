#pragma once

#include "cash/cash_search.h"
#include "data/database.h"

// The figures of the totals strip, summed by the engine.
namespace velkora::cash {

struct CashTotals {
    int orders = 0;
    qint64 totalCents = 0;      // "TOTAL DO CAIXA"
    qint64 commissionCents = 0; // "COMISSÕES"

    // The average order, rounded to the nearest cent; 0 without orders.
    qint64 averageTicketCents() const;
    bool operator==(const CashTotals&) const = default;
};

// Each order's Total and Comissao in cents (an empty one counts 0), summed
// over the orders the search finds. Throws DataError.
CashTotals cashTotals(data::Database& db, const CashSearch& search);

} // namespace velkora::cash
