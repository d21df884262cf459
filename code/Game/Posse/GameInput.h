// Placeholder for the command record that the input translator fills each frame from the keys
// and the mouse: only the fields the world reads and clears, by name. The player-character
// subsystem replaces it with the whole record.
#pragma once

#include <cstdint>

struct GameInput {
    // The action mode the record carries (taken over after a load).
    uint16_t actionMode = 0;
    // Set by the arrow keys and by the mouse at the screen's edges.
    uint8_t scrollUp = 0;
    uint8_t scrollDown = 0;
    uint8_t scrollRight = 0;
    uint8_t scrollLeft = 0;
    // The two modifier keys.
    uint8_t modifierTurn = 0;
    uint8_t modifierSetting = 0;
    // Asks for the view's camera update.
    uint8_t cameraUpdate = 0;
    uint8_t confirm = 0;
    // The request a posture change or a prepared action answers; cleared once handled.
    uint8_t request = 0;
    // Cleared after a load and when Brannock carries out his prepared action.
    uint8_t orderLatch = 0;

    // The further command bytes that a save keeps (with the four scroll bytes above, the first
    // nineteen one-byte fields of the record).
    uint8_t menuKeyHeld = 0;
    uint8_t menuRequested = 0;
    uint8_t quickSave = 0;
    uint8_t quickLoad = 0;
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
};
