/*
 * Holds a screen until a key is pressed or the program quits. Each pass of WaitForKeyPress drains
 * the input queue into a key table, lets CheckTaskSwitchKeys look for Alt+Tab or Ctrl+Esc, then
 * draws if the window has focus or sleeps if it has not. SetWaitInput must have given it an input
 * source, since without one only QuitRequested ends the wait.
 */
#include "Common/MWScreenWaits.h"

#include "Common/GameClock.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Input/VCThreadedInput.h"

#include "Platform/FramePresentation.h"
#include "Platform/Shell.h"

#include <array>

namespace {

// Keys of the task-switch combinations.
constexpr uint8_t kSwitchKeyTab = 0x0F;
constexpr uint8_t kSwitchKeyLeftAlt = 0x38;
constexpr uint8_t kSwitchKeyRightAlt = 0xB8;
constexpr uint8_t kSwitchKeyEscape = 0x01;
constexpr uint8_t kSwitchKeyLeftCtrl = 0x1D;
constexpr uint8_t kSwitchKeyRightCtrl = 0x9D;

VCThreadedInput* gWaitInput = nullptr;

} // namespace

void SetWaitInput(VCThreadedInput* input) { gWaitInput = input; }

bool CheckTaskSwitchKeys(uint8_t* keys)
{
    const bool altTab =
        keys[kSwitchKeyTab] != 0 && (keys[kSwitchKeyLeftAlt] != 0 || keys[kSwitchKeyRightAlt] != 0);
    const bool ctrlEscape = keys[kSwitchKeyEscape] != 0 &&
                            (keys[kSwitchKeyLeftCtrl] != 0 || keys[kSwitchKeyRightCtrl] != 0);
    if (altTab || ctrlEscape) {
        // The caller's table outlives the pass, so keys left set would report the same switch
        // again on the next one.
        for (uint8_t key : {kSwitchKeyTab, kSwitchKeyLeftAlt, kSwitchKeyRightAlt, kSwitchKeyEscape,
                            kSwitchKeyLeftCtrl, kSwitchKeyRightCtrl})
            keys[key] = 0;
        WindowFocused = false;
        PlatformFocusLost = 0;
        return true;
    }
    // A focus loss noted by the platform is reported once, because the flag is cleared here.
    if (PlatformFocusLost != 0 && !WindowFocused) {
        PlatformFocusLost = 0;
        return true;
    }
    return false;
}

void SleepTenthSecond()
{
    PresentFrame(RenderTarget{}, nullptr, false);
    CurrentGameClock().sleepMs(100);
}

void WaitForKeyPress(uint16_t key, VCSurfaceId surface)
{
    std::array<uint8_t, 256> keys{};
    bool redraw = true;
    // A press counts wherever it lies among a pass's records: a tap's release may follow it in
    // the same pass.
    bool pressed = false;
    while (!QuitRequested) {
        VCMouseInput mouse;
        // The range test keeps codes of 256 and above from indexing past the table; such a key
        // never ends the wait.
        if (gWaitInput != nullptr)
            while (gWaitInput->PopEvent(mouse, keys.data()))
                pressed = pressed || (key < keys.size() && keys[key] != 0);
        if (CheckTaskSwitchKeys(keys.data())) {
            redraw = true;
            continue;
        }
        if (WindowFocused) {
            VCDrawManager* draw = VCDrawManager::gInstance;
            // The surface is copied only on the first focused pass and after a task switch; other
            // passes just flip.
            if (redraw && draw != nullptr && surface != kVCScreenSurfaceId)
                draw->Blit(surface, nullptr, kVCScreenSurfaceId, nullptr, 0);
            redraw = false;
            if (draw != nullptr)
                draw->Flip();
            else
                PresentFrame(RenderTarget{}, nullptr, false);
        } else {
            SleepTenthSecond();
        }
        // Tested after the drawing, so a key already queued at the start still lets a focused
        // window show the surface once.
        if (pressed) return;
    }
}
