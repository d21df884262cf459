// Placeholder for the character-profile catalogue that the world owns; the level load reads it
// again. The element subsystem replaces it with the catalogue and its file.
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
