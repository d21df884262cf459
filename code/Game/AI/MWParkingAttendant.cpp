/*
 * Searches the level's parking places by point and fills them as overlays. The searches go through
 * the list in order and stop at the first hit, so the order decides where outlines overlap.
 * Pointers handed out stay owned by the list and die with it.
 */
#include "AI/MWParkingAttendant.h"

#include "AI/MWHorseParking.h"
#include "Common/MWOverlayFill.h"
#include "Elements/MWLocation.h"
#include "VCLIBNG/Geometry/VCGeoPolygon2DList.h"

namespace {

MWParkingAttendant* gAttendant = nullptr;

void FillPlace(const MWHorseParking& place)
{
    FillOverlayPolygon(VCGeoPolygon2DList(place.outline), MWParkingAttendant::kPlaceColour,
                       MWParkingAttendant::kPlaceAlpha, 0);
}

} // namespace

MWParkingAttendant::MWParkingAttendant() { gAttendant = this; }

MWParkingAttendant::~MWParkingAttendant()
{
    places.clear();
    // An attendant made later stays published when an older one dies.
    if (gAttendant == this) gAttendant = nullptr;
}

MWParkingAttendant* MWParkingAttendant::Instance() { return gAttendant; }

MWHorseParking* MWParkingAttendant::FindParkingAt(const MWLocation& location) const
{
    const VCGeoPoint2D point = location.GetPoint();
    for (const auto& place : places)
        if (place->layer == location.layer && place->outline.Contains(point)) return place.get();
    return nullptr;
}

void MWParkingAttendant::DrawPlaces() const
{
    for (const auto& place : places) FillPlace(*place);
}

bool MWParkingAttendant::HighlightPlaceAt(const VCGeoPoint2D& point) const
{
    // A bare map point has no layer, so unlike FindParkingAt this can hit a place on any layer.
    for (const auto& place : places)
        if (place->outline.Contains(point)) {
            FillPlace(*place);
            return true;
        }
    return false;
}
