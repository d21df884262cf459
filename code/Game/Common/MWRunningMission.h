// What the folders below the game flow ask of the running mission: the menus its play time, the
// script natives its head-up display. The mission lies above them and installs its answers while
// it runs; with none installed the play time is 0 and nothing is reset.
#pragma once

#include <cstdint>

struct MWRunningMissionHooks {
    // Whole minutes played of the running mission; 0 when none runs.
    uint16_t (*playTimeMinutes)() = nullptr;
    // The quick-action buttons as at the end of a preparation (an actor left the game).
    void (*resetQuickActionButtons)() = nullptr;
};

void SetRunningMissionHooks(const MWRunningMissionHooks& hooks);
uint16_t RunningMissionPlayTime();
void ResetRunningMissionQuickActions();
