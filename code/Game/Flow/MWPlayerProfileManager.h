// Placeholder for the profile archive's manager: one in-memory default profile, number 0, that
// is always active; loading names its save prefix and saving keeps nothing. The profile
// archive's subsystem replaces it with the archive and its profiles.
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
