#include "UI/MWMenu.h"

namespace {
MWMenu* g_current = nullptr;
}

MWMenu::MWMenu() { g_current = this; }

MWMenu::~MWMenu()
{
    if (g_current == this) g_current = nullptr;
}

MWMenu* MWMenu::Current() { return g_current; }
