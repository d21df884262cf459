/*
 * Owns the one in-memory profile, built on the first request and shared by each caller through its
 * address; loading only sets its file prefix.
 */
#include "Flow/MWPlayerProfileManager.h"

#include "Common/GameSettings.h"

MWPlayerProfile* MWPlayerProfileManager::GetActiveProfile()
{
    static MWPlayerProfile profile;
    return &profile;
}

bool MWPlayerProfileManager::Load()
{
    MWPlayerProfile* profile = GetActiveProfile();
    profile->folderPrefix = GameSettings::Current().profilePath + "Profile_00_";
    return true;
}

bool MWPlayerProfileManager::Save() { return true; }
