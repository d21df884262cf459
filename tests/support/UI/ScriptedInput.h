// A scripted input feed for the UI tests: SDL events pushed into a real input queue
// (VCThreadedInput::PushSdlEvent), then popped one record per pass into the record and the key
// array, and handed to a UI root as the page loop does (motion and wheel zeroed after the pass).
#pragma once

#include "VCLIBNG/Input/VCInput.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/UI/VCUI.h"
#include "VCLIBNG/UI/VCUIEvent.h"
#include "support/SdlEvents.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

class ScriptedInput {
public:
    explicit ScriptedInput(VCUI& uiRoot) : ui(uiRoot) {}

    // Queuing, as the presentation step does.
    ScriptedInput& Press(SDL_Scancode scancode) { return Push(Key(SDL_KEYDOWN, scancode)); }
    ScriptedInput& Release(SDL_Scancode scancode) { return Push(Key(SDL_KEYUP, scancode)); }
    ScriptedInput& Move(int32_t dx, int32_t dy) { return Push(Motion(dx, dy)); }
    // Buttons: SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT.
    ScriptedInput& Down(uint8_t button) { return Push(Button(SDL_MOUSEBUTTONDOWN, button)); }
    ScriptedInput& Up(uint8_t button) { return Push(Button(SDL_MOUSEBUTTONUP, button)); }
    ScriptedInput& Scroll(int32_t y) { return Push(Wheel(0, y)); }
    ScriptedInput& Push(const SDL_Event& event)
    {
        input.PushSdlEvent(event);
        return *this;
    }

    // The root's first pass, which only takes the snapshot and makes the pointer.
    void Prime() { ui.ProcessInput(record, keys.data(), true); }
    // One pass: the oldest queued record (none when the queue is empty) and the root's chain.
    VCUIEvent* Pass()
    {
        input.PopEvent(record, keys.data());
        VCUIEvent* chain = ui.ProcessInput(record, keys.data(), false);
        record.dx = record.dy = record.wheel = 0;
        return chain;
    }
    // Passes until the queue is empty (at least one); the flags word of each pass.
    std::vector<uint16_t> Drain()
    {
        std::vector<uint16_t> flags;
        do {
            Pass();
            flags.push_back(ui.mouse->flags);
        } while (input.GetEventCount() > 0);
        return flags;
    }
    // Passes without new input.
    void Idle(int passes)
    {
        for (int i = 0; i < passes; ++i) Pass();
    }

    VCUI& ui;
    VCThreadedInput input;
    VCMouseInput record;
    std::array<uint8_t, kKeyDownArraySize> keys{};
};
