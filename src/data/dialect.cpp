#include "data/dialect.h"
