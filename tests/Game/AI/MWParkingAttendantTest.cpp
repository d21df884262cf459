// Horse parking: which place a location lies on, where a horse sent onto a place stands, and
// the debug fills of the places through the overlay draw manager.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "AI/MWHorseParking.h"
#include "AI/MWParkingAttendant.h"
#include "Elements/MWLocation.h"
#include "View/MWDrawManager.h"
#include "World/MWSectorMotionArea.h"

namespace {

constexpr float kMapPerGroundY = 0.5735764f;

class ParkingTest : public ::testing::Test {
protected:
    MWHorseParking* Add(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint16_t layer)
    {
        auto place = std::make_unique<MWHorseParking>();
        place->Init(x1, y1, x2, y2, 0, layer);
        attendant.places.push_back(std::move(place));
        return attendant.places.back().get();
    }
    static MWLocation At(float x, float y, uint16_t layer = 0)
    {
        MWLocation location;
        location.x = x;
        location.y = y;
        location.layer = layer;
        return location;
    }

    MWParkingAttendant attendant;
};

TEST_F(ParkingTest, LeftToRightLineParksBelowItFacingUp)
{
    MWHorseParking* place = Add(100, 100, 300, 100, 0);
    EXPECT_EQ(MWParkingAttendant::Instance(), &attendant);
    EXPECT_EQ(place->direction, 0);
    // The strip lies below the line on the map (y grows downwards), 70 ground units deep.
    const float lineY = place->origin.y;
    EXPECT_EQ(attendant.FindParkingAt(At(200.0f, lineY + 30.0f)), place);
    EXPECT_EQ(attendant.FindParkingAt(At(200.0f, lineY - 5.0f)), nullptr);
    EXPECT_EQ(attendant.FindParkingAt(At(200.0f, lineY + 70.0f * kMapPerGroundY + 1.0f)), nullptr);

    // A point on the line snaps 35 ground units out along the normal: 35 x 0.5735764 on the map.
    MWLocation onLine = At(200.0f, lineY, 3);
    MWSectorMotionArea area;
    onLine.area = &area;
    const MWLocation snapped = place->SnapToPlace(onLine);
    EXPECT_FLOAT_EQ(snapped.x, 200.0f);
    EXPECT_FLOAT_EQ(snapped.y, lineY + 35.0f * kMapPerGroundY);
    EXPECT_EQ(snapped.layer, 3);
    EXPECT_EQ(snapped.area, onLine.area);
    // Anywhere in the strip, to the same centre line.
    EXPECT_FLOAT_EQ(place->SnapToPlace(At(150.0f, lineY + 33.0f)).y, snapped.y);
}

TEST_F(ParkingTest, FirstPlaceOfTheLocationsLayerWins)
{
    MWHorseParking* upper = Add(100, 100, 300, 100, 1);
    MWHorseParking* first = Add(100, 100, 300, 100, 0);
    Add(90, 100, 310, 100, 0);
    const float y = first->origin.y + 20.0f;
    EXPECT_EQ(attendant.FindParkingAt(At(200.0f, y, 0)), first);
    EXPECT_EQ(attendant.FindParkingAt(At(200.0f, y, 1)), upper);
    EXPECT_EQ(attendant.FindParkingAt(At(200.0f, y, 2)), nullptr);
}

TEST_F(ParkingTest, LineWithoutLengthIsNoPlaceAndSnapsToAFinitePoint)
{
    MWHorseParking* dot = Add(50, 50, 50, 50, 0);
    EXPECT_EQ(attendant.FindParkingAt(At(50.0f, dot->origin.y)), nullptr);
    EXPECT_FALSE(attendant.HighlightPlaceAt(VCGeoPoint2D(50.0f, dot->origin.y)));
    const MWLocation snapped = dot->SnapToPlace(At(80.0f, 90.0f));
    EXPECT_TRUE(std::isfinite(snapped.x));
    EXPECT_TRUE(std::isfinite(snapped.y));
}

TEST_F(ParkingTest, OverlaysFillThePlacesInOrange)
{
    Add(100, 100, 300, 100, 0);
    MWHorseParking* second = Add(100, 300, 300, 300, 1);
    MWHorseParking* third = Add(100, 300, 300, 300, 0);
    // Without an overlay draw manager nothing is drawn, but the place is still found.
    EXPECT_TRUE(attendant.HighlightPlaceAt(VCGeoPoint2D(200.0f, second->origin.y + 10.0f)));

    MWDrawManager overlay;

    std::vector<MWDrawManager::FilledPolygon> filled;

    overlay.fillLog = &filled;
    attendant.DrawPlaces();
    ASSERT_EQ(filled.size(), 3u);
    for (const MWDrawManager::FilledPolygon& fill : filled) {
        EXPECT_EQ(fill.colour, 0xFFC000u);
        EXPECT_EQ(fill.value, 96u);
        EXPECT_EQ(fill.flag, 0u);
    }
    const MWDrawManager::FilledPolygon& drawn = filled[2];
    ASSERT_EQ(drawn.polygon.GetPointCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(*drawn.polygon.GetPoint(i), *third->outline.GetPoint(i));

    // The highlight fills the first place that holds the point, whatever its layer.
    filled.clear();
    EXPECT_TRUE(attendant.HighlightPlaceAt(VCGeoPoint2D(200.0f, second->origin.y + 10.0f)));
    ASSERT_EQ(filled.size(), 1u);
    EXPECT_EQ(*filled[0].polygon.GetPoint(0), *second->outline.GetPoint(0));
    EXPECT_EQ(filled[0].colour, 0xFFC000u);
    EXPECT_EQ(filled[0].value, 96u);
    EXPECT_FALSE(attendant.HighlightPlaceAt(VCGeoPoint2D(20.0f, 20.0f)));
    EXPECT_EQ(filled.size(), 1u);
}

} // namespace
