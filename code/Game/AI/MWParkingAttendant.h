// Placeholder for the keeper of a level's horse parking places: the world owns one, the tactical
// hunk of the level fills its list, and the horse code will ask it where horses may park. Only
// the list and its global pointer exist yet; the behaviour subsystem completes the class.
// Replaced by: the horse parking keeper, which hands horses their parking places and frees them
//   again.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <memory>
#include <vector>

class MWHorseParking;

class VCGeoBoundingBox2D;

class MWParkingAttendant {
public:
    // Publishes this attendant through Instance.
    MWParkingAttendant();
    virtual ~MWParkingAttendant();
    MWParkingAttendant(const MWParkingAttendant&) = delete;
    MWParkingAttendant& operator=(const MWParkingAttendant&) = delete;

    // The attendant alive last; null when none lives.
    static MWParkingAttendant* Instance();

    // The places in hunk order, owned.
    std::vector<std::unique_ptr<MWHorseParking>> places;

    // ---------------------------------------------------------------------------------------
    // The frame pass: the parking place under the pointer while a rider is selected. Not drawn
    // yet; the calls are counted.
    void DrawPlaceAt(uint32_t target, float zoom, const VCGeoBoundingBox2D& visibleBox,
                     const VCGeoPoint2D& point)
    {
        (void)target;
        (void)zoom;
        (void)visibleBox;
        (void)point;
        ++placeDraws;
    }
    uint32_t placeDraws = 0;
};
