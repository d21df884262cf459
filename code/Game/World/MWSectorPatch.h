// A sector of a picture patch (its wall, picture or presence polygon). Owned by its patch.
#pragma once

#include "World/MWSector.h"

class MWPatch;

class MWSectorPatch : public MWSector {
public:
    static constexpr uint32_t kKind = kKindPatch;

    MWPatch* patch = nullptr;

    MWSectorPatch() : MWSector(kKind) {}
};
