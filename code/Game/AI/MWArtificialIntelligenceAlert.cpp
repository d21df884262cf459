// The alert state of one behaviour and the level's alert maxima that the music follows.
#include "AI/MWArtificialIntelligence.h"

#include <ctime>

#include "Elements/MWElementActorNPC.h"

int32_t MWArtificialIntelligence::gAlertMaximumAll = 0;
int32_t MWArtificialIntelligence::gAlertMaximumVillains = 0;
uint32_t (*MWArtificialIntelligence::gSeedClock)() = [] {
    return static_cast<uint32_t>(std::time(nullptr));
};
MWVector3D MWArtificialIntelligence::gStaticVectors[2] = {MWVector3D(180.0f, -180.0f, 0.0f),
                                                          MWVector3D(104.0f, 104.0f, -208.0f)};

int32_t MWArtificialIntelligence::AlertLevel(int32_t alertState)
{
    if (alertState == 2) return 2;
    return (alertState == 1 || alertState == 3 || alertState == 5) ? 1 : 0;
}

void MWArtificialIntelligence::SetAlertState(int32_t newState, bool atOnce)
{
    (void)atOnce;
    alertState = newState;
    if (owner != nullptr) owner->vision.alertCopy = newState;
}

void MWArtificialIntelligence::SetAlertCountdowns(uint16_t second, uint16_t fourth)
{
    alertWords[1] = second;
    alertWords[3] = fourth;
}
