// The mix-in of the menu lists that the navigable window gives the keyboard focus: the two
// operations the window calls, the window it belongs to and the list's focus event.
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
    // On gaining focus without a selection the list selects a row and reports kind 12.
    virtual VCUIEvent* SetFocus(bool on) = 0;
    virtual ~MWWidgetFocusable() = default;

    // Set by the window the list is added to.
    MWFrameWnd* ownerWindow = nullptr;
    uint8_t hasFocus = 0;
    // Cleared to keep the arrows and Enter from the list while it has focus.
    uint8_t keyboardEnabled = 1;
    VCUIEvent focusEvent{};
};
