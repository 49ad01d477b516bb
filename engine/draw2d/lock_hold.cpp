// The held surface locks: a small table, in the order they were taken.
#include "draw2d/lock_hold.h"

namespace {

// A target and the sources of a frame's sprites: most programs draw from a few sheets. When
// the table is full every lock is let go and the table starts again.
constexpr int kMaxHeld = 8;

struct LockHoldState {
  const SurfaceLockOps* ops = nullptr;
  HeldLock held[kMaxHeld] = {};
  int count = 0;
};

LockHoldState g_lockHold;

void Unhold(int index) {
  g_lockHold.ops->unlock(g_lockHold.held[index].surface);
  for (int i = index + 1; i < g_lockHold.count; ++i) g_lockHold.held[i - 1] = g_lockHold.held[i];
  --g_lockHold.count;
}

}  // namespace

bool HoldSurfaceLock(void* surface, bool write, HeldLock* out) {
  if (!surface || !g_lockHold.ops) return false;
  for (int i = 0; i < g_lockHold.count; ++i) {
    if (g_lockHold.held[i].surface != surface) continue;
    if (write && !g_lockHold.held[i].write) {
      Unhold(i);
      break;
    }
    *out = g_lockHold.held[i];
    return true;
  }
  if (g_lockHold.count == kMaxHeld) ReleaseHeldLocks();
  HeldLock lock{surface, nullptr, 0, write};
  if (!g_lockHold.ops->lock(surface, write, &lock.pixels, &lock.pitch)) return false;
  g_lockHold.held[g_lockHold.count++] = lock;
  *out = lock;
  return true;
}

void ReleaseHeldLocks() {
  for (int i = 0; i < g_lockHold.count; ++i) g_lockHold.ops->unlock(g_lockHold.held[i].surface);
  g_lockHold.count = 0;
}

int HeldLockCount() { return g_lockHold.count; }

const SurfaceLockOps* SurfaceLockOpsInUse() { return g_lockHold.ops; }

bool SurfaceLockHeld(const void* surface) {
  for (int i = 0; i < g_lockHold.count; ++i)
    if (g_lockHold.held[i].surface == surface) return true;
  return false;
}

void SetSurfaceLockOps(const SurfaceLockOps* ops) {
  ReleaseHeldLocks();
  g_lockHold.ops = ops;
}
