// Placeholder for the profile archive's manager: answers the active profile only. The
// game-flow subsystem replaces it with the archive and its profiles.
#pragma once

#include "Flow/MWPlayerProfile.h"

class MWPlayerProfileManager {
public:
    // Never null: until profiles exist, one default profile stands in.
    static MWPlayerProfile* GetActiveProfile();
};
