#include "Elements/MWSprite.h"

uint32_t MWSprite::movingMobileCount = 0;

void MWSprite::SetDepthNear(const MWElementActor* actor, bool)
{
    if (actor == nullptr) depth = ownY;
}

void MWSprite::ComputeDisplayLayer(int32_t) { ++displayLayerComputations; }

void MWSprite::SetAnimation(uint16_t id, bool) { animation = id; }
