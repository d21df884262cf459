// Placeholder for the loading screen shown while a level loads: it keeps the progress values
// that the load sets and counts its redraws. The user-interface subsystem replaces it.
// Replaced by: the loading screen that draws its picture and progress bar while a level loads.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include <cstdint>

class MWLoadingScreen {
public:
    static void Open(uint16_t total);
    // Draws the progress and the caption of the current step.
    static void Refresh();
    static void Finish();

    static uint16_t gTotal;
    static float gProgress;
    static uint16_t gStep;
    static bool gOpen;
    static uint32_t gRefreshCount;
};
