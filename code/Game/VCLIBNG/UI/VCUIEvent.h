// What a window or a widget reports from one input pass. Every window and widget embeds its own
// records and reuses them on every pass, so a chain holds only until the next ProcessInput of
// the root; nothing is allocated.
#pragma once

#include <cstdint>

struct VCUIEvent {
    // Kinds reported by the library's and the game's widgets.
    enum Kind : uint32_t {
        kHover = 0,             // the pointer or the keyboard focus is on the widget
        kActivated = 1,         // click released on it, shortcut released, Enter on a highlight
        kDoubleClicked = 2,     // double click on a selected field, second half on a game toggle
        kRightClicked = 3,      // right click on a button, toggle or radio
        kActivatedAgain = 4,    // activated while the previous event was an activation too
        kEditStarted = 5,       // text editing started
        kEditEnded = 6,         // text editing ended, or a key binding changed
        kTextChanged = 7,       // text or caret changed while editing
        kInWindow = 8,          // the pointer lies inside the window's box
        kScrolledDown = 9,      // a list scrolled down by one line
        kScrolledUp = 10,       // a list scrolled up by one line
        kItemHovered = 11,      // the item under the pointer changed (0xFFFF for none)
        kSelectionChanged = 12, // the selection or the keyboard focus changed (0xFFFF for none)
        kElementHovered = 13,   // the slider element under the pointer changed
        kDisabledHovered = 14,  // the pointer is on a disabled radio or one without hover look
    };
    static constexpr uint32_t kNoItem = 0xFFFF;

    uint32_t kind = kHover;
    // The widget or the window that reported it; pages compare it with their own objects.
    void* source = nullptr;
    uint32_t value = 0;
    VCUIEvent* next = nullptr;
};
