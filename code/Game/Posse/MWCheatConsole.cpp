#include "Posse/MWCheatConsole.h"

bool MWCheatConsole::OnKey(char) { return false; }

uint8_t& PosseInvisibilitySwitch()
{
    static uint8_t on = 0;
    return on;
}
