#include "AI/MWArtificialIntelligence.h"

#include "World/SerializePlaceholderTag.h"

uint16_t MWArtificialIntelligence::alertTimeBase = 0;
float MWArtificialIntelligence::hearingCoefficient = 1.0f;
const uint32_t* MWArtificialIntelligence::tickCounter = nullptr;

bool MWArtificialIntelligence::SerializeStatics(VCFile& file)
{
    return SerializePlaceholderTag(file, "AIST");
}
