/*
 * Throws an item in an arc from the thrower's eye towards a point: the squared distance picks the
 * apex, and offset, apex and gravity give the launch velocity.
 */
#include "Posse/LaunchFromEye.h"

#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"

namespace {

constexpr float kEyeThrowDepthWeight = 1.33f;
constexpr float kEyeShortThrow = 20000.0f;
constexpr float kEyeShortApex = 60.0f;
constexpr float kEyeLongApex = 40.0f;

} // namespace

void LaunchFromEye(const MWElementActorHuman& thrower, MWElementProjectile& item,
                   const MWVector3D& point, float gravity)
{
    MWVector3D start;
    thrower.GetEyePoint(start);
    const MWVector3D d = point.Minus(start);
    const float depth = d.y * kEyeThrowDepthWeight;
    // An offset of (100, 60, 0) counts as 10,000 + 79.8 squared, about 16,368, and climbs to 60;
    // (150, 0, 0) counts as 22,500 and climbs to 40.
    const float apex =
        d.x * d.x + depth * depth + d.z * d.z < kEyeShortThrow ? kEyeShortApex : kEyeLongApex;
    MWVector3D velocity;
    ComputeThrowVelocity(velocity, d, apex, gravity, nullptr);
    item.Launch(start, velocity);
    item.sprite->displayLayer = thrower.sprite->displayLayer;
    item.Update();
    MWLocation here;
    thrower.sprite->GetLocation(here);
    // Set after the update, so the item's sprite ends this call with the thrower's location.
    item.sprite->SetLocation(here);
}
