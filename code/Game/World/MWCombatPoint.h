// A place from which a hostile NPC fights: the base of hide points and hot corners. The
// behaviour code owns them.
#pragma once

#include <cstdint>

#include "Elements/MWLocation.h"
#include "Geometry/MWVector3D.h"

class VCFile;
class MWFastFindGrid;

class MWCombatPoint {
public:
    uint8_t inUse = 0;
    MWVector3D eye1;
    MWVector3D eye2;
    MWLocation location1;
    MWLocation location2;
    // 16-way direction.
    uint16_t facing = 0;

    virtual ~MWCombatPoint() = default;
    virtual bool IsHotCorner() const = 0;
    virtual const MWLocation& GetLocation() const { return location1; }
    // The in-use byte, then the marker; each kind saves through this.
    virtual bool Serialize(VCFile& file) = 0;

    // How exposed the point is from here: 1 when the second eye sees it, 2 when neither eye
    // does, 0 when only the first one does.
    virtual int TestExposure(const MWVector3D& point, const MWFastFindGrid& grid) const;
};
