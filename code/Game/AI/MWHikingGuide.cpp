#include "AI/MWHikingGuide.h"

#include "World/SerializePlaceholderTag.h"

uint32_t MWHikingGuide::ReadWaysHunk(VCFile&) { return 0; }

bool MWHikingGuide::SerializeWaypointScripts(VCFile& file)
{
    return SerializePlaceholderTag(file, "WAYS");
}
