// A settable millisecond clock for the UI tests: hand FakeClock::Read to a SetClock of the engine
// library (VCUIKeyboard, VCMouseCursor) and move it with Set or Advance.
#pragma once

#include <cstdint>

class FakeClock {
public:
    static uint32_t Read() { return Now(); }
    static void Set(uint32_t ms) { Now() = ms; }
    static void Advance(uint32_t ms) { Now() += ms; }

private:
    static uint32_t& Now()
    {
        static uint32_t now = 0;
        return now;
    }
};
