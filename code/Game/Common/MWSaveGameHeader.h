// What every save-game file starts with and the date written into it: shared by the world, which
// writes and reads whole saves, and the save lists, which read only the headers back.
#pragma once

#include "Platform/ShellClock.h"

inline constexpr char kSaveGameMagic[4] = {'G', 'S', 'W', 'M'};

// The local date written into saves; tests install their own.
using SaveGameDateSource = void (*)(SystemTime& out);
extern SaveGameDateSource gSaveGameDateSource;
