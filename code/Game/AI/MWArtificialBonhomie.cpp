// The civilian behaviour's construction, its level record and its save record.
#include "AI/MWArtificialBonhomie.h"

MWArtificialBonhomie::MWArtificialBonhomie()
{
    state = kStateRoutine;
    attitude = 2;
    chatPartner = nullptr;
    freeFlag = 1;
    sociableFlag = 1;
}

MWArtificialBonhomie::~MWArtificialBonhomie() = default;

bool MWArtificialBonhomie::SerializeDerived(VCFile& file)
{
    (void)file;
    return true;
}

uint32_t MWArtificialBonhomie::LoadBehaviourFromLevel(VCFile& file)
{
    (void)file;
    return 0;
}

void MWArtificialBonhomie::SetState(int32_t newState, int32_t newBehaviourCode)
{
    state = newState;
    behaviourCode = newBehaviourCode;
}
