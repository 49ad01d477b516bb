#include "lock.h"

#include <windows.h>

#include <atomic>

#include "log.h"
#include "window_state.h"

namespace {

constexpr int kQueueSlots = 64;

struct QueueSlot {
  DWORD threadId;  // 0 beyond the end of the queue
  HANDLE event;    // manual reset; travels with its entry when the queue moves up
};

struct LibraryLockRecord {
  int depth;
  int locked;
  DWORD owner;
  QueueSlot queue[kQueueSlots];  // oldest waiter first
  int length;
  CRITICAL_SECTION guard;  // protects every field above
};

LibraryLockRecord g_lock;
// 0 absent, 1 present, 2 being made or torn down. The first public calls of two threads may
// come at once; only one of them builds the lock.
std::atomic<int> g_lockState{0};

struct CollisionLines {
  const char* reentry;
  const char* queueFull;
  const char* release;
};
const CollisionLines kCallerLines{"エラー:衝突発生 No.0 \n", "エラー:衝突発生 No.4 \n",
                                  "エラー:衝突発生 No.1\n"};
const CollisionLines kKeeperLines{"エラー:衝突発生 No.2\n", "エラー:衝突発生 No.5 \n",
                                  "エラー:衝突発生 No.3 \n"};

void EnsureLockExists() {
  while (g_lockState.load(std::memory_order_acquire) != 1) {
    int absent = 0;
    if (g_lockState.compare_exchange_strong(absent, 2)) {
      for (QueueSlot& slot : g_lock.queue) slot = {0, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
      g_lock.depth = 0;
      g_lock.locked = 0;
      g_lock.owner = ~DWORD{0};
      g_lock.length = 0;
      InitializeCriticalSection(&g_lock.guard);
      g_lockState.store(1, std::memory_order_release);
      return;
    }
    Sleep(0);
  }
}

int FindInQueue(DWORD threadId) {
  for (int i = 0; i < g_lock.length; ++i)
    if (g_lock.queue[i].threadId == threadId) return i;
  return -1;
}

// Moves the later entries up by one; the leaving entry's event goes to the slot freed at the end.
void RemoveQueueEntry(int index) {
  HANDLE event = g_lock.queue[index].event;
  for (int i = index; i < g_lock.length - 1; ++i) g_lock.queue[i] = g_lock.queue[i + 1];
  g_lock.queue[g_lock.length - 1] = {0, event};
  --g_lock.length;
}

struct Attempt {
  enum { Taken, QueueFull, Wait } outcome;
  HANDLE event;  // with Wait: the event of the caller's slot
};

Attempt TryTake(DWORD self, const CollisionLines& lines) {
  EnterCriticalSection(&g_lock.guard);
  bool take;
  if (g_lock.locked) {
    take = g_lock.owner == self;
  } else if (g_lock.length == 0) {
    take = true;
  } else if (g_lock.queue[0].threadId == self) {
    RemoveQueueEntry(0);
    take = true;
  } else {
    take = false;  // free, but older waiters come first
  }
  if (take) {
    g_lock.locked = 1;
    g_lock.owner = self;
    if (g_lock.depth != 0) WriteLog(lines.reentry);
    ++g_lock.depth;
    LeaveCriticalSection(&g_lock.guard);
    return {Attempt::Taken, nullptr};
  }
  // A waiter woken while the lock is still held (a passed-on or stale wake-up) goes back to
  // the slot it already has rather than queuing a second time.
  int slot = FindInQueue(self);
  if (slot < 0) {
    if (g_lock.length == kQueueSlots) {
      LeaveCriticalSection(&g_lock.guard);
      return {Attempt::QueueFull, nullptr};
    }
    slot = g_lock.length++;
    g_lock.queue[slot].threadId = self;
  }
  HANDLE event = g_lock.queue[slot].event;
  LeaveCriticalSection(&g_lock.guard);
  return {Attempt::Wait, event};
}

// Returns the event to signal, or null.
HANDLE Release(const CollisionLines& lines) {
  EnterCriticalSection(&g_lock.guard);
  HANDLE wake = nullptr;
  if (g_lock.depth == 1) {
    g_lock.locked = 0;
    g_lock.owner = ~DWORD{0};
    if (g_lock.length > 0) wake = g_lock.queue[0].event;
  } else {
    WriteLog(lines.release);
  }
  --g_lock.depth;
  LeaveCriticalSection(&g_lock.guard);
  return wake;
}

bool LockExists() { return g_lockState.load(std::memory_order_acquire) == 1; }

}  // namespace

void LockLibrary() {
  EnsureLockExists();
  const DWORD self = GetCurrentThreadId();
  for (;;) {
    const Attempt attempt = TryTake(self, kCallerLines);
    if (attempt.outcome == Attempt::Taken) return;
    if (attempt.outcome == Attempt::QueueFull) {
      WriteLog(kCallerLines.queueFull);
      Sleep(1);
      continue;
    }
    WaitForSingleObject(attempt.event, INFINITE);
    ResetEvent(attempt.event);
  }
}

void UnlockLibrary() {
  if (!LockExists()) return;
  if (HANDLE wake = Release(kCallerLines)) {
    SetEvent(wake);
    Sleep(0);
  }
}

bool KeeperLockLibrary() {
  EnsureLockExists();
  const DWORD self = GetCurrentThreadId();
  for (;;) {
    const Attempt attempt = TryTake(self, kKeeperLines);
    if (attempt.outcome == Attempt::Taken) return true;
    if (attempt.outcome == Attempt::QueueFull) {
      WriteLog(kKeeperLines.queueFull);
      Sleep(1);
    } else {
      // Polled, so that a quit during a long hold by the main thread is seen within a second.
      DWORD result = WaitForSingleObject(attempt.event, 0);
      while (result != WAIT_OBJECT_0 && !g_window.quit.load()) {
        WaitForSingleObject(attempt.event, 1000);
        result = WaitForSingleObject(attempt.event, 0);
      }
      ResetEvent(attempt.event);
    }
    if (g_window.quit.load()) return false;
  }
}

void KeeperUnlockLibrary() {
  if (!LockExists()) return;
  if (HANDLE wake = Release(kKeeperLines)) SetEvent(wake);
}

void KeeperLeaveQueue() {
  if (!LockExists()) return;
  EnterCriticalSection(&g_lock.guard);
  HANDLE passOn = nullptr;
  const int slot = FindInQueue(GetCurrentThreadId());
  if (slot >= 0) {
    RemoveQueueEntry(slot);
    if (slot == 0 && g_lock.length > 0) passOn = g_lock.queue[0].event;
  }
  LeaveCriticalSection(&g_lock.guard);
  if (passOn != nullptr) SetEvent(passOn);
}

void DestroyLibraryLock() {
  int present = 1;
  if (!g_lockState.compare_exchange_strong(present, 2)) return;
  for (QueueSlot& slot : g_lock.queue) {
    CloseHandle(slot.event);
    slot = {0, nullptr};
  }
  DeleteCriticalSection(&g_lock.guard);
  g_lock.depth = 0;
  g_lock.locked = 0;
  g_lock.length = 0;
  g_lockState.store(0, std::memory_order_release);
}

int LibraryLockQueueLength() {
  if (!LockExists()) return 0;
  EnterCriticalSection(&g_lock.guard);
  const int length = g_lock.length;
  LeaveCriticalSection(&g_lock.guard);
  return length;
}

bool LibraryLockExists() { return LockExists(); }
