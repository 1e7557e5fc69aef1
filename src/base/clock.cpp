/*
 * Returns the moment given to setFixed while one is set, and the system clock otherwise; reset
 * goes back to the system clock.
 */
#include "base/clock.h"

namespace velkora {

std::optional<QDateTime>& Clock::fixed() {
    static std::optional<QDateTime> moment;
    return moment;
}

QDateTime Clock::now() {
    return fixed() ? *fixed() : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& moment) {
    fixed() = moment;
}

void Clock::reset() {
    fixed().reset();
}

} // namespace velkora
