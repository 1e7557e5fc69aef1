#include "data/filter_expression.h"
