#include "AI/MWArtificialIntelligence.h"

#include "Common/SerializePlaceholderTag.h"
#include "Elements/MWLocation.h"
#include "World/MWSeekPoint.h"

uint16_t MWArtificialIntelligence::gAlertTimeBase = 0;
float MWArtificialIntelligence::gHearingCoefficient = 1.0f;
const uint32_t* MWArtificialIntelligence::gTickCounter = nullptr;

bool MWArtificialIntelligence::SerializeStatics(VCFile& file)
{
    return SerializePlaceholderTag(file, "AIST");
}

void MWArtificialIntelligence::AddSeekPoint(const MWLocation& location, uint16_t direction)
{
    std::vector<MWSeekPoint*>& points = MWSeekPoint::GlobalVector();
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        if ((*it)->MergeIfNear(location, direction)) return;
    points.push_back(new MWSeekPoint(location, direction));
}
