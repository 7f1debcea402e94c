#include "utils/result.h"
