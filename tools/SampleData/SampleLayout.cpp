#include "SampleData/SampleLayout.h"

bool SampleLayout::IsBuildingPixel(int x, int y)
{
    if (kWalls.Contains(x, y) || kChimney.Contains(x, y)) return true;
    if (!kRoof.Contains(x, y)) return false;
    // The roof narrows towards its ridge: a trapezoid whose top is 80 pixels shorter each side.
    const int fromTop = y - kRoof.y0;
    const int inset = 80 - fromTop * 80 / kRoof.Height();
    return x >= kRoof.x0 + inset && x < kRoof.x1 - inset;
}

namespace {

// Coordinates relative to the start origin.
constexpr int16_t X(int x) { return static_cast<int16_t>(SampleLayout::kStartX + x); }
constexpr int16_t Y(int y) { return static_cast<int16_t>(SampleLayout::kStartY + y); }

} // namespace

const std::vector<SampleEffect>& SampleLayout::Effects()
{
    using K = SampleEffectKind;
    // Chimney smoke rises above the roof; its ground point lies just in front of the building
    // so that no mask ever hides it. The flag flies from the pole beside the building; the
    // campfire burns on the ground; the pond shimmers; steam rises behind the building's right
    // corner; a lantern hangs beside the door.
    static const std::vector<SampleEffect> effects = {
        {K::Smoke, "fx_smoke", X(532), Y(40), 325, 48, 80, 24, 80, 4, 3, false},
        {K::Flag, "fx_flag", X(704), Y(222), 218, 48, 30, 0, 30, 4, 2, false},
        {K::Campfire, "fx_campfire", X(788), Y(470), 0, 32, 40, 16, 38, 4, 2, false},
        {K::Water, "fx_water", X(100), Y(596), 0, 160, 48, 80, 40, 3, 4, false},
        {K::Steam, "fx_steam", X(580), Y(236), 0, 80, 72, 24, 70, 4, 3, true},
        {K::Lantern, "fx_lantern", X(494), Y(372), 56, 16, 20, 8, 20, 2, 5, false},
    };
    return effects;
}

const std::vector<std::pair<int16_t, int16_t>>& SampleLayout::Rounds()
{
    // Every leg keeps clear of the building's footprint, the member's spot and the level's
    // edges, so that each runs straight on open ground.
    static const std::vector<std::pair<int16_t, int16_t>> rounds = {
        {X(600), Y(496)}, {X(340), Y(496)}, {X(340), Y(700)}, {X(180), Y(726)},
        {X(20), Y(700)},  {X(20), Y(540)},  {X(180), Y(530)},
    };
    return rounds;
}
