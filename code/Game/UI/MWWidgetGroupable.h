// Placeholder for the mix-in of the menu buttons that keyboard navigation highlights and
// activates: the five operations the navigable window calls, and the two bytes the buttons keep.
// Replaced by: the game's widget classes, whose menu text button implements it with its sounds
//   and its own pointer states.
// Stands since 2026-12-15, when the frame windows and widgets landed.
#pragma once

#include <cstdint>

class VCWidget;
struct VCUIEvent;

class MWWidgetGroupable {
public:
    MWWidgetGroupable() = default;
    MWWidgetGroupable(const MWWidgetGroupable&) = delete;
    MWWidgetGroupable& operator=(const MWWidgetGroupable&) = delete;

    // Kind 1 from the button when it is enabled.
    virtual VCUIEvent* Activate() = 0;
    virtual VCWidget* GetWidget() = 0;
    // True while the pointer is not on the button.
    virtual bool IsIdle() = 0;
    // Kind 0 when switched on and the button is enabled.
    virtual VCUIEvent* SetHighlighted(bool on) = 0;
    // The pressed look; no event.
    virtual VCUIEvent* SetGroupFlag(bool on) = 0;
    virtual ~MWWidgetGroupable() = default;

    uint8_t highlighted = 0;
    uint8_t pressedLook = 0;
};
