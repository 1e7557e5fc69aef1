#pragma once

#include "printing/code_page.h"

#include <array>

namespace velkora::printing {

// The characters of bytes 0x80 to 0xFF of a code page, in byte order; 0 for
// a byte the page leaves undefined. Bytes 0x00 to 0x7F are ASCII in every
// page used here.
const std::array<char16_t, 128>& upperHalfOf(CodePage page);

} // namespace velkora::printing
