#include "AI/BroadcastEventToNPCs.h"

#include "AI/MWAIEvent.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// Types with a meaning of their own.
constexpr uint32_t kTypeShot = 0;
constexpr uint32_t kTypeCovering = 10;
constexpr uint32_t kTypeDeafening = 19;
constexpr uint32_t kTypeNoNoise = 21;

MWBroadcastEvent NoCoveringNoise()
{
    MWBroadcastEvent event;
    event.type = kTypeNoNoise;
    return event;
}

} // namespace

MWBroadcastEvent gCoveringNoise = NoCoveringNoise();

void SetBroadcastEventRange(MWBroadcastEvent& event, const MWElementActor* source)
{
    (void)source;
    (void)kTypeShot;
    (void)kTypeCovering;
    (void)kTypeDeafening;
    event.range = 0;
}

void ClearCoveringNoise()
{
    gCoveringNoise.type = kTypeNoNoise;
    SetBroadcastEventRange(gCoveringNoise, nullptr);
}

void BroadcastEventToNPCs(uint32_t type, const MWLocation& location, float height,
                          MWElementActor* source)
{
    (void)source;
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    MWBroadcastEvent event;
    event.place = location;
    event.type = type;
    event.height = static_cast<uint16_t>(height);
    SetBroadcastEventRange(event, source);
    engine->LogBroadcastEvent(event);
}

void BroadcastNoiseAtPoint(uint32_t type, const MWLocation& location)
{
    BroadcastEventToNPCs(type, location, 0.0f, nullptr);
}

void DistractNPCsNearOpal(const VCGeoPoint2D& screenPoint, MWElement* opal, MWFastFindGrid* grid)
{
    (void)screenPoint;
    (void)opal;
    (void)grid;
}

void DistractNPCsByProjectile(MWElement* projectile, float range)
{
    (void)projectile;
    (void)range;
}

void BroadcastElementToNPCs(MWElement* element) { (void)element; }

void RemoveElementFromNPCs(MWElement* element) { (void)element; }
