/*
 * Keeps the active clock as a copy, starting with the real one, so the GameClock passed to
 * SetGameClock need not outlive the call.
 */
#include "Common/GameClock.h"

#include "Platform/ShellClock.h"

#include <chrono>
#include <thread>

namespace {

uint32_t RealNow() { return static_cast<uint32_t>(TickCountMs()); }

void RealSleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

constexpr GameClock kRealClock{RealNow, RealSleep};
GameClock gClock = kRealClock;

} // namespace

const GameClock& CurrentGameClock() { return gClock; }

void SetGameClock(const GameClock* clock) { gClock = clock ? *clock : kRealClock; }
