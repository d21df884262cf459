#include "Elements/MWSprite.h"

#include "Elements/MWFrameHolder.h"

uint32_t MWSprite::movingMobileCount = 0;
std::vector<std::string> MWSprite::sharedEntries;

MWSprite::MWSprite()
    : firstRows(kAnimationCount, kNoRow), alternateFirstRows(kAnimationCount, kNoRow),
      frameHolder(MWFrameHolder::gInstance)
{}

MWSprite::~MWSprite() = default;

void MWSprite::SetDepthNear(const MWElementActor*, bool) { ++depthPlacements; }

void MWSprite::ComputeDisplayLayer(int32_t) { ++displayLayerComputations; }

void MWSprite::PreloadCurrentAnimation() { ++preloadCount; }

void MWSprite::SetAnimation(uint16_t id, bool) { animation = id; }
