#include "data/profile_file.h"
