#include "View/MWDrawManager.h"

namespace {

MWDrawManager* g_instance = nullptr;

} // namespace

MWDrawManager::MWDrawManager() { g_instance = this; }

MWDrawManager::~MWDrawManager()
{
    if (g_instance == this) g_instance = nullptr;
}

MWDrawManager* MWDrawManager::Instance() { return g_instance; }

void MWDrawManager::FillPolygon(const VCGeoPolygon2DList& polygon, uint16_t colour, uint32_t value,
                                uint32_t flag)
{
    filled.push_back({polygon, colour, value, flag});
}
