#include "Posse/MWCheatConsole.h"

bool MWCheatConsole::OnKey(char) { return false; }
