// Placeholder for the character-profile catalogue that the world owns; the level load reads it
// again. The element subsystem replaces it with the catalogue and its file.
// Replaced by: the character profile catalogue, read from the characters file.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include <cstdint>

class MWPsychoanalyst {
public:
    bool LoadProfiles()
    {
        ++loadCount;
        return false;
    }
    uint32_t loadCount = 0;
};
