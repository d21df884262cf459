// The 32-bit values through which scripts name game objects: non-zero and stable for the
// object's life, 0 for none. Natives turn them back into objects through the objects' handle
// registries.
#pragma once

#include <cstdint>

using MWElementHandle = uint32_t;
using MWLocationHandle = uint32_t;
using MWSoundSourceHandle = uint32_t;
