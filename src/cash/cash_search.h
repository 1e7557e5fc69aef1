#pragma once

#include "data/filter_expression.h"

#include <QDate>
#include <QString>
#include <optional>

// What the daily cash looks at: the closed orders (comandas and deliveries
// alike) of a period of business dates, optionally of one employee.
namespace velkora::cash {

// The period buttons, each read from the computer's clock.
enum class PeriodChoice { Today, Yesterday, ThisMonth, PreviousMonth };

struct Period {
    QDate start;
    QDate end;
};

// The first and last day the button stands for, counted from today.
Period periodOf(PeriodChoice choice, const QDate& today);

// A search: both ends inclusive, either one open; an empty employee is
// every employee.
struct CashSearch {
    std::optional<QDate> start;
    std::optional<QDate> end;
    QString employee;

    bool operator==(const CashSearch&) const = default;
};

// The condition on the orders table: closed, business date (`Data`) in the
// period, `Entregador` equal to the employee. Every date and the name are
// bound values, whatever they hold.
data::FilterExpression orderCondition(const CashSearch& search);

} // namespace velkora::cash
