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
    auto* dot = new MWPowderDot{location, lookPosition, static_cast<uint16_t>(dots.GetCount())};
    dots.AddTail(dot);
    return dot;
}

MWPowderDot* MWPowderMark::GetDotAt(uint32_t index)
{
    return index < dots.GetCount() ? *dots.GetAt(static_cast<int32_t>(index)) : nullptr;
}

void MWPowderMark::Clear() { dots.DeleteAllPayloads(); }

bool MWPowderMark::LoadResources(VCResourceManager*)
{
    ++resourceLoads;
    return true;
}

bool MWPowderMark::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "POWD"); }
