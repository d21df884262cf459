#include "UI/MWMenu.h"

#include "Common/SerializePlaceholderTag.h"
#include "Flow/Launcher.h"

namespace {
MWMenu* gCurrent = nullptr;
}

MWMenu::MWMenu() { gCurrent = this; }

MWMenu::~MWMenu()
{
    if (gCurrent == this) gCurrent = nullptr;
}

MWMenu* MWMenu::Current() { return gCurrent; }

bool MWMenu::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "MENU"); }

// The pages the launcher and the run loop open.
bool MWMenu::RunMainMenu() { return mainMenuRuns++ == 0; }

bool MWMenu::RunMissionMenu(uint32_t mode, uint8_t)
{
    menuOpen = true;
    const bool stay = mode == 0;
    if (stay) saveRequest = 0;
    menuOpen = false;
    return stay;
}

bool MWMenu::RunMissionEndScreen(uint32_t victory) { return victory != 0; }

bool MWMenu::RunPauseScreen(uint16_t pauseKey)
{
    WaitForKeyPress(pauseKey, 0);
    return true;
}
