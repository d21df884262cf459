// Placeholder for the mix-in of the menu lists that keyboard navigation focuses: the two
// operations the navigable window calls, and the window it belongs to.
// Replaced by: the game's widget classes, whose list boxes implement it with their keyboard
//   steps and focus events.
// Stands since 2026-12-15, when the frame windows and widgets landed.
#pragma once

#include "VCLIBNG/UI/VCUIEvent.h"

#include <cstdint>

class MWFrameWnd;
class VCWidget;

class MWWidgetFocusable {
public:
    MWWidgetFocusable() = default;
    MWWidgetFocusable(const MWWidgetFocusable&) = delete;
    MWWidgetFocusable& operator=(const MWWidgetFocusable&) = delete;

    virtual VCWidget* GetWidget() = 0;
    // On gaining focus without a selection the list selects an item and reports kind 12.
    virtual VCUIEvent* SetFocus(bool on) = 0;
    virtual ~MWWidgetFocusable() = default;

    // Set by the window the list is added to.
    MWFrameWnd* ownerWindow = nullptr;
    uint8_t hasFocus = 0;
    uint8_t keyboardEnabled = 1;
    VCUIEvent focusEvent{};
};
