// Placeholder for a player's profile: only the settings the world reads (screen size, shadow
// option, graphic options, save folder prefix). The game-flow subsystem replaces it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct MWPlayerProfile {
    float screenWidth = 1024.0f;
    float screenHeight = 768.0f;
    uint8_t shadowOption = 0;
    std::array<uint8_t, 8> graphicOptions{};
    std::string folderPrefix;
};
