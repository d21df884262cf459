// Placeholder for script targets (an effect that scripts react on). The element subsystem
// replaces it with the scripted target.
#pragma once

#include "Elements/MWElementFX.h"

class MWElementTarget : public MWElementFX {};
