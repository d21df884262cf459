// The launcher: runs the whole game once the platform has started and returns when the
// player quits. Called by main for editions 1 to 3.
#pragma once

void LauncherMain();

// The game's part when the window regains the focus during play (installed as the shell's
// focus hook by LauncherMain): resets the input translator's keys; true while a menu is open.
bool GameFocusRegained();
