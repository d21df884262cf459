// The beacon's watchers: NPCs looking along +x whose cones cover a beacon 100 ahead join its
// list in element order, the newest joiner is handed out, and the picture counts them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Elements/MWElementActorNPC.h"
#include "View/MWBeacon.h"
#include "World/MWFastFindGrid.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"

using namespace actortest;

namespace {

class BeaconWatchersTest : public ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        level = std::make_unique<MWFastFindGrid>();
        ASSERT_TRUE(level->SetSize(1000 / 64, 700 / 64));
        ASSERT_TRUE(level->SetLayerCount(1));
        ASSERT_TRUE(level->CompactTables());
        engine->tickCounter = 10;
    }
    void TearDown() override
    {
        for (RecordingNPC<>* npc : npcs) npc->grid = nullptr;
        ActorFixture::TearDown();
        level.reset();
    }
    // An NPC at (x, 300) looking along +x (or -x, away from the beacon).
    RecordingNPC<>* Watcher(float x, bool facing = true)
    {
        auto* npc = NewActor<RecordingNPC<>>();
        npc->sprite->SetPosition(VCGeoPoint2D(x, 300));
        npc->sprite->Update();
        npc->grid = level.get();
        MWVisionSettings& v = npc->vision;
        v.lookState = 1;
        v.finalRange = 300;
        v.gaze = VCGeoVector2D(facing ? 1.0f : -1.0f, 0);
        v.firstSide = v.gaze.Rotated(-0.5f);
        v.firstSide.y *= 0.57357645f;
        v.secondSide = v.gaze.Rotated(0.5f);
        v.secondSide.y *= 0.57357645f;
        npcs.push_back(npc);
        return npc;
    }
    MWElement* Pass() { return beacon.UpdateAndDraw(0, 1.0f, view, engine->elementList); }

    std::unique_ptr<MWFastFindGrid> level;
    std::vector<RecordingNPC<>*> npcs;
    MWBeacon beacon;
    const VCGeoBoundingBox2D view{0, 0, 800, 600};
};

TEST_F(BeaconWatchersTest, TheNewestWatcherIsHandedOutAndThePictureCountsThem)
{
    Watcher(150, false);
    beacon.Place(MWVector3D(300, 300, 0), 0, nullptr);
    EXPECT_EQ(Pass(), nullptr) << "nobody looks its way";
    EXPECT_EQ(beacon.GetSprite().currentRow, 0) << "the first picture: nobody";
    EXPECT_EQ(beacon.GetCycleNumber(), 0u);

    // The first watcher is handed out at once and the cycle stands at 1.
    RecordingNPC<>* first = Watcher(200);
    EXPECT_EQ(Pass(), first);
    EXPECT_EQ(beacon.GetCycleNumber(), 1u);
    EXPECT_EQ(Pass(), nullptr) << "a listed watcher does not join again";

    // Two in one pass join in element order; the later one is handed out.
    RecordingNPC<>* second = Watcher(210);
    RecordingNPC<>* third = Watcher(220);
    EXPECT_EQ(Pass(), third);
    EXPECT_EQ(beacon.humans, (std::vector<MWElement*>{first, second, third}));
    EXPECT_EQ(beacon.GetCycleNumber(), 3u);
    EXPECT_EQ(beacon.PreviousElement(), second);
    EXPECT_EQ(beacon.GetSprite().currentRow, 3);

    // Twelve watchers show the picture for ten or more.
    for (int i = 0; i < 9; ++i) Watcher(230 + i);
    Pass();
    EXPECT_EQ(beacon.humans.size(), 12u);
    EXPECT_EQ(beacon.GetSprite().currentRow, MWBeacon::kManyRow);

    // Switched off it draws and lists nothing.
    beacon.SetActive(false);
    EXPECT_EQ(Pass(), nullptr);
    EXPECT_TRUE(beacon.humans.empty());
    EXPECT_EQ(beacon.GetCycleNumber(), 0u);
}

} // namespace
