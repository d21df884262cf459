// Stands in until the profiles page is built, which replaces it
// here: it answers false at once, as a page the player left without a choice would (a test's
// observer may answer for it).
#include "UI/MWMenu.h"
#include "UI/MWMenuPage.h"

bool MWMenu::RunProfilesPage() { return MWMenuPage::StandIn("profiles"); }
