// What a window or a widget reports from one input pass. Every window and widget embeds its own
// records and reuses them on every pass, so a chain holds only until the next ProcessInput of
// the root; nothing is allocated.
#pragma once

#include <cstdint>

struct VCUIEvent {
    // Kinds reported by the library's and the game's widgets.
    using Kind = uint32_t;
    // The pointer or the keyboard focus is on the widget.
    static constexpr Kind kHover = 0;
    // Click released on it, shortcut released, Enter on a highlight.
    static constexpr Kind kActivated = 1;
    // Double click on a selected field, second half on a game toggle.
    static constexpr Kind kDoubleClicked = 2;
    // Right click on a button, toggle or radio.
    static constexpr Kind kRightClicked = 3;
    // Activated while the previous event was an activation too.
    static constexpr Kind kActivatedAgain = 4;
    // Text editing started.
    static constexpr Kind kEditStarted = 5;
    // Text editing ended, or a key binding changed.
    static constexpr Kind kEditEnded = 6;
    // Text or caret changed while editing.
    static constexpr Kind kTextChanged = 7;
    // The pointer lies inside the window's box.
    static constexpr Kind kInWindow = 8;
    // A list scrolled down by one line.
    static constexpr Kind kScrolledDown = 9;
    // A list scrolled up by one line.
    static constexpr Kind kScrolledUp = 10;
    // The item under the pointer changed (0xFFFF for none).
    static constexpr Kind kItemHovered = 11;
    // The selection or the keyboard focus changed (0xFFFF for none).
    static constexpr Kind kSelectionChanged = 12;
    // The slider element under the pointer changed.
    static constexpr Kind kElementHovered = 13;
    // The pointer is on a disabled radio or one without hover look.
    static constexpr Kind kDisabledHovered = 14;
    static constexpr uint32_t kNoItem = 0xFFFF;

    uint32_t kind = kHover;
    // The widget or the window that reported it; pages compare it with their own objects.
    void* source = nullptr;
    uint32_t value = 0;
    VCUIEvent* next = nullptr;
};
