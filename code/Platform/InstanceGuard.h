// The single-instance guard: an exclusive lock on a file named after the guard, held for
// the life of the process, so that a crash releases it. Owned by main.
#pragma once

inline constexpr const char* kInstanceGuardName = "quarryton_marshwind_guard";

// True when this process now holds the guard; false when another copy holds it. The lock
// file lies in $XDG_RUNTIME_DIR, or /tmp without one. A guard that cannot be created at all
// (no writable folder) does not keep the game from starting.
bool AcquireInstanceGuard(const char* name);
