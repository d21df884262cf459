// Group moves: the selection sent to a point of the ground. Stand-ins until the moves are
// built: nobody is ordered.
#include "Posse/GameInput.h"
#include "World/MWEngine.h"

void MWEngine::MoveSelectionTo(GameInput&, const VCGeoPoint2D&, uint32_t) {}

bool MWEngine::BuildActionSequence(GameInput&, MWElementActorPC*, uint32_t, const VCGeoPoint2D&,
                                   MWSector*, uint16_t, const VCGeoPoint2D&, MWSector*, uint16_t)
{
    return false;
}
