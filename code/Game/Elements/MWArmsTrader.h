// Placeholder for the weapon catalogue that the world owns; the level load reads it again.
// The element subsystem replaces it with the catalogue and its file.
// Replaced by: the weapon catalogue with its firearms, read from the weapons file.
// Stands since 2026-12-14, when the world object and its level load landed.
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
