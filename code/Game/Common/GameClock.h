// The clock and the sleep that the launcher's waits and the mission's frame pacing use: the
// shell's steady milliseconds and a thread sleep, replaceable so that tests run on their own time.
#pragma once

#include <cstdint>

struct GameClock {
    uint32_t (*now)();
    void (*sleepMs)(uint32_t milliseconds);
};

// The clock in use; SetGameClock with null restores the real one.
const GameClock& CurrentGameClock();
void SetGameClock(const GameClock* clock);
