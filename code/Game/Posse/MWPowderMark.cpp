#include "Posse/MWPowderMark.h"

#include "Common/SerializePlaceholderTag.h"

MWPowderMark::MWPowderMark() { gInstance = this; }

MWPowderMark::~MWPowderMark()
{
    Clear();
    if (gInstance == this) gInstance = nullptr;
}

MWPowderMark* MWPowderMark::GetInstance() { return gInstance; }

MWPowderDot* MWPowderMark::AddDot(const MWLocation& location, const MWVector3D& lookPosition)
{
    auto* dot = new MWPowderDot;
    dot->location = location;
    dot->lookPosition = lookPosition;
    dot->index = static_cast<uint16_t>(dots.GetCount());
    dot->worldPosition = MWVector3D(location.x, location.y, 0.0f);
    dot->layer = location.layer;
    dot->area = location.area;
    lastDot = dot->index;
    dots.AddTail(dot);
    return dot;
}

MWPowderDot* MWPowderMark::GetDotAt(uint32_t index)
{
    return index < dots.GetCount() ? *dots.GetAt(static_cast<int32_t>(index)) : nullptr;
}

void MWPowderMark::Clear()
{
    dots.DeleteAllPayloads();
    stampedDots.clear();
}

bool MWPowderMark::LoadResources(VCResourceManager*)
{
    ++resourceLoads;
    return true;
}

bool MWPowderMark::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "POWD"); }
