// The running mission's play time, for the menu pages that show it. The mission lies above the
// menus: it installs the source while it runs, and without one the time is 0.
#pragma once

#include <cstdint>

// Whole minutes played of the running mission; 0 when none runs.
using MissionPlayTimeSource = uint16_t (*)();
void SetMissionPlayTimeSource(MissionPlayTimeSource source);
uint16_t MissionPlayTimeMinutes();
