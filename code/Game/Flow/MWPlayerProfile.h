// Placeholder for a player's profile: one in-memory default profile, number 0, with the
// settings the game reads (resolution, graphic options, key set, save folder prefix) and its
// campaign progress and play-time clock. The profile archive's subsystem replaces it.
// Replaced by: the player profile read from and written to the profile archive, with its settings,
//   key set, campaign progress and play time.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Common/MWGraphicConfig.h"
#include "Common/MWKeyConfig.h"
#include "Sound/MWSoundConfig.h"

#include <array>
#include <cstdint>
#include <string>

struct MWPlayerProfile {
    uint8_t shadowOption = 0;
    std::array<uint8_t, 8> graphicOptions{};
    std::string folderPrefix;

    // The profile's number (it names its files), its graphic settings (the screen resolution
    // among them) and the key set the game uses.
    uint16_t number = 0;
    MWGraphicConfig graphicConfig;
    MWKeyConfig activeKeys;
    // The sound settings; the posse's voice lines read the chatter level.
    MWSoundConfig soundConfig;

    // Campaign progress: the mission to play next and the highest reached.
    uint32_t currentMission = 0;
    uint32_t highestMission = 0;
    void SetCurrentMission(uint32_t index);
    // The current mission was won: the next one becomes current.
    void AdvanceMission();

    // Play time counts only between StartPlayTime and StopPlayTime.
    void StartPlayTime();
    void StopPlayTime();
    uint64_t playTimeMs = 0;
    uint64_t playClockStart = 0;
    bool playClockRunning = false;
};
