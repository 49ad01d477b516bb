// The keeper thread: every 17 ms it takes the library lock and runs the body of ProcessMessage,
// so the per-frame services go on while the application is busy outside the library.
#pragma once

// Starts it; a failure is logged and start-up goes on without it (-1).
int StartKeeperThread();
// Waits, 1 ms at a time, until the keeper has ended (the quit flag must be set), then lets go
// of its handle. Nothing to do when it was never started.
void WaitKeeperThreadEnd();
