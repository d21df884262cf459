// Placeholder for the profile archive's manager: one in-memory default profile, number 0, that
// is always active; loading names its save prefix and saving keeps nothing. The profile
// archive's subsystem replaces it with the archive and its profiles.
// Replaced by: the profile archive's manager, which loads and saves the archive and keeps the
//   active profile among several.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Flow/MWPlayerProfile.h"

class MWPlayerProfileManager {
public:
    // Never null.
    static MWPlayerProfile* GetActiveProfile();
    // The profile's files are named profilePath + "Profile_00_" + their own name.
    static bool Load();
    static bool Save();
};
