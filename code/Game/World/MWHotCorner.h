// A corner that a guard watches from one arm, turning at it. Two are made from each tactical
// corner of the level and kept in a global list.
#pragma once

#include <cstdint>

#include "Containers/CursorList.h"
#include "World/MWCombatPoint.h"

class MWHotCorner : public MWCombatPoint {
public:
    // Squeezes x like the isometric view before a direction is taken.
    static constexpr float kIsometricX = 0.57357645f;

    // The arm's end, then the corner; faces from the end to the corner.
    void Init(const MWLocation& end, const MWLocation& corner);
    uint16_t TurnQuarter(const VCGeoPoint2D& point) const;
    uint16_t TurnThreeSteps(const VCGeoPoint2D& point) const;

    bool IsHotCorner() const override { return true; }
    bool Serialize(VCFile& file) override { return MWCombatPoint::Serialize(file); }
    // Only a point two to six steps off the facing is tested; any other counts as unseen (2).
    int TestExposure(const MWVector3D& point, const MWFastFindGrid& grid) const override;

    static CursorList<MWHotCorner*>& GlobalList();

private:
    // Which way the point lies from the arm's line through the corner.
    float Turn(const VCGeoPoint2D& point) const;
};
