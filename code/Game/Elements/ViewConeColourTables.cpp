#include "Elements/ViewConeColourTables.h"

namespace {
std::array<uint32_t, 4> gConeColours{};
std::array<uint32_t, 3> gAlertColours{};
} // namespace

void BuildViewConeColourTables(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    gConeColours = {a, b, c, d};
}

void BuildAlertColourRamps(uint32_t a, uint32_t b, uint32_t c) { gAlertColours = {a, b, c}; }

const std::array<uint32_t, 4>& LastViewConeColours() { return gConeColours; }

const std::array<uint32_t, 3>& LastAlertColours() { return gAlertColours; }

void GetViewConeBaseColour(uint8_t& r, uint8_t& g, uint8_t& b, int32_t type)
{
    (void)r;
    (void)g;
    (void)b;
    (void)type;
}
