/*
 * Expands the platform's shared leak suppression macro for this test program.
 */
#include "platform/app/LeakSuppressions.h"

PLATFORM_LEAK_SUPPRESSIONS
