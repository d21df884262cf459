#include "UI/MWMinimap.h"

#include "World/SerializePlaceholderTag.h"

namespace {
MWMinimap* g_minimap = nullptr;
}

MWMinimap::MWMinimap() { g_minimap = this; }

MWMinimap::~MWMinimap()
{
    if (g_minimap == this) g_minimap = nullptr;
}

MWMinimap* MWMinimap::Instance() { return g_minimap; }

void MWMinimap::SetExpanded(bool expand, bool) { expanded = expand; }

bool MWMinimap::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "MMAP"); }
