// An NPC drawn on the shared GL window: its picture outside, only its outline inside a building
// (where entering left him inactive) and nothing there while it is carried, and a pending flash
// painted once in the flash colour.
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "World/MWSectorMotionArea.h"
#include "support/DrawTestSupport.h"
#include "support/Elements/MemoryViewportSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Elements/SpriteDrawSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using frametest::kKey;
constexpr uint16_t kFigure = 0x3333, kOutline = 0x0F0F, kPaint = 0xF800, kGround = 0x07E0;
// The colour a flash paints the NPC in.
constexpr uint16_t kFlash = 70;

class NPCDrawTest : public DrawManagerTest {
protected:
    void SetUp() override
    {
        DrawManagerTest::SetUp();
        npc = std::make_unique<RecordingNPC<>>();
        npc->drawManager = manager.get();
        npc->grid = nullptr;
        npc->colour3 = kOutline;
        npc->colour1 = kPaint;
        const uint16_t X = kFigure;
        const uint32_t figure = frametest::AddPicture(
            holder, 8, 4, {kKey, X,    X,    X,    kKey, kKey, kKey, kKey, kKey, kKey, X,
                           X,    X,    X,    kKey, kKey, kKey, kKey, kKey, kKey, X,    X,
                           X,    kKey, kKey, kKey, kKey, kKey, kKey, X,    X,    X});
        frametest::ShowPictures(*npc->sprite, holder, {figure}, {0, 0}, {20, 20});
        npc->sprite->drawManager = manager.get();
        npc->pictureSurface = static_cast<int32_t>(manager->CreateSurface(8, 4, 0));
        npc->outlineSurface = static_cast<int32_t>(manager->CreateSurface(16, 12, 0));
        manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
    }
    void TearDown() override
    {
        npc.reset();
        DrawManagerTest::TearDown();
    }
    void Draw() { npc->Draw(kVCScreenSurfaceId, 1.0f, VCGeoBoundingBox2D(0, 0, 64, 48), 0, 0); }
    bool Shows(uint16_t colour)
    {
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        return std::find(screen.begin(), screen.end(), colour) != screen.end();
    }
    bool Untouched()
    {
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        return std::all_of(screen.begin(), screen.end(), [](uint16_t p) { return p == kGround; });
    }

    MWFrameHolder holder;
    std::unique_ptr<RecordingNPC<>> npc;
    MWSectorMotionArea building{MWSector::kKindWalkable | MWSector::kKindBuilding};
};

TEST_F(NPCDrawTest, OutsideThePictureIsDrawn)
{
    Draw();
    EXPECT_TRUE(Shows(kFigure));
    EXPECT_FALSE(Shows(kFlash));
}

TEST_F(NPCDrawTest, InsideABuildingOnlyTheOutline)
{
    npc->sprite->motionArea = &building;
    Draw();
    EXPECT_FALSE(Shows(kFigure));
    EXPECT_TRUE(Shows(kPaint)) << "the silhouette in the NPC's own colours";
}

// Walking in through a building's door leaves an NPC inactive inside, as every actor that enters
// one: a soldier hiding in a store still shows his outline in its doorway, so that a player sees
// him there before sending a member in after him. An NPC that is inactive anywhere else (taken
// off the level) shows nothing.
TEST_F(NPCDrawTest, AnNPCWhoWentIntoABuildingShowsHisOutlineThere)
{
    struct Case {
        bool inBuilding;
        bool shown;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.inBuilding ? "inside the building" : "outside");
        manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
        npc->active = 0;
        npc->sprite->motionArea = c.inBuilding ? &building : nullptr;
        Draw();
        EXPECT_FALSE(Shows(kFigure));
        EXPECT_EQ(Shows(kPaint), c.shown) << "the silhouette in the NPC's own colours";
        if (!c.shown) {
            EXPECT_TRUE(Untouched());
        }
    }
}

TEST_F(NPCDrawTest, InsideABuildingNothingWhileCarried)
{
    npc->sprite->motionArea = &building;
    for (const int32_t action : {108, 109, 110}) {
        SCOPED_TRACE(action);
        npc->actionCode = action;
        Draw();
        EXPECT_TRUE(Untouched());
    }
}

TEST_F(NPCDrawTest, AFlashPaintsTheNPCOnce)
{
    npc->RequestFlash();
    Draw();
    EXPECT_TRUE(Shows(kFlash));
    EXPECT_EQ(npc->flashRequest, 0);
    manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
    Draw();
    EXPECT_FALSE(Shows(kFlash)) << "spent";
    EXPECT_TRUE(Shows(kFigure));
}

} // namespace
