// The host benchmarks' clock: seconds on the monotonic clock.
#pragma once
#include <ctime>

inline double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}
