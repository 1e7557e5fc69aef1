#include "data/alias_config.h"
