// The mix-in of the menu buttons that the navigable window highlights and activates from the
// keyboard: the five operations the window calls, and the two bytes of look it sets.
#pragma once

#include <cstdint>

class VCWidget;
struct VCUIEvent;

class MWWidgetGroupable {
public:
    MWWidgetGroupable() = default;
    MWWidgetGroupable(const MWWidgetGroupable&) = delete;
    MWWidgetGroupable& operator=(const MWWidgetGroupable&) = delete;

    // Kind 1 from the button when it is enabled, with its sound.
    virtual VCUIEvent* Activate() = 0;
    virtual VCWidget* GetWidget() = 0;
    // True while the pointer leaves the button alone.
    virtual bool IsIdle() = 0;
    // Kind 0 when switched on and the button is enabled.
    virtual VCUIEvent* SetHighlighted(bool on) = 0;
    // The pressed look while Enter is held; no event.
    virtual VCUIEvent* SetGroupFlag(bool on) = 0;
    virtual ~MWWidgetGroupable() = default;

    uint8_t highlighted = 0;
    uint8_t pressedLook = 0;
};
