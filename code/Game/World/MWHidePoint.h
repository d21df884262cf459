// A combat point that the behaviour code makes where an NPC can hide.
#pragma once

#include "World/MWCombatPoint.h"

class MWHidePoint : public MWCombatPoint {
public:
    bool IsHotCorner() const override { return false; }
    bool Serialize(VCFile& file) override { return MWCombatPoint::Serialize(file); }
};
