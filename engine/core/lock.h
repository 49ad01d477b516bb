// The library lock: one process-wide lock, reentrant for its holder, with a first-come,
// first-served queue of up to 64 waiting threads (one event per queue slot). Every irregular use
// leaves a numbered collision line in the log. It comes into being on the first public call and
// is torn down after EndSystem and in FatalStop.
#pragma once

void LockLibrary();
void UnlockLibrary();
void DestroyLibraryLock();

// Taken by the keeper thread: like LockLibrary, but the wait is polled so the keeper notices the
// quit flag, and it gives up (false) once the flag is set.
bool KeeperLockLibrary();
void KeeperUnlockLibrary();
// The keeper's last step: leaves the queue if it is still in it, passing on a wake-up it took.
void KeeperLeaveQueue();

// For tests and diagnostics.
int LibraryLockQueueLength();
bool LibraryLockExists();
