#include "platform/app/LeakSuppressions.h"

GOLVIX_LEAK_SUPPRESSIONS
