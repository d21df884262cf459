// A horse parking place of the level: a strip of ground 70 units deep along a line the level
// designer drew, where a parked horse faces the line. Made by the level's tactical hunk and
// owned by the parking attendant.
#pragma once

#include <cstdint>

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Geometry/VCGeoPolygon2DArray.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

class MWLocation;

class MWHorseParking {
public:
    // Map y lengths to ground lengths and back (the isometric squeeze).
    static constexpr float kGroundPerMapY = 1.7434468f;
    static constexpr float kMapPerGroundY = 0.5735764f;
    // Ground distance from the line to the strip's centre line.
    static constexpr float kHalfDepth = 35.0f;

    VCGeoPolygon2DArray outline;
    VCGeoPoint2D origin;
    VCGeoVector2D row1;
    VCGeoVector2D row2;
    VCGeoVector2D depth;
    uint16_t layer = 0;
    // 16-way direction in which a parked horse faces: towards the line.
    uint16_t direction = 0;

    MWHorseParking() = default;
    virtual ~MWHorseParking() = default;

    // The place along the line (x1, y1)-(x2, y2) on the layer; the sector number is not used.
    // A line of no length has no normal: the place is then left empty and faces 0.
    void Init(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint16_t sectorNumber,
              uint16_t placeLayer);

    // The point of the strip's centre line nearest to the location's point in ground measure,
    // with the location's area and layer.
    MWLocation SnapToPlace(const MWLocation& location) const;
};
