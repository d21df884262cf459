#include "UI/MWMinimap.h"

#include "Common/SerializePlaceholderTag.h"

namespace {
MWMinimap* gMinimap = nullptr;
}

MWMinimap::MWMinimap() { gMinimap = this; }

MWMinimap::~MWMinimap()
{
    if (gMinimap == this) gMinimap = nullptr;
}

MWMinimap* MWMinimap::Instance() { return gMinimap; }

void MWMinimap::SetExpanded(bool expand, bool) { expanded = expand; }

bool MWMinimap::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "MMAP"); }
