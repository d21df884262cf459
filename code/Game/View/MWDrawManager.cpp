#include "View/MWDrawManager.h"

namespace {

MWDrawManager* gInstance = nullptr;

} // namespace

MWDrawManager::MWDrawManager() { gInstance = this; }

MWDrawManager::~MWDrawManager()
{
    if (gInstance == this) gInstance = nullptr;
}

MWDrawManager* MWDrawManager::Instance() { return gInstance; }

void MWDrawManager::FillPolygon(const VCGeoPolygon2DList& polygon, uint32_t colour, uint32_t value,
                                uint32_t flag)
{
    filled.push_back({polygon, colour, value, flag});
}
