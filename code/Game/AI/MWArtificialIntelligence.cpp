#include "AI/MWArtificialIntelligence.h"

#include "AI/MWSequenceManager.h"
#include "AI/MWWaypoint.h"
#include "Common/MWSaveRecord.h"
#include "Common/SerializePlaceholderTag.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWLocation.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSeekPoint.h"

uint16_t MWArtificialIntelligence::gAlertTimeBase = 0;
float MWArtificialIntelligence::gHearingCoefficient = 1.0f;
const uint32_t* MWArtificialIntelligence::gTickCounter = nullptr;

MWArtificialIntelligence::MWArtificialIntelligence() : stepManager(MWSequenceManager::gInstance) {}

MWArtificialIntelligence::~MWArtificialIntelligence()
{
    // A deferred event must never reach an NPC that is gone.
    if (owner == nullptr) return;
    for (int32_t i = static_cast<int32_t>(gDeferredEvents.GetCount()) - 1; i >= 0; --i)
        if (gDeferredEvents.GetAt(i)->recipient == owner) gDeferredEvents.RemoveAt(i);
}

bool MWArtificialIntelligence::SerializeStatics(VCFile& file)
{
    return SerializePlaceholderTag(file, "AIST");
}

void MWArtificialIntelligence::AddSeekPoint(const MWLocation& location, uint16_t direction)
{
    std::vector<MWSeekPoint*>& points = MWSeekPoint::GlobalVector();
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        if ((*it)->MergeIfNear(location, direction)) return;
    points.push_back(new MWSeekPoint(location, direction));
}

uint32_t MWArtificialIntelligence::Now() { return gTickCounter != nullptr ? *gTickCounter : 0; }

// ---------------------------------------------------------------------------------------------
// Smallest forms.

void MWArtificialIntelligence::SetAlertState(int32_t newState, bool atOnce)
{
    (void)atOnce;
    alertState = newState;
    if (owner != nullptr) owner->vision.alertCopy = newState;
}

bool MWArtificialIntelligence::Serialize(VCFile& file)
{
    MWSaveRecord record(file, __FILE__);
    if (!record.EndWithMarker()) return false;
    return SerializeDerived(file);
}

void MWArtificialIntelligence::SetPCAwareness(int32_t index, int32_t value)
{
    ++perceptionStandIns.awarenessCalls;
    // A posse place outside the array (0xFFFF stands for none) changes nothing.
    if (index >= 0 && index < kPosseSize) awareness[index] = value;
}

void MWArtificialIntelligence::SetPCInSight(int32_t index, uint16_t level)
{
    ++perceptionStandIns.inSightCalls;
    if (index >= 0 && index < kPosseSize) perceptionStandIns.inSight[index] = level;
}

void MWArtificialIntelligence::AlertVillainsInRange() { ++perceptionStandIns.villainAlerts; }

void MWArtificialIntelligence::SetAlertCountdowns(uint16_t second, uint16_t fourth)
{
    alertWords[1] = second;
    alertWords[3] = fourth;
}

MWVector3D MWArtificialIntelligence::GetElevatedPoint(const MWLocation& location)
{
    MWVector3D point(location.x, location.y, 0.0f);
    if (const MWFastFindGrid* grid = MWFastFindGrid::gInstance)
        grid->PlacePointOnSurface(point, location);
    return point;
}
