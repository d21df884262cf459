// The keeper of a level's horse parking places: the world owns one, the level's tactical hunk
// fills its list, and the horse code asks it whether a location lies on a place. Its debug
// overlays fill the places through the overlay draw manager.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class MWHorseParking;
class MWLocation;

class MWParkingAttendant {
public:
    // The overlay fill of a place: orange, a little more than a third opaque.
    static constexpr uint32_t kPlaceColour = 0xFFC000;
    static constexpr uint32_t kPlaceAlpha = 96;

    // Publishes this attendant through Instance.
    MWParkingAttendant();
    virtual ~MWParkingAttendant();
    MWParkingAttendant(const MWParkingAttendant&) = delete;
    MWParkingAttendant& operator=(const MWParkingAttendant&) = delete;

    // The attendant alive last; null when none lives.
    static MWParkingAttendant* Instance();

    // The places in hunk order, owned.
    std::vector<std::unique_ptr<MWHorseParking>> places;

    // The first place, in list order, on the location's layer whose outline holds its point;
    // null when none does.
    MWHorseParking* FindParkingAt(const MWLocation& location) const;

    // Debug overlays, drawn while the overlay draw manager lives: every place, or the first
    // place that holds the map point (true when there is one).
    void DrawPlaces() const;
    bool HighlightPlaceAt(const VCGeoPoint2D& point) const;
};
