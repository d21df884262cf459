// The NPC's awareness of each posse member, its sight of them, and the perception tests the
// behaviour kinds ask.
#include "AI/MWArtificialIntelligence.h"

void MWArtificialIntelligence::SetPCAwareness(int32_t index, int32_t level)
{
    ++perceptionStandIns.awarenessCalls;
    // A posse place outside the array (0xFFFF stands for none) changes nothing.
    if (index >= 0 && index < kPosseSize) awareness[index] = level;
}

void MWArtificialIntelligence::SetPCInSight(int32_t index, uint16_t level)
{
    ++perceptionStandIns.inSightCalls;
    if (index >= 0 && index < kPosseSize) perceptionStandIns.inSight[index] = level;
}

void MWArtificialIntelligence::OnPCEnteredBuilding(int32_t index) { (void)index; }

void MWArtificialIntelligence::ClearPCSightFlags() {}

uint8_t MWArtificialIntelligence::CountPCsWithAwareness(int32_t level, bool otherThan)
{
    (void)level;
    (void)otherThan;
    return 0;
}

MWElement* MWArtificialIntelligence::GetPCByIndex(int32_t index)
{
    (void)index;
    return nullptr;
}

MWElement* MWArtificialIntelligence::GetPCWithAwareness(int32_t level, int32_t n)
{
    (void)level;
    (void)n;
    return nullptr;
}

void MWArtificialIntelligence::AlertVillainsInRange() { ++perceptionStandIns.villainAlerts; }

bool MWArtificialIntelligence::IsNoticed(MWElement* element)
{
    (void)element;
    return false;
}

MWLocation MWArtificialIntelligence::GetPlaceOf(MWElement* element)
{
    (void)element;
    return MWLocation();
}

MWLocation MWArtificialIntelligence::GetElementLocation(MWElement* element, bool moveTarget)
{
    (void)element;
    (void)moveTarget;
    return MWLocation();
}

bool MWArtificialIntelligence::IsInPartnerChain(MWElement* element, uint16_t count)
{
    (void)element;
    (void)count;
    return false;
}

bool MWArtificialIntelligence::IsBehaviour129Or162To165() { return false; }

void MWArtificialIntelligence::LeaveBehaviour129() {}
