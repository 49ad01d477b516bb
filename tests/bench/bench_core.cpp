// Prints the cost of an uncontended public call (lock, body, unlock) and of tracked allocation
// against the process heap. Run under Wine: figures are for comparison, not absolute.
#include <windows.h>

#include <cstdio>

#include "lock.h"
#include "memory.h"
#include "pelto.h"

namespace {

double NanosecondsPer(long long operations, LARGE_INTEGER start, LARGE_INTEGER end) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(end.QuadPart - start.QuadPart) * 1e9 /
         static_cast<double>(frequency.QuadPart) / static_cast<double>(operations);
}

template <typename Work>
double Measure(long long operations, Work work) {
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  for (long long i = 0; i < operations; ++i) work(i);
  QueryPerformanceCounter(&end);
  return NanosecondsPer(operations, start, end);
}

}  // namespace

int main() {
  constexpr long long kCalls = 2000000;
  constexpr long long kPairs = 1000000;
  SetLogOutputFlag(0);  // makes the lock; no log is written

  const double publicCall = Measure(kCalls, [](long long) { SetLogOutputFlag(0); });
  const double lockPair = Measure(kCalls, [](long long) {
    LockLibrary();
    UnlockLibrary();
  });

  static const std::size_t sizes[] = {16, 64, 256, 1024, 4096};
  const double tracked = Measure(
      kPairs, [](long long i) { FreeTracked(AllocTracked(sizes[i % 5], __FILE__, __LINE__)); });
  HANDLE heap = GetProcessHeap();
  const double plain =
      Measure(kPairs, [heap](long long i) { HeapFree(heap, 0, HeapAlloc(heap, 0, sizes[i % 5])); });

  std::printf("uncontended public call (SetLogOutputFlag): %8.1f ns\n", publicCall);
  std::printf("LockLibrary + UnlockLibrary:                %8.1f ns\n", lockPair);
  std::printf("AllocTracked + FreeTracked:                 %8.1f ns\n", tracked);
  std::printf("HeapAlloc + HeapFree:                       %8.1f ns\n", plain);
  std::printf("tracked/heap ratio:                         %8.2f\n", tracked / plain);
  return 0;
}
