#include "Elements/ViewConeColourTables.h"

namespace {
std::array<uint32_t, 4> g_coneColours{};
std::array<uint32_t, 3> g_alertColours{};
} // namespace

void BuildViewConeColourTables(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    g_coneColours = {a, b, c, d};
}

void BuildAlertColourRamps(uint32_t a, uint32_t b, uint32_t c) { g_alertColours = {a, b, c}; }

const std::array<uint32_t, 4>& LastViewConeColours() { return g_coneColours; }

const std::array<uint32_t, 3>& LastAlertColours() { return g_alertColours; }
