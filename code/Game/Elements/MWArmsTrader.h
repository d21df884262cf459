// Placeholder for the weapon catalogue that the world owns; the level load reads it again.
// The element subsystem replaces it with the catalogue and its file.
#pragma once

#include <cstdint>

class MWArmsTrader {
public:
    // A failure leaves the catalogue as it is.
    bool LoadWeaponProfiles()
    {
        ++loadCount;
        return false;
    }
    uint32_t loadCount = 0;
};
