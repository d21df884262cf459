// The throw preview (still passes, range, the landing floor, the watch heard by the NPCs, the
// arc of a jump onto a horse) and the firing spots a sidestep from cover.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementProjectile.h"
#include "Posse/GameInput.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/Geometry/MWTriangle3D.h"
#include "World/MWLineJump.h"
#include "World/MWSectorJump.h"
#include "support/Elements/RecordingNPC.h"
#include "support/GLTestFixture.h"
#include "support/World/GridTestSupport.h"
#include "support/World/GroundOrderSupport.h"

using namespace groundtest;

namespace {

// Drives the engine's preview of throws and jumps by setting the pointer's still count and world
// point by hand, then reads the verdict, the path, the cursor or the pixels drawn. The verdict
// previewShown is a latch that later updates and the overlay both consult, so a test that wants a
// fresh judgement puts it back to 0 first. The jump fixture builds on the throw fixture but gives
// its actors a second grid, with a thrower and a target in place of the projectile. The
// firing-spot fixture stands apart and lays out its own walls and blocks on the engine's grid.
bool IsFiniteVector(const MWVector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class ThrowPreviewTest : public GroundOrderFixture {
protected:
    // The base set-up has to run first, since the projectile is hung on the engine and given the
    // address of that engine's grid.
    void SetUp() override
    {
        GroundOrderFixture::SetUp();
        engine->previewProjectile = std::make_unique<MWElementProjectile>();
        engine->previewProjectile->grid = &engine->grid;
    }
    // Changes the subtype and clears both flags left by an earlier preview, so that the next call
    // to Preview is judged afresh. The flight path is not cleared here.
    MWElementProjectile& Projectile(uint32_t subtype)
    {
        engine->previewProjectile->SetSubtype(subtype);
        engine->previewShown = 0;
        engine->stillCountFrozen = 0;
        return *engine->previewProjectile;
    }
    // Writing the same point as both the last and the new one makes the pointer read as unmoved,
    // so the outcome hangs on stillPasses. The default of 2 is the count at which a throw is
    // shown; tests pass 1 for a pointer still moving.
    bool Preview(const VCGeoPoint2D& point, int32_t stillPasses = 2)
    {
        engine->stillPasses = stillPasses;
        engine->lastWorldPoint = point;
        return engine->UpdateThrowPreview(engine->throwPreviewPoint, point);
    }
};

TEST_F(ThrowPreviewTest, AThrowIsShownAfterTwoStillPassesWithinRange)
{
    auto* hollis = NewActor<Member<MWHollis>>();
    engine->hollis = hollis;
    MWElementProjectile& dynamite = Projectile(6);
    // While the pointer moves nothing is shown.
    EXPECT_FALSE(Preview(VCGeoPoint2D(250, 200), 1));
    EXPECT_EQ(engine->previewShown, 0);
    EXPECT_TRUE(Preview(VCGeoPoint2D(250, 200)));
    EXPECT_EQ(engine->previewShown, 1);
    EXPECT_FALSE(dynamite.flightPath.empty());
    // Once shown it is not flown again.
    dynamite.ClearFlightPath();
    // The path was emptied by hand, so a second flight would fill it again. Finding it still empty
    // proves that the answer came from the latch.
    EXPECT_TRUE(Preview(VCGeoPoint2D(250, 200)));
    EXPECT_TRUE(dynamite.flightPath.empty());

    // Out of range: refused, the verdict as it was.
    engine->previewShown = 0;
    EXPECT_FALSE(Preview(VCGeoPoint2D(100, 600)));
    EXPECT_EQ(engine->previewShown, 0);
}

// Being busy does not withhold the ready cursor, but having somewhere to walk to does. The busy
// case therefore has an order and a step with no target point, and the walking case has the
// reverse.
TEST_F(ThrowPreviewTest, PointThrowHoversAskThatTheThrowerHasNoMoveUnderWay)
{
    auto* hollis = NewActor<Member<MWHollis>>();
    engine->hollis = hollis;
    auto* opal = NewActor<Member<MWOpal>>();
    engine->opal = opal;
    auto* olmedo = NewActor<Member<MWOlmedo>>();
    engine->olmedo = olmedo;
    using Hover = void (MWEngine::*)(GameInput&, const VCGeoPoint2D&);
    const struct {
        const char* what;
        MWElementActorPC* thrower;
        uint32_t subtype;
        uint16_t mode;
        Hover hover;
        uint16_t ready;
    } throws[] = {
        {"Hollis's dynamite", hollis, 6, 6, &MWEngine::HoverHollisThrowMode, 134},
        {"Opal's cards", opal, 4, 20, &MWEngine::HoverOpalThrowMode, 120},
        {"Olmedo's stone", olmedo, 15, 24, &MWEngine::HoverOlmedoThrowMode, 166},
    };
    // Both are shared by all the cases and live on this test's stack, while the throwers hold
    // plain pointers to them.
    MWOrder order;
    MWSequenceElement step;
    for (const auto& t : throws) {
        for (const bool walking : {false, true}) {
            SCOPED_TRACE(std::string(t.what) + (walking ? ", walking" : ", busy on the spot"));
            MWSprite& own = *t.thrower->sprite;
            // On the spot with an order and a step running; or on the way, between orders.
            t.thrower->currentOrder = walking ? nullptr : &order;
            t.thrower->currentStep = walking ? nullptr : &step;
            t.thrower->actionCode = walking ? 0 : 3;
            // A default point stands for no move under way; the walking case aims 50 to the right
            // of where the thrower stands.
            own.targetPoint = walking ? VCGeoPoint2D(own.groundPoint.x + 50.0f, own.groundPoint.y)
                                      : VCGeoPoint2D();
            Projectile(t.subtype);
            record.actionMode = engine->currentActionMode = t.mode;
            engine->stillPasses = 2;
            // Near enough for all three throws: 60 across and 30 * 1.33 = 39.9 down make about 72
            // on the ground, under the cards' reach of 115.3, the shortest of the three. A refusal
            // can then not be put down to range.
            const VCGeoPoint2D at(own.worldPoint.x + 60.0f, own.worldPoint.y + 30.0f);
            engine->lastWorldPoint = engine->throwPreviewPoint = at;
            (engine.get()->*t.hover)(record, at);
            EXPECT_EQ(engine->cursorId == t.ready, !walking);
        }
        // The order and the step go out of scope with the test, so the thrower must let go of them
        // before that.
        t.thrower->currentOrder = nullptr;
        t.thrower->currentStep = nullptr;
    }
}

// The screen's pixels of one colour.
int CountPixels(VCDrawManager& manager, uint16_t colour)
{
    VCViewport view;
    // A failed lock gives -1, which fails the checks for no pixels as well as those for more than
    // 8, so it cannot pass for an empty screen.
    if (!manager.LockViewport(kVCScreenSurfaceId, view, kVCLockRead)) return -1;
    int count = 0;
    // The pitch is in bytes and a pixel takes two, so half the pitch is the step from one row to
    // the next. It may be larger than the width, which is why the width is not used for it.
    for (uint32_t y = 0; y < view.height; ++y)
        for (uint32_t x = 0; x < view.width; ++x)
            count += view.pixels[y * (view.pitch / 2) + x] == colour ? 1 : 0;
    manager.ReleaseViewport(view);
    return count;
}

TEST_F(ThrowPreviewTest, AShownThrowDrawsThePlannedPathUntilTheModeIsLeft)
{
    // Called by hand before the draw manager is initialized, because gtest runs this hook by
    // itself for a test's own fixture class.
    GLTestFixture::SetUpTestSuite();
    VCDrawManager manager;
    ASSERT_TRUE(manager.Initialize(640, 480, 0));
    // Read as 5-6-5 this is green 57 and blue 23, which are 231 / 4 and 191 / 8 rounded down: the
    // path's colour at full brightness.
    constexpr uint16_t kPathColour = 0x0737;
    auto* hollis = NewActor<Member<MWHollis>>();
    engine->hollis = hollis;
    engine->currentActionMode = 6;
    Projectile(6);
    const VCGeoBoundingBox2D box(0, 0, 640, 480);
    // Wipes the screen and the ground marks before drawing, so that the pixels and marks found
    // afterwards belong to this one draw.
    const auto draw = [&] {
        manager.Fill(kVCScreenSurfaceId, nullptr, 0, 0);
        engine->groundMarks.marks.clear();
        engine->DrawPlannedAction(kVCScreenSurfaceId, box, 1.0f);
        return CountPixels(manager, kPathColour);
    };
    // The pointer still moving: no preview, no overlay.
    EXPECT_FALSE(Preview(VCGeoPoint2D(250, 200), 1));
    EXPECT_EQ(draw(), 0);
    EXPECT_TRUE(engine->groundMarks.marks.empty());
    // Two still passes: the flight path is dotted and the thrower leaves his ground mark.
    ASSERT_TRUE(Preview(VCGeoPoint2D(250, 200)));
    EXPECT_GT(draw(), 8);
    ASSERT_EQ(engine->groundMarks.marks.size(), 1u);
    // Leaving the mode takes the overlay away although the path is still there.
    GameInput record;
    // The record asks for mode 0 while the engine is in mode 6, and handling that change is what
    // drops the verdict.
    record.actionMode = 0;
    ASSERT_TRUE(engine->ProcessOrders(record));
    EXPECT_EQ(engine->previewShown, 0);
    // The mode is put back by hand so that the empty draw below can be laid to the dropped verdict
    // and not to the mode.
    engine->currentActionMode = 6;
    EXPECT_EQ(draw(), 0);
    EXPECT_TRUE(engine->groundMarks.marks.empty());
    // So does entering one afresh.
    ASSERT_TRUE(Preview(VCGeoPoint2D(250, 200)));
    EXPECT_GT(draw(), 8);
    engine->PrepareSpareProjectile();
    // A point is added so that the path is certainly not empty; if nothing is drawn, it is because
    // the preview was reset.
    engine->previewProjectile->flightPath.emplace_back(MWVector3D(300, 200, 0));
    EXPECT_EQ(draw(), 0);
}

// One preview serves all the cases, since the mode and the gauge are read when the path is drawn
// and not when it is flown.
TEST_F(ThrowPreviewTest, InMode8ThePathDimsAsTheThrowGaugeFills)
{
    GLTestFixture::SetUpTestSuite();
    VCDrawManager manager;
    ASSERT_TRUE(manager.Initialize(640, 480, 0));
    engine->hollis = NewActor<Member<MWHollis>>();
    Projectile(6);
    ASSERT_TRUE(Preview(VCGeoPoint2D(250, 200)));
    const VCGeoBoundingBox2D box(0, 0, 640, 480);
    // The path's colour at a brightness: green 231 and blue 191, both scaled.
    const auto shade = [](uint32_t b) {
        return VCDrawManager::MakeColor(0, 231 * b / 100, 191 * b / 100);
    };
    // In mode 8 the brightness is 100 less the gauge: a gauge of 40 leaves 60, so green is 231 *
    // 60 / 100 = 138 and blue 114 in whole numbers. Mode 6 ignores the gauge, and a gauge of 250,
    // past the full 100, is drawn at full brightness instead of going below zero.
    struct Case {
        uint16_t mode;
        uint16_t gauge;
        uint16_t colour;
    } const cases[] = {{6, 40, 0x0737}, {8, 40, shade(60)}, {8, 0, shade(100)}, {8, 250, 0x0737}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", gauge " << c.gauge);
        engine->currentActionMode = c.mode;
        engine->rangePercent = c.gauge;
        manager.Fill(kVCScreenSurfaceId, nullptr, 0, 0);
        engine->DrawPlannedAction(kVCScreenSurfaceId, box, 1.0f);
        EXPECT_GT(CountPixels(manager, c.colour), 8);
    }
}

// The throws are short, the longest about 61 with the second axis weighted, so the landing floor
// decides and not the range. A refusal by the floor also sets stillCountFrozen, which tells it
// apart from a refusal by range.
TEST_F(ThrowPreviewTest, ACardMustLandOnAFloorThatCanBeUsed)
{
    auto* opal = NewActor<Member<MWOpal>>();
    engine->opal = opal;
    struct Case {
        const char* what;
        VCGeoPoint2D from;
        VCGeoPoint2D to;
        uint32_t liftState;
        bool shown;
    } cases[] = {
        {"the yard", {200, 200}, {240, 220}, 1, true},
        {"outside every sector", {640, 560}, {660, 580}, 1, false},
        {"a usable lift", {700, 380}, {730, 420}, 1, true},
        {"a lift that must be called", {700, 380}, {730, 420}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opal->sprite->SetPosition(c.from);
        opal->sprite->Update();
        lift->liftType = c.liftState;
        // Clears the verdict and the frozen flag of the case before, either of which would
        // otherwise carry over into this one.
        Projectile(4);
        EXPECT_EQ(Preview(c.to), c.shown);
        EXPECT_EQ(engine->previewShown, c.shown ? 1 : 0);
        EXPECT_EQ(engine->stillCountFrozen, c.shown ? 0 : 1);
    }
}

TEST_F(ThrowPreviewTest, TheWatchIsHeardWithinTheLevelsHearing)
{
    std::vector<MWElementActorNPC*> npcs;
    const VCGeoPoint2D places[] = {{400, 300}, {490, 300}, {200, 480}};
    for (const VCGeoPoint2D& at : places) {
        auto* npc = NewActor<RecordingNPC<>>();
        npc->sprite->SetPosition(at);
        npc->sprite->Update();
        npcs.push_back(npc);
    }
    // The coefficient is static and outlives the engine of this test, so its value is kept here to
    // be put back after the last case.
    const float saved = MWArtificialIntelligence::gHearingCoefficient;
    // The three cases bracket the reach: with 1 it lies between 200 and 290, with 2 it is at least
    // 314, and with 0.5 it falls short of 200.
    struct Case {
        float coefficient;
        std::vector<uint8_t> flashed;
    } cases[] = {{1.0f, {1, 0, 0}}, {2.0f, {1, 1, 1}}, {0.5f, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coefficient);
        MWArtificialIntelligence::gHearingCoefficient = c.coefficient;
        // A flash asked for in an earlier case would still stand and be counted again.
        for (MWElementActorNPC* npc : npcs) npc->flashRequest = 0;
        MWElementProjectile& watch = Projectile(2);
        // The watch set down at (200, 300): 200 and 290 away along the ground's first axis, and
        // 180 down the screen (314 squeezed back).
        EXPECT_TRUE(Preview(VCGeoPoint2D(200, 300)));
        // The watch is set down and not thrown, so its path is the one point where it lies.
        ASSERT_EQ(watch.flightPath.size(), 1u);
        std::vector<uint8_t> flashed;
        for (MWElementActorNPC* npc : npcs) flashed.push_back(npc->flashRequest);
        EXPECT_EQ(flashed, c.flashed);
    }
    MWArtificialIntelligence::gHearingCoefficient = saved;
}

// A horse at (200, 200) in the yard and a member at (200, 350) on a ledge it can jump down
// from, across the jump line y = 260.
class JumpPreviewTest : public ThrowPreviewTest {
protected:
    void SetUp() override
    {
        ThrowPreviewTest::SetUp();
        // The sectors below go into a second grid beside the engine's own, so their ids are
        // counted afresh. This has to come before the first of them is made.
        MWSector::ResetIdCounter();
        // Whole-number division gives 15 by 10 cells; at 64 a cell that is 960 by 640, enough for
        // sectors reaching to (900, 600).
        ASSERT_TRUE(jumpGrid.SetSize(1000 / 64, 700 / 64));
        ASSERT_TRUE(jumpGrid.SetLayerCount(1));
        ground = Rect(new MWSectorMotionArea(kArea), 0, 0, 900, 600);
        // The member's place at (200, 350) lies outside this rectangle, which starts at x = 500.
        // He counts as being on the ledge because Place hands him this sector as his motion area,
        // the same one the jump line names.
        ledge = Rect(new MWSectorMotionArea(kArea), 500, 0, 900, 600);
        auto* jump = Rect(new MWSectorJump, 0, 0, 400, 400);
        auto* line = new MWLineJump;
        // Member and horse both stand at x = 200, on either side of this line, so the way between
        // them crosses it at (200, 260), where the arc is expected to start.
        line->p0 = VCGeoPoint2D(100, 260);
        line->p1 = VCGeoPoint2D(300, 260);
        line->b0 = 4;
        line->b1 = 8;
        line->a0 = 10;
        line->a1 = 200;
        line->area = ledge;
        line->jumpSector = jump;
        jump->AddLine(line);
        ASSERT_TRUE(jumpGrid.RegisterSector(ground, 0, true));
        ASSERT_TRUE(jumpGrid.RegisterSector(ledge, 0, true));
        ASSERT_TRUE(jumpGrid.RegisterSector(jump, 0, true));
        ASSERT_TRUE(jumpGrid.CompactTables());
        horse = NewActor<MWElementActorHorse>();
        horse->grid = &jumpGrid;
        Place(horse, 200, 200, ground);
        member = Selected(200, 350);
        member->grid = &jumpGrid;
        Place(member, 200, 350, ledge);
        engine->previewThrower = member;
        engine->previewTarget = horse;
    }
    // The corners go into the polygon and the bounding box by separate calls, and the sector is
    // handed back in its own type so that it can be built in one expression.
    template <class T>
    static T* Rect(T* sector, float x0, float y0, float x1, float y1)
    {
        for (const VCGeoPoint2D& corner : {VCGeoPoint2D(x0, y0), VCGeoPoint2D(x1, y0),
                                           VCGeoPoint2D(x1, y1), VCGeoPoint2D(x0, y1)}) {
            sector->AddPoint(corner);
            sector->box.IncludePoint(corner);
        }
        return sector;
    }
    // The motion area is written last, so it replaces whatever the sprite's update may have left
    // there.
    static void Place(MWElementActor* actor, float x, float y, MWSector* area)
    {
        actor->sprite->SetPosition(VCGeoPoint2D(x, y));
        actor->sprite->Update();
        actor->sprite->motionArea = area;
    }
    static constexpr uint32_t kArea = MWSectorMotionArea::kKind | MWSector::kKindMotionHunk;
    MWFastFindGrid jumpGrid;
    MWSectorMotionArea* ground = nullptr;
    MWSectorMotionArea* ledge = nullptr;
    MWElementActorHorse* horse = nullptr;
    Member<>* member = nullptr;
};

TEST_F(JumpPreviewTest, TheArcRunsFromTheLandingToTheSaddle)
{
    EXPECT_FALSE(Preview(VCGeoPoint2D(200, 200), 1));
    ASSERT_TRUE(Preview(VCGeoPoint2D(200, 200)));
    const auto& path = engine->jumpPreviewPath;
    ASSERT_GE(path.size(), 2u);
    // The landing point, of kind 0, and at most 50 points of the arc after it, all of kind 4.
    EXPECT_LE(path.size(), 51u);
    EXPECT_EQ(path.front().kind, 0);
    EXPECT_FLOAT_EQ(path.front().point.x, 200.0f);
    EXPECT_FLOAT_EQ(path.front().point.y, 260.0f);
    EXPECT_FLOAT_EQ(path.front().point.z, 0.0f);
    for (size_t i = 1; i < path.size(); ++i) EXPECT_EQ(path[i].kind, 4);
    // It ends on the saddle, 30 over the horse.
    const MWVector3D end = path.back().point;
    EXPECT_FLOAT_EQ(end.x, horse->sprite->worldPoint.x);
    EXPECT_FLOAT_EQ(end.z, horse->sprite->worldPoint.z + 30.0f);

    // Without a jump between them nothing is shown.
    engine->previewShown = 0;
    // Now both stand on the same ground sector, so no jump line has to be crossed.
    Place(member, 700, 350, ground);
    EXPECT_FALSE(Preview(VCGeoPoint2D(200, 200)));
    EXPECT_EQ(engine->previewShown, 0);
}

TEST_F(JumpPreviewTest, TheShownArcIsDottedByThePlannedOverlay)
{
    GLTestFixture::SetUpTestSuite();
    VCDrawManager manager;
    ASSERT_TRUE(manager.Initialize(640, 480, 0));
    // The engine keeps a plain pointer and the new manager lives on this test's stack, so the old
    // one is kept to be put back before the test ends.
    VCDrawManager* const saved = engine->drawManager;
    engine->drawManager = &manager;
    // The same value as 0x0737, the colour of a throw's flight path.
    constexpr uint16_t kArcColour = 1847;
    const VCGeoBoundingBox2D box(0, 0, 640, 480);
    const auto draw = [&] {
        manager.Fill(kVCScreenSurfaceId, nullptr, 0, 0);
        engine->DrawPlannedAction(kVCScreenSurfaceId, box, 1.0f);
        return CountPixels(manager, kArcColour);
    };
    ASSERT_TRUE(Preview(VCGeoPoint2D(200, 200)));
    EXPECT_GT(draw(), 8);
    // The pointer moves on: the arc goes with the preview.
    EXPECT_FALSE(Preview(VCGeoPoint2D(200, 200), 1));
    EXPECT_EQ(draw(), 0);
    engine->drawManager = saved;
}

// The start's second coordinate is 260 plus its height h. In the first case h = 0.5 * (260 + h) +
// 10, so h = 140 / 0.5 = 280 and the coordinate is 540. In the second h drops out of the equation
// and the divisor becomes 0; a height of 0 is expected then, and no infinity or NaN anywhere along
// the arc.
TEST_F(JumpPreviewTest, TheStartLiesOnTheMembersPlaneEvenWhenItStandsUpright)
{
    struct Case {
        float b;
        float height;
    } cases[] = {{0.5f, (0.5f * 260 + 10) / 0.5f}, {1.0f, 0.0f}};
    MWTriangle3D plane;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b);
        plane.a = 0.0f;
        plane.b = c.b;
        plane.c = 10.0f;
        member->sprite->viewAreaPlane = &plane;
        // Without this the arc of the first plane would still count as shown and the second plane
        // would go untried.
        engine->previewShown = 0;
        ASSERT_TRUE(Preview(VCGeoPoint2D(200, 200)));
        const MWVector3D start = engine->jumpPreviewPath.front().point;
        EXPECT_TRUE(IsFiniteVector(start));
        EXPECT_FLOAT_EQ(start.z, c.height);
        EXPECT_FLOAT_EQ(start.y, 260.0f + c.height);
        for (const auto& point : engine->jumpPreviewPath) EXPECT_TRUE(IsFiniteVector(point.point));
    }
    // The plane is a local of this test, so the sprite must not keep its address.
    member->sprite->viewAreaPlane = nullptr;
}

// Six cover places side by side, one for each case: a member facing east at a low wall line
// 12 ahead; as the case asks, a block 100 high just behind the wall and blocks closing either
// sidestep, or a low roof over the member; the target 200 beyond, 20 high.
class FiringSpotTest : public actortest::ActorFixture {
protected:
    struct Place {
        bool cover;
        bool ahead;
        bool closeFirst;
        bool closeSecond;
        bool roof;
    };
    // The order matters: the tests find a member by the index of his place, and the first five
    // rows line up with the cases of the sidestep test.
    static constexpr Place kPlaces[] = {
        {false, true, false, false, false}, // no wall within 25
        {true, false, false, false, false}, // a clear line
        {true, true, false, false, false},  // the first side
        {true, true, true, false, false},   // the second side
        {true, true, true, true, false},    // both sides closed
        {true, false, false, false, true},  // a target straight above, over a roof
    };
    void SetUp() override
    {
        ActorFixture::SetUp();
        MWSector::ResetIdCounter();
        MWFastFindGrid& grid = engine->grid;
        ASSERT_TRUE(grid.SetSize(15, 10));
        ASSERT_TRUE(grid.SetLayerCount(1));
        auto* ground =
            new MWSectorMotionArea(MWSectorMotionArea::kKind | MWSector::kKindMotionHunk);
        for (const VCGeoPoint2D& corner : {VCGeoPoint2D(0, 0), VCGeoPoint2D(900, 0),
                                           VCGeoPoint2D(900, 600), VCGeoPoint2D(0, 600)}) {
            ground->AddPoint(corner);
            ground->box.IncludePoint(corner);
        }
        ASSERT_TRUE(grid.RegisterSector(ground, 0, true));
        for (size_t i = 0; i < std::size(kPlaces); ++i) {
            const Place& place = kPlaces[i];
            const VCGeoPoint2D m = MemberPoint(i);
            // From a spot 30 to the side, the line to the target is 27.75 off the middle at the
            // block's near edge and 24.75 at its far edge. That clears this block, which ends at
            // 20, but runs into the side blocks, which begin at 22.
            if (place.ahead) Block(BlockRecord(m.x + 15, m.y - 20, m.x + 35, m.y + 20, 100));
            if (place.closeFirst) Block(BlockRecord(m.x + 15, m.y + 22, m.x + 35, m.y + 60, 100));
            if (place.closeSecond) Block(BlockRecord(m.x + 15, m.y - 60, m.x + 35, m.y - 22, 100));
            if (place.roof) {
                SightObstacleRecord record =
                    BlockRecord(m.x - 10, m.y - 10, m.x + 10, m.y + 10, 90);
                // Raising the bottoms to 80 turns the block into a slab from 80 to 90 that a
                // member can stand under. The box minimum has to be raised with them to agree.
                for (auto& vertex : record.vertices) vertex.bottom = 80;
                record.boxMin[1] = 80;
                Block(record);
            }
            if (place.cover) {
                auto* wall = new MWRepulsiveLine();
                wall->p0 = VCGeoPoint2D(m.x + 12, m.y + 30);
                wall->p1 = VCGeoPoint2D(m.x + 12, m.y - 30);
                // Worked out from the two end points, so it comes after both are set and before
                // the line is registered.
                wall->ComputeNormals();
                ASSERT_TRUE(grid.RegisterLine(wall, 0, true));
            }
        }
        ASSERT_TRUE(grid.CompactTables());
        for (size_t i = 0; i < std::size(kPlaces); ++i)
            members.push_back(Member(MemberPoint(i), ground));
    }
    static VCGeoPoint2D MemberPoint(size_t place)
    {
        // Three places to a column: place 4 gives 4 / 3 = 1 and 4 % 3 = 1, so (500, 250). Columns
        // 400 apart and rows 150 apart keep a target 200 ahead, and blocks up to 60 to the side,
        // clear of the neighbours.
        return VCGeoPoint2D(100 + 400 * float(place / 3), 100 + 150 * float(place % 3));
    }
    MWElementActorPC* Member(const VCGeoPoint2D& at, MWSector* ground)
    {
        // The namespace is spelled out because inside this class the bare name Member means this
        // method.
        auto* member = NewActor<groundtest::Member<MWHollis>>();
        member->grid = &engine->grid;
        member->sprite->SetPosition(at);
        member->sprite->Update();
        member->sprite->motionArea = ground;
        // Facing east, towards the wall; the sidestep is 30 long.
        for (int d = 0; d < 16; ++d) {
            VCGeoVector2D way;
            way.SetDirection16(d, 1.0f);
            // Looks the direction up instead of assuming its number: east gives x = 1, while a
            // neighbour 22.5 degrees off gives about 0.92.
            if (way.x > 0.99f) member->sprite->direction = static_cast<uint16_t>(d);
        }
        // The size before the new row is added is the index that row will get, so this must come
        // before the PushBack. The steps of its two frames, 10 and 20, add up to the sidestep of
        // 30.
        member->sprite->firstRows[142] = static_cast<uint16_t>(member->sprite->rows.Size());
        auto row = std::make_unique<MWSpriteRow>();
        for (uint16_t step : {10, 20}) {
            MWSpriteFrame frame;
            frame.step = step;
            row->frames.PushBack(frame);
        }
        member->sprite->rows.PushBack(std::move(row));
        return member;
    }
    void Block(const SightObstacleRecord& record)
    {
        // ASSERT_TRUE returns from the function it stands in, so this helper has to be void.
        ASSERT_TRUE(engine->grid.RegisterSightObstacle(ReadObstacle(record), 0, true));
    }
    std::vector<MWElementActorPC*> members;
};

TEST_F(FiringSpotTest, ASidestepFromCoverClearsTheShot)
{
    struct Case {
        const char* what;
        bool found;
        float sidestep;
        uint8_t side;
    } cases[] = {
        {"no wall within 25", false, 0, 0}, {"a clear line needs no step", false, 0, 0},
        {"the first side", true, 30, 1},    {"the second side", true, -30, 0},
        {"both sides closed", false, 0, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const VCGeoPoint2D m = MemberPoint(i);
        const MWVector3D target(m.x + 200, m.y, 20);
        VCGeoPoint2D spot(-1, -1);
        uint16_t direction = 99;
        uint8_t side = 9;
        EXPECT_EQ(engine->FindFiringSpotForPoint(spot, direction, side, members[i], target),
                  c.found);
        if (!c.found) continue;
        EXPECT_FLOAT_EQ(spot.x, m.x);
        EXPECT_FLOAT_EQ(spot.y, m.y + c.sidestep);
        EXPECT_EQ(side, c.side);
        // The target as seen on the screen, its height of 20 taken off the second coordinate. From
        // the first side's spot that is (200, -50) away, from the second side's (200, 10), so the
        // direction is reckoned from the spot and not from where the member stands.
        const VCGeoPoint2D toward(m.x + 200, m.y - 20);
        EXPECT_EQ(direction, toward.VectorFrom(spot).GetDirection16(1.0f));
    }
}

TEST_F(FiringSpotTest, ATargetStraightAboveGivesNoSpot)
{
    // The aim point and the target share their ground point; the roof closes the line between.
    MWElementActorPC* member = members[5];
    MWVector3D eye;
    member->GetAimPoint(eye);
    const MWVector3D above(eye.x, eye.y, 150.0f);
    // A clear line is refused too, as needing no step. This makes sure the roof does close the
    // line, so that the refusal below comes from the target having no direction along the ground.
    ASSERT_FALSE(engine->grid.IsLineClear3D(eye, above, 0));
    VCGeoPoint2D spot(-1, -1);
    uint16_t direction = 99;
    uint8_t side = 9;
    EXPECT_FALSE(engine->FindFiringSpotForPoint(spot, direction, side, member, above));
    // A refusal leaves the caller's values as they were.
    EXPECT_FLOAT_EQ(spot.x, -1.0f);
    EXPECT_EQ(direction, 99);
}

} // namespace
