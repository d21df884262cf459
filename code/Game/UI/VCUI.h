// Placeholder for the UI root of a screen: its mouse, whose point follows the input's cursor
// point, and its input and update passes, which no window answers yet (the head-up display is
// inert). The user-interface subsystem replaces it with the root and its windows.
// Replaced by: the widget framework's root with its windows, keyboard and mouse, which the head-up
//   display and the menus are built on.
// Stands since 2026-12-14, when the launcher loop and the mission object landed.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Input/VCMouseInput.h"

#include <cstdint>

class VCThreadedInput;
struct VCUIEvent;

class VCUI {
public:
    VCUI() = default;
    VCUI(const VCUI&) = delete;
    VCUI& operator=(const VCUI&) = delete;

    // One input pass: the mouse point follows the cursor; no window takes the input.
    VCUIEvent* ProcessInput(const VCMouseInput& record, const uint8_t* keys, uint8_t blocking);
    void Update();
    void SetDrawTarget(VCSurfaceId surface) { drawTarget = surface; }
    void ResetKeyboardAndMouse();
    void SetMousePoint(const VCGeoPoint2D& point);
    void ResetMouseMotion() { mouseMotion = VCGeoPoint2D(); }

    VCThreadedInput* input = nullptr;
    VCGeoPoint2D mousePoint;
    VCGeoPoint2D mouseMotion;
    // Clicks, double clicks and held buttons of this pass.
    static constexpr uint16_t kLeftClick = 0x001;
    static constexpr uint16_t kRightClick = 0x002;
    static constexpr uint16_t kMiddleClick = 0x004;
    static constexpr uint16_t kLeftDoubleClick = 0x008;
    static constexpr uint16_t kRightDoubleClick = 0x010;
    static constexpr uint16_t kMiddleDoubleClick = 0x020;
    static constexpr uint16_t kLeftHeld = 0x040;
    static constexpr uint16_t kRightHeld = 0x080;
    // Input passes after a click during which a second release is a double click.
    static constexpr uint16_t kDoubleClickWindow = 15;
    uint16_t mouseFlags = 0;
    // Per button (left, right, middle): the byte of the last pass, and the passes left in the
    // double-click window of its last click.
    uint8_t previousButtons[3] = {0, 0, 0};
    uint16_t clickCountdowns[3] = {0, 0, 0};
    VCSurfaceId drawTarget = 0;
    uint32_t updates = 0;
};
