#include "Elements/MWElementActor.h"

#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"

namespace {
constexpr uint16_t kDyingCodes[] = {210, 239};
}

MWElementActor::MWElementActor()
{
    kind = MWElementKind::kActor;
    if (MWEngine* engine = MWEngine::Instance()) engine->actorList.push_back(this);
}

bool MWElementActor::IsDying() const
{
    const uint16_t code = GetActionCode();
    for (uint16_t dying : kDyingCodes)
        if (code == dying) return true;
    return false;
}

VCGeoPoint2D MWElementActor::GetDrawOrigin() const { return sprite->topLeft; }

VCGeoPoint2D MWElementActor::GetAttachPoint() const
{
    VCGeoPoint2D point;
    sprite->GetAttachPoint(point);
    return point;
}
