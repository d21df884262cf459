// Services the world runs for elements, behaviour and scripts: animal alerts, the event log,
// run-over hits of mobiles, path hand-over and failed requests, debug outlines, effects in view
// cones and element references of saves.
#include "Elements/MWSprite.h"
#include "support/TestElement.h"
#include "support/World/EngineTestSupport.h"
#include "support/World/LevelBytesFile.h"

#include "AI/MWPathFinder.h"
#include "AI/MWPathRequest.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementFX.h"
#include "Elements/MWElementMobile.h"
#include "LevelWriter/RectangleLevel.h"
#include "Posse/MWBrannock.h"
#include "Profile/MWPlayerProfileManager.h"
#include "Sound/MWSoundSourceManager.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"

using namespace enginetest;

namespace {

// A test fills the new engine's containers through the helpers, calls one service and then reads
// the steps that service queued or changed.
class EngineEventTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        MakeEngine();
    }
    // Enters the new element in the element list alone; a mobile must also be put into mobileList
    // by hand, as the collision and sound tests do.
    template <class T>
    T* Add()
    {
        T* element = new T;
        engine->elementList.push_back(element);
        return element;
    }
    // The steps queued to the sequence manager, each in a sequence of its own.
    std::vector<MWSequenceElement*> QueuedSteps()
    {
        std::vector<MWSequenceElement*> steps;
        for (const auto& sequence : engine->sequenceManager.sequences)
            for (const auto& step : sequence->elements) steps.push_back(step.get());
        return steps;
    }
    // A step held by the manager (in a sequence of its own, not started).
    MWSequenceElement* HeldStep()
    {
        auto* sequence = new MWSequence;
        auto* step = new MWSequenceElement;
        // The step joins a sequence that the manager then holds. The path services look a step up
        // there, and one outside the manager counts as gone.
        step->AppendTo(*sequence);
        engine->sequenceManager.sequences.emplace_back(sequence);
        return step;
    }
};

// Alerts come out grouped by animal: both of near's precede the horse's, although that one was
// added before near's second. Loner is in range but has no alert, so it adds no step.
TEST_F(EngineEventTest, NoiseAlertsAnimalsStrictlyInsideItsRadius)
{
    auto* master = Add<MWBrannock>();
    auto* near = Add<MWElementActorAnimal>();
    auto* edge = Add<MWElementActorAnimal>();
    auto* loner = Add<MWElementActorAnimal>();
    auto* horse = Add<MWElementActorHorse>();
    // Squared distances are compared with 60 * 60 = 3600: near has 900 + 1600 = 2500 and is
    // inside, edge has exactly 3600 through its height and is outside.
    PlaceAtWorldPoint(*near, 30, 40);   // distance 50
    PlaceAtWorldPoint(*edge, 0, 0, 60); // distance 60 in 3-D
    PlaceAtWorldPoint(*loner, 1, 0);
    PlaceAtWorldPoint(*horse, 2, 0);
    engine->AddAnimalAlert(near, master, 7);
    engine->AddAnimalAlert(edge, master, 8);
    engine->AddAnimalAlert(horse, master, 9);
    engine->AddAnimalAlert(near, horse, 10);
    engine->AlertAnimalsByNoise(0, 0, 0, 60);
    const auto steps = QueuedSteps();
    ASSERT_EQ(steps.size(), 3u); // near twice, horse once; edge is exactly 60 away
    const std::pair<MWElementActor*, int32_t> expected[] = {{master, 7}, {horse, 10}, {master, 9}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(steps[i]->command, 168);
        EXPECT_EQ(steps[i]->actionCode, 185);
        EXPECT_EQ(steps[i]->actor, expected[i].first);
        EXPECT_EQ(steps[i]->count, expected[i].second);
    }
    // A radius whose square passes 32 bits still compares exactly.
    engine->AlertAnimalsByNoise(0, 0, 0, 65535);
    // 65535 squared is 4294836225, beyond the signed 32-bit limit of 2147483647. Edge is inside
    // now, so near adds two steps, edge one and horse one; the first noise used none of the alerts
    // up.
    EXPECT_EQ(QueuedSteps().size(), 3u + 4u);
}

TEST_F(EngineEventTest, EventLogOnlyWithItsSwitch)
{
    MWBroadcastEvent event;
    event.type = 19;
    for (uint8_t on : {0, 1}) {
        GameSettings::Current().eventLog = on;
        MakeEngine();
        engine->LogBroadcastEvent(event);
        engine->LogBroadcastEvent(event);
        EXPECT_EQ(engine->eventLog.GetCount(), on * 2u);
        // The value list runs parallel to the event list, one entry for each event at the same
        // index. With the switch off both stay empty.
        EXPECT_EQ(engine->eventLogValues.GetCount(), on * 2u);
        if (on == 1) {
            EXPECT_EQ(engine->eventLog.GetAt(1)->type, 19);
            EXPECT_EQ(*engine->eventLogValues.GetAt(1), 0);
        }
    }
}

// A mobile element covering the box (0, 0)-(100, 100), heading along +x.
class TestMobile : public MWElementMobile {
public:
    // Box and outline describe the same square with the position at its centre. The facing matters
    // where a case leaves the move at zero.
    TestMobile()
    {
        boundingBox = VCGeoBoundingBox2D(0, 0, 100, 100);
        outline.AddPoint({0, 0});
        outline.AddPoint({100, 0});
        outline.AddPoint({100, 100});
        outline.AddPoint({0, 100});
        PlaceAtWorldPoint(*this, 50, 50);
        facing = VCGeoVector2D(1, 0);
        sprite->displayLayer = 6;
    }
};

TEST_F(EngineEventTest, MobilesRunHumansOver)
{
    struct Case {
        const char* name;
        VCGeoPoint2D human;
        int32_t posture;
        // This flag is not derived from the move: a mobile without a move still hits for 10 while
        // it is clear, and a moving one hits nobody while it is set.
        uint8_t stopped;
        VCGeoVector2D move; // the mobile's move in this tick
        int32_t damage;     // 0: no hit
        int32_t direction;
    };
    // Sixteen directions make a full turn, so + 4 is a quarter turn one way and + 12 a quarter the
    // other way; % 16 wraps the sum back into 0 to 15.
    const int east = VCGeoVector2D(10, 0).GetDirection16(1.0f);
    const int south = VCGeoVector2D(0, 10).GetDirection16(1.0f);
    const VCGeoVector2D eastward(10, 0);
    // The expected turn follows from the human's offset from the centre (50, 50). For (60, 70) it
    // is (10, 20): crossed with the move (10, 0) it gives 10 * 20 - 0 * 10 = 200, positive, hence
    // + 4. With the move (0, 10) it gives 0 * 20 - 10 * 10 = -100, hence + 12.
    const Case cases[] = {
        {"moving, left of travel", {60, 70}, 0, 0, eastward, 50, (east + 4) % 16},
        {"standing, right of its heading", {60, 20}, 0, 0, {}, 10, (east + 12) % 16},
        // The push follows the last move, not the heading: south, the human on its right.
        {"moving south", {60, 70}, 0, 0, {0, 10}, 50, (south + 12) % 16},
        {"knocked down", {60, 70}, 7, 0, eastward, 0, 0},
        {"outside", {160, 70}, 0, 0, eastward, 0, 0},
        {"mobile stopped", {60, 70}, 0, 1, eastward, 0, 0},
    };
    for (const Case& c : cases) {
        MakeEngine();
        auto* mobile = Add<TestMobile>();
        engine->mobileList.push_back(mobile);
        mobile->stopped = c.stopped;
        mobile->lastMove = c.move;
        auto* human = Add<MWElementActorNPCCivilian>();
        PlaceAtWorldPoint(*human, c.human.x, c.human.y);
        human->SetPosture(c.posture);
        // The animal stands on the same point as the human, so a queue of one step shows that it
        // was passed over.
        PlaceAtWorldPoint(*Add<MWElementActorAnimal>(), c.human.x,
                          c.human.y); // animals are never hit
        engine->ApplyMobileCollisions();
        const auto steps = QueuedSteps();
        ASSERT_EQ(steps.size(), c.damage != 0 ? 1u : 0u) << c.name;
        if (c.damage == 0) continue;
        const MWSequenceElement& hit = *steps[0];
        EXPECT_EQ(hit.stepIndex, 1);
        EXPECT_EQ(hit.command, 45);
        EXPECT_EQ(hit.actor, human);
        EXPECT_EQ(hit.target, nullptr);
        EXPECT_EQ((std::array<int32_t, 3>{hit.valueA, hit.valueB, hit.valueC}),
                  (std::array<int32_t, 3>{c.damage, c.damage, c.direction}))
            << c.name;
        EXPECT_EQ(hit.flagA, 1);
        EXPECT_EQ(human->sprite->displayLayer, 5);
    }
}

TEST_F(EngineEventTest, PathsAreDeliveredOrGivenUp)
{
    // Remembers the step whose move orders the delivery handed over.
    struct AdjustingMember : MWBrannock {
        // Replaces the character's own adjustment, so the orders checked below are just what the
        // delivery built.
        void AdjustMoveSequence(MWSequenceElement* step) override { lastAdjustedStep = step; }
        MWSequenceElement* lastAdjustedStep = nullptr;
    };
    auto* member = Add<AdjustingMember>();
    auto* target = Add<RecordObject>();
    struct Case {
        uint8_t startMoved;
        std::vector<VCGeoPoint2D> points;
        size_t orders;
    };
    const std::vector<VCGeoPoint2D> route = {{1, 1}, {2, 2}, {3, 3}};
    // With startMoved at 0 the first point makes no order, leaving (2, 2) and (3, 3). With 1 it
    // counts too, so three points give three orders and one point gives one.
    const Case cases[] = {{0, route, 2}, {1, route, 3}, {1, {{4, 4}}, 1}};
    for (const Case& c : cases) {
        MWSequenceElement& step = *HeldStep();
        // The order is taken over, not added to: the second case ends with 3 orders, not 4. In the
        // one-point case it is also the last order, so its kind 3 must be overwritten with 196.
        auto* reused = new MWOrder; // reused for the first point
        reused->kind = 3;
        step.AddOrder(reused);
        auto* request = new MWPathRequest;
        request->step = &step;
        request->actor = member;
        request->target = target;
        request->actionCode = 196;
        request->flag = 3;
        request->parameter = 77;
        request->startMoved = c.startMoved;
        engine->pathFinder->Deliver(request, c.points);
        engine->DeliverPaths({});
        EXPECT_EQ(step.command, 24);
        ASSERT_EQ(step.GetOrderCount(), c.orders);
        const MWOrder& last = *step.GetLastOrder();
        EXPECT_EQ(last.point, c.points.back());
        EXPECT_EQ(last.kind, 196);
        EXPECT_EQ(last.flagB, 3);
        // Action code and flag reach the last order in all three cases, but the parameter does so
        // only if the path has more than one point; otherwise the value is 0.
        EXPECT_EQ(last.value, c.points.size() > 1 ? 77.0f : 0.0f);
        EXPECT_EQ(step.GetFirstOrder()->owner, &step);
        EXPECT_EQ(member->moveTarget, target);
        EXPECT_EQ(member->moveState, 25);
        EXPECT_EQ(member->lastAdjustedStep, &step);
    }

    // An empty path waits as a failed request, given up only more than 100 ticks later.
    MWSequenceElement& waiting = *HeldStep();
    waiting.SetState(MWSequenceElement::kRunning, 0);
    auto* failing = new MWPathRequest;
    failing->step = &waiting;
    failing->actor = member;
    engine->tickCounter = 1000;
    engine->pathFinder->Deliver(failing, {});
    engine->DeliverPaths({});
    ASSERT_EQ(engine->failedPathRequests.GetCount(), 1u);
    // The wait counts from the tick at which the empty path was collected: 1100 - 1000 = 100 is
    // not yet more than 100, 1101 - 1000 = 101 is. The request is read here while the failed list
    // still holds it.
    EXPECT_EQ(failing->failureTick, 1000u);
    engine->tickCounter = 1100;
    engine->DeliverPaths({});
    EXPECT_EQ(engine->failedPathRequests.GetCount(), 1u);
    engine->tickCounter = 1101;
    engine->DeliverPaths({});
    EXPECT_EQ(engine->failedPathRequests.GetCount(), 0u);
    // Giving up makes the actor speak and ends the step, so its sequence no longer counts a
    // running one.
    EXPECT_EQ(member->lastVoiceLine, 5);
    EXPECT_EQ(waiting.command, 24);
    EXPECT_EQ(waiting.state, MWSequenceElement::kEnded);
    EXPECT_EQ(waiting.sequence->running, 0);
}

TEST_F(EngineEventTest, AnAbortedSearchsRequestIsDropped)
{
    // An open ground of our level writer in the world's grid and path finder, which searches
    // at the hand-over.
    const RectangleLevel level =
        RectangleLevel::FromRectangles(640, 512, {}, {{8.0f, 8.0f}, {16.0f, 12.0f}});
    // The motion data comes first and the path graph behind it. Both loaders read from the same
    // open file, so they must run in this order.
    const std::vector<uint8_t> payload = level.MoveHunk().Data();
    MWSector::ResetIdCounter();
    engine->pathFinder->SetGrid(&engine->grid);
    // A cell is 64 units wide and high, which gives 10 columns and 8 rows. The grid gets its size
    // before the motion hunk is loaded into it.
    ASSERT_TRUE(engine->grid.SetSize(640 / 64, 512 / 64));
    {
        LevelBytesFile in(payload);
        ASSERT_NE(engine->grid.LoadMotionHunk(in.file, engine->pathFinder.get()),
                  MWFastFindGrid::kHunkFailed);
        ASSERT_NE(engine->pathFinder->LoadGraph(in.file), MWPathFinder::kGraphRefused);
        ASSERT_TRUE(engine->grid.CompactTables());
    }
    // Set before the start, so that the state checked after a single DeliverPaths does not depend
    // on the timing of a thread.
    engine->pathFinder->SetSynchronous(true);
    engine->StartPathFinder();

    auto* member = Add<MWBrannock>();
    member->sprite->standingBox = VCGeoBoundingBox2D(-4, -4, 4, 4);
    member->sprite->SetPosition(VCGeoPoint2D(100, 100));
    member->sprite->Update();
    MWSequenceElement& step = *HeldStep();
    auto* request = new MWPathRequest;
    request->sectorId = 0;
    request->start = VCGeoPoint2D(100, 100);
    request->goal = VCGeoPoint2D(500, 400);
    request->actor = member;
    request->step = &step;
    ASSERT_TRUE(engine->pathFinder->RequestPath(request));
    // Handed over and searched; then the member's walk is called off before the route is
    // collected: the search is aborted and its request comes back undelivered, to be dropped
    // (the leak check of the sanitizer tree sees it otherwise).
    engine->DeliverPaths({});
    // The result must be ready before the cancel; otherwise the test would cover the removal of a
    // waiting request instead of a finished search.
    ASSERT_EQ(engine->pathFinder->GetState(), MWPathFinder::PF_RESULT_READY);
    engine->pathFinder->CancelRequest(member);
    engine->DeliverPaths({});
    EXPECT_TRUE(engine->pathFinder->Requests().empty());
    EXPECT_EQ(engine->pathFinder->GetState(), MWPathFinder::PF_IDLE);
    EXPECT_EQ(step.GetOrderCount(), 0u);
    // A called-off walk is no failure: on the failed list it would make the member speak once its
    // time was up.
    EXPECT_EQ(engine->failedPathRequests.GetCount(), 0u);
    engine->StopPathFinder();
}

TEST_F(EngineEventTest, RequestsOfStepsThatAreGoneAreDropped)
{
    auto* member = Add<MWBrannock>();
    // A step the manager does not hold.
    MWSequenceElement gone;
    auto* delivered = new MWPathRequest;
    delivered->step = &gone;
    engine->pathFinder->Deliver(delivered, {{1, 1}, {2, 2}});
    engine->DeliverPaths({});
    // The step is looked up in the manager before anything is written to it. A delivery that
    // trusted the request's pointer would have left command 24 and some orders here.
    EXPECT_EQ(gone.command, 0);
    EXPECT_EQ(gone.GetOrderCount(), 0u);
    // A failed request of a vanished step is removed untouched when its time is up, and
    // dropping an actor's requests removes only that actor's.
    auto* old = new MWPathRequest;
    old->step = &gone;
    old->actor = member;
    engine->failedPathRequests.AddTail(old);
    auto* mine = new MWPathRequest;
    mine->actor = member;
    // Both failure ticks of 1000 lie ahead of the counter's 200. An unsigned 200 - 1000 would wrap
    // to a huge age and drop these requests too early, whereas 200 > 1000 + 100 is false and keeps
    // them.
    mine->failureTick = 1000;
    auto* theirs = new MWPathRequest;
    theirs->failureTick = 1000;
    engine->failedPathRequests.AddTail(mine);
    engine->failedPathRequests.AddTail(theirs);
    engine->tickCounter = 200;
    engine->DeliverPaths({});
    EXPECT_EQ(member->voiceLineCount, 0u);
    ASSERT_EQ(engine->failedPathRequests.GetCount(), 2u);
    engine->DropFailedPathRequests(member);
    ASSERT_EQ(engine->failedPathRequests.GetCount(), 1u);
    EXPECT_EQ(*engine->failedPathRequests.GetAt(0), theirs);
}

TEST_F(EngineEventTest, DebugOutlines)
{
    std::vector<MWWaypoint> points(4);
    for (size_t i = 0; i < points.size(); ++i) points[i].x = static_cast<int16_t>(10 * i);
    std::vector<MWWaypoint*> range = {&points[0], &points[1], &points[2], &points[3]};
    // Both calls pass the same range, and together they leave one record. Its coloured segment is
    // the one named by the later call, index 1.
    engine->BuildPathOutline(range, 0);
    engine->BuildPathOutline(range, 1);
    ASSERT_EQ(engine->outlines.GetCount(), 1u);
    const MWEngine::OutlineRecord& path = **engine->outlines.GetAt(0);
    EXPECT_EQ(path.colours, (std::vector<uint16_t>{0, 0xF000, 0}));
    // Four points make three segments, segment i running from point i to point i + 1, so segment 2
    // ends at point 3 with x = 30.
    EXPECT_EQ(path.segments[2].p1, VCGeoPoint2D(30, 0));
    engine->BuildRectangleOutline({1, 2}, {5, 6});
    ASSERT_EQ(engine->outlines.GetCount(), 2u);
    const MWEngine::OutlineRecord& box = **engine->outlines.GetAt(1);
    EXPECT_EQ(box.colours, std::vector<uint16_t>(4, 0xF000));
    EXPECT_EQ(box.range, nullptr);
    engine->DeleteDebugPathList();
    EXPECT_EQ(engine->outlines.GetCount(), 0u);
}

TEST_F(EngineEventTest, EffectsProfileSoundsAndOverlays)
{
    auto* drawn = Add<MWElementFX>();
    drawn->typeCode = 0x1001;
    auto* blended = Add<MWElementFX>();
    blended->typeCode = 0x1001;
    auto* untyped = Add<MWElementFX>();
    // Without a cone nothing is painted.
    engine->DrawEffectsInViewCone(nullptr);
    EXPECT_EQ(drawn->backgroundSaved + blended->backgroundSaved + untyped->backgroundSaved, 0);

    MWPlayerProfile& profile = *MWPlayerProfileManager::GetActiveProfile();
    // The profile comes from a static manager that other tests can reach, so its configuration is
    // put back afterwards. The checks in between are non-fatal, which lets the restoring line run
    // even if one fails.
    const MWGraphicConfig saved = profile.graphicConfig;
    profile.graphicConfig.optionByte2 = 2;
    profile.graphicConfig.optionByte1 = 9;
    EXPECT_TRUE(engine->ApplyProfileSettings());
    EXPECT_EQ(engine->shadowPolygon->spanZoom1, &MWShadowPolygon::SpanFullDithered);
    EXPECT_EQ(drawn->tintOption, 9);
    profile.graphicConfig = saved;

    auto* mobile = Add<TestMobile>();
    engine->mobileList.push_back(mobile);
    mobile->hasSounds = 1;
    const auto registered = [this] {
        return sound.sourceManager != nullptr ? sound.sourceManager->GetSlotCount() : 0u;
    };
    const uint32_t sourcesBefore = registered();
    engine->CreateMobileSoundSources();
    EXPECT_EQ(registered(), sourcesBefore + 3) << "two engine sources and the brake";
    EXPECT_TRUE(engine->LoadOverlayResources(nullptr));
    EXPECT_EQ(engine->groundMarks.resourceLoads + engine->selectionMark.resourceLoads +
                  engine->beacon.resourceLoads + engine->titBits.resourceLoads,
              4u);
    EXPECT_TRUE(engine->DeactivateElement(drawn));
    EXPECT_EQ(drawn->active, 0);
}

TEST_F(EngineEventTest, ElementReferencesRoundTrip)
{
    auto* listed = Add<RecordObject>();
    auto* carried = new RecordObject;
    // This element is not in the element list, so its reference has to be resolved through the
    // carried items.
    engine->carriedItems.push_back(carried);
    const std::string path = std::string(kLevelsFolder) + "/refs.bin";
    {
        VCFile out;
        ASSERT_EQ(out.Open(path, VCFile::ModeWrite), 0);
        for (MWElement* element :
             {static_cast<MWElement*>(listed), static_cast<MWElement*>(carried),
              static_cast<MWElement*>(nullptr)})
            ASSERT_TRUE(engine->SerializeElementRef(out, element));
        // A number no element has, written raw. Its 4 bytes read back as one whole reference,
        // which must give null without being reported as a failure.
        const uint32_t unknown = 999;
        out.Serialize(const_cast<uint32_t*>(&unknown), 4);
    }
    VCFile in;
    ASSERT_EQ(in.Open(path, VCFile::ModeRead), 0);
    // Filled with a real element, so a null found later was written by the call. The comparison
    // runs before the fifth read, when the last entry still has this starting value.
    std::vector<MWElement*> read(5, listed);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(SerializeElementRef(in, read[i]));
    EXPECT_EQ(read, (std::vector<MWElement*>{listed, carried, nullptr, nullptr, listed}));
    // The file ends: a transfer failure.
    EXPECT_FALSE(SerializeElementRef(in, read[4]));
}

} // namespace
