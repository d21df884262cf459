// Stands in until the profiles and movies pages are built, which replace every page
// here: each answers false at once, as a page the player left without a choice would (a test's
// observer may answer for it).
#include "UI/MWMenu.h"
#include "UI/MWMenuPage.h"

bool MWMenu::RunProfilesPage() { return MWMenuPage::StandIn("profiles"); }

bool MWMenu::RunMoviesPage() { return MWMenuPage::StandIn("movies"); }
