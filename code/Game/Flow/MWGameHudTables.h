// The head-up display's fixed numbers: per posse member its bits, pictures, action types and
// modes, and the widget layout of the bottom strip.
#pragma once

#include "VCLIBNG/UI/VCWidget.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace hud {

constexpr size_t kMembers = 6;
constexpr size_t kSlots = 5;
// Posse order: Brannock, Parson, Hollis, Opal, Olmedo, Fenwu.
constexpr std::array<uint16_t, kMembers> kPosseBits = {1, 2, 4, 8, 16, 64};
// Character order (quick-action buttons, blink counters, out-of-control flags): Brannock,
// Hollis, Parson, Opal, Olmedo, Fenwu.
constexpr std::array<uint16_t, kMembers> kCharacterBits = {1, 4, 2, 8, 16, 64};
constexpr uint16_t kAllMembers = 0x5F;
constexpr uint16_t kGroupContent = 39;
constexpr uint16_t kHollisStanceContent = 29;
constexpr uint16_t kNoSlot = 0xFFFF;

// Member index 1 to 6 (the panel's portrait content) of a posse bit; 0 for any other value.
constexpr uint16_t MemberIndex(uint16_t bit)
{
    for (size_t i = 0; i < kMembers; ++i)
        if (kPosseBits[i] == bit) return static_cast<uint16_t>(i + 1);
    return 0;
}

constexpr size_t CharacterIndex(uint16_t bit)
{
    for (size_t i = 0; i < kMembers; ++i)
        if (kCharacterBits[i] == bit) return i;
    return kMembers;
}

// One action mode: action type, panel content, reload picture; type 0 for none.
struct Mode {
    uint16_t type;
    uint16_t content;
    uint16_t reload;
};

struct Member {
    const char* name;
    uint16_t portrait;
    uint16_t gaugeResource;
    float x;
    // Gauge picture of the reload window.
    uint16_t gaugePicture;
    std::array<uint16_t, kSlots> resources;
    std::array<uint16_t, kSlots> types;
    // Slots 1 to 6.
    std::array<Mode, 6> modes;
};

// Posse order.
constexpr std::array<Member, kMembers> kMemberTable = {{
    {"Brannock",
     2,
     3,
     80.0f,
     1,
     {18, 19, 20, 21, 22},
     {1, 3, 7, 16, 5},
     {{{1, 7, 1}, {3, 8, 0}, {7, 9, 0}, {16, 10, 0}, {5, 11, 0}, {0, 0, 0}}}},
    {"Parson",
     4,
     5,
     184.0f,
     5,
     {23, 24, 25, 26, 27},
     {1, 1, 15, 9, 11},
     {{{1, 12, 5}, {18, 14, 7}, {15, 15, 7}, {9, 16, 8}, {11, 17, 0}, {10, 13, 6}}}},
    {"Hollis",
     6,
     7,
     132.0f,
     2,
     {29, 30, 31, 32, 33},
     {1, 6, 17, 13, 14},
     {{{1, 18, 2}, {6, 19, 3}, {17, 20, 0}, {13, 21, 0}, {14, 22, 0}, {0, 0, 0}}}},
    {"Opal",
     8,
     9,
     236.0f,
     9,
     {34, 35, 36, 37, 38},
     {1, 20, 21, 19, 22},
     {{{1, 23, 9}, {20, 24, 10}, {21, 25, 0}, {19, 26, 0}, {22, 27, 0}, {0, 0, 0}}}},
    {"Tully",
     10,
     11,
     288.0f,
     11,
     {39, 40, 41, 42, 43},
     {1, 12, 8, 23, 24},
     {{{1, 28, 11}, {12, 30, 13}, {8, 31, 0}, {23, 32, 0}, {24, 33, 14}, {29, 29, 12}}}},
    {"Fenwu",
     12,
     13,
     340.0f,
     15,
     {45, 46, 47, 48, 49},
     {1, 25, 26, 27, 28},
     {{{1, 34, 15}, {25, 35, 0}, {26, 36, 16}, {27, 37, 17}, {28, 38, 0}, {0, 0, 0}}}},
}};

constexpr size_t kParson = 1;
constexpr size_t kHollis = 2;
constexpr size_t kOpal = 3;
constexpr size_t kOlmedo = 4;
constexpr size_t kFenwu = 5;
// Olmedo's first action picture while his alternate action is set.
constexpr uint16_t kOlmedoAlternatePicture = 44;

// The quick-action buttons in character order, with their places.
struct Placed {
    const char* name;
    uint16_t resource;
    float x;
    float y;
};
constexpr std::array<Placed, kMembers> kQuickButtons = {{{"Quick Brannock", 107, 106, -16},
                                                         {"Quick Teague", 107, 162, -11},
                                                         {"Quick Parson", 107, 213, -12},
                                                         {"Quick Lottie", 107, 266, -12},
                                                         {"Quick Olmedo", 107, 316, -13},
                                                         {"Quick Yelka", 107, 373, -10}}};
constexpr std::array<Placed, kSlots> kActionButtons = {{{"Action 1", 18, 99, 0},
                                                        {"Action 2", 19, 87, 35},
                                                        {"Action 3", 20, 66, 67},
                                                        {"Action 4", 21, 35, 90},
                                                        {"Action 5", 22, 0, 103}}};
constexpr uint16_t kQuickPicture = 107;
constexpr uint16_t kQuickPreparingPicture = 108;

// The bottom strip's other widgets; a place counted from the right edge has fromRight set.
struct StripWidget {
    const char* name;
    uint16_t resource;
    float x;
    float y;
    bool fromRight;
};
constexpr size_t kQuickStart = 0;
constexpr size_t kGapFiller = 1;
constexpr size_t kClockFrame = 2;
constexpr size_t kClock = 3;
constexpr size_t kDownArrow = 4;
constexpr size_t kUpArrow = 5;
constexpr size_t kLocker = 6;
constexpr size_t kView = 7;
constexpr size_t kZoomFrame = 8;
constexpr size_t kZoomIn = 9;
constexpr size_t kZoomOut = 10;
constexpr size_t kTriangle = 11;
constexpr size_t kBeaconLeft = 12;
constexpr size_t kBeaconRight = 13;
constexpr size_t kStripCount = 14;
constexpr std::array<StripWidget, kStripCount> kStrip = {{{"Quick Start", 170, 69, -6, false},
                                                          {"Gap Filler", 17, 392, 17, false},
                                                          {"Clock Frame", 14, 0, 9, false},
                                                          {"Clock", 50, 35, 17, false},
                                                          {"Down Arrow", 51, 0, 40, false},
                                                          {"Up Arrow", 52, 0, 9, false},
                                                          {"Locker", 53, 93, 6, true},
                                                          {"View", 96, 113, -6, true},
                                                          {"ZoomFrame", 55, 35, 9, true},
                                                          {"Zoom+", 56, 32, 12, true},
                                                          {"Zoom-", 57, 32, 34, true},
                                                          {"Triangle", 58, 160, 38, true},
                                                          {"BeaconL", 59, 146, 21, true},
                                                          {"BeaconR", 70, 129, 25, true}}};

// The window boxes.
constexpr float kStripHeight = 58.0f;
constexpr float kStripHeightAtStart = 41.0f;
constexpr uint32_t kStripId = 14;
constexpr float kReloadLeft = 133.0f;
constexpr float kReloadRight = 197.0f;
constexpr float kReloadBottom = 27.0f;
constexpr float kPanelWidth = 180.0f;
constexpr float kPanelHeight = 118.0f;
constexpr float kMinimapRight = 67.0f;
constexpr float kMinimapBottom = 82.0f;

// Resources of the reload window's widgets and of the locker and beacon looks.
constexpr uint16_t kReloadActionResource = 100;
constexpr uint16_t kReloadCounterResource = 99;
constexpr uint16_t kReloadActivatorResource = 101;
constexpr uint16_t kReloadTenthsResource = 221;
constexpr uint16_t kLockerLatched = 53;
constexpr uint16_t kLockerFree = 54;
constexpr uint16_t kBeaconLeftIdle = 59;
constexpr uint16_t kBeaconLeftBase = 60;
constexpr uint16_t kBeaconRightIdle = 70;
constexpr uint16_t kBeaconRightBase = 71;
constexpr float kGaugeMaximum = 1200.0f;

// Shortcut keys: translator actions.
constexpr uint16_t kFirstSelectionKey = 0;
constexpr uint16_t kFirstActionKey = 6;
constexpr uint16_t kDownArrowKey = 11;
constexpr uint16_t kUpArrowKey = 12;
constexpr uint16_t kClockKey = 13;
constexpr uint16_t kMapKey = 14;
constexpr uint16_t kSkipDialogueKey = 16;

// Remembered event kind that makes the next activation a first one.
constexpr uint32_t kFreshEvent = 3;

// A button that stays off until something enables it; its next activation is a first one.
inline void Disable(VCWidget& widget)
{
    widget.SetEnabled(false);
    widget.event.kind = kFreshEvent;
}

// Checking keeps a pointed-at look pointed at; unchecking forgets the last event.
template <typename T>
void Check(T& button)
{
    const uint32_t was = button.visualState;
    button.SetChecked(true);
    if (was != 5 && was != 6) button.visualState = was;
    if (was == 5) button.visualState = 8;
}

template <typename T>
void Uncheck(T& button)
{
    const uint32_t was = button.visualState;
    button.SetChecked(false);
    button.event.kind = 0;
    if (was != 8 && was != 9) button.visualState = was;
    if (was == 8) button.visualState = 5;
}

// Checks a radio and unchecks the rest of its ring.
template <typename T>
void CheckRadio(T& button)
{
    Check(button);
    for (T* other = button.GetNext(); other != nullptr && other != &button;
         other = other->GetNext())
        Uncheck(*other);
}

} // namespace hud
