// The top of a sight obstacle seen from above: over it the ground height follows the
// obstacle's plane. Owned by its sight obstacle.
#pragma once

#include "World/MWSector.h"

class MWSightObstacle;

class MWSectorPlane : public MWSector {
public:
    static constexpr uint32_t kKind = kKindPlane;

    MWSightObstacle* obstacle = nullptr;

    MWSectorPlane() : MWSector(kKind) {}
};
