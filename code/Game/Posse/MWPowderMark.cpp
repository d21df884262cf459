#include "Posse/MWPowderMark.h"

bool MWPowderMark::LoadResources(VCResourceManager*)
{
    ++resourceLoads;
    return true;
}
