#include "Elements/MWSprite.h"

uint32_t MWSprite::movingMobileCount = 0;
std::vector<std::string> MWSprite::sharedEntries;

// The placement rule needs the sprite's position, which the placeholder does not hold: the
// depth stays as it was.
void MWSprite::SetDepthNear(const MWElementActor*, bool) { ++depthPlacements; }

void MWSprite::ComputeDisplayLayer(int32_t) { ++displayLayerComputations; }

void MWSprite::SetAnimation(uint16_t id, bool) { animation = id; }

// The sprite's own fields are not saved until the sprite is built; the position is.
bool MWSprite::Serialize(VCFile& file) { return MWPositionInterface::Serialize(file); }
