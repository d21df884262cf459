// The options page and the key and sound pages it opens.
#include "UI/MWMenu.h"
#include "UI/MWMenuPage.h"

bool MWMenu::RunOptionsPage() { return MWMenuPage::StandIn("options"); }

bool MWMenu::RunKeyConfigPage() { return MWMenuPage::StandIn("keys"); }

bool MWMenu::RunSoundPage() { return MWMenuPage::StandIn("sound"); }
