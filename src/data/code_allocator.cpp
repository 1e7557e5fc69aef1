#include "data/code_allocator.h"
