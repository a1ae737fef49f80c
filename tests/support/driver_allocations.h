#pragma once

// Tests that draw in a real window in their own process bracket the drawing with these: the
// graphics driver keeps some of what it allocates until the process ends, and that is no leak of
// the game's.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define DRIVER_ALLOCATIONS_BEGIN() __lsan_disable()
#define DRIVER_ALLOCATIONS_END() __lsan_enable()
#else
#define DRIVER_ALLOCATIONS_BEGIN()
#define DRIVER_ALLOCATIONS_END()
#endif
