// The pointer over a picture patch, through the order pass and then the frame: the doors of the
// area beyond the patch's door light up, and the effect that shows the patch fills the patch's
// sectors; away from the patch nothing is lit, and no highlight outlives the frame.
#include "Elements/MWElementFX.h"
#include "View/MWDrawManager.h"
#include "World/MWConnection.h"
#include "World/MWPatch.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorDoor.h"
#include "World/MWSectorPatch.h"
#include "support/Elements/EffectTestSupport.h"
#include "support/World/DoorGraphSupport.h"
#include "support/World/FramePassSupport.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using frametest::Bg;

// The level, 320 x 256 on one layer, the camera at its origin at zoom 1 (screen = level):
//   yard (0, 0) - (200, 256), with a gate whose polygon is (20, 20) - (40, 40);
//   house (200, 0) - (320, 256), a building with a back door whose polygon is (240, 20) -
//   (260, 40);
//   the entrance between them, the door of the patch, whose presence polygon (100, 80) -
//   (160, 140) lies in the yard; its released picture polygon (30, 150) - (70, 190) and its
//   second polygon (100, 150) - (140, 190); its effect stands raised at (280, 170).
class PatchHoverTest : public frametest::FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        std::filesystem::create_directories("data/animations");
        ASSERT_TRUE(
            WriteSpriteFile(effecttest::EffectSprites()).WriteFile("data/animations/fx.mwf"));
        MakeBackground(320, 256);
        engine->cameraPosition = VCGeoPoint2D(0.0f, 0.0f);

        MWFastFindGrid& grid = engine->grid;
        ASSERT_TRUE(grid.SetSize(5, 4));
        ASSERT_TRUE(grid.SetLayerCount(1));
        yard = Area<MWSectorMotionArea>(0, 0, 200, 256);
        house = Area<MWSectorBuilding>(200, 0, 320, 256);
        Door(*yard, 20, 20);
        Door(*house, 240, 20);
        patch.door = MakeListedDoor(grid, yard, {190, 100}, house, {210, 100});
        patch.area = yard->id;
        patch.presencePolygon = Area<MWSectorPatch>(100, 80, 160, 140);
        patch.presencePolygon->patch = &patch;
        patch.picturePolygons[0] = Own(Square(new MWSectorPatch, 30, 150, 70, 190));
        patch.secondPolygon = Own(Square(new MWSectorPatch, 100, 150, 140, 190));
        ASSERT_TRUE(grid.CompactTables());
        grid.GetPatchTable().push_back(&patch);

        EffectRecord record = effecttest::Record(280, 170, 5);
        LevelBytes bytes = record.Write();
        bytes.U32(0xDEADBEEF);
        ASSERT_TRUE(bytes.WriteFile("patch_effect.bin"));
        VCFile file;
        ASSERT_EQ(file.Open("patch_effect.bin", VCFile::ModeRead), VCFileNoError);
        auto* effect = new MWElementFX;
        engine->elementList.push_back(effect); // the world deletes it
        ASSERT_NE(effect->LoadFromLevel(file), 0u);
        effect->patch = &patch;
        patch.element = effect;
    }
    void TearDown() override
    {
        engine.reset(); // the world deletes its sectors and elements
        owned.clear();
        FrameFixture::TearDown();
    }

    template <class Sector>
    static Sector* Square(Sector* sector, float x0, float y0, float x1, float y1)
    {
        for (const VCGeoPoint2D& corner : {VCGeoPoint2D(x0, y0), VCGeoPoint2D(x1, y0),
                                           VCGeoPoint2D(x1, y1), VCGeoPoint2D(x0, y1)}) {
            sector->AddPoint(corner);
            sector->box.IncludePoint(corner);
        }
        sector->GetShapeClass();
        return sector;
    }
    template <class Sector>
    Sector* Area(float x0, float y0, float x1, float y1)
    {
        Sector* sector = Square(new Sector(), x0, y0, x1, y1);
        // Sectors of the level's motion data answer the point lookups.
        sector->kindBits |= MWSector::kKindMotionHunk;
        EXPECT_TRUE(engine->grid.RegisterSector(sector, 0, true));
        return sector;
    }
    template <class Sector>
    Sector* Own(Sector* sector)
    {
        owned.emplace_back(sector);
        return sector;
    }
    // A door of the area leading nowhere in this level, its polygon a 20-unit square there.
    void Door(MWSectorMotionArea& area, float x, float y)
    {
        connections.emplace_back(std::make_unique<MWConnection>());
        MWConnection& connection = *connections.back();
        connection.doorPolygon = Own(Square(new MWSectorDoor, x, y, x + 20, y + 20));
        area.AddConnection(&connection, MWConnection::kDirectionAToB);
    }

    // Whether the screen shows the highlight's fill over the background at that point.
    bool Lit(const std::vector<uint16_t>& screen, MWDrawManager& shapes, int x, int y)
    {
        // The overlay draw manager's blend, made on a spare corner of the screen.
        const VCGeoBoundingBox2D corner(300.0f, 0.0f, 316.0f, 16.0f);
        manager->Fill(kVCScreenSurfaceId, &corner, Bg(x, y), 0);
        VCGeoPolygon2DList square;
        for (const VCGeoPoint2D point : {VCGeoPoint2D(302, 2), VCGeoPoint2D(314, 2),
                                         VCGeoPoint2D(314, 14), VCGeoPoint2D(302, 14)})
            square.AddPoint(point);
        shapes.FillPolygon(square, MWSector::kDoorColour, MWSector::kDoorValue, 0);
        const uint16_t lit = ScreenPixel(Read(kVCScreenSurfaceId), 308, 8);
        EXPECT_NE(lit, Bg(x, y));
        return ScreenPixel(screen, x, y) == lit;
    }

    // The pointer moved to that screen point: one order pass, then the frame.
    void PointAndDraw(float x, float y)
    {
        input.mousePoint = VCGeoPoint2D(x, y);
        ASSERT_TRUE(engine->ProcessOrders(input));
        engine->DrawFrame(input);
    }

    MWSectorMotionArea* yard = nullptr;
    MWSectorBuilding* house = nullptr;
    // The grid's patch table does not own its entries, nor the patch its polygons here.
    MWPatch patch;
    std::vector<std::unique_ptr<MWSector>> owned;
    std::vector<std::unique_ptr<MWConnection>> connections;
};

TEST_F(PatchHoverTest, ThePatchUnderThePointerLightsItsSectorsAndTheDoorsBeyondItsDoor)
{
    struct Row {
        const char* name;
        VCGeoPoint2D pointer;
        bool areaIsHouse; // the patch belongs to the house: side B is its own area
        bool patchLit;
        bool houseDoorsLit;
        bool yardDoorsLit;
    };
    const Row rows[] = {
        {"over the patch: its door's side B", {130, 110}, false, true, true, false},
        {"over a patch of side B: side A", {130, 110}, true, true, false, true},
        {"away from the patch", {50, 110}, false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        patch.area = row.areaIsHouse ? house->id : yard->id;
        MWDrawManager shapes(manager.get());
        PointAndDraw(row.pointer.x, row.pointer.y);
        EXPECT_EQ(engine->hoveredPatch, row.patchLit ? &patch : nullptr);
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        EXPECT_EQ(Lit(screen, shapes, 50, 170), row.patchLit) << "the picture polygon";
        EXPECT_EQ(Lit(screen, shapes, 120, 170), row.patchLit) << "the second polygon";
        EXPECT_EQ(Lit(screen, shapes, 250, 30), row.houseDoorsLit) << "the house's back door";
        EXPECT_EQ(Lit(screen, shapes, 30, 30), row.yardDoorsLit) << "the yard's gate";
        // The presence polygon itself is no door and stays as it is.
        EXPECT_EQ(ScreenPixel(screen, 130, 110), Bg(130, 110));
        EXPECT_EQ(patch.highlight, 0) << "the frame clears it";
    }
}

} // namespace
