// The small waits that the launcher, the menu pages, the players and the mission share: the
// task-switch keys, the tenth-of-a-second sleep and the wait for a key, with the input they read
// and the cursor the menus show.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"

#include <cstdint>

class VCThreadedInput;

// The cursor of the menus and of the launcher's screens.
inline constexpr uint16_t kMenuCursor = 110;

// Alt+Tab or Ctrl+Escape (consumed: the keys and the focus flags are cleared), or a focus loss
// the platform reported (once).
bool CheckTaskSwitchKeys(uint8_t* keys);

// Presents nothing (the window's events are polled) and sleeps 100 ms.
void SleepTenthSecond();

// The pause screen's wait: until the key is pressed or the program must quit, showing the
// surface (redrawn after a task switch). A press anywhere among the records of a pass counts.
void WaitForKeyPress(uint16_t key, VCSurfaceId surface);

// The input the waits read: the launcher's own while it runs; a mission run without the
// launcher (a tool's or a test's) names its own, and null again when it is gone.
void SetWaitInput(VCThreadedInput* input);
