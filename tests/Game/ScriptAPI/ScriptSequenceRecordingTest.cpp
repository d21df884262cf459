// The sequence-recording natives: what the sequence manager receives when a script closes a
// recording (walks that start where the earlier ones end, levels, refused arguments), the end
// of a recording, actors brought in from outside the level, and the refusals of every native
// while no recording is open.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementMobile.h"
#include "ScriptAPI/ScriptNativeBinding.h"
#include "ScriptAPI/ScriptNativeSlots.h"
#include "ScriptAPI/ScriptSequenceRecording.h"
#include "ScriptAPI/ScriptSequenceRecordingState.h"
#include "Sound/MWSound.h"
#include "World/MWEngine.h"
#include "World/MWPointScript.h"
#include "World/MWSectorBuilding.h"
#include "support/AI/GoToLevelSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/ReportCollector.h"

namespace {

namespace rec = ScriptNatives;
using Steps = std::vector<std::string>;

// A yard (where the actors stand) and a house behind door d0; a 960 x 640 level.
class Recorder : public ::testing::Test {
public:
    // The recording is reached through free functions and is not a member of the fixture, so one
    // left open elsewhere has to be dropped first. The areas come before the actors because Stand
    // puts each actor into yard.
    void SetUp() override
    {
        ResetSequenceRecording();
        yard = level.Area("yard");
        house = level.Area("house", MWSectorBuilding::kKind);
        // The yard side is at (300, 100) and the house side at (320, 100). A walk into the house
        // therefore goes to the first point, passes d0 and continues from the second.
        door = level.Door("d0", yard, {300, 100}, house, {320, 100}, MWConnection::kKindBuilding);
        level.Finish();
        walker = Stand(MakeWalker(MWElementKind::kBrannock), "A", {100, 100});
        other = Stand(MakeWalker(MWElementKind::kOlmedo), "B", {200, 200});
    }
    // Drops a recording the test left open while the actors and points its steps may name still
    // exist; the members are destroyed only after TearDown.
    void TearDown() override { ResetSequenceRecording(); }

    // Puts an actor into the yard and registers the name under which it appears in the expected
    // steps. The caller owns the result, which keeps its own type, so a horse can still be asked
    // for its attach point.
    template <typename Actor>
    std::unique_ptr<Actor> Stand(std::unique_ptr<Actor> actor, const std::string& name,
                                 VCGeoPoint2D at)
    {
        actor->sprite->SetPosition(at);
        actor->sprite->motionArea = yard;
        actor->sprite->Update();
        level.names[actor.get()] = name;
        return actor;
    }

    // Makes a location and returns its handle. The fixture keeps the point until the test ends, so
    // the handle stays good for calls made later and for a point shared by several of them.
    MWLocationHandle Point(float x, float y, MWSector* area)
    {
        auto point = std::make_unique<MWPointScript>();
        point->x = x;
        point->y = y;
        point->area = area;
        points.push_back(std::move(point));
        return points.back()->GetHandle();
    }

    // The steps of every sequence the manager was handed, each with its acting element.
    Steps Received() const
    {
        // Only sequences already handed to the manager are read, so a recording has to be closed
        // before its steps show up here. A step without an acting element gets the name "-".
        Steps out;
        for (const auto& sequence : manager.sequences)
            for (const auto& step : sequence->elements)
                out.push_back(level.Name(step->actor) + ": " + level.Describe(*step));
        return out;
    }

    MWElementHandle A() const { return walker->GetHandle(); }
    MWElementHandle B() const { return other->GetHandle(); }

    // Members are destroyed from the bottom up: the reports, then points and actors, then the
    // manager, and the level last. The level's areas thus outlive the actors standing in them. The
    // yard, house and door pointers are set by SetUp and own nothing.
    GoToLevel level;
    MWSequenceManager manager;
    MWSectorMotionArea* yard = nullptr;
    MWSectorMotionArea* house = nullptr;
    MWConnection* door = nullptr;
    std::unique_ptr<MWElementActorHuman> walker;
    std::unique_ptr<MWElementActorHuman> other;
    std::vector<std::unique_ptr<MWPointScript>> points;
    ReportCollector reports;
};

TEST_F(Recorder, EdgeCasesShowInTheStepsTheManagerReceives)
{
    // The script runs between StartSequence and EndSequence. Its steps must match the list exactly
    // and in order, and so must its reports; an empty report list means that nothing may be
    // reported.
    struct Case {
        const char* name;
        std::function<void(Recorder&)> script;
        Steps steps;
        std::vector<std::string> reported;
    };
    const std::string noStyle = "Script Error: You tried to create a move sequence with an "
                                "illegal style";
    const std::vector<Case> cases = {
        // Into a building the walk ends at its door; the second walk goes on from inside.
        {"the second walk starts where the first ends, inside the house",
         [](Recorder& r) {
             // The first walk fills levels 1 to 5: up to the door at (300, 100), through d0, and
             // out at (320, 100). Its target (400, 100) appears in no step.
             EXPECT_TRUE(rec::RecordMove(r.A(), r.Point(400, 100, r.house), 0));
             // The call answers the new level, so 6 shows that the first walk ended on level 5.
             // The second walk then needs a single step, since it starts in the house already.
             EXPECT_EQ(rec::IncrementSequenceLevel(), 6);
             EXPECT_TRUE(rec::RecordMove(r.A(), r.Point(450, 150, r.house), 2));
         },
         {"A: 2 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:yard r:- t:A",
          "A: 23 #2 a3/0 n0 f0/0 (300,100) v0 c-1 s:- r:- t:-",
          "A: 2 #3 a0/0 n0 f0/0 (300,100) v10 c-1 s:- r:- t:A",
          "A: 22 #4 a3/185 n0 f0/0 (0,0) v0 c-1 s:- r:d0 t:-",
          "A: 2 #5 a0/0 n0 f0/0 (320,100) v10 c-1 s:- r:- t:A",
          "A: 23 #6 a3/0 n0 f0/1 (450,150) v0 c-1 s:- r:- t:-"},
         {}},
        {"a refused style appends nothing but the next walk starts at its point",
         [](Recorder& r) {
             // Style 7 is refused, yet the walker now counts as being in the house. Were it still
             // in the yard, the next walk would have to pass d0 and give the door steps of the
             // case above instead of one step.
             EXPECT_FALSE(rec::RecordMove(r.A(), r.Point(400, 100, r.house), 7));
             EXPECT_TRUE(rec::RecordMove(r.A(), r.Point(450, 150, r.house), 1));
         },
         {"A: 23 #1 a5/0 n0 f0/0 (450,150) v0 c-1 s:- r:- t:-"},
         {noStyle}},
        {"the first raise of the level gives 2",
         [](Recorder&) {
             // A new recording stands at level 1, so the first raise answers 2, and the step
             // recorded next carries #2.
             EXPECT_EQ(rec::IncrementSequenceLevel(), 2);
             EXPECT_TRUE(rec::RecordStopCamera());
         },
         {"-: 16 #2 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-"},
         {}},
        {"directions 16 and -1 are refused, 15 leaves",
         [](Recorder& r) {
             EXPECT_FALSE(rec::RecordLeaveGameInDirection(r.A(), 16, 0));
             EXPECT_FALSE(rec::RecordLeaveGameInDirection(r.A(), -1, 0));
             // Direction 4 runs along x: from (100, 100) the walker goes 500 to the right, to
             // (600, 100). Style 1 gives a5, as it does for a move.
             EXPECT_TRUE(rec::RecordLeaveGameInDirection(r.A(), 4, 1));
             // The leaving step itself is on level 1; recording it raised the level by one for
             // whatever follows. The two refused calls before it raised nothing.
             EXPECT_EQ(GetSequenceStepLevel(), 2);
         },
         {"A: 26 #1 a5/0 n0 f0/0 (600,100) v0 c-1 s:- r:- t:-"},
         {"Script Error: RecordLeaveGame with an invalid direction",
          "Script Error: RecordLeaveGame with an invalid direction"}},
        {"speak line 57 is the last one",
         [](Recorder& r) {
             EXPECT_TRUE(rec::RecordSpeak(r.A(), 57));
             EXPECT_FALSE(rec::RecordSpeak(r.A(), 58));
         },
         {"A: 171 #1 a185/0 n0 f1/1 (0,0) v0 c57 s:- r:- t:-"},
         {"Script Error: ID for speak is 58, must be < 58."}},
        {"custom events start at 1000",
         [](Recorder& r) {
             EXPECT_FALSE(rec::RecordSendCustomEvent(r.A(), 999));
             EXPECT_TRUE(rec::RecordSendCustomEvent(r.A(), 1000));
         },
         {"A: 168 #1 a185/0 n0 f0/0 (0,0) v0 c1000 s:- r:- t:-"},
         {"Script Error: ID for custom event is 999, must be >= 1000."}},
        {"seek style 1 walks, any other runs",
         [](Recorder& r) {
             // The styles count differently from RecordMove: here 1 gives a3 and both 0 and 2 give
             // a5, while a move gives a3 for 0 and a5 for 1. The last argument, 12.5, arrives in
             // the n field.
             EXPECT_TRUE(rec::RecordSeekActor(r.A(), r.B(), 0, 12.5f));
             EXPECT_TRUE(rec::RecordSeekActor(r.A(), r.B(), 1, 0.0f));
             EXPECT_TRUE(rec::RecordSeekActor(r.A(), r.B(), 2, 0.0f));
         },
         {"A: 81 #1 a5/0 n12.5 f0/0 (0,0) v0 c-1 s:- r:- t:B",
          "A: 81 #1 a3/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:B",
          "A: 81 #1 a5/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:B"},
         {}},
        {"an actor already walking enters where the walk took it, not from outside",
         [](Recorder& r) {
             EXPECT_TRUE(rec::RecordMove(r.A(), r.Point(150, 100, r.yard), 0));
             // The starting point (10, 100) goes unused because the recording already has a walk
             // for this actor. Only the target (60, 100) is recorded, and the actor stays at (100,
             // 100) instead of being placed outside the level.
             EXPECT_TRUE(rec::RecordEnterGame(r.A(), r.Point(10, 100, r.yard),
                                              r.Point(60, 100, r.yard), 0));
             EXPECT_EQ(r.walker->GetPosition(), VCGeoPoint2D(100, 100));
         },
         {"A: 23 #1 a3/0 n0 f0/0 (150,100) v0 c-1 s:- r:- t:-",
          "A: 26 #1 a3/0 n0 f0/0 (60,100) v0 c-1 s:- r:- t:-"},
         {}},
        {"the stub step answers false and records nothing",
         [](Recorder&) {
             EXPECT_FALSE(rec::RecordStubStep(0));
             EXPECT_FALSE(rec::RecordStubStep(-1));
             // Recorded after two stub steps, the dialogue is still the only step and still on
             // level 1, so the stubs neither appended a step nor raised the level.
             EXPECT_TRUE(rec::RecordPlayDialogue(3));
         },
         {"-: 12 #1 a185/0 n0 f0/0 (0,0) v0 c3 s:- r:- t:-"},
         {}},
    };
    // The cases share one fixture, so whatever a case can change is put back before the next one.
    // Only the walker is moved back; a case that moves the other actor would have to restore him
    // as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.sequences.clear();
        // Closing a recording also starts it, so the queue is emptied along with the sequences to
        // keep steps of one case out of the next.
        manager.queue.clear();
        ResetSequenceRecording();
        walker->sprite->SetPosition({100, 100});
        walker->sprite->motionArea = yard;
        walker->sprite->Update();
        reports.Clear();

        ASSERT_TRUE(rec::StartSequence());
        c.script(*this);
        // Closing answers true even when some of the script's calls were refused, as long as a
        // recording was open.
        EXPECT_TRUE(rec::EndSequence());
        EXPECT_EQ(Received(), c.steps);
        std::vector<std::string> texts;
        for (const auto& report : reports.Reports()) {
            EXPECT_EQ(report.level, 0);
            texts.push_back(report.text);
        }
        EXPECT_EQ(texts, c.reported);
        // Level 0 means that no recording is open, so a closed one must not leave its level
        // behind.
        EXPECT_EQ(GetSequenceStepLevel(), 0);
    }
}

TEST_F(Recorder, EndingTwiceReportsTheSecondAndAnEmptyRecordingIsDropped)
{
    ASSERT_TRUE(rec::StartSequence());
    EXPECT_TRUE(rec::RecordStartCutScene());
    EXPECT_TRUE(rec::EndSequence());
    // The first end closed the recording, so the second finds none: it answers false, reports
    // once, and leaves the manager with the one sequence it already had.
    EXPECT_FALSE(rec::EndSequence());
    EXPECT_EQ(reports.Count("Script Error: End a sequence recording without ever started it."), 1);
    EXPECT_EQ(manager.sequences.size(), 1u);

    // An empty recording is reported and deleted, and still answers true.
    ASSERT_TRUE(rec::StartCutScene());
    // StartCutScene and TerminateSequence open and close a recording just as StartSequence and
    // EndSequence do. With no step in between, the manager's count stays at 1.
    EXPECT_TRUE(rec::TerminateSequence());
    EXPECT_EQ(reports.Count("Script Error: Trying to launch an empty sequence."), 1);
    EXPECT_EQ(manager.sequences.size(), 1u);
}

TEST_F(Recorder, StartingOverAnOpenRecordingDropsItUnplayed)
{
    ASSERT_TRUE(rec::StartSequence());
    EXPECT_TRUE(rec::RecordMove(A(), Point(400, 100, house), 0));
    ASSERT_TRUE(rec::StartSequence());
    EXPECT_EQ(GetSequenceStepLevel(), 1);
    // The walk of the dropped recording is forgotten too: this one starts in the yard.
    EXPECT_TRUE(rec::RecordMove(A(), Point(150, 150, yard), 0));
    EXPECT_TRUE(rec::EndSequence());
    // One step in one sequence: the steps of the first recording never reached the manager, and
    // this walk passes no door.
    EXPECT_EQ(Received(), (Steps{"A: 23 #1 a3/0 n0 f0/0 (150,150) v0 c-1 s:- r:- t:-"}));
}

TEST_F(Recorder, EnteringTheGamePlacesARiderAndHisHorseOutsideTheLevel)
{
    // MakeHorseFor links walker and horse, so entering has to move the pair together and use the
    // wider box, 40 to each side.
    auto horse = MakeHorseFor(*walker);
    level.names[horse.get()] = "horse";
    ASSERT_TRUE(rec::StartSequence());
    // From (20, 100) back along (to -> from) = (-80, 0): at (-60, 100) the rider's box
    // (-40 .. 40 wide) is clear of the level.
    EXPECT_TRUE(rec::RecordEnterGame(A(), Point(20, 100, yard), Point(100, 100, yard), 1));
    EXPECT_EQ(walker->GetPosition(), VCGeoPoint2D(-60, 100));
    EXPECT_EQ(horse->GetPosition(), VCGeoPoint2D(-60, 100));
    // Even outside the level the sprite belongs to the yard, the area both points lie in.
    EXPECT_EQ(walker->sprite->motionArea, yard);
    // Entering leaves the level where it was, unlike leaving the game, which raises it by one.
    EXPECT_EQ(GetSequenceStepLevel(), 1);
    EXPECT_TRUE(rec::EndSequence());
    EXPECT_EQ(Received(), (Steps{"A: 26 #1 a5/0 n0 f0/0 (100,100) v0 c-1 s:- r:- t:-"}));

    // A walker alone has the smaller box, (-15 .. 15): at x = -15 it still touches the level's
    // edge, one step further it is clear.
    walker->horse = nullptr;
    // The link is cleared on both sides, so neither the walker nor the horse still refers to the
    // other.
    horse->rider = nullptr;
    ASSERT_TRUE(rec::StartSequence());
    // The step is the distance between the points, 55 - 20 = 35, so x goes 20, -15, -50. At -15
    // the box reaches 0, the edge; at -50 it ends at -35. The new recording has forgotten the
    // earlier entry, which is why the walker is placed again.
    EXPECT_TRUE(rec::RecordEnterGame(A(), Point(20, 300, yard), Point(55, 300, yard), 0));
    EXPECT_EQ(walker->GetPosition(), VCGeoPoint2D(-50, 300));
    EXPECT_TRUE(rec::EndSequence());
}

TEST_F(Recorder, AHorseThatLeftTheLevelComesBackWithItsRider)
{
    auto horse = MakeHorseFor(*walker);
    for (MWElement* element :
         {static_cast<MWElement*>(horse.get()), static_cast<MWElement*>(walker.get())}) {
        // Both start as they would be after leaving: not active, with reservedFlag set. The entry
        // has to undo this for the pair, although it is given just one of the two handles.
        element->active = 0;
        element->reservedFlag = 1;
    }
    ASSERT_TRUE(rec::StartSequence());
    // The horse's handle is passed here and the rider follows. The points are 50 apart and lead to
    // the right, so x goes 950, 1000, 1050, and at 1050 the box begins at 1010, beyond the width
    // of 960.
    EXPECT_TRUE(
        rec::RecordEnterGame(horse->GetHandle(), Point(950, 600, yard), Point(900, 600, yard), 0));
    // At 1000 the box (960 .. 1040) still touches the edge at 960.
    EXPECT_EQ(horse->GetPosition(), VCGeoPoint2D(1050, 600));
    EXPECT_EQ(walker->GetPosition(), horse->GetPosition());
    EXPECT_EQ(horse->active, 1);
    EXPECT_EQ(horse->reservedFlag, 0);
    EXPECT_EQ(walker->active, 1);
    EXPECT_EQ(walker->reservedFlag, 0);
    EXPECT_TRUE(rec::EndSequence());
}

TEST_F(Recorder, EnteringBetweenTwoPointsAHairApartEndsAtOnce)
{
    ASSERT_TRUE(rec::StartSequence());
    const auto started = std::chrono::steady_clock::now();
    // The points differ by the smallest step a float can make at 480, about 0.00003. Added over
    // and over in float arithmetic, it would stall at 512, where neighbouring floats are twice as
    // far apart, and the actor would never clear the level.
    EXPECT_TRUE(rec::RecordEnterGame(A(), Point(480.000031f, 320, yard), Point(480, 320, yard), 0));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    // One pixel a step, straight out to the right.
    EXPECT_GT(walker->GetPosition().x - 15.0f, 960.0f);
    EXPECT_FLOAT_EQ(walker->GetPosition().y, 320.0f);
    EXPECT_TRUE(rec::EndSequence());
}

TEST_F(Recorder, WalksIntoBuildingsLeaveTheLevelAndReachBodies)
{
    auto npc = Stand(std::make_unique<RecordingNPC<>>(), "npc", {250, 250});
    npc->kind = MWElementKind::kVillain;
    // Set so that RecordTakeCorpse below accepts this body for a building.
    npc->mayEnterBuildingDead = 1;
    auto teague = Stand(MakeWalker(MWElementKind::kHollis), "teague", {50, 300});

    ASSERT_TRUE(rec::StartSequence());
    // The door whose middle point (310, 100) is nearest, within 300: into the house by side B.
    EXPECT_TRUE(rec::RecordMoveIntoBuilding(A(), Point(310, 350, yard), 0));
    EXPECT_FALSE(rec::RecordMoveIntoBuilding(A(), Point(310, 401, yard), 0));
    EXPECT_EQ(reports.Count("Script Error: Trying to walk into a building, but no door found in "
                            "a radius of 300 points around (310, 401)"),
              1);
    // A point no door is near, however wild its numbers, is reported with them clamped.
    EXPECT_FALSE(rec::RecordMoveIntoBuilding(A(), Point(std::nanf(""), 5e30f, yard), 0));
    EXPECT_EQ(reports.Count("around (0, 2147483647)"), 1);
    // The refused calls raised nothing: the one accepted walk used levels 1 to 5, as a plain move
    // into the house does.
    EXPECT_EQ(rec::IncrementSequenceLevel(), 6);
    // Olmedo takes a body a building lets in even dead; Teague ties up Brannock, who is still
    // on his way into the house.
    EXPECT_TRUE(rec::RecordTakeCorpse(B(), npc->GetHandle(), 1));
    // This native returns nothing, so whether it was accepted shows only in the received steps,
    // where its act is on level 9.
    rec::RecordTieCorpse(teague->GetHandle(), A(), 0);
    // The line from (250, 250) through (900, 320) rises 70 over 650. At x = 960 it is at y =
    // 326.46, and 100 further along it reaches (1059.43, 337.169). The refused calls above took no
    // part in this position.
    EXPECT_TRUE(rec::RecordLeaveGame(B(), Point(900, 320, yard), 0));
    EXPECT_TRUE(rec::EndSequence());
    EXPECT_EQ(Received(),
              (Steps{"A: 2 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:yard r:- t:A",
                     "A: 23 #2 a3/0 n0 f0/0 (300,100) v0 c-1 s:- r:- t:-",
                     "A: 2 #3 a0/0 n0 f0/0 (300,100) v10 c-1 s:- r:- t:A",
                     "A: 22 #4 a3/185 n0 f0/0 (0,0) v0 c-1 s:- r:d0 t:-",
                     "A: 2 #5 a0/0 n0 f0/0 (320,100) v10 c-1 s:- r:- t:A",
                     // The house is a building: the walk ends at its door. Each act on a
                     // body is one level above its walk; the next step joins the walk's end.
                     "B: 2 #6 a0/0 n0 f0/0 (0,0) v0 c-1 s:yard r:- t:B",
                     "B: 23 #7 a5/0 n0 f0/0 (250,250) v0 c-1 s:- r:- t:-",
                     "B: 79 #8 a0/0 n0 f0/0 (0,0) v65535 c-1 s:- r:- t:npc",
                     // A body is walked to where it stands now.
                     "teague: 2 #7 a0/0 n0 f0/0 (0,0) v0 c-1 s:yard r:- t:teague",
                     "teague: 23 #8 a3/0 n0 f0/0 (100,100) v0 c-1 s:- r:- t:-",
                     "teague: 102 #9 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:A",
                     // Olmedo leaves from the body: the right edge is nearest (900, 320); the
                     // line from (250, 250) through it meets x = 960, and goes 100 further.
                     "B: 2 #8 a0/0 n0 f0/0 (0,0) v0 c-1 s:yard r:- t:B",
                     "B: 23 #9 a3/0 n0 f0/0 (900,320) v0 c-1 s:- r:- t:-",
                     "B: 26 #10 a3/0 n0 f0/0 (1059.43,337.169) v0 c-1 s:- r:- t:-"}));
}

TEST_F(Recorder, AMountWalksToTheHorseStandsBesideItAndMountsOneLevelLater)
{
    auto horse = Stand(std::make_unique<MWElementActorHorse>(), "horse", {150, 100});
    // A direction other than 0 lets the test see it again: the mount and dismount steps carry v5.
    horse->sprite->direction = 5;
    ASSERT_TRUE(rec::StartSequence());
    EXPECT_TRUE(rec::RecordMount(A(), horse->GetHandle()));
    // The walk and the stand beside the horse take levels 1 to 3, and the mount itself level 4.
    // The level stays there, so the dismount recorded next shares #4 with the mount.
    EXPECT_EQ(GetSequenceStepLevel(), 4);
    // The horse is parked as soon as the mount is recorded, before the sequence is closed or
    // played.
    EXPECT_EQ(horse->parked, 1);
    EXPECT_TRUE(rec::RecordDismount(A(), horse->GetHandle()));
    // With the roles swapped the horse would be the rider, which is refused with the report
    // checked at the end.
    EXPECT_FALSE(rec::RecordMount(horse->GetHandle(), A()));
    EXPECT_TRUE(rec::EndSequence());
    // The walk's target is asked of the horse instead of being written out as numbers. It is the
    // attach point, while the stand on level 3 carries the horse's own position, (150, 100).
    const VCGeoPoint2D attach = horse->GetAttachPoint();
    char goTo[120];
    std::snprintf(goTo, sizeof goTo, "A: 23 #2 a3/0 n0 f0/0 (%g,%g) v0 c-1 s:- r:- t:horse",
                  static_cast<double>(attach.x), static_cast<double>(attach.y));
    EXPECT_EQ(Received(), (Steps{"A: 2 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:yard r:- t:A", goTo,
                                 "A: 2 #3 a0/0 n0 f0/0 (150,100) v10 c-1 s:- r:- t:horse",
                                 "A: 51 #4 a0/0 n0 f0/0 (0,0) v5 c-1 s:- r:- t:horse",
                                 "A: 52 #4 a0/0 n0 f0/0 (0,0) v5 c-1 s:- r:- t:horse"}));
    EXPECT_EQ(reports.Count("Script Error: You tried to create a mount sequence with an illegal "
                            "actor"),
              1);
}

TEST_F(Recorder, ASeekWithAnEventLeavesTheEventToTheSeeker)
{
    ASSERT_TRUE(rec::StartSequence());
    // Two grounds for refusal: event 999 lies below the first custom event, 1000, and the next
    // call names no receiver. Each has its own report, and neither may append a seek.
    EXPECT_FALSE(rec::RecordSeekActorCustomEvent(A(), B(), 1, 4.0f, B(), 999));
    EXPECT_FALSE(rec::RecordSeekActorCustomEvent(A(), B(), 1, 4.0f, 0, 1000));
    EXPECT_TRUE(rec::RecordSeekActorCustomEvent(A(), B(), 1, 4.0f, B(), 1001));
    EXPECT_TRUE(rec::EndSequence());
    // The manager gets the seek alone. The event step is kept in the seeker's recordedSequence,
    // with B as its acting element and 1001 as its number.
    EXPECT_EQ(Received(), (Steps{"A: 81 #1 a3/0 n4 f0/0 (0,0) v0 c-1 s:- r:- t:B"}));
    // These two are asserted because the lines below read the first step through the pointer.
    ASSERT_NE(walker->recordedSequence, nullptr);
    ASSERT_EQ(walker->recordedSequence->GetElementCount(), 1u);
    EXPECT_EQ(level.Name(walker->recordedSequence->elements[0]->actor) + ": " +
                  level.Describe(*walker->recordedSequence->elements[0]),
              "B: 168 #1 a185/0 n0 f0/0 (0,0) v0 c1001 s:- r:- t:-");
    EXPECT_EQ(reports.Count("Script Error: ID for custom event is 999, must be >= 1000."), 1);
    EXPECT_EQ(reports.Count("Script Error: Wrong parameters for RecordSeekActorCustomEvent "
                            "method"),
              1);
}

TEST_F(Recorder, ActionsPickTheirCommandAndCheckKickersAndPassages)
{
    // Action 13 takes its target from the held object, so its step ends in t:B although the call
    // names no second actor.
    walker->heldObject = other.get();
    ASSERT_TRUE(rec::StartSequence());
    EXPECT_TRUE(rec::RecordAction(A(), 0, 4));
    // Refused because this actor may not kick, which gives the one report about kicking.
    EXPECT_FALSE(rec::RecordAction(A(), 2, 0));
    // The third argument is the index of a passage: 0 is d0, the level's only door, so the next
    // call with 1 is refused.
    EXPECT_TRUE(rec::RecordAction(A(), 5, 0));
    EXPECT_FALSE(rec::RecordAction(A(), 5, 1));
    EXPECT_TRUE(rec::RecordAction(A(), 7, 30));
    EXPECT_TRUE(rec::RecordAction(A(), 13, 0));
    EXPECT_TRUE(rec::RecordAction(A(), 16, 2));
    // Neither 17 nor -1 is an action; they account for the two reports about an illegal ID.
    EXPECT_FALSE(rec::RecordAction(A(), 17, 0));
    EXPECT_FALSE(rec::RecordAction(A(), -1, 0));
    EXPECT_TRUE(rec::EndSequence());
    EXPECT_EQ(Received(), (Steps{"A: 68 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:-",
                                 "A: 162 #1 a185/185 n0 f0/0 (0,0) v0 c0 s:- r:d0 t:-",
                                 "A: 45 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:-",
                                 "A: 101 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:B",
                                 "A: 150 #1 a185/0 n0 f0/0 (0,0) v0 c2 s:- r:- t:-"}));
    // The third accepted action, number 7: the refused ones leave no gap in the list. Its argument
    // 30 arrives in valueC, while valueB is 20 without the call naming it. The step text shows
    // neither, so they are read directly.
    const MWSequenceElement& hit = *manager.sequences[0]->elements[2];
    EXPECT_EQ(hit.valueB, 20);
    EXPECT_EQ(hit.valueC, 30);
    EXPECT_EQ(reports.Count("Script Error: actor for kicking"), 1);
    EXPECT_EQ(reports.Count("Script Error: illegal ID for RecordAction"), 2);
}

TEST_F(Recorder, EngineStepsCarryWhatTheEngineReads)
{
    const MWLocationHandle spot = Point(64, 32, yard);
    ASSERT_TRUE(rec::StartSequence());
    EXPECT_TRUE(rec::RecordCameraScrollTimed(spot, 40));
    EXPECT_TRUE(rec::RecordCameraJump(spot));
    EXPECT_TRUE(rec::RecordSetZoom(0.5f));
    EXPECT_TRUE(rec::RecordFocusCamera(B()));
    // The action number 3 arrives in both v and c, and the bool in the f field.
    EXPECT_TRUE(rec::RecordActionAvailability(A(), 3, true));
    EXPECT_TRUE(rec::RecordActivation(A(), false));
    EXPECT_TRUE(rec::RecordKind9Step(true));
    // An element's handle is passed where a location is wanted, so the call is refused with a
    // report and the sequence keeps its seven steps.
    EXPECT_FALSE(rec::RecordCameraScroll(A()));
    EXPECT_TRUE(rec::EndSequence());
    // Camera and zoom steps have no acting element and start with "-". The camera's focus, B, is
    // the step's target, while the natives that change an actor record him as the acting element.
    EXPECT_EQ(Received(), (Steps{"-: 6 #1 a0/0 n0 f0/0 (64,32) v40 c-1 s:- r:- t:-",
                                 "-: 7 #1 a0/0 n0 f0/0 (64,32) v0 c-1 s:- r:- t:-",
                                 "-: 8 #1 a189/0 n0.5 f0/0 (0,0) v0 c-1 s:- r:- t:-",
                                 "-: 15 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:B",
                                 "A: 86 #1 a185/0 n0 f1/1 (0,0) v3 c3 s:- r:- t:-",
                                 "A: 87 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-",
                                 "-: 9 #1 a185/0 n0 f1/0 (0,0) v0 c0 s:- r:- t:-"}));
    EXPECT_EQ(reports.Count("Script Error: Wrong kind of location for this operation"), 1);
}

// Every recording native, called while no recording is open, refuses with its neutral result
// and a report, and leaves nothing behind.
TEST_F(Recorder, WithoutAnOpenRecordingEveryNativeRefuses)
{
    // Actors and points are real ones, so a refusal can only come from the missing recording and
    // not from a bad argument.
    const MWLocationHandle p = Point(150, 150, yard);
    const MWLocationHandle q = Point(180, 150, yard);
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"RecordCameraScroll", [&] { return rec::RecordCameraScroll(p); }},
        {"RecordCameraScrollTimed", [&] { return rec::RecordCameraScrollTimed(p, 2); }},
        {"RecordCameraJump", [&] { return rec::RecordCameraJump(p); }},
        {"RecordSetZoom", [&] { return rec::RecordSetZoom(1.0f); }},
        {"RecordFocusCamera", [&] { return rec::RecordFocusCamera(A()); }},
        {"RecordStopCamera", [&] { return rec::RecordStopCamera(); }},
        {"RecordLockSelection", [&] { return rec::RecordLockSelection(); }},
        {"RecordUnlockSelection", [&] { return rec::RecordUnlockSelection(); }},
        {"RecordStartCutScene", [&] { return rec::RecordStartCutScene(); }},
        {"RecordEndCutScene", [&] { return rec::RecordEndCutScene(); }},
        {"RecordPlayDialogue", [&] { return rec::RecordPlayDialogue(1); }},
        {"RecordScriptCall", [&] { return rec::RecordScriptCall(1); }},
        {"RecordKind9Step", [&] { return rec::RecordKind9Step(true); }},
        {"RecordElementKind173",
         [&] {
             // A native without a result has nothing to compare, so false is returned by hand
             // here; for it the test rests on the report and on what was left unchanged.
             rec::RecordElementKind173(0);
             return false;
         }},
        {"RecordElementKind174",
         [&] {
             rec::RecordElementKind174(0);
             return false;
         }},
        {"RecordActionAvailability", [&] { return rec::RecordActionAvailability(A(), 1, true); }},
        {"RecordActivation", [&] { return rec::RecordActivation(A(), true); }},
        {"RecordLockAI", [&] { return rec::RecordLockAI(A()); }},
        {"RecordUnlockAI", [&] { return rec::RecordUnlockAI(A()); }},
        {"RecordSendCustomEvent", [&] { return rec::RecordSendCustomEvent(A(), 1000); }},
        {"RecordTurn", [&] { return rec::RecordTurn(A(), p); }},
        {"RecordPlayAnim", [&] { return rec::RecordPlayAnim(A(), 1); }},
        {"RecordPlayAnimOnTarget", [&] { return rec::RecordPlayAnimOnTarget(A(), 1); }},
        {"RecordPlayAnimLooped", [&] { return rec::RecordPlayAnimLooped(A(), 1); }},
        {"RecordReplaceAnim", [&] { return rec::RecordReplaceAnim(A(), 1, 2); }},
        {"RecordRestoreAnim", [&] { return rec::RecordRestoreAnim(A(), 1); }},
        {"RecordSpeak", [&] { return rec::RecordSpeak(A(), 1); }},
        {"RecordSpeakPC", [&] { return rec::RecordSpeakPC(A(), 1, 2); }},
        {"RecordFireAt", [&] { return rec::RecordFireAt(A(), B()); }},
        {"RecordFireLocation", [&] { return rec::RecordFireLocation(A(), p); }},
        {"RecordDismount", [&] { return rec::RecordDismount(A(), B()); }},
        {"RecordLeaveBarrel", [&] { return rec::RecordLeaveBarrel(A()); }},
        {"RecordLeaveCorpse", [&] { return rec::RecordLeaveCorpse(A()); }},
        {"RecordSeekActor", [&] { return rec::RecordSeekActor(A(), B(), 1, 0.0f); }},
        {"RecordSeekActorCustomEvent",
         [&] { return rec::RecordSeekActorCustomEvent(A(), B(), 1, 0.0f, B(), 1000); }},
        {"RecordAction", [&] { return rec::RecordAction(A(), 0, 0); }},
        {"RecordMove", [&] { return rec::RecordMove(A(), p, 0); }},
        {"RecordMoveIntoBuilding", [&] { return rec::RecordMoveIntoBuilding(A(), p, 0); }},
        {"RecordEnterGame", [&] { return rec::RecordEnterGame(A(), p, q, 0); }},
        {"RecordLeaveGame", [&] { return rec::RecordLeaveGame(A(), p, 0); }},
        {"RecordLeaveGameInDirection", [&] { return rec::RecordLeaveGameInDirection(A(), 0, 0); }},
        {"RecordMount", [&] { return rec::RecordMount(A(), B()); }},
        {"RecordGoToHorse", [&] { return rec::RecordGoToHorse(A(), B()); }},
        {"RecordTakeCorpse", [&] { return rec::RecordTakeCorpse(B(), A(), 0); }},
        {"RecordTieCorpse",
         [&] {
             rec::RecordTieCorpse(A(), B(), 0);
             return false;
         }},
        {"RecordEnterBarrel", [&] { return rec::RecordEnterBarrel(A(), B(), 0); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        reports.Clear();
        EXPECT_FALSE(call());
        const auto all = reports.Reports();
        // Exactly one report per call: a native has to stop at the missing recording and not go on
        // to complain about its arguments. The assertion also guards the access to the first
        // report.
        ASSERT_EQ(all.size(), 1u) << reports.Texts();
        EXPECT_NE(all[0].text.find("must initialize the sequence at first"), std::string::npos)
            << all[0].text;
        EXPECT_EQ(GetSequenceStepLevel(), 0);
        // RecordEnterGame moves its actor during the call itself, so it has to check for a
        // recording before placing anyone.
        EXPECT_EQ(walker->GetPosition(), VCGeoPoint2D(100, 100));
    }
    // Kept out of the list because it answers a level, not a bool, and has a report text of its
    // own.
    EXPECT_EQ(rec::IncrementSequenceLevel(), 0);
    EXPECT_EQ(reports.Count("Trying to increment the sequence level without starting a "
                            "sequence"),
              1);
    EXPECT_TRUE(manager.sequences.empty());
    // RecordSeekActorCustomEvent would store its event step in the seeker, so a refused call must
    // not leave a sequence there.
    EXPECT_EQ(walker->recordedSequence, nullptr);
}

// Every recording slot through its binding stub, each cell holding the same hostile value:
// refusals and steps alike, never a crash or a read of freed memory, closed and open.
TEST_F(Recorder, EverySlotSurvivesHostileCells)
{
    static constexpr int32_t kSlots[] = {
        72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,
        90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 131,
        132, 151, 152, 153, 154, 155, 156, 157, 161, 164, 167, 168, 175, 176, 186, 189, 195};
#define MW_SLOT_STUB(slot, native) kScriptNativeStub<&ScriptNatives::native>,
    // Built from the whole slot list, so a slot number is also the index here, although only the
    // numbers in kSlots are called.
    static constexpr ScriptNative kStubs[] = {MW_SCRIPT_NATIVE_SLOTS(MW_SLOT_STUB)};
#undef MW_SLOT_STUB

    MWElementHandle stale = 0;
    {
        auto gone = MakeWalker();
        // The actor is destroyed at the end of this block, which leaves a handle that no longer
        // names a living element.
        stale = gone->GetHandle();
    }
    const MWLocationHandle point = Point(120, 130, yard);
    const std::vector<int32_t> values = {0,
                                         -1,
                                         0x7FFFFFFF,
                                         static_cast<int32_t>(stale),
                                         static_cast<int32_t>(A()),
                                         static_cast<int32_t>(point)};
    for (bool open : {false, true}) {
        for (int32_t value : values) {
            for (int32_t slot : kSlots) {
                SCOPED_TRACE(testing::Message() << "slot " << slot << " value " << value
                                                << (open ? " open" : " closed"));
                // A call may open a recording itself, as slots 72 and 75 do, so each one starts
                // from a known state.
                ResetSequenceRecording();
                if (open) {
                    ASSERT_TRUE(rec::StartSequence());
                }
                uint8_t cells[NativeArgumentBlock::kCapacity];
                // Each cell takes 4 bytes and gets the same bits. A native thus sees the value as
                // an int, a handle, a float or a bool, depending on its signature.
                for (int i = 0; i < NativeArgumentBlock::kMaxCells; ++i)
                    std::memcpy(cells + 4 * i, &value, 4);
                NativeArgumentBlock block;
                block.data = cells;
                block.size = NativeArgumentBlock::kCapacity;
                const auto started = std::chrono::steady_clock::now();
                const int32_t result = kStubs[slot](block);
                // Wild numbers must not turn into endless loops, for instance where an entering
                // actor is moved step by step until it is outside the level.
                EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
                // Slots 72 and 75 open a recording and so succeed without one. The others have to
                // answer 0, which is also what a native without a result gives.
                if (!open && slot != 72 && slot != 75) {
                    EXPECT_EQ(result, 0);
                }
                // Whatever was recorded is handed over and dispatched.
                rec::EndSequence();
            }
        }
    }
    // Sequences pile up over the whole sweep. They are dropped here, while the actors and points
    // they were recorded with still exist.
    manager.sequences.clear();
    manager.queue.clear();
}

// The mission's end drops a recording its script left open.
TEST(RecorderLifetime, TheMissionsEndDeletesAnOpenRecording)
{
    GoToLevel level;
    // The engine is given a plain pointer to the sound, so the sound is declared first and
    // outlives it.
    auto sound = std::make_unique<MWSound>();
    auto engine = std::make_unique<MWEngine>(nullptr, sound.get());
    auto walker = MakeWalker();
    ASSERT_TRUE(rec::StartSequence());
    EXPECT_TRUE(rec::RecordPlayAnim(walker->GetHandle(), 4));
    // An animation step leaves the level at 1, which shows that the recording is still open when
    // the mission ends.
    EXPECT_EQ(GetSequenceStepLevel(), 1);
    engine.reset();
    EXPECT_EQ(GetSequenceStepLevel(), 0);
    // Created only now, so it collects the reports of the call below and none from the end of the
    // mission.
    ReportCollector reports;
    EXPECT_FALSE(rec::EndSequence());
    EXPECT_EQ(reports.Count("Script Error: End a sequence recording without ever started it."), 1);
}

// Mobile steps name a mobile of the mission's list by its index; other indexes are refused.
TEST(RecorderMobiles, MobileStepsNameAMobileOfTheMission)
{
    auto sound = std::make_unique<MWSound>();
    auto engine = std::make_unique<MWEngine>(nullptr, sound.get());
    auto mobile = std::make_unique<MWElementMobile>();
    // The list holds plain pointers; the mobile still belongs to the test.
    engine->mobileList.push_back(mobile.get());
    ReportCollector reports;
    ASSERT_TRUE(rec::StartSequence());
    rec::RecordElementKind173(0);
    // The list has one entry, so 0 is its only index: 1 and -1 are refused and make up the two
    // reports.
    rec::RecordElementKind174(1);
    rec::RecordElementKind174(-1);
    rec::RecordElementKind174(0);
    EXPECT_EQ(reports.Count("Script Error: Trying to acces an invalid mobile index"), 2);
    // The recording is read while still open, so nothing is handed to the manager or played.
    const MWSequence* recorded = ScriptRecording::Current();
    ASSERT_NE(recorded, nullptr);
    ASSERT_EQ(recorded->GetElementCount(), 2u);
    EXPECT_EQ(recorded->elements[0]->command, MWStepCommand::kMobileMoveOn);
    EXPECT_EQ(recorded->elements[1]->command, MWStepCommand::kMobileStop);
    for (const auto& step : recorded->elements) EXPECT_EQ(step->actor, mobile.get());
    // The recording is dropped while the mobile its steps point to is still alive.
    ResetSequenceRecording();
    // The mobile is declared after the engine and so destroyed before it; without this the
    // engine's list would hold a dangling pointer while the engine is torn down.
    engine->mobileList.clear();
}

} // namespace
