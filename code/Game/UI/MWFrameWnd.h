// The game's window for menu pages: a frame window with keyboard navigation over the page's
// buttons (arrows move a highlight, Enter pressed shows it pressed and its release activates it;
// Enter also takes the button the pointer rests on) and lists (arrows move a focus between
// them), and Escape for the page's way back.
#pragma once

#include "VCLIBNG/UI/VCFrameWnd.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class MWWidgetFocusable;
class MWWidgetGroupable;
class VCUIKeyboard;

class MWFrameWnd : public VCFrameWnd {
public:
    // Navigation codes read from the keyboard: Left, Up, Right, Down, Enter pressed and
    // Enter released; 0 = none.
    static constexpr uint32_t kNavNone = 0;
    static constexpr uint32_t kNavLeft = 1;
    static constexpr uint32_t kNavUp = 2;
    static constexpr uint32_t kNavRight = 3;
    static constexpr uint32_t kNavDown = 4;
    static constexpr uint32_t kNavEnterPressed = 5;
    static constexpr uint32_t kNavEnterReleased = 6;
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // Horizontal: buttons in a row (Left and Right step through them, Up and Down through the
    // lists); otherwise a column (Up and Down for buttons, Left and Right for lists).
    explicit MWFrameWnd(bool horizontal);
    ~MWFrameWnd() override;

    void AddGroupable(MWWidgetGroupable* button);
    void AddFocusable(MWWidgetFocusable* list);
    // Empties the buttons and removes every widget; nothing stays highlighted and Escape
    // activates nothing.
    void RemoveAllButtons();
    VCUIEvent* ProcessInput(VCUIInputState* state) override;

    // The first navigation code on the keyboard, scanning key indices upwards.
    static uint32_t GetNavigationCode(VCUIKeyboard& keyboard);

    size_t GetHighlighted() const { return m_highlighted; }
    size_t GetFocused() const { return m_focused; }
    const std::vector<MWWidgetFocusable*>& GetLists() const { return m_lists; }

    uint32_t previousButtonCode;
    uint32_t nextButtonCode;
    uint32_t previousListCode;
    uint32_t nextListCode;
    // Cleared while the key-binding list waits for a key.
    uint8_t navigationEnabled = 1;
    // The button that Escape activates (the page's way back); none when the page has none.
    MWWidgetGroupable* escapeButton = nullptr;

private:
    VCUIEvent* TakeHighlight(VCUIEvent* chain);
    VCUIEvent* TakeFocus(VCUIEvent* chain);
    VCUIEvent* StepButtons(VCUIEvent* chain, bool forward);
    VCUIEvent* Navigate(VCUIEvent* chain, uint32_t code);
    VCUIEvent* NavigateKeys(VCUIEvent* chain, const VCUIInputState& state);
    VCUIEvent* EnterOnPointed(VCUIEvent* chain, uint32_t code, MWWidgetGroupable* pointed);
    VCUIEvent* Escape(VCUIEvent* chain, VCUIKeyboard& keyboard);

    std::vector<MWWidgetGroupable*> m_buttons;
    std::vector<MWWidgetFocusable*> m_lists;
    size_t m_highlighted = kNone;
    size_t m_focused = kNone;
};
