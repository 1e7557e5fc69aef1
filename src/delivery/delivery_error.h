#pragma once

#include "data/data_error.h"

namespace velkora::delivery {

// A write refused because its delivery order is no longer open: another
// terminal confirmed or cancelled it meanwhile (or it is gone). Nothing of
// the write was stored. A DataError, so whoever shows the store's refusals
// shows this one too.
class DeliveryGoneError : public data::DataError {
public:
    explicit DeliveryGoneError(double code);
    double code() const { return m_code; }

private:
    double m_code;
};

} // namespace velkora::delivery
