#pragma once

#include "numbers/brazilian_number.h"

// Windows, grids and bound editors format and read numbers through the
// models library; the functions themselves live in the numbers library,
// which printouts and rules use without any widget.
namespace velkora::models {
namespace brazilian_number = numbers::brazilian_number;
}
