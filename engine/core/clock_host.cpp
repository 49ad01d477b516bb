// Host stand-in for the millisecond clock; the microsecond clock is Windows-only.
#include <time.h>

#include "clock.h"

unsigned int GetTimeMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<unsigned int>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}
