// The surface locks the 2D drawing members keep across calls. Locking a DirectDraw surface costs
// far more than drawing a sprite into it (under Wine each lock waits for wined3d's command
// stream), so the software members lock the target and the source once and keep them locked
// from one software draw to the next; everything else that needs a surface lets them all go
// first (ReleaseHeldLocks: the rule is written in docs/architecture.md). Platform-free: the
// surfaces are opaque and locked through a table of operations, bound to DirectDraw's by the
// software members (draw2d/draw_software.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

struct SurfaceLockOps {
  // Locks the whole surface, for writing or read-only; false when it cannot (a lost surface).
  bool (*lock)(void* surface, bool write, std::uint8_t** pixels, std::ptrdiff_t* pitch);
  void (*unlock)(void* surface);  // its failure (a surface lost meanwhile) changes nothing here
};

struct HeldLock {
  void* surface;
  std::uint8_t* pixels;
  std::ptrdiff_t pitch;
  bool write;
};

// The surface locked, from the held locks when it is there (a read-only hold asked for writing is
// locked again for writing); false when the lock fails, and then nothing of it is held.
bool HoldSurfaceLock(void* surface, bool write, HeldLock* out);
// Every held lock undone, oldest first.
void ReleaseHeldLocks();
int HeldLockCount();
const SurfaceLockOps* SurfaceLockOpsInUse();
bool SurfaceLockHeld(const void* surface);
// The operations the locks go through (held locks are let go first): DirectDraw's, bound by the
// software members when none are, or the tests' stand-in.
void SetSurfaceLockOps(const SurfaceLockOps* ops);
