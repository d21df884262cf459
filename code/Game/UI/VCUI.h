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
    uint16_t mouseFlags = 0;
    VCSurfaceId drawTarget = 0;
    uint32_t updates = 0;
};
