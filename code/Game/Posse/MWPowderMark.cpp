#include "Posse/MWPowderMark.h"

#include "Common/SerializePlaceholderTag.h"

bool MWPowderMark::LoadResources(VCResourceManager*)
{
    ++resourceLoads;
    return true;
}

bool MWPowderMark::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "POWD"); }
