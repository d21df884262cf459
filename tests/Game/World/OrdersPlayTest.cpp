// Playing the posse's orders in process: a level of our level writer (one area, a wall across
// it, the writer's path graph) loaded into the world, one member on it, the interface mouse's
// presses and releases turned into clicks, every pass through the order dispatcher and every
// tick through the world's own tick, the path worker answering at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "AI/MWPathFinder.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "VCLIBNG/Input/VCMouseInput.h"
#include "VCLIBNG/UI/VCUI.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"
#include "support/AI/PathTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Elements/SpriteTestSupport.h"
#include "support/World/GroundOrderSupport.h"
#include "support/World/LevelBytesFile.h"

namespace {

using groundtest::Member;

// The level: 640 x 512, a wall from (300, 40) to (340, 360); the ways round it are its ends.
constexpr uint16_t kWidth = 640;
constexpr uint16_t kHeight = 512;
const LevelRectangle kWall{300, 40, 340, 360};
const VCGeoPoint2D kStart(150, 150);
// Behind the wall: no straight line from the start reaches it.
const VCGeoPoint2D kBehind(500, 150);

constexpr uint16_t kLineSelected = 0;
constexpr uint16_t kLineOrdered = 1;
constexpr uint16_t kLineArrived = 4;
// Move orders of a walk and of a run.
constexpr int32_t kWalkOrder = 3;
constexpr int32_t kRunOrder = 5;

// An NPC that can be shot at (type 3) over its body's box.
class PlayTarget : public RecordingNPC<> {
public:
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int type) override
    {
        const VCGeoBoundingBox2D& box = sprite->GetBoundingBox();
        return type == 3 && point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y &&
               point.y <= box.max.y;
    }
};

class OrdersPlayTest : public actortest::ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        const RectangleLevel level = RectangleLevel::FromRectangles(kWidth, kHeight, {kWall},
                                                                    {{8.0f, 8.0f}, {16.0f, 12.0f}});
        ASSERT_TRUE(LoadMoveHunk(level));
        // Started as the mission's start does; synchronous, it searches at the hand-over.
        engine->pathFinder->SetSynchronous(true);
        engine->StartPathFinder();
        engine->orderClock = [this] { return now; };
        engine->viewSize = VCGeoVector2D(kWidth, kHeight + MWEngine::kHudHeight);
        engine->cameraPosition = VCGeoPoint2D(0, 0);

        // The member answers the selection over its body's box (a drawn picture is not needed).
        member = NewActor<Member<>>();
        spritetest::GiveActionRows(*member->sprite);
        member->sprite->SetPosition(kStart);
        member->sprite->Update();
        MWSector* area = nullptr;
        int16_t layer = -1;
        ASSERT_GE(engine->grid.FindSectorAt(kStart, area, layer), 0);
        member->sprite->motionArea = area;
        engine->brannock = member;
        engine->RebuildPosseList();
    }

    // The level's "MOVE" payload into the world's grid and path finder, as the level load
    // reads it.
    bool LoadMoveHunk(const RectangleLevel& level)
    {
        const std::vector<uint8_t> payload = level.MoveHunk().Data();
        MWFastFindGrid& grid = engine->grid;
        // The graph keys its areas by the ids the motion hunk gives them, from 0.
        MWSector::ResetIdCounter();
        engine->pathFinder->SetGrid(&grid);
        if (!grid.SetSize(static_cast<uint16_t>(level.width / 64),
                          static_cast<uint16_t>(level.height / 64)))
            return false;
        LevelBytesFile in(payload);
        const uint32_t motion = grid.LoadMotionHunk(in.file, engine->pathFinder.get());
        if (motion == MWFastFindGrid::kHunkFailed) return false;
        const uint32_t graph = engine->pathFinder->LoadGraph(in.file);
        if (graph == MWPathFinder::kGraphRefused || !grid.CompactTables()) return false;
        return motion + graph == payload.size();
    }

    // One frame as the run loop makes it over the world point: the mouse's pass, the orders, the
    // world's tick.
    void Frame(bool leftDown, const VCGeoPoint2D& at, bool rightDown = false)
    {
        VCMouseInput mouse;
        mouse.left = leftDown ? 1 : 0;
        mouse.right = rightDown ? 1 : 0;
        // The pointer exists from the first pass on; then it is put over the world point.
        if (!ui.mouse) ui.ProcessInput(VCMouseInput(), nullptr, true);
        ui.SetPointerPoint(
            VCGeoPoint2D(at.x - engine->cameraPosition.x, at.y - engine->cameraPosition.y));
        ui.ProcessInput(mouse, nullptr, 0);
        record.mousePoint = ui.GetPointerPoint();
        record.mouseEvents = ui.mouse->flags;
        seenEvents.push_back(record.mouseEvents);
        ASSERT_TRUE(engine->ProcessOrders(record));
        now += 40;
        ASSERT_EQ(engine->Tick(), MWEngine::kGoOn);
    }
    void Click(const VCGeoPoint2D& at)
    {
        Frame(true, at);
        Frame(false, at);
    }
    // What a walk to its arrival showed, frame by frame with the mouse still.
    struct Walk {
        bool arrived = false;
        int frames = 0;
        // The route the member was given (its move orders once the path came), their kinds,
        // and how near the member came to each of its points.
        std::vector<VCGeoPoint2D> route;
        std::vector<int32_t> kinds;
        std::vector<float> nearest;
        bool crossedTheWall = false;
        bool wentRound = false;
    };
    Walk WalkToArrival(int limit)
    {
        Walk walk;
        while (walk.frames < limit && !walk.arrived) {
            const VCGeoPoint2D before = member->GetPosition();
            Frame(false, idlePoint);
            ++walk.frames;
            const VCGeoPoint2D at = member->GetPosition();
            const MWSequenceElement* step = member->currentStep;
            if (walk.route.empty() && step != nullptr &&
                step->command != MWStepCommand::kAwaitPath && step->GetOrderCount() >= 2) {
                for (const auto& order : step->orders) {
                    walk.route.push_back(order->point);
                    walk.kinds.push_back(order->kind);
                }
                walk.nearest.assign(walk.route.size(), 1e9f);
            }
            for (size_t i = 0; i < walk.route.size(); ++i)
                walk.nearest[i] = std::min(walk.nearest[i], at.VectorFrom(walk.route[i]).Length());
            if (at.y < kWall.y0 || at.y > kWall.y1) walk.wentRound = true;
            if ((before.x < kWall.x0) != (at.x < kWall.x0) && at.y >= kWall.y0 && at.y <= kWall.y1)
                walk.crossedTheWall = true;
            walk.arrived = !member->lines.empty() && member->lines.back() == kLineArrived;
        }
        return walk;
    }
    static void ExpectFollowedTheRoute(const Walk& walk, int32_t moveOrder)
    {
        // Start, at least one corner, the goal.
        ASSERT_GE(walk.route.size(), 3u);
        EXPECT_EQ(walk.route.back(), kBehind);
        for (size_t i = 0; i < walk.route.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(walk.kinds[i], moveOrder);
            EXPECT_LT(walk.nearest[i], 8.0f);
        }
        EXPECT_FALSE(walk.crossedTheWall);
        EXPECT_TRUE(walk.wentRound);
    }

    // The sequence queued for the member: its go-to and its last step.
    const MWSequence* Queued() const
    {
        for (const auto& sequence : engine->sequenceManager.sequences)
            if (!sequence->elements.empty() && sequence->elements.front()->actor == member)
                return sequence.get();
        return nullptr;
    }

    VCUI ui;
    GameInput record;
    uint32_t now = 1000;
    Member<>* member = nullptr;
    std::vector<uint16_t> seenEvents;
    // Where the pointer rests between orders: open ground away from the member and the goal.
    VCGeoPoint2D idlePoint{150, 450};
};

TEST_F(OrdersPlayTest, AClickSelectsTheMemberAndAClickBehindTheWallWalksItRoundTheWall)
{
    // The member's body answers the click: selected, line 0.
    Click(kStart);
    EXPECT_EQ(seenEvents.back(), VCUIMouse::kLeftClick);
    ASSERT_EQ(engine->selection.GetCount(), 1u);
    EXPECT_EQ(*engine->selection.GetAt(0), member);
    EXPECT_EQ(member->lines, (std::vector<uint16_t>{kLineSelected}));
    EXPECT_EQ(engine->cursorId, 110);

    // Half a second later (no double click), the ground behind the wall: the walk is queued.
    for (int i = 0; i < 15; ++i) Frame(false, idlePoint);
    Click(kBehind);
    EXPECT_EQ(seenEvents.back(), VCUIMouse::kLeftClick);
    ASSERT_GE(member->lines.size(), 2u);
    EXPECT_EQ(member->lines[1], kLineOrdered);
    const MWSequence* walk = Queued();
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->elements.back()->command, MWStepCommand::kArrival);

    // It walks the route found round one end of the wall, never through it, and arrives.
    const Walk walked = WalkToArrival(600);
    EXPECT_TRUE(walked.arrived);
    ExpectFollowedTheRoute(walked, kWalkOrder);
    EXPECT_EQ(member->lines, (std::vector<uint16_t>{kLineSelected, kLineOrdered, kLineArrived}));
    EXPECT_LT(member->GetPosition().VectorFrom(kBehind).Length(), 16.0f);
    EXPECT_EQ(engine->selection.GetCount(), 1u);
}

TEST_F(OrdersPlayTest, ADoubleClickOnTheGroundMakesTheMemberRun)
{
    Click(kStart);
    for (int i = 0; i < 15; ++i) Frame(false, idlePoint);
    // Press, release, press, release: a click that walks, then the double click.
    Click(kBehind);
    Frame(true, kBehind);
    Frame(false, kBehind);
    EXPECT_EQ(seenEvents.back(), VCUIMouse::kLeftDoubleClick);
    ASSERT_GE(member->lines.size(), 2u);
    EXPECT_EQ(member->lines[1], kLineOrdered);
    ASSERT_NE(member->currentStep, nullptr);
    EXPECT_EQ(member->currentStep->actionCode, MWActionCode::kRun);
    // It runs the whole way round and arrives.
    const Walk ran = WalkToArrival(600);
    EXPECT_TRUE(ran.arrived);
    ExpectFollowedTheRoute(ran, kRunOrder);
    EXPECT_EQ(member->lines, (std::vector<uint16_t>{kLineSelected, kLineOrdered, kLineArrived}));
}

// A horse that answers a member's action (type 1) over its body.
class WalkEndHorse : public MWElementActorHorse {
public:
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int type) override
    {
        const VCGeoBoundingBox2D& box = sprite->GetBoundingBox();
        return type == 1 && point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y &&
               point.y <= box.max.y;
    }
};

// Two members on the level's left, 50 apart, with firearms that carry 300.
class PosseOrdersPlayTest : public OrdersPlayTest {
protected:
    void SetUp() override
    {
        OrdersPlayTest::SetUp();
        second = NewActor<Member<MWHollis>>();
        spritetest::GiveActionRows(*second->sprite);
        second->sprite->SetPosition(VCGeoPoint2D(150, 200));
        second->sprite->Update();
        second->sprite->motionArea = member->sprite->motionArea;
        engine->hollis = second;
        engine->RebuildPosseList();
        firearm.range = 300;
        for (MWElementActorPC* shooter :
             {static_cast<MWElementActorPC*>(member), static_cast<MWElementActorPC*>(second)}) {
            shooter->abilityAvailable[1] = 1;
            shooter->weapon = &firearm;
            shooter->roundsLoaded = 6;
        }
    }
    PlayTarget* Npc(const VCGeoPoint2D& at)
    {
        auto* npc = NewActor<PlayTarget>();
        npc->sprite->SetPosition(at);
        npc->sprite->Update();
        npc->sprite->motionArea = member->sprite->motionArea;
        return npc;
    }
    bool HasStep(const MWElement* actor, int32_t command) const
    {
        for (const auto& sequence : engine->sequenceManager.sequences)
            for (const auto& step : sequence->elements)
                if (step->actor == actor && step->command == command) return true;
        return false;
    }
    Member<MWHollis>* second = nullptr;
    MWFirearm firearm;
};

TEST_F(PosseOrdersPlayTest, ALeftDragOverBothSelectsThem)
{
    Frame(false, idlePoint);
    Frame(true, VCGeoPoint2D(100, 100));
    Frame(true, VCGeoPoint2D(180, 180));
    Frame(true, VCGeoPoint2D(200, 240));
    EXPECT_EQ(engine->markedBoxShown, 1);
    Frame(false, VCGeoPoint2D(200, 240));
    ASSERT_EQ(engine->selection.GetCount(), 2u);
    EXPECT_EQ(engine->boxSelectedGroup, 1);
    // The release was the box's, not a click: nobody walks.
    EXPECT_EQ(Queued(), nullptr);
}

TEST_F(PosseOrdersPlayTest, APressInTheShootingModeQueuesTheShotsOfThoseWhoSeeTheTarget)
{
    auto* npc = Npc(VCGeoPoint2D(250, 150));
    engine->selection.AddTail(member);
    engine->selection.AddTail(second);
    record.actionMode = 1;
    // The mode is taken from the record: the weapons go up.
    Frame(false, idlePoint);
    EXPECT_EQ(engine->currentActionMode, 1);
    EXPECT_TRUE(HasStep(member, MWStepCommand::kStanceChange));
    EXPECT_TRUE(HasStep(second, MWStepCommand::kStanceChange));
    for (int i = 0; i < 30; ++i) Frame(false, idlePoint);

    // The press over the NPC fires at once.
    Frame(true, VCGeoPoint2D(250, 148));
    const MWSequenceElement* shot = nullptr;
    for (const auto& sequence : engine->sequenceManager.sequences)
        for (const auto& step : sequence->elements)
            if (step->actor == member && step->command == MWStepCommand::kShoot) shot = step.get();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->target, npc);
    EXPECT_TRUE(HasStep(second, MWStepCommand::kShoot));

    // An NPC within the first member's range only: he alone shoots.
    Frame(false, VCGeoPoint2D(250, 148));
    for (int i = 0; i < 40; ++i) Frame(false, idlePoint);
    auto* far = Npc(VCGeoPoint2D(440, 100));
    Frame(true, VCGeoPoint2D(440, 98));
    bool memberShoots = false;
    bool secondShoots = false;
    for (const auto& sequence : engine->sequenceManager.sequences)
        for (const auto& step : sequence->elements) {
            if (step->command != MWStepCommand::kShoot || step->target != far) continue;
            memberShoots = memberShoots || step->actor == member;
            secondShoots = secondShoots || step->actor == second;
        }
    EXPECT_TRUE(memberShoots);
    EXPECT_FALSE(secondShoots);
}

// A member who has walked and arrived stands still: his point throw is ready and a horse under
// the pointer arms the jump preview, though no jump ever set his landing point.
TEST_F(PosseOrdersPlayTest, AfterAWalkEndsThePointThrowIsReadyAndTheHorsePreviewArmed)
{
    auto* dynamite = new MWElementObject;
    engine->carriedItems.push_back(dynamite);
    second->throwTemplate = dynamite;
    second->throwCount = 2;
    second->abilityAvailable[2] = 1;
    auto* horse = NewActor<WalkEndHorse>();
    horse->sprite->SetPosition(VCGeoPoint2D(120, 420));
    horse->sprite->Update();
    horse->sprite->motionArea = member->sprite->motionArea;

    // Hollis is selected and walks down the yard; the walk ends.
    Click(VCGeoPoint2D(150, 198));
    ASSERT_EQ(engine->selection.GetCount(), 1u);
    ASSERT_EQ(*engine->selection.GetAt(0), second);
    for (int i = 0; i < 15; ++i) Frame(false, idlePoint);
    const VCGeoPoint2D goal(200, 300);
    Click(goal);
    int frames = 0;
    while (frames < 300 && (second->lines.empty() || second->lines.back() != kLineArrived)) {
        Frame(false, idlePoint);
        ++frames;
    }
    ASSERT_EQ(second->lines.back(), kLineArrived);
    EXPECT_LT(second->GetPosition().VectorFrom(goal).Length(), 16.0f);
    EXPECT_FALSE(second->HasDestination());

    // The pointer rests on the ground nearby in his throw mode: ready.
    record.actionMode = 6;
    const VCGeoPoint2D aim(260, 320);
    for (int i = 0; i < 6; ++i) Frame(false, aim);
    EXPECT_EQ(engine->currentActionMode, 6);
    EXPECT_EQ(engine->cursorId, 134);
    EXPECT_EQ(engine->previewShown, 1);

    // Back in the default mode, over the horse: the jump preview is armed for him.
    record.actionMode = 0;
    for (int i = 0; i < 3; ++i) Frame(false, VCGeoPoint2D(120, 418));
    EXPECT_EQ(engine->previewThrower, second);
    EXPECT_EQ(engine->previewTarget, horse);
    second->throwTemplate = nullptr;
}

// Fenwu alone in the selection, her companion with her, and a person below the member that
// the companion may be sent to.
class FenwuOrdersPlayTest : public OrdersPlayTest {
protected:
    // A person the companion may go for (type 12) over its body.
    class Quarry : public RecordingNPC<> {
    public:
        bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int type) override
        {
            const VCGeoBoundingBox2D& box = sprite->GetBoundingBox();
            return type == 12 && point.x >= box.min.x && point.x <= box.max.x &&
                   point.y >= box.min.y && point.y <= box.max.y;
        }
    };
    void SetUp() override
    {
        OrdersPlayTest::SetUp();
        fenwu = Standing<Member<MWFenwu>>(VCGeoPoint2D(150, 300));
        fenwu->abilityAvailable.fill(1);
        companion = Standing<MWElementActorAnimal>(VCGeoPoint2D(150, 300));
        companion->active = 0;
        fenwu->companion = companion;
        engine->fenwu = fenwu;
        engine->RebuildPosseList();
        engine->selection.RemoveAll();
        engine->selection.AddTail(fenwu);
        quarry = Standing<Quarry>(VCGeoPoint2D(200, 420));
    }
    template <class T>
    T* Standing(const VCGeoPoint2D& at)
    {
        T* actor = NewActor<T>();
        spritetest::GiveActionRows(*actor->sprite);
        actor->sprite->SetPosition(at);
        actor->sprite->Update();
        actor->sprite->motionArea = member->sprite->motionArea;
        return actor;
    }
    std::vector<int32_t> CommandsOf(const MWElement* actor) const
    {
        std::vector<int32_t> commands;
        for (const auto& sequence : engine->sequenceManager.sequences)
            for (const auto& step : sequence->elements)
                if (step->actor == actor) commands.push_back(step->command);
        return commands;
    }
    Member<MWFenwu>* fenwu = nullptr;
    MWElementActorAnimal* companion = nullptr;
    Quarry* quarry = nullptr;
};

TEST_F(FenwuOrdersPlayTest, ASentCompanionGoesOutAndARightClickCallsItBack)
{
    record.actionMode = 28;
    Frame(false, idlePoint);
    ASSERT_EQ(engine->currentActionMode, 28);
    const VCGeoPoint2D onQuarry = quarry->sprite->GetBoundingBox().GetCenter();
    Frame(false, onQuarry);
    EXPECT_EQ(engine->cursorId, 168);

    // The click sends it: her step, its approach, and its attack waiting with it.
    Click(onQuarry);
    EXPECT_EQ(CommandsOf(fenwu).front(), 138);
    EXPECT_EQ(CommandsOf(companion).front(), MWStepCommand::kApproach);
    ASSERT_NE(companion->recordedSequence, nullptr);
    EXPECT_EQ(companion->recordedSequence->GetElementAt(0)->command, 148);
    EXPECT_EQ(fenwu->lines.back(), kLineOrdered);
    EXPECT_EQ(engine->currentActionMode, 28);

    // The world plays her step: the companion is let go in front of her and she waits.
    for (int i = 0; i < 200 && fenwu->companionPresent != 0; ++i) Frame(false, idlePoint);
    EXPECT_EQ(fenwu->companionPresent, 0);
    EXPECT_EQ(companion->active, 1);
    EXPECT_EQ(fenwu->actorState, MWFenwu::kStateWaiting);

    // A right click calls it back.
    Frame(false, idlePoint, true);
    Frame(false, idlePoint);
    EXPECT_EQ(companion->recalled, 1);
    const std::vector<int32_t> recall = CommandsOf(fenwu);
    ASSERT_FALSE(recall.empty());
    EXPECT_EQ(recall.back(), 139);
    EXPECT_NE(std::find(recall.begin(), recall.end(), 140), recall.end());
    EXPECT_NE(engine->currentActionMode, 28);
}

} // namespace
