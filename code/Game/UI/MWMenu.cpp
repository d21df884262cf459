#include "UI/MWMenu.h"

namespace {
MWMenu* gCurrent = nullptr;
}

MWMenu::MWMenu() { gCurrent = this; }

MWMenu::~MWMenu()
{
    if (gCurrent == this) gCurrent = nullptr;
}

MWMenu* MWMenu::Current() { return gCurrent; }
