// The fast loops of the graph member: a plain copy a row at a time through the C library's
// copy, the rest from the wide-register tables (blit_rows_sse2.cpp). Fast loops read a row ahead of
// what they write, so they run only where the source lies apart from the destination and the
// destination is read either in place or from apart.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "draw2d/blit_loop_table.h"

namespace {

constexpr int kBytesOfKind[] = {2, 2, 2, 4, 4, 1};  // [BlitLayoutKind]

// The bytes from a rectangle's first row to the end of its last, whichever way the pitch runs.
struct ByteSpan {
  std::uintptr_t first, end;
};

ByteSpan SpanOf(const BlitPixels& p, std::size_t rowBytes, int height) {
  const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(p.pixels);
  const std::uintptr_t last = top + static_cast<std::uintptr_t>(p.pitch * (height - 1));
  return {std::min(top, last), std::max(top, last) + rowBytes};
}

bool Meet(const ByteSpan& a, const ByteSpan& b) { return a.first < b.end && b.first < a.end; }

template <int Bytes>
void CopyRows(const BlitJob& job) {
  const std::size_t rowBytes = static_cast<std::size_t>(job.width) * Bytes;
  for (int y = 0; y < job.height; ++y)
    std::memcpy(job.dest.pixels + y * job.dest.pitch, job.source.pixels + y * job.source.pitch,
                rowBytes);
}

}  // namespace

RowLoop FastGraphLoop(int kind, int entry, const BlitJob& job) {
  const int bytes = kBytesOfKind[kind];
  const std::size_t rowBytes = static_cast<std::size_t>(job.width) * bytes;
  const ByteSpan dest = SpanOf(job.dest, rowBytes, job.height);
  if (Meet(dest, SpanOf(job.source, rowBytes, job.height))) return nullptr;
  const bool readInPlace =
      job.destRead.pixels == job.dest.pixels && job.destRead.pitch == job.dest.pitch;
  if (!readInPlace && Meet(dest, SpanOf(job.destRead, rowBytes, job.height))) return nullptr;
  if (entry == LoopEntry(kCopy, false, false))
    return bytes == 1 ? &CopyRows<1> : bytes == 2 ? &CopyRows<2> : &CopyRows<4>;
  return WideGraphLoop(kind, entry);
}
