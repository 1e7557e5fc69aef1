#pragma once

#include "data/data_error.h"

namespace velkora::drawer {

// A drawer rule refused what was asked (a second drawer at a terminal, an
// amount that is not money, a close without the reason its difference
// needs); the message is for the user's box.
class DrawerError : public data::DataError {
public:
    using data::DataError::DataError;
};

} // namespace velkora::drawer
