/*
 * Turns the period buttons into dates and turns a CashSearch into the filter the order queries
 * use.
 */
#include "cash/cash_search.h"

#include "data/schema.h"

namespace velkora::cash {

Period periodOf(PeriodChoice choice, const QDate& today) {
    const QDate firstOfMonth(today.year(), today.month(), 1);
    switch (choice) {
    case PeriodChoice::Today:
        return {today, today};
    case PeriodChoice::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case PeriodChoice::ThisMonth:
        // Adding a month and stepping back a day lands on the month's last day, whatever its
        // length. For a day in February of a leap year, this gives the 1st to the 29th.
        return {firstOfMonth, firstOfMonth.addMonths(1).addDays(-1)};
    case PeriodChoice::PreviousMonth:
        return {firstOfMonth.addMonths(-1), firstOfMonth.addDays(-1)};
    }
    // Reached only for a value outside the enum, which falls back to today.
    return {today, today};
}

data::FilterExpression orderCondition(const CashSearch& search) {
    using data::FilterExpression;
    const data::TableDef& orders = data::Schema::table(QStringLiteral("pedidos"));
    const auto field = [&orders](const char* name) -> const data::FieldDef& {
        return *orders.field(QLatin1String(name));
    };
    // The closed condition is always present, so allOf never gets an empty list. The other parts
    // are added only when set.
    QList<FilterExpression> parts{FilterExpression::compare(
        field("Fechado"), FilterExpression::Op::Equal, QStringLiteral("SIM"))};
    if (search.start)
        parts.append(FilterExpression::compare(field("Data"), FilterExpression::Op::GreaterEqual,
                                               *search.start));
    if (search.end)
        parts.append(
            FilterExpression::compare(field("Data"), FilterExpression::Op::LessEqual, *search.end));
    if (!search.employee.isEmpty())
        parts.append(FilterExpression::compare(field("Entregador"), FilterExpression::Op::Equal,
                                               search.employee));
    return FilterExpression::allOf(parts);
}

} // namespace velkora::cash
