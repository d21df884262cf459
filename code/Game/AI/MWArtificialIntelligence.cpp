#include "AI/MWArtificialIntelligence.h"

#include "AI/MWSequenceManager.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWLocation.h"

uint16_t MWArtificialIntelligence::gAlertTimeBase = 0;
float MWArtificialIntelligence::gHearingCoefficient = 1.0f;
const uint32_t* MWArtificialIntelligence::gTickCounter = nullptr;

MWArtificialIntelligence::MWArtificialIntelligence() : stepManager(MWSequenceManager::gInstance)
{
    // The items of an earlier level's posse may be gone; the level start records them anew.
    for (MWElement*& item : gPosseItems) item = nullptr;
}

MWArtificialIntelligence::~MWArtificialIntelligence()
{
    // A deferred event must never reach an NPC that is gone.
    if (owner == nullptr) return;
    for (int32_t i = static_cast<int32_t>(gDeferredEvents.GetCount()) - 1; i >= 0; --i)
        if (gDeferredEvents.GetAt(i)->recipient == owner) gDeferredEvents.RemoveAt(i);
}

uint32_t MWArtificialIntelligence::Now() { return gTickCounter != nullptr ? *gTickCounter : 0; }
