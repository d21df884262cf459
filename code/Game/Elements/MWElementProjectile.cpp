/*
 * Supplies small decisions that flight planning rests on: which grid to trace, whether coordinates
 * are usable, where the path ends. Points are stored in flight order, so the end is read from the
 * back. Choosing the throwing animation can also change the subtype, from which Launch takes its
 * parameters.
 */
#include "Elements/MWElementProjectile.h"

#include <cmath>

#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "World/MWFastFindGrid.h"

namespace {

constexpr uint16_t kSubtypeCards = 4;
constexpr uint16_t kSubtypeThrownWeapon = 8;
constexpr uint16_t kSubtypeFlask = 9;
constexpr uint16_t kSubtypeFlyingItem = 10;
constexpr uint16_t kSubtypePeanuts = 13;
constexpr uint16_t kSubtypeLumina = 14;
constexpr uint16_t kSubtypeStone = 15;

constexpr uint32_t kThrownAnimation = 124;
constexpr uint32_t kFlyingItemAnimation = 128;

} // namespace

MWElementProjectile::MWElementProjectile()
{
    kind = MWElementKind::kProjectile;
    active = 1;
}

// The path points and floor records are held by value and go with the containers.
MWElementProjectile::~MWElementProjectile() = default;

void MWElementProjectile::ClearFlightPath() { flightPath.clear(); }

MWFastFindGrid* MWElementProjectile::FlightGrid() const
{
    // Can still be null when neither grid is set, so the planners check before tracing.
    return grid != nullptr ? grid : MWFastFindGrid::gInstance;
}

bool MWElementProjectile::IsFinite(const MWVector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void MWElementProjectile::GetAimPoint(MWVector3D& out) const
{
    out = flightPath.empty() ? sprite->worldPoint : flightPath.back().point;
}

void MWElementProjectile::SetThrownAnimation(bool flag)
{
    uint32_t animation = 0;
    switch (subtype) {
    case kSubtypeCards:
    case kSubtypePeanuts:
    case kSubtypeLumina:
    case kSubtypeStone:
    case kSubtypeThrownWeapon: animation = kThrownAnimation; break;
    case kSubtypeFlask:
        if (flag) {
            // With the flag, 9 becomes 10 and plays 128; a second call then matches no case and
            // sets no animation.
            SetSubtype(kSubtypeFlyingItem);
            animation = kFlyingItemAnimation;
        } else {
            animation = kThrownAnimation;
        }
        break;
    default: break;
    }
    // Zero marks a subtype without a throwing animation, which keeps its current row.
    if (animation != 0) {
        SetAnimationId(animation);
        sprite->SetAnimationRow(animation, sprite->direction);
    }
    sprite->FreezeAnimation(false);
}
