// The jump onto an actor: the jump lines of the jump sector under it that lead to the target's
// area, met where the way to the target crosses them or on the circle of 100 around the actor;
// and the player's jump onto a horse.
#include <gtest/gtest.h>

#include <cmath>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementObject.h"
#include "Posse/GameInput.h"
#include "Posse/MWParson.h"
#include "World/MWFastFindGrid.h"
#include "World/MWLineJump.h"
#include "World/MWSectorJump.h"
#include "World/MWSectorMotionArea.h"
#include "support/Elements/ActorGridSupport.h"
#include "support/Elements/OrderTestSupport.h"

using namespace actortest;

namespace {

struct JumpLine {
    VCGeoPoint2D from, to;
    // Landing and apex heights at each end.
    float b0 = 0, b1 = 0, a0 = 0, a1 = 0;
    bool toLedge = true;
};

// The ground (0, 0)-(900, 600) and a ledge area on layer 0, and a jump sector
// (0, 0)-(400, 400) on the layer given whose lines the test draws.
class JumpGrid {
public:
    explicit JumpGrid(const std::vector<JumpLine>& lines, uint16_t jumpLayer = 0)
    {
        MWSector::ResetIdCounter();
        EXPECT_TRUE(grid.SetSize(1000 / 64, 700 / 64));
        EXPECT_TRUE(grid.SetLayerCount(2));
        constexpr uint32_t kArea = MWSectorMotionArea::kKind | MWSector::kKindMotionHunk;
        ground = PlacementGrid::Shape(new MWSectorMotionArea(kArea), 0, 0, 900, 600);
        ledge = PlacementGrid::Shape(new MWSectorMotionArea(kArea), 500, 0, 900, 600);
        auto* jump = PlacementGrid::Shape(new MWSectorJump, 0, 0, 400, 400);
        for (const JumpLine& entry : lines) {
            auto* line = new MWLineJump;
            line->p0 = entry.from;
            line->p1 = entry.to;
            line->b0 = entry.b0;
            line->b1 = entry.b1;
            line->a0 = entry.a0;
            line->a1 = entry.a1;
            line->area = entry.toLedge ? ledge : ground;
            line->jumpSector = jump;
            jump->AddLine(line);
        }
        EXPECT_TRUE(grid.RegisterSector(ground, 0, true));
        EXPECT_TRUE(grid.RegisterSector(ledge, 0, true));
        EXPECT_TRUE(grid.RegisterSector(jump, jumpLayer, true));
        EXPECT_TRUE(grid.CompactTables());
    }
    MWFastFindGrid grid;
    MWSectorMotionArea* ground = nullptr;
    MWSectorMotionArea* ledge = nullptr;
};

class JumpTest : public OrderFixture {
protected:
    MWElementActorHorse* HorseOn(JumpGrid& level, float x, float y)
    {
        auto* horse = NewOrderedActor<MWElementActorHorse>();
        horse->grid = &level.grid;
        horse->sprite->SetPosition(VCGeoPoint2D(x, y));
        horse->sprite->Update();
        horse->sprite->motionArea = level.ground;
        return horse;
    }
    MWParson* CharacterOn(JumpGrid& level, float x, float y)
    {
        auto* character = NewOrderedActor<MWParson>();
        character->grid = &level.grid;
        character->sprite->SetPosition(VCGeoPoint2D(x, y));
        character->sprite->Update();
        character->sprite->motionArea = level.ledge;
        return character;
    }
};

TEST_F(JumpTest, TheWayToTheTargetCrossingALineWithinReachWinsAtOnce)
{
    // The way from (200, 200) to (200, 350) crosses y = 260 half way along the line.
    JumpGrid level({{{100, 260}, {300, 260}, 4, 8, 10, 30}});
    MWElementActorHorse* horse = HorseOn(level, 200, 200);
    MWParson* character = CharacterOn(level, 200, 350);
    VCGeoPoint2D landing;
    MWVector3D apex;
    ASSERT_TRUE(horse->FindJumpTo(character, landing, apex));
    EXPECT_FLOAT_EQ(landing.x, 200.0f);
    EXPECT_FLOAT_EQ(landing.y, 260.0f);
    EXPECT_FLOAT_EQ(apex.x, 200.0f);
    EXPECT_FLOAT_EQ(apex.y, 230.0f);
    EXPECT_FLOAT_EQ(apex.z, 20.0f);

    // The landing segment runs from each end raised by its landing height.
    MWVector3D from, to;
    const MWLineJump line = [] {
        MWLineJump l;
        l.p0 = VCGeoPoint2D(1, 2);
        l.p1 = VCGeoPoint2D(3, 4);
        l.h0 = 5;
        l.b0 = 1;
        l.h1 = 7;
        l.b1 = 2;
        return l;
    }();
    line.GetLandingSegment(from, to);
    EXPECT_EQ(from.z, 6.0f);
    EXPECT_EQ(to.z, 9.0f);
    EXPECT_EQ(to.x, 3.0f);
}

TEST_F(JumpTest, OtherwiseTheLandingOnTheCircleNearestTheTarget)
{
    struct Case {
        const char* name;
        std::vector<JumpLine> lines;
        bool found;
        VCGeoPoint2D landing;
    };
    const float below = 200.0f + std::sqrt(7500.0f);
    const Case cases[] = {
        // Parallel to the way: only its lower meeting with the circle lies on it.
        {"one crossing of the circle", {{{250, 150}, {250, 350}}}, true, {250, below}},
        // The line touching the circle at (100, 200) lies farther from the target.
        {"the nearer of two lines",
         {{{100, 150}, {100, 350}}, {{250, 150}, {250, 350}}},
         true,
         {250, below}},
        {"a touching line alone", {{{100, 150}, {100, 350}}}, true, {100, 200}},
        // The way crosses it, but 150 away: met on the circle instead, where it does not lie.
        {"crossing out of reach", {{{150, 350}, {250, 350}}}, false, {}},
        {"a line to another area", {{{250, 150}, {250, 350}, 0, 0, 0, 0, false}}, false, {}},
        {"outside the circle", {{{350, 100}, {350, 380}}}, false, {}},
        // A line of no length has no fraction along it: it is skipped.
        {"a line of no length", {{{250, 250}, {250, 250}}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JumpGrid level(c.lines);
        MWElementActorHorse* horse = HorseOn(level, 200, 200);
        MWParson* character = CharacterOn(level, 200, 380);
        VCGeoPoint2D landing(-1, -1);
        MWVector3D apex;
        ASSERT_EQ(horse->FindJumpTo(character, landing, apex), c.found);
        if (!c.found) {
            EXPECT_EQ(landing, VCGeoPoint2D(-1, -1));
            continue;
        }
        EXPECT_NEAR(landing.x, c.landing.x, 0.01f);
        EXPECT_NEAR(landing.y, c.landing.y, 0.01f);
        EXPECT_FALSE(std::isnan(apex.z));
    }
}

TEST_F(JumpTest, OnlyTheJumpSectorsOfTheActorsOwnLayerAndCell)
{
    const JumpLine line{{100, 260}, {300, 260}};
    struct Case {
        const char* name;
        uint16_t sectorLayer, actorLayer;
        VCGeoPoint2D at;
        bool found;
    };
    const Case cases[] = {
        {"same layer", 1, 1, {200, 200}, true},
        {"another layer", 1, 0, {200, 200}, false},
        {"outside the sector", 0, 0, {450, 200}, false},
        {"off the grid", 0, 0, {-500, 200}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JumpGrid level({line}, c.sectorLayer);
        MWElementActorHorse* horse = HorseOn(level, c.at.x, c.at.y);
        horse->sprite->layer = c.actorLayer;
        MWParson* character = CharacterOn(level, 200, 350);
        VCGeoPoint2D landing;
        MWVector3D apex;
        EXPECT_EQ(horse->FindJumpTo(character, landing, apex), c.found);
    }
}

TEST_F(JumpTest, APlayerOnALedgeJumpsOntoTheHorse)
{
    JumpGrid level({{{100, 260}, {300, 260}, 0, 0, 10, 30}});
    MWElementActorHorse* horse = HorseOn(level, 200, 200);
    horse->saddleElement = new MWElementObject;
    engine->elementList.push_back(horse->saddleElement);
    MWParson* character = CharacterOn(level, 200, 350);
    GameInput now;
    horse->PerformAction(now, {}, 0, character);
    EXPECT_EQ(horse->parked, 1);
    EXPECT_EQ(horse->reservedRider, character);
    EXPECT_EQ(character->recordedSequence, nullptr) << "no mount step";
    EXPECT_EQ(character->lastVoiceLine, 1);
    ASSERT_EQ(engine->sequenceManager.sequences.size(), 1u);
    const MWSequence& jump = *engine->sequenceManager.sequences.back();
    const uint32_t count = jump.GetElementCount();
    ASSERT_GE(count, 3u);
    const MWSequenceElement* stand = jump.GetElementAt(static_cast<uint16_t>(count - 2));
    const MWSequenceElement* leap = jump.GetElementAt(static_cast<uint16_t>(count - 1));
    EXPECT_EQ(stand->command, MWStepCommand::kCheck);
    EXPECT_EQ(stand->target, horse);
    EXPECT_EQ(stand->valueA, 10);
    EXPECT_EQ(leap->command, MWStepCommand::kJumpOntoHorse);
    EXPECT_EQ(leap->target, horse);
    EXPECT_FLOAT_EQ(leap->point3D.z, 20.0f);
}

} // namespace
