// Stands in until the load and save pages, the options pages, the profiles page and the movies
// page are built, which replace every page here. The pages the main and mission menus open: each
// answers false at once, as a page the player left without a choice would (a test's observer may
// answer for it).
#include "UI/MWMenu.h"
#include "UI/MWMenuPage.h"

bool MWMenu::RunLoadPage() { return MWMenuPage::StandIn("load"); }

bool MWMenu::RunSavePage(GameInput*) { return MWMenuPage::StandIn("save"); }

bool MWMenu::RunOptionsPage() { return MWMenuPage::StandIn("options"); }

bool MWMenu::RunProfilesPage() { return MWMenuPage::StandIn("profiles"); }

bool MWMenu::RunMoviesPage() { return MWMenuPage::StandIn("movies"); }
