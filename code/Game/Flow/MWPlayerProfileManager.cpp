#include "Flow/MWPlayerProfileManager.h"

MWPlayerProfile* MWPlayerProfileManager::GetActiveProfile()
{
    static MWPlayerProfile profile;
    return &profile;
}
