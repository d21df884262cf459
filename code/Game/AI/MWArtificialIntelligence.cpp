#include "AI/MWArtificialIntelligence.h"

uint16_t MWArtificialIntelligence::alertTimeBase = 0;
float MWArtificialIntelligence::hearingCoefficient = 1.0f;
const uint32_t* MWArtificialIntelligence::tickCounter = nullptr;
