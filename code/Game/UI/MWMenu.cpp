#include "UI/MWMenu.h"

#include "World/SerializePlaceholderTag.h"

namespace {
MWMenu* g_current = nullptr;
}

MWMenu::MWMenu() { g_current = this; }

MWMenu::~MWMenu()
{
    if (g_current == this) g_current = nullptr;
}

MWMenu* MWMenu::Current() { return g_current; }

bool MWMenu::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "MENU"); }
