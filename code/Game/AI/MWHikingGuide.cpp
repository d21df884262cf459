#include "AI/MWHikingGuide.h"

#include "Common/SerializePlaceholderTag.h"

uint32_t MWHikingGuide::ReadWaysHunk(VCFile&) { return 0; }

bool MWHikingGuide::SerializeWaypointScripts(VCFile& file)
{
    return SerializePlaceholderTag(file, "WAYS");
}
