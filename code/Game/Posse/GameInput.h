// The command record of one input pass: what the player's keys and mouse ask for, filled by
// MWGameInputTranslator, completed by the run loop and the head-up display, read by the order
// dispatcher, which writes its cursor outputs back. A plain value copied field by field; the
// mission keeps its own copy and the translator the persistent one.
#pragma once

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <array>
#include <cstdint>

struct GameInput {
    uint8_t menuKeyHeld = 0;
    // Flips at each release of the menu key; the run loop opens the in-game menu on it.
    uint8_t menuRequested = 0;
    uint8_t scrollUp = 0;
    uint8_t scrollDown = 0;
    uint8_t scrollRight = 0;
    uint8_t scrollLeft = 0;
    uint8_t quickSave = 0;
    uint8_t quickLoad = 0;
    // The typed command line is open: the run loop passes keys to it instead of playing.
    uint8_t commandLineOpen = 0;
    uint8_t screenshot = 0;
    uint8_t modifierHeld = 0;
    uint8_t watchMode = 0;
    uint8_t watchLatched = 0;
    uint8_t examineMode = 0;
    // While held the action mode counts as 0 (a save then stores 0).
    uint8_t defaultModeHeld = 0;
    uint8_t cycleBeacon = 0;
    uint8_t reloadRequested = 0;
    uint8_t zoomIn = 0;
    uint8_t zoomOut = 0;
    uint8_t hudToggle = 0;
    // Orders given now are stored as planned actions.
    uint8_t planMode = 0;
    uint8_t runPlans = 0;
    uint8_t distanceShown = 0;
    uint8_t pointerOverPanel = 0;
    uint8_t cancelPlans = 0;
    uint16_t actionMode = 0;
    uint16_t selectionMask = 0;
    uint8_t deselectAll = 0;
    uint8_t selectAll = 0;
    uint8_t wheelCaptured = 0;
    uint8_t wheelUp = 0;
    uint8_t wheelDown = 0;
    uint8_t pauseToggle = 0;
    // Screen pixels.
    VCGeoPoint2D mousePoint;
    // Click, double-click and held flags of the user-interface mouse.
    uint16_t mouseEvents = 0;
    uint32_t hoverValue = 0;
    // Posse order (Brannock, Parson, Hollis, Opal, Olmedo, Fenwu).
    std::array<uint16_t, 6> memberHealth{};
    std::array<uint16_t, 6> memberGauge{};
    // Character order (Brannock, Hollis, Parson, Opal, Olmedo, Fenwu).
    std::array<uint8_t, 6> memberOutOfControl{};
    uint16_t cursorColour = 0;
    uint16_t cursorId = 0;
    uint16_t cursorGauge = 0;
    // The run loop sets the cursor without animation and clears it.
    uint8_t cursorProgressShown = 0;
    float cursorDistance = 0.0f;

    // The mission's own flags and words beside the translator's.
    // The translator's spare fixed key: unbound, so it stays 0.
    uint8_t fixedKeyFlag = 0;
    // Cleared after a load.
    uint8_t auxiliaryFlag = 0;
    uint16_t auxiliaryWord = 0;
    // Asks the head-up display to blink the beacon button.
    uint8_t beaconBlinkRequest = 0;
    // Shown by the cursor's save indicator.
    uint8_t saveIndicator = 0;
    // The element handed on to the cursor drawing, as its 32-bit handle (0 none).
    uint32_t cursorElement = 0;
    // Character order.
    std::array<uint8_t, 6> quickActionBlinkRequest{};
    // The window lost the focus: the run loop pauses the game.
    uint8_t focusLost = 0;
    // The screen thumbnail is refreshed and frames are not paced.
    uint8_t thumbnail = 0;
};
