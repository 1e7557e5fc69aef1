#include "data/sql_query.h"
