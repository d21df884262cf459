// Turns the keyboard snapshot, the mouse point and the wheel of one input pass into the
// command record GameInput. One per mission, created and deleted by MWGame; while it exists
// the run loop, the head-up display, the script natives and the shell reach it through
// Current().
#pragma once

#include "Posse/GameInput.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Geometry/VCGeoSegment2D.h"

#include <array>
#include <cstdint>
#include <vector>

class MWGameInputTranslator {
public:
    static constexpr int kKeyCount = 256;
    static constexpr int kProfileSlots = 31;
    // Fixed keys (scan codes).
    static constexpr uint16_t kKeyF11 = 0x57;
    static constexpr uint16_t kKeyLeftShift = 0x2A;
    static constexpr uint16_t kKeySysRq = 0xB7;
    static constexpr uint16_t kKeyLeft = 0xCB;
    static constexpr uint16_t kKeyRight = 0xCD;
    static constexpr uint16_t kKeyUp = 0xC8;
    static constexpr uint16_t kKeyDown = 0xD0;

    // Reads the active profile's screen size and key set; publishes itself.
    MWGameInputTranslator();
    ~MWGameInputTranslator();
    MWGameInputTranslator(const MWGameInputTranslator&) = delete;
    MWGameInputTranslator& operator=(const MWGameInputTranslator&) = delete;

    // The translator of the running mission, or none.
    static MWGameInputTranslator* Current();

    // Copies the active profile's 31 key codes into slots 0 to 30.
    void LoadKeyBindings();
    // The pause action, whose hotkey the pause screen shows.
    static constexpr uint16_t kActionPause = 17;
    // The hotkey of action n (0 to 17); 0 for any other number.
    uint16_t GetActionKey(uint16_t action) const;
    // Forgets the keys held so far, so that keys held while the window had no focus do not
    // count as new presses.
    void ResetKeys();
    // The commands of SetCommandState: each sets or clears one flag of the record.
    static constexpr uint32_t kSetWatchLatched = 0;
    static constexpr uint32_t kClearWatchLatched = 1;
    static constexpr uint32_t kSetPlanMode = 2;
    static constexpr uint32_t kClearPlanMode = 3;
    static constexpr uint32_t kSetHudToggle = 4;
    static constexpr uint32_t kClearHudToggle = 5;
    static constexpr uint32_t kSetReloadRequested = 6;
    static constexpr uint32_t kClearReloadRequested = 7;
    static constexpr uint32_t kOpenCommandLine = 8;
    static constexpr uint32_t kSetMenuRequested = 9;
    static constexpr uint32_t kClearMenuRequested = 10;
    static constexpr uint32_t kSetExamineMode = 11;
    static constexpr uint32_t kClearExamineMode = 12;
    // Sets or clears single flags of the record (commands 0 to 12); always true.
    bool SetCommandState(uint32_t command);

    // The snapshot's non-zero bytes are keys down; F11 with left Shift is cleared in it.
    const GameInput& TranslateKeys(uint8_t* keys);
    const GameInput& TranslateMouse(const VCGeoPoint2D& point, int16_t wheel);

    // The segments along which the mouse at the border starts no edge scrolling.
    void AddNoScrollSegment(const VCGeoPoint2D& a, const VCGeoPoint2D& b);
    void ClearNoScrollSegments();
    bool IsOnNoScrollSegment(const VCGeoPoint2D& point) const;

    std::array<uint8_t, kKeyCount> previousKeys{};
    GameInput record;
    VCGeoBoundingBox2D screenRect;
    std::vector<VCGeoSegment2D> noScrollSegments;
    uint8_t segmentsChanged = 0;
    uint8_t hudToggleLatch = 1;
    // A zoom key was down in the last key pass: the wheel then leaves the zoom flags alone.
    uint8_t zoomKeyDown = 0;
    std::array<uint16_t, kProfileSlots> slots{};
    // Written by the input natives.
    uint8_t inputDisabled = 0;

private:
    bool Down(const uint8_t* keys, uint16_t code) const;
    bool Released(const uint8_t* keys, uint16_t code) const;
};
