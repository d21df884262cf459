#include "AI/MWHikingGuide.h"

uint32_t MWHikingGuide::ReadWaysHunk(VCFile&) { return 0; }
