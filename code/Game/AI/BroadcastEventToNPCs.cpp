#include "AI/BroadcastEventToNPCs.h"

#include "AI/MWBroadcastEvent.h"
#include "World/MWEngine.h"

void BroadcastEventToNPCs(uint8_t type, const VCGeoPoint2D& position, uint16_t intensity,
                          const MWElementActor*)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    MWBroadcastEvent event;
    event.type = type;
    event.position = position;
    event.intensity = intensity;
    engine->LogBroadcastEvent(event);
}
