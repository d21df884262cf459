// Sectors: id numbering, the kinds' construction bits, the polygon record, filled drawing, the
// outline's edge clipping and the door highlight of a motion area (the fills read back from the
// GL fixture's screen).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "LevelWriter/SectorRecordWriter.h"
#include "View/MWDrawManager.h"
#include "World/MWConnection.h"
#include "World/MWLineJump.h"
#include "World/MWSector.h"
#include "World/MWSectorAssociated.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorDoor.h"
#include "World/MWSectorJump.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorMaterial.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSectorPatch.h"
#include "World/MWSectorPlane.h"
#include "World/MWSectorRailroad.h"
#include "World/MWSectorScript.h"
#include "World/MWSectorShadow.h"
#include "World/MWSectorSurround.h"
#include "support/DrawTestSupport.h"
#include "support/World/WorldModelTestFile.h"

namespace {

// A record is a two-byte corner count followed by two two-byte coordinates per corner, so four
// corners take 18 bytes and an empty polygon just 2.
std::vector<uint8_t> PolygonRecord(const std::vector<LevelPoint>& corners)
{
    LevelBytes bytes;
    SectorRecordWriter::Polygon(bytes, corners);
    return bytes.bytes;
}

// Fills the bounding box along with the polygon, so that a sector built by hand has the matching
// pair that LoadPolygon would give it.
void AddCorners(MWSector& sector, std::initializer_list<VCGeoPoint2D> corners)
{
    for (const VCGeoPoint2D& corner : corners) {
        sector.AddPoint(corner);
        sector.box.IncludePoint(corner);
    }
}

// Sectors drawn through the overlay draw manager on a black 64 x 48 screen of the GL fixture.
class MWSectorDrawTest : public DrawManagerTest {
protected:
    // The base fixture has to run first, since it provides the manager. The screen is then cleared
    // to 0, the value ChangedPixels takes as untouched.
    void SetUp() override
    {
        DrawManagerTest::SetUp();
        manager->Fill(kVCScreenSurfaceId, nullptr, 0, 0);
    }
    // The pixels no longer black within [x0, x1) x [y0, y1) of the screen, by default all.
    int ChangedPixels(int x0 = 0, int y0 = 0, int x1 = 64, int y1 = 48)
    {
        // The whole screen is read even for a small region, because pixels are addressed by rows
        // of 64.
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        int changed = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) changed += screen[static_cast<size_t>(y * 64 + x)] != 0;
        return changed;
    }
    // What the overlay draws for that colour and alpha over black: a square filled in the
    // screen's lower right corner, which the tests leave free, read at its centre.
    uint16_t Reference(MWDrawManager& overlay, uint32_t colour, uint32_t alpha)
    {
        // The square stays on the screen afterwards, so a test has to count its changed pixels, or
        // keep a copy of the screen, before it calls this.
        VCGeoPolygon2DList square;
        for (const VCGeoPoint2D corner : {VCGeoPoint2D(44, 30), VCGeoPoint2D(60, 30),
                                          VCGeoPoint2D(60, 46), VCGeoPoint2D(44, 46)})
            square.AddPoint(corner);
        overlay.FillPolygon(square, colour, alpha, 0);
        // Row 38, column 52 is the middle of a square running from 44 to 60 and from 30 to 46,
        // well away from its edges.
        const uint16_t pixel = Read(kVCScreenSurfaceId)[38 * 64 + 52];
        // A fill that drew nothing would read as black and could match another missing fill, so
        // black is refused as a reference.
        EXPECT_NE(pixel, 0);
        return pixel;
    }
};

} // namespace

TEST(MWSector, IdsRestartAtZeroAfterTheResetAndCopiesTakeTheNextOne)
{
    {
        MWSector leftOver;
    } // a previous mission's sectors leave the counter anywhere
    MWSector::ResetIdCounter();
    MWSector first;
    MWSectorLift second;
    AddCorners(second, {{0, 0}, {10, 0}, {10, 10}});
    second.active = 0;
    // The lift is copied into a plain sector: kind bits, active flag, corners and box come across,
    // but the id is drawn afresh from the counter.
    const MWSector copy(second);
    EXPECT_EQ(first.id, 0);
    EXPECT_EQ(second.id, 1);
    EXPECT_EQ(copy.id, 2);
    EXPECT_EQ(copy.kindBits, MWSectorLift::kKind);
    EXPECT_EQ(copy.active, 0);
    EXPECT_EQ(copy.GetPointCount(), 3);
    EXPECT_EQ(copy.box.max, VCGeoPoint2D(10, 10));

    MWSector::ResetIdCounter();
    EXPECT_EQ(MWSector().id, 0);
}

// Some kinds build on the bits of another: lift (0x203) and building (0x2003) both contain the
// motion area's 0x3 and add one bit of their own.
TEST(MWSector, EachKindConstructsWithItsOwnKindBits)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<MWSector>()> make;
        uint32_t bits;
    } cases[] = {
        {"plain", [] { return std::make_unique<MWSector>(); }, 0},
        {"blocking", [] { return std::make_unique<MWSector>(MWSector::kKindBlocking); }, 0x42},
        {"motion area", [] { return std::make_unique<MWSectorMotionArea>(); }, 0x3},
        {"lift", [] { return std::make_unique<MWSectorLift>(); }, 0x203},
        {"building", [] { return std::make_unique<MWSectorBuilding>(); }, 0x2003},
        {"door", [] { return std::make_unique<MWSectorDoor>(); }, 0x1040},
        {"landing", [] { return std::make_unique<MWSectorAssociated>(); }, 0x400},
        {"jump", [] { return std::make_unique<MWSectorJump>(); }, 0x8000},
        {"railroad", [] { return std::make_unique<MWSectorRailroad>(); }, 0x10080},
        {"script", [] { return std::make_unique<MWSectorScript>(); }, 0x88},
        {"patch", [] { return std::make_unique<MWSectorPatch>(); }, 0x4},
        {"plane", [] { return std::make_unique<MWSectorPlane>(); }, 0x20},
        {"material", [] { return std::make_unique<MWSectorMaterial>(); }, 0x90},
        {"shadow", [] { return std::make_unique<MWSectorShadow>(); }, 0x4000},
        {"surround", [] { return std::make_unique<MWSectorSurround>(); }, 0x800},
    };
    for (const auto& c : cases) {
        const auto sector = c.make();
        EXPECT_EQ(sector->kindBits, c.bits) << c.name;
        EXPECT_EQ(sector->active, 1) << c.name;
    }
    EXPECT_EQ(MWSectorBuilding().capacity, 100);
    EXPECT_EQ(MWSectorScript().objectKind, MWObjectScript::kObjectSector);
}

// LoadPolygon returns the bytes it consumed. The expected box takes its sides from different
// corners: the left from the first, the top and right from the second and the bottom from the
// third, so each corner read has to widen it.
TEST(MWSector, LoadPolygonReadsCornersAndGrowsTheBox)
{
    WorldModelTestFile scratch;
    MWSector sector;
    VCFile& file = scratch.Reading(PolygonRecord({{-5, 7}, {20, -3}, {4, 30}, {0, 0}}));
    EXPECT_EQ(sector.LoadPolygon(file), 2u + 4u * 4u);
    ASSERT_EQ(sector.GetPointCount(), 4);
    EXPECT_EQ(*sector.GetPoint(1), VCGeoPoint2D(20, -3));
    EXPECT_EQ(sector.box.min, VCGeoPoint2D(-5, -3));
    EXPECT_EQ(sector.box.max, VCGeoPoint2D(20, 30));
    EXPECT_EQ(sector.shapeCached, 1);

    MWSector empty;
    EXPECT_EQ(empty.LoadPolygon(scratch.Reading(PolygonRecord({}))), 2u);
    EXPECT_EQ(empty.GetPointCount(), 0);
    // Without corners nothing is included in the box, and it has to stay recognisably unset rather
    // than become a point at the origin.
    EXPECT_FALSE(empty.box.IsValid());
}

// The full record is 2 + 3 x 4 = 14 bytes, and every shorter length from 0 to 13 is tried.
TEST(MWSector, ATruncatedPolygonReportsOnlyTheBytesItHad)
{
    const std::vector<uint8_t> record = PolygonRecord({{1, 2}, {3, 4}, {5, 6}});
    for (size_t cut = 0; cut < record.size(); ++cut) {
        WorldModelTestFile scratch;
        MWSectorJump sector;
        const uint32_t consumed =
            sector.Load(scratch.Reading({record.begin(), record.begin() + cut}));
        // The whole fields read: a short count tells the hunk reader the record was cut.
        EXPECT_LT(consumed, record.size()) << cut;
        EXPECT_EQ(consumed, cut / 2 * 2) << cut;
        // A corner is added only once both its coordinates are read. With 9 bytes, 8 are consumed:
        // the count, the first corner and the x of the second, which leaves one corner. Below 2
        // bytes the count itself is missing, and the unsigned subtraction would wrap.
        EXPECT_EQ(sector.GetPointCount(), cut < 2 ? 0 : static_cast<int>((cut - 2) / 4)) << cut;
    }
}

TEST_F(MWSectorDrawTest, DrawFilledHandsOnlyActivePolygonsOfThreeOrMorePointsToTheOverlay)
{
    MWSector triangle;
    AddCorners(triangle, {{2, 2}, {18, 2}, {2, 18}});
    MWSector segment;
    AddCorners(segment, {{22, 2}, {38, 2}});
    MWSector inactive;
    AddCorners(inactive, {{42, 2}, {58, 2}, {42, 18}});
    inactive.active = 0;

    triangle.DrawFilled(0x60D0, 96, 0); // no overlay alive: nothing to draw on
    EXPECT_EQ(ChangedPixels(), 0);
    // DrawFilled is given no manager, so it draws only while an overlay such as this one is alive.
    MWDrawManager overlay(manager.get());
    overlay.SetUp(kVCScreenSurfaceId, 1.0f, VCGeoBoundingBox2D(0, 0, 64, 48));
    triangle.DrawFilled(0x60D0, 96, 0);
    segment.DrawFilled(0xFFFF, 255, 3);
    inactive.DrawFilled(0xFFFF, 255, 3);
    MWSector().DrawFilled(0xFFFF, 255, 3);
    // The triangle alone, in its colour at its alpha over black; its far corner stays empty.
    const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
    // The slanted edge runs along x + y = 20, so (16, 16) lies outside the triangle though inside
    // its box, while (5, 5) further down is well within.
    EXPECT_EQ(screen[16 * 64 + 16], 0);
    // Equal counts for the corner region and the whole screen show that the other three sectors
    // left no pixel. The triangle covers about 16 x 16 / 2 = 128 pixels. Both counts have to come
    // before the call of Reference, which draws too.
    EXPECT_EQ(ChangedPixels(0, 0, 20, 20), ChangedPixels());
    EXPECT_GT(ChangedPixels(), 100);
    EXPECT_EQ(screen[5 * 64 + 5], Reference(overlay, 0x60D0, 96));
}

// An edge is cut to the view first, then moved by the view's corner, then scaled. The one from x =
// 0 to 150 is cut at 100, and less (100, 50) it becomes (0, 50) to (50, 50). Doubled, 110 gives
// (110 - 100) x 2 = 20.
TEST(MWSector, EdgesAreClippedToTheViewAndMadeRelativeToIt)
{
    const VCGeoBoundingBox2D view(100, 50, 300, 250);
    const struct {
        const char* name;
        VCGeoSegment2D edge;
        float scale;
        bool drawn;
        VCGeoSegment2D expected;
    } cases[] = {
        {"inside, unscaled", {{110, 60}, {200, 60}}, 1.0f, true, {{10, 10}, {100, 10}}},
        {"inside, doubled", {{110, 60}, {200, 60}}, 2.0f, true, {{20, 20}, {200, 20}}},
        {"crossing the left side", {{0, 100}, {150, 100}}, 1.0f, true, {{0, 50}, {50, 50}}},
        {"wholly outside", {{0, 0}, {90, 40}}, 1.0f, false, {}},
    };
    for (const auto& c : cases) {
        VCGeoSegment2D out;
        ASSERT_EQ(MWSector::ClipEdgeToView(c.edge, view, c.scale, out), c.drawn) << c.name;
        // For an edge that is not drawn only the return value counts; the output segment is not
        // looked at.
        if (!c.drawn) continue;
        EXPECT_EQ(out.p0, c.expected.p0) << c.name;
        EXPECT_EQ(out.p1, c.expected.p1) << c.name;
    }
}

TEST_F(MWSectorDrawTest, OpenDoorsOfAnAreaAreHighlightedAndWagonDoorsAskForARefresh)
{
    MWDrawManager overlay(manager.get());
    overlay.SetUp(kVCScreenSurfaceId, 1.0f, VCGeoBoundingBox2D(0, 0, 64, 48));
    MWSectorBuilding building;
    MWSectorDoor doors[4];
    MWConnection connections[4];
    // Door i covers the square of x from 16 i to 16 i + 12.
    for (int i = 0; i < 4; ++i) {
        const float x = 16.0f * static_cast<float>(i);
        AddCorners(doors[i], {{x, 2}, {x + 12, 2}, {x + 12, 14}, {x, 14}});
        connections[i].doorPolygon = &doors[i];
        building.AddConnection(&connections[i], 0);
    }
    // Doors 0 and 3 stay ordinary and are to be highlighted. Door 1 is not usable, and door 2, a
    // wagon door, gets a refresh request instead of a fill.
    connections[1].usable = 0;
    connections[2].wagonDoor = 1;
    // A connection may have no door polygon, and drawing has to pass over it.
    MWConnection noPolygon;
    building.AddConnection(&noPolygon, 1);

    building.DrawOpenDoors();
    const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
    // A door fills about 12 x 12 = 144 pixels of its 16-wide column, so more than 100 means
    // filled.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ChangedPixels(16 * i, 0, 16 * i + 16, 16) > 100, i == 0 || i == 3) << i;
    EXPECT_EQ(ChangedPixels(), ChangedPixels(0, 0, 64, 16));
    // Taken after the counts and the copy of the screen, since the reference square would add to
    // them.
    const uint16_t door = Reference(overlay, MWSector::kDoorColour, 96);
    // Columns 6 and 54 in row 8 are the middles of door 0 and of door 3, which starts at 48.
    EXPECT_EQ(screen[8 * 64 + 6], door);
    EXPECT_EQ(screen[8 * 64 + 54], door);
    EXPECT_EQ(connections[2].refreshRequest, 1);
    EXPECT_EQ(connections[3].refreshRequest, 0);
    // The sides run parallel to the connections: four doors on side 0, then the one without a
    // polygon on side 1.
    EXPECT_EQ(building.sides.GetCount(), 5u);
    EXPECT_EQ(*building.sides.GetAt(4), 1);
}

// AddLine takes over the bare pointer, so the sector's destructor has to free each line and nobody
// else may.
TEST(MWSector, AJumpSectorDeletesTheLinesItOwns)
{
    auto jump = std::make_unique<MWSectorJump>();
    for (int i = 0; i < 3; ++i) jump->AddLine(new MWLineJump);
    EXPECT_EQ(jump->lines.size(), 3u);
    EXPECT_EQ(jump->linesChanged, 1);
    jump.reset(); // the leak checker reports any line left behind
}
