#pragma once

#include <QtGlobal>
#include <cmath>

// Money as whole cents, the way totals and change are computed; the store
// keeps amounts as doubles, converted here in one place.
namespace velkora::service {

using Cents = qint64;

// The amount rounded to the nearest cent (halves away from zero).
inline Cents toCents(double amount) {
    return Cents(std::llround(amount * 100.0));
}

inline double fromCents(Cents cents) {
    return double(cents) / 100.0;
}

} // namespace velkora::service
