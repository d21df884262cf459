// Placeholder for script targets (an effect that scripts react on). The element subsystem
// replaces it with the scripted target.
// Replaced by: the scripted target element, bound to the script class that the level file names,
//   whose script reacts when it is hit.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Elements/MWElementFX.h"

class MWElementTarget : public MWElementFX {};
