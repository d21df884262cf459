// The loading screen's progress, for the loaders below the screens (the sound banks): adds the
// step to what is done and draws the screen again. The loading screen defines it.
#pragma once

void AdvanceLoadingScreen(float step);
