// The input of one pass for widget tests, without the root's pass: a root (for its keyboard and
// the input capture) and an input state the test points anywhere, with any mouse flags and key
// events it sets directly.
#pragma once

#include "VCLIBNG/UI/VCUI.h"
#include "VCLIBNG/UI/VCUIInputState.h"
#include "VCLIBNG/UI/VCUIKeyboard.h"
#include "VCLIBNG/UI/VCUIMouse.h"

#include <cstdint>

class WidgetInput {
public:
    WidgetInput()
    {
        state.keyboard = &root.keyboard;
        state.root = &root;
    }
    WidgetInput(const WidgetInput&) = delete;
    WidgetInput& operator=(const WidgetInput&) = delete;

    // The pointer at (x, y) with these flags and wheel; every key as set by Key since the last
    // ClearKeys.
    VCUIInputState* At(float x, float y, uint16_t flags = 0, int16_t wheel = 0)
    {
        state.point = VCGeoPoint2D(x, y);
        state.mouseFlags = flags;
        state.wheel = wheel;
        return &state;
    }
    void Key(uint16_t key, uint32_t event, uint32_t repeat = VCUIKeyboard::kRepeatIdle)
    {
        root.keyboard.keyEvent[key] = event;
        root.keyboard.repeatState[key] = repeat;
    }
    void ClearKeys()
    {
        root.keyboard.keyEvent.fill(0);
        root.keyboard.repeatState.fill(0);
    }

    VCUI root;
    VCUIInputState state;
};

// Mouse flags, short.
inline constexpr uint16_t kClick = VCUIMouse::kLeftClick;
inline constexpr uint16_t kDouble = VCUIMouse::kLeftDoubleClick;
inline constexpr uint16_t kHeld = VCUIMouse::kLeftHeld;
inline constexpr uint16_t kRight = VCUIMouse::kRightClick;
