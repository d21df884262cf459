#include "UI/MWMenu.h"

#include "World/SerializePlaceholderTag.h"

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
