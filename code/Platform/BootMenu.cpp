#include "BootMenu.h"

#include "Shell.h"

#include <SDL.h>

// Stand-in until the menu itself exists: it offers no choice, so the full game starts and
// the languages stay as read (nothing to write back).
void RunBootMenu(uint8_t)
{
    SDL_Log("No boot menu yet: starting the full game");
    Edition = 1;
}
