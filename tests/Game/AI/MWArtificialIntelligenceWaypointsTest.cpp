// The behaviour's waypoint commands and the script's controls of the patrol: command streams on
// a way built in code (turns, looks, waits, checks, jumps, reversal, the end of the stream),
// hostile streams (cut short, naming waypoints past the way, very long), the arrival at a
// scripted waypoint, and the patrol path, the post and the requested states a script sets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "AI/MWAIEvent.h"
#include "AI/MWArtificialIntelligence.h"
#include "AI/MWArtificialMalignity.h"
#include "AI/MWHikingGuide.h"
#include "AI/MWWaypoint.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "World/MWRallyPoint.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/ReportCollector.h"
#include "support/ScriptTestSupport.h"

using namespace actortest;

namespace {

using AI = MWArtificialIntelligence;

// A kind that also records its checks and its searches for a hiding place.
template <class Base>
class WalkerNPC : public RecordingNPC<Base> {
public:
    // The three operands of one recorded check. The defaulted comparison lets whole lists of
    // checks be compared at once.
    struct Check {
        uint16_t a, b, c;
        bool operator==(const Check&) const = default;
    };
    // The override records and does nothing more. It does not go on with the stream, so a test
    // that wants the next command has to run the stream again itself.
    void CheckFor(uint16_t a, uint16_t b, uint16_t c) override { checks.push_back({a, b, c}); }
    void SeekHidingPlace(const MWLocation& location) override { hidingPlaces.push_back(location); }
    // False lets the walker walk on at the end of a stream; a test sets the field to make the kind
    // choose an idle activity instead.
    bool PickIdleActivity() override { return idle; }
    std::vector<Check> checks;
    std::vector<MWLocation> hidingPlaces;
    bool idle = false;
};
using Civilian = WalkerNPC<MWElementActorNPCCivilian>;
using Villain = WalkerNPC<MWElementActorNPCVillain>;

// A command stream as a level writes it: little-endian words after each opcode.
class Stream {
public:
    Stream& Op(uint8_t opcode)
    {
        bytes.push_back(opcode);
        return *this;
    }
    Stream& Byte(uint8_t value) { return Op(value); }
    // The low byte goes first: 130 becomes 0x82, 0x00. A negative coordinate is passed as its
    // 16-bit pattern, so -40 is written as 0xFFD8.
    Stream& Word(uint16_t value)
    {
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
        return *this;
    }
    std::vector<uint8_t> bytes;
};

class WaypointCommandTest : public ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        // The depth is static, so a value left by another test would spoil the checks that it
        // returns to 0.
        AI::gNestingDepth = 0;
    }
    void TearDown() override
    {
        ActorFixture::TearDown();
        // The guide is released after the base class has taken its world down. Walkers hold their
        // way as an index, so the ways should be there as long as the NPCs may look one up.
        m_guide.reset();
    }

    // A way of `count` waypoints 50 units apart along x, as way `index` of the guide (the ways
    // before it have one waypoint each).
    void MakeWays(std::vector<size_t> counts)
    {
        m_guide = std::make_unique<MWHikingGuide>();
        // Each count makes one way, in order: {3, 4} gives way 0 three waypoints and way 1 four,
        // and a count of 0 gives an empty way. The waypoints lie at x 100, 150, 200 and so on.
        for (size_t count : counts) {
            auto way = std::make_unique<MWHikingGuide::Way>();
            for (size_t i = 0; i < count; ++i) {
                auto* waypoint = new MWWaypoint;
                waypoint->x = static_cast<int16_t>(100 + 50 * i);
                waypoint->y = 100;
                way->push_back(waypoint);
            }
            m_guide->ways.push_back(std::move(way));
        }
    }

    template <class T = Civilian>
    T* Walker(uint16_t way = 0, uint8_t at = 1)
    {
        // By default the walker stands at waypoint 1 of its way, facing forward. On a way of three
        // or more it has a neighbour on both sides, so a step on (to 2) and a step back (to 0) can
        // be told apart.
        auto* npc = NewActor<T>();
        npc->state = AI::kStateRoutine;
        npc->patrolWalker.SetWay(way);
        npc->patrolWalker.SetWaypointIndex(at);
        return npc;
    }

    // Runs a stream from a buffer of exactly its size, so that a read past it is caught.
    template <class T>
    void Run(T& npc, const std::vector<uint8_t>& bytes, bool keepIndex = false)
    {
        // The bytes are copied because the NPC keeps a cursor into them after this call: a paused
        // stream is read on by a later run or update. The next call replaces the buffer, so an NPC
        // paused in an earlier stream must not be continued after it.
        m_buffer = std::make_unique<uint8_t[]>(bytes.size());
        // An empty vector may return a null pointer, which memcpy must not be given even for a
        // length of 0.
        if (!bytes.empty()) std::memcpy(m_buffer.get(), bytes.data(), bytes.size());
        npc.commandCursor = m_buffer.get();
        // The count has 16 bits, so 65535 bytes is the longest stream that can be run here.
        npc.commandsLeft = static_cast<uint16_t>(bytes.size());
        npc.ExecuteWaypointCommands(keepIndex);
    }

    std::unique_ptr<MWHikingGuide> m_guide;
    std::unique_ptr<uint8_t[]> m_buffer;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Streams.

TEST_F(WaypointCommandTest, ATurnAndAWaitPauseTheStreamUntilTheTimerRunsOut)
{
    MakeWays({3});
    auto* npc = Walker();
    // Set beforehand, so that the 0 found below shows that the wait has used it up.
    npc->waitPending = 1;
    engine->tickCounter = 10;
    // Eleven bytes: a turn of five and two waits of three each. The turn lets the stream go on,
    // while the first wait stops it with the last three bytes unread. The deadline is the current
    // tick plus the operand, 10 + 40 = 50.
    Run(*npc, Stream().Op(5).Word(130).Word(60).Op(7).Word(40).Op(7).Word(5).bytes);
    EXPECT_EQ(npc->vision.lookState, 1);
    EXPECT_EQ(npc->waypointWaitTimerOn, 1);
    EXPECT_EQ(npc->waypointWaitDeadline, 50u);
    EXPECT_EQ(npc->waitPending, 0);
    EXPECT_EQ(npc->commandsRunning, 1);
    EXPECT_EQ(npc->commandsLeft, 3);
    EXPECT_EQ(npc->behaviourCode, AI::kBehaviourAtWaypoint);
    EXPECT_EQ(AI::gNestingDepth, 0);

    // The NPC's tick goes on with the next command once the wait is over.
    engine->tickCounter = 50;
    npc->Update();
    EXPECT_EQ(npc->commandsLeft, 0);
    EXPECT_EQ(npc->waypointWaitTimerOn, 1);
    EXPECT_EQ(npc->waypointWaitDeadline, 55u);
}

TEST_F(WaypointCommandTest, TheEndOfTheStreamWalksOnAlongTheWay)
{
    // The walker starts at waypoint 1, and the end of the stream takes it one step on, to 2,
    // unless the index is kept. The commands behind opcodes 1, 2, 11 and 255 show that the stream
    // ends at these: a wait that ran would leave its timer on, and a reversal would turn the
    // direction. A jump to 3 stays at 3, with no further step to 4.
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        bool keepIndex;
        uint8_t current;
        uint8_t forward;
    } cases[] = {
        {"nothing", {}, false, 2, 1},
        {"nothing, index kept", {}, true, 1, 1},
        // Reversed, then one step in the new direction: the NPC turns back along its way.
        {"reverse", Stream().Op(0).bytes, false, 0, 0},
        // Advanced here and once more by the walk on: a waypoint is skipped.
        {"skip", Stream().Op(1).Op(7).Word(9).bytes, false, 3, 1},
        {"jump to 3", Stream().Op(2).Word(3).Op(7).Word(9).bytes, false, 3, 1},
        {"opcode 11", Stream().Op(11).Op(7).Word(9).bytes, false, 2, 1},
        {"opcode 200", Stream().Op(200).bytes, false, 2, 1},
        {"opcode 255", Stream().Op(255).Op(0).bytes, false, 2, 1},
    };
    MakeWays({5});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Walker();
        // The running flag and the timer are switched on first, so that the zeros checked below
        // come from the end of the stream and not from a fresh NPC.
        npc->commandsRunning = 1;
        npc->StartAITimer(300, true);
        Run(*npc, c.stream, c.keepIndex);
        EXPECT_EQ(npc->patrolWalker.current, c.current);
        EXPECT_EQ(npc->patrolWalker.forward, c.forward);
        ASSERT_FALSE(npc->states.empty());
        EXPECT_EQ(npc->states.back().state, AI::kStateRoutine);
        // The last recorded change of state counts, as the commands before it may have caused
        // others.
        EXPECT_EQ(npc->states.back().behaviourCode, AI::kBehaviourToWaypoint);
        EXPECT_EQ(npc->visionMode, 1);
        EXPECT_EQ(npc->commandsRunning, 0);
        EXPECT_EQ(npc->waypointWaitTimerOn, 0);
        EXPECT_EQ(npc->commandsLeft, 0);
    }
}

TEST_F(WaypointCommandTest, AWalkerThatKeepsItsVisionOrIdlesLeavesTheModeAlone)
{
    MakeWays({3});
    auto* keeping = Walker();
    keeping->SetVisionMode(4);
    // Without this flag walking on would set mode 1, as in the test above. The flag holds back the
    // change of mode and nothing else: the index still moves on to 2.
    keeping->keepVisionOnWalk = 1;
    Run(*keeping, {});
    EXPECT_EQ(keeping->visionMode, 4);
    EXPECT_EQ(keeping->patrolWalker.current, 2);

    // A kind that picks an idle activity instead stops the stream where the NPC stands.
    auto* idle = Walker();
    idle->idle = true;
    idle->commandsRunning = 1;
    idle->StartAITimer(300, true);
    Run(*idle, {});
    // The index has not moved, since the activity takes the place of the walk. The flag and the
    // timer are cleared all the same, so no later tick takes up the old stream.
    EXPECT_EQ(idle->patrolWalker.current, 1);
    EXPECT_EQ(idle->commandsRunning, 0);
    EXPECT_EQ(idle->waypointWaitTimerOn, 0);
}

TEST_F(WaypointCommandTest, AWayOfOneWaypointGivesEvent4OrAWaitOf100Ticks)
{
    MakeWays({1});
    // On a way of one waypoint there is no next one to walk to. Without a pending wait the
    // movement is reported as done at once, while the behaviour is already that of walking.
    auto* arriving = Walker(0, 0);
    arriving->commandsRunning = 1;
    Run(*arriving, {});
    ASSERT_EQ(arriving->receivedEvents.size(), 1u);
    EXPECT_EQ(arriving->receivedEvents[0].code, MWAIEvent::kMovementDone);
    EXPECT_EQ(arriving->behaviourCode, AI::kBehaviourToWaypoint);
    EXPECT_EQ(arriving->commandsRunning, 0);
    EXPECT_EQ(arriving->patrolWalker.current, 0);

    auto* waiting = Walker(0, 0);
    // The pending wait is what chooses the other branch. It is used up, no event is sent, and the
    // NPC stays at the waypoint until tick 7 + 100 = 107.
    waiting->waitPending = 1;
    engine->tickCounter = 7;
    Run(*waiting, {});
    EXPECT_TRUE(waiting->receivedEvents.empty());
    EXPECT_EQ(waiting->behaviourCode, AI::kBehaviourAtWaypoint);
    EXPECT_EQ(waiting->waitPending, 0);
    EXPECT_EQ(waiting->waypointWaitTimerOn, 1);
    EXPECT_EQ(waiting->waypointWaitDeadline, 107u);
}

TEST_F(WaypointCommandTest, AUsedUpStreamWithNoWayToWalkFailsTheMovement)
{
    // The guide has a single way, number 0, and that one is empty. So 7 lies past the list, while
    // 0 is a valid index with nothing behind it.
    MakeWays({0});
    struct Case {
        const char* name;
        uint16_t way;
    } cases[] = {{"no way", MWPath::kNoWay}, {"a way past the list", 7}, {"an empty way", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Walker(c.way, 0);
        npc->commandsRunning = 1;
        // The reversal runs first, so turning round without a waypoint has to work as well. The
        // end of the stream then marks the movement as failed and leaves the NPC at its waypoint
        // behaviour instead of sending it off.
        Run(*npc, Stream().Op(0).bytes);
        EXPECT_EQ(npc->movementFailed, 1);
        EXPECT_EQ(npc->commandsRunning, 0);
        EXPECT_EQ(npc->behaviourCode, AI::kBehaviourAtWaypoint);
    }
}

TEST_F(WaypointCommandTest, LooksTurnsAndStatesGoOnWithTheNextCommand)
{
    MakeWays({3});
    auto* npc = Walker();
    engine->tickCounter = 20;
    // Look at (-40, 70) for 30 ticks, face direction 4, request state 4, then wait.
    Run(*npc, Stream()
                  .Op(6)
                  .Word(static_cast<uint16_t>(-40))
                  .Word(70)
                  .Op(10)
                  .Word(4)
                  .Op(4)
                  .Byte(4)
                  .Op(7)
                  .Word(1)
                  .bytes);
    EXPECT_EQ(npc->glanceTimerOn, 1);
    // The look has its own timer, apart from that of the wait: 20 + 30 = 50.
    EXPECT_EQ(npc->glanceDeadline, 50u);
    // The operand 0xFFD8 is read back as a signed number; taken as unsigned the point would lie at
    // 65496.
    EXPECT_EQ(npc->vision.lookPoint.x, -40.0f);
    EXPECT_EQ(npc->vision.lookPoint.y, 70.0f);
    EXPECT_EQ(npc->state, 4);
    // State 4 with behaviour 79 is also what a script gets when it requests state 4, as the table
    // of requested states further down shows.
    EXPECT_EQ(npc->behaviourCode, 79);
    EXPECT_EQ(npc->commandsLeft, 0);
    EXPECT_EQ(npc->waypointWaitTimerOn, 1);
}

TEST_F(WaypointCommandTest, ChecksGoToTheKindAndWarnOnCivilians)
{
    MakeWays({3});
    // The stream has 15 bytes: a check with two operands (five), one with three (seven) and a wait
    // (three). Opcode 8 has no third operand, and the kind is given 0xFFFF in its place.
    const std::vector<uint8_t> stream =
        Stream().Op(8).Word(1).Word(2).Op(9).Word(3).Word(4).Word(5).Op(7).Word(1).bytes;
    ReportCollector reports;
    auto* civilian = Walker<Civilian>();
    civilian->waitPending = 1;
    Run(*civilian, stream);
    // The warning does not hold the command back: the check reaches the civilian as well.
    EXPECT_EQ(reports.Count("Waypoint command 'CheckFor' is illegal for civilists"), 1);
    EXPECT_EQ(civilian->checks, (std::vector<Civilian::Check>{{1, 2, 0xFFFF}}));
    EXPECT_EQ(civilian->waitPending, 0);
    // The check leaves the stream to the kind, which goes on with it.
    EXPECT_EQ(civilian->commandsLeft, 10);
    // The recording kind does not take up the stream by itself, so the test runs it on to the
    // second check.
    civilian->ExecuteWaypointCommands(false);
    EXPECT_EQ(reports.Count("illegal for civilists"), 2);
    EXPECT_EQ(civilian->checks.back(), (Civilian::Check{3, 4, 5}));

    // The civilian's warnings are dropped here, so that the count of 0 below speaks for the
    // villain alone.
    reports.Clear();
    auto* villain = Walker<Villain>();
    Run(*villain, stream);
    villain->ExecuteWaypointCommands(false);
    EXPECT_EQ(villain->checks.size(), 2u);
    EXPECT_EQ(reports.Count("illegal for civilists"), 0);
}

TEST_F(WaypointCommandTest, AStopPausesUntilTheStreamIsRunAgain)
{
    MakeWays({3});
    auto* npc = Walker();
    Run(*npc, Stream().Op(3).Op(0).bytes);
    // A stopped stream still counts as running, with the reversal behind the stop unread. No timer
    // takes it up again; here a second run does.
    EXPECT_EQ(npc->commandsRunning, 1);
    EXPECT_EQ(npc->commandsLeft, 1);
    EXPECT_EQ(npc->patrolWalker.forward, 1);
    npc->ExecuteWaypointCommands(false);
    EXPECT_EQ(npc->patrolWalker.forward, 0);
}

TEST_F(WaypointCommandTest, ADeadNPCRunsNoCommand)
{
    MakeWays({3});
    auto* npc = Walker();
    npc->SetPosture(MWPositionInterface::kPostureDead);
    Run(*npc, Stream().Op(0).bytes);
    // The unread byte shows that the NPC is turned away before the first command, and not just
    // that the command had no effect.
    EXPECT_EQ(npc->commandsLeft, 1);
    EXPECT_EQ(npc->patrolWalker.forward, 1);
    EXPECT_EQ(AI::gNestingDepth, 0);
}

// ---------------------------------------------------------------------------------------------
// Hostile streams.

TEST_F(WaypointCommandTest, AStreamCutAtAnyByteEndsAndTheNPCWalksOn)
{
    MakeWays({5});
    // The stream has 20 bytes and so 21 beginnings, the empty one included. It holds no wait, stop
    // or check, because these would pause it and leave bytes unread, while the loop expects each
    // beginning to be used up.
    const std::vector<uint8_t> whole = Stream()
                                           .Op(0)
                                           .Op(0)
                                           .Op(4)
                                           .Byte(5)
                                           .Op(5)
                                           .Word(10)
                                           .Word(20)
                                           .Op(6)
                                           .Word(30)
                                           .Word(40)
                                           .Op(10)
                                           .Word(3)
                                           .Op(2)
                                           .Word(4)
                                           .bytes;
    for (size_t size = 0; size <= whole.size(); ++size) {
        SCOPED_TRACE(size);
        auto* npc = Walker();
        Run(*npc, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)));
        // The bytes of a command without its full operands are dropped as well. Were they left
        // standing, the stream would never count as finished.
        EXPECT_EQ(npc->commandsLeft, 0);
        EXPECT_EQ(npc->behaviourCode, AI::kBehaviourToWaypoint);
        EXPECT_EQ(AI::gNestingDepth, 0);
    }
    // A command cut short runs no part of itself.
    auto* cut = Walker();
    // The jump has one of its two index bytes. Taken alone, that 4 would send the walker to
    // waypoint 4. Instead the two reversals cancel each other out, and the walker takes its normal
    // step from 1 to 2.
    Run(*cut, Stream().Op(0).Op(0).Op(2).Byte(4).bytes);
    EXPECT_EQ(cut->patrolWalker.current, 2);
}

TEST_F(WaypointCommandTest, AJumpPastTheWayIsReportedAndTheNPCWalksOn)
{
    MakeWays({5});
    ReportCollector reports;
    // Five waypoints have the indices 0 to 4, so 5 is the first one past the end. 200 still fits
    // into eight bits, and 0xFFFF is the largest operand there is.
    for (uint16_t index : {uint16_t{5}, uint16_t{200}, uint16_t{0xFFFF}}) {
        SCOPED_TRACE(index);
        reports.Clear();
        auto* npc = Walker();
        Run(*npc, Stream().Op(2).Word(index).Op(0).bytes);
        EXPECT_EQ(reports.Count("Waypoint command 'GoTo' names waypoint"), 1);
        // A refused jump ends the stream like a plain end: one step from 1 to 2. The reversal
        // behind it is not run, so the direction stays forward.
        EXPECT_EQ(npc->patrolWalker.current, 2);
        EXPECT_EQ(npc->patrolWalker.forward, 1);
        EXPECT_EQ(npc->commandsLeft, 0);
    }
}

TEST_F(WaypointCommandTest, TheLongestStreamRunsInOneLevelOfNesting)
{
    MakeWays({5});
    auto* npc = Walker();
    // An odd number of reversals: the walker ends reversed and steps back.
    Run(*npc, std::vector<uint8_t>(0xFFFF, 0));
    EXPECT_EQ(npc->patrolWalker.forward, 0);
    EXPECT_EQ(npc->patrolWalker.current, 0);
    EXPECT_EQ(npc->commandsLeft, 0);
    EXPECT_EQ(AI::gNestingDepth, 0);

    // Within an event's handling the depth rises once and falls back.
    AI::gNestingDepth = 99;
    auto* nested = Walker();
    Run(*nested, std::vector<uint8_t>(0xFFFF, 0));
    EXPECT_EQ(AI::gNestingDepth, 99);
    // The depth is static, so it is put back for whatever runs next.
    AI::gNestingDepth = 0;
}

// ---------------------------------------------------------------------------------------------
// Scripted waypoints.

class ScriptedWaypointTest : public WaypointCommandTest {
protected:
    void SetUp() override
    {
        WaypointCommandTest::SetUp();
        using namespace scripttest;
        // "ReachPoint" keeps its element at 0 and counts its calls at 4.
        ProgramBuilder p;
        // The class has eight bytes of variables, two cells of four. The function stores its
        // parameter in the first and adds 1 to the second, so a test sees both who came and how
        // often.
        p.Class("Gate", 8)
            .Function("ReachPoint", 4)
            .Op(Q_GETPARAM, Obj(0), 0, 0)
            .Op(Q_LOADI, Vol(0), 0, 1)
            .Op(Q_ADDI, Obj(4), Obj(4), Vol(0))
            .Op(Q_RETURN);
        // The file has to be written before the machine starts, because the machine loads the
        // program by this name.
        ASSERT_TRUE(SCBWriter::SaveFile("gate.scb", p.Write()));
        ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("gate"));
        // The options are global settings. They are kept here so that the tear-down can undo what
        // the cases set.
        m_scriptOptions = GameSettings::Current().scriptOptions;
    }
    void TearDown() override
    {
        GameSettings::Current().scriptOptions = m_scriptOptions;
        WaypointCommandTest::TearDown();
        // The machine is shut down last, after the world whose elements may be bound to its
        // classes.
        VCSimpleVirtualMachine::Shutdown();
    }
    static int32_t Cell(VMCore& machine, int32_t offset)
    {
        int32_t value = 0;
        // The variables are raw bytes at an offset; copying them out avoids reading an integer
        // through a pointer that may not be aligned for it.
        std::memcpy(&value, machine.ObjectVariables().At(offset), 4);
        return value;
    }
    uint8_t m_scriptOptions = 0;
};

TEST_F(ScriptedWaypointTest, ReachPointIsRaisedOnlyWithScriptEventsOn)
{
    // The script call and the event to the NPC are separate. With behaviour 149 the script still
    // runs, but no event reaches the kind; with the option off neither happens.
    struct Case {
        uint8_t options;
        int32_t behaviour;
        int32_t raised;
        size_t events;
    } cases[] = {{1, 0, 1, 1}, {1, 149, 1, 0}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.options} << " " << c.behaviour);
        GameSettings::Current().scriptOptions = c.options;
        MWWaypoint gate;
        gate.hasScript = 1;
        ASSERT_TRUE(gate.Bind("Gate"));
        // The waypoint is bound to the class and is its own script machine, so its cells can be
        // read straight from it below.
        gate.script = &gate;
        auto* npc = NewActor<Civilian>();
        npc->state = 4;
        npc->behaviourCode = c.behaviour;
        npc->ReachScriptedWaypoint(&gate);
        EXPECT_EQ(Cell(gate, 4), c.raised);
        if (c.raised != 0) {
            // The parameter is the handle of the arriving NPC. The cell is read just where the
            // script has run, as nothing else writes it.
            EXPECT_EQ(Cell(gate, 0), static_cast<int32_t>(npc->GetHandle()));
        }
        // Event 33 works off the queue; outside the routine it reaches the kind.
        EXPECT_EQ(npc->receivedEvents.size(), c.events);
    }
}

// ---------------------------------------------------------------------------------------------
// The script's controls.

TEST_F(WaypointCommandTest, ANoWayIndexPostsTheNPCWhereItStands)
{
    // Both indices mean that there is no way, and they differ in the post flag they leave: 0xFFFF
    // gives 0, 0xFFFE gives 1.
    MakeWays({3});
    struct Case {
        uint16_t index;
        uint8_t postFlag;
    } cases[] = {{0xFFFF, 0}, {0xFFFE, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        auto* npc = Walker<Villain>();
        npc->hasPatrolPath = 1;
        // The flag starts at the opposite value, so that either result needs a write. The fields
        // below are set to 1 for the same reason.
        npc->postFlag = 1 - c.postFlag;
        npc->inBuildingStart = 1;
        npc->combatPointStart = 1;
        npc->commandsRunning = 1;
        npc->sprite->SetPosition(VCGeoPoint2D(140, 60));
        npc->sprite->direction = 4;
        EXPECT_TRUE(npc->SetPatrolPath(c.index));
        EXPECT_EQ(npc->patrolWalker.wayIndex, MWPath::kNoWay);
        EXPECT_EQ(npc->hasPatrolPath, 0);
        EXPECT_EQ(npc->postFlag, c.postFlag);
        // The post is the sprite's ground point, not the position set above.
        EXPECT_EQ(npc->postLocation.x, npc->sprite->groundPoint.x);
        EXPECT_EQ(npc->postLocation.y, npc->sprite->groundPoint.y);
        VCGeoVector2D facing;
        // The expected facing goes through the same conversion with the same factor, so the two
        // can be compared exactly.
        facing.SetDirection16(4, 0.5735764f);
        EXPECT_EQ(npc->postFacing.x, facing.x);
        EXPECT_EQ(npc->postFacing.y, facing.y);
        EXPECT_EQ(npc->inBuildingStart, 0);
        EXPECT_EQ(npc->combatPointStart, 0);
        EXPECT_EQ(npc->commandsRunning, 0);
        EXPECT_EQ(npc->outsideFlag, 1);
        // The routine resumes at the new post.
        ASSERT_EQ(npc->handed.size(), 1u);
        EXPECT_EQ(npc->handed[0].code, MWAIEvent::kResumeRoutine);
        EXPECT_EQ(npc->routineResumes, 1u);
    }
}

TEST_F(WaypointCommandTest, AWayIndexStartsThatWayAndAnIllegalOneChangesNothing)
{
    MakeWays({3, 4});
    ReportCollector reports;
    // The walker starts at waypoint 2 of way 0, so the index of 0 below shows that a new way is
    // begun at its first waypoint.
    auto* npc = Walker(0, 2);
    npc->postFlag = 1;
    npc->postLocation.x = 33.0f;
    EXPECT_TRUE(npc->SetPatrolPath(1));
    EXPECT_EQ(npc->hasPatrolPath, 1);
    EXPECT_EQ(npc->patrolWalker.wayIndex, 1);
    EXPECT_EQ(npc->patrolWalker.current, 0);
    EXPECT_EQ(npc->patrolWalker.forward, 1);
    EXPECT_EQ(npc->postFlag, 0);
    // Taking up a way clears the post flag but leaves the old post location in place.
    EXPECT_EQ(npc->postLocation.x, 33.0f);
    EXPECT_EQ(reports.Count("Assigned illegal path"), 0);

    auto* refused = Walker(0, 2);
    refused->postFlag = 1;
    refused->sprite->SetPosition(VCGeoPoint2D(140, 60));
    // Only ways 0 and 1 exist. The index is refused before anything is changed: way, waypoint and
    // post flag stay, and no event is handed on.
    EXPECT_FALSE(refused->SetPatrolPath(99));
    EXPECT_EQ(reports.Count("Assigned illegal path on point ("), 1);
    EXPECT_EQ(refused->hasPatrolPath, 0);
    EXPECT_EQ(refused->patrolWalker.wayIndex, 0);
    EXPECT_EQ(refused->patrolWalker.current, 2);
    EXPECT_EQ(refused->postFlag, 1);
    EXPECT_TRUE(refused->handed.empty());
}

TEST_F(WaypointCommandTest, TheRoutineResumesOnlyWhenItRunsUnlocked)
{
    MakeWays({3});
    // An NPC in state 1 or 2 takes up its routine anew when it is not locked. In states 0 and 4,
    // or when locked, it gets the new path or post without the event.
    struct Case {
        int32_t state;
        uint8_t locked;
        size_t events;
    } cases[] = {{1, 0, 1}, {2, 0, 1}, {4, 0, 0}, {0, 0, 0}, {2, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << int{c.locked});
        auto* patrol = Walker();
        auto* posted = Walker();
        // Both ways of giving a new place, a path and a post, have to keep the same rule, so each
        // case tries both.
        for (Civilian* npc : {patrol, posted}) {
            npc->state = c.state;
            npc->locked = c.locked;
        }
        patrol->SetPatrolPath(0);
        posted->SetPost(MWLocation(), 0);
        // A locked behaviour drops the event as any other: it is never posted.
        EXPECT_EQ(patrol->handed.size(), c.events);
        EXPECT_EQ(posted->handed.size(), c.events);
    }
}

TEST_F(WaypointCommandTest, APostReplacesThePatrol)
{
    MakeWays({3});
    auto* npc = Walker<Villain>();
    // These fields start at 1, so that the zeros below show that the new post has cleared them.
    npc->hasPatrolPath = 1;
    npc->postFlag = 1;
    npc->inBuildingStart = 1;
    npc->combatPointStart = 1;
    MWLocation post;
    post.x = 250.0f;
    post.y = 75.0f;
    post.layer = 2;
    // Unlike a path index that means no way, this call takes the place and the direction from its
    // arguments. The layer is carried over with the point.
    EXPECT_TRUE(npc->SetPost(post, 9));
    EXPECT_EQ(npc->patrolWalker.wayIndex, MWPath::kNoWay);
    EXPECT_EQ(npc->postLocation.x, 250.0f);
    EXPECT_EQ(npc->postLocation.y, 75.0f);
    EXPECT_EQ(npc->postLocation.layer, 2);
    VCGeoVector2D facing;
    facing.SetDirection16(9, 0.5735764f);
    EXPECT_EQ(npc->postFacing.x, facing.x);
    EXPECT_EQ(npc->postFacing.y, facing.y);
    EXPECT_EQ(npc->hasPatrolPath, 0);
    EXPECT_EQ(npc->postFlag, 0);
    EXPECT_EQ(npc->inBuildingStart, 0);
    EXPECT_EQ(npc->combatPointStart, 0);
    EXPECT_EQ(npc->outsideFlag, 1);
}

TEST_F(WaypointCommandTest, EachRequestedStateStartsItsActivity)
{
    // Each case starts from state 3, behaviour 50 and vision mode 5, so a row with these three
    // values means that the request changed none of them. The flag matters for request 2: with it
    // the NPC enters state 2 at once, without it the state stays and just the event to resume the
    // routine is handed on. Requests 3 and 11 act on villains and leave civilians as they are.
    struct Case {
        int32_t requested;
        bool flag;
        bool villain;
        int32_t state;
        int32_t behaviour;
        int32_t visionMode;
        std::vector<int32_t> events;
    } cases[] = {
        {0, false, false, 0, 0, 5, {}},
        {1, false, false, 1, 6, 13, {}},
        {2, true, false, 2, 133, 5, {}},
        {2, false, false, 3, 50, 5, {MWAIEvent::kResumeRoutine}},
        {3, false, true, 4, 78, 5, {}},
        {3, false, false, 3, 50, 5, {}},
        {4, false, false, 4, 79, 2, {}},
        {5, false, true, 3, 50, 5, {}},
        {6, false, false, 3, 50, 5, {}},
        {7, false, true, 3, 50, 5, {}},
        {8, false, false, 8, 207, 2, {MWAIEvent::kMovementDone}},
        {9, false, true, 3, 50, 5, {}},
        {10, false, true, 3, 50, 5, {}},
        {11, false, false, 3, 50, 5, {}},
        {11, false, true, 3, 50, 5, {MWAIEvent::kScriptState11}},
        {12, false, true, 3, 50, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested << (c.flag ? " flag" : "")
                                        << (c.villain ? " villain" : " civilian"));
        // The recorded events belong to the two kinds, which have no recording base in common. So
        // each has its own typed pointer beside the shared one, and the unused one stays null.
        MWArtificialIntelligence* ai = nullptr;
        RecordingNPC<MWElementActorNPCCivilian>* civilian = nullptr;
        Villain* villain = nullptr;
        if (c.villain)
            ai = villain = NewActor<Villain>();
        else
            ai = civilian = NewActor<Civilian>();
        auto& npc = *ai->owner;
        ai->state = 3;
        ai->behaviourCode = 50;
        npc.SetVisionMode(5);
        ai->ApplyScriptState(c.requested, c.flag);
        EXPECT_EQ(ai->state, c.state);
        EXPECT_EQ(ai->behaviourCode, c.behaviour);
        EXPECT_EQ(ai->visionMode, c.visionMode);
        std::vector<int32_t> codes;
        for (const MWAIEvent& event : c.villain ? villain->handed : civilian->handed)
            codes.push_back(event.code);
        EXPECT_EQ(codes, c.events);
    }
}

TEST_F(WaypointCommandTest, TheRequestedStatesDetails)
{
    // 0: one step of the script's idle action, and the look state cleared.
    auto* idle = NewActor<Civilian>();
    idle->vision.lookState = 6;
    // The count is taken first, so that the test depends on one added sequence and not on how many
    // the engine already holds.
    const size_t before = engine->sequenceManager.sequences.size();
    idle->ApplyScriptState(0, false);
    ASSERT_EQ(engine->sequenceManager.sequences.size(), before + 1);
    const MWSequence& sequence = *engine->sequenceManager.sequences.back();
    ASSERT_EQ(sequence.elements.size(), 1u);
    EXPECT_EQ(sequence.elements[0]->command, 1);
    EXPECT_EQ(sequence.elements[0]->actionCode, 63);
    EXPECT_EQ(sequence.elements[0]->actor, idle);
    EXPECT_EQ(idle->vision.lookState, 0);

    // 3: the villain's search around its own place; a civilian has none.
    auto* searcher = NewActor<Villain>();
    searcher->sprite->SetPosition(VCGeoPoint2D(140, 60));
    searcher->ApplyScriptState(3, false);
    EXPECT_EQ(searcher->searchCentre.x, searcher->sprite->groundPoint.x);
    EXPECT_EQ(searcher->searchCentre.y, searcher->sprite->groundPoint.y);
    EXPECT_EQ(searcher->searchFlags, 0);
    EXPECT_EQ(searcher->state, 4);
    EXPECT_EQ(searcher->behaviourCode, 78);
    EXPECT_EQ(searcher->ownSeekPoint1, nullptr) << "flags 0 make no own seek point";

    // 4: an investigation of kind 7, looked into for 60 ticks.
    auto* investigating = NewActor<Civilian>();
    // The timer counts from the current tick: 5 + 60 = 65.
    engine->tickCounter = 5;
    investigating->ApplyScriptState(4, false);
    EXPECT_EQ(investigating->investigationKind, 7);
    EXPECT_EQ(investigating->reactionTimerOn, 1);
    EXPECT_EQ(investigating->reactionDeadline, 65u);

    // 11: a dazed villain; a civilian stays as it is.
    auto* dazed = NewActor<Villain>();
    dazed->ApplyScriptState(11, false);
    EXPECT_EQ(dazed->daze, 100);
    EXPECT_EQ(dazed->spareWord2, 15);
    // The civilian is checked against the same two fields, so that the values above belong to the
    // villain's own handling.
    auto* calm = NewActor<Civilian>();
    calm->ApplyScriptState(11, false);
    EXPECT_EQ(calm->daze, 0);
    EXPECT_EQ(calm->spareWord2, 0);
}

TEST_F(WaypointCommandTest, TheGatheringAndTheFlightStatesSearchTheLevel)
{
    // 6: a villain gathers at a rally point that two live comrades stand near; once one of
    // them is dead it looks for a hiding place where it stands instead. A civilian does
    // neither.
    auto* rally = new MWRallyPoint;
    rally->location.x = 400;
    rally->location.y = 100;
    rally->value = 30;
    MWRallyPoint::GlobalList().AddTail(rally);
    std::vector<Villain*> comrades;
    // Each comrade stands 20 units across and 10 down from the rally point, about 22 away.
    for (float x : {380.0f, 420.0f}) {
        comrades.push_back(NewActor<Villain>());
        comrades.back()->sprite->SetPosition(VCGeoPoint2D(x, 110));
        comrades.back()->sprite->Update();
    }
    auto* gathering = NewActor<Villain>();
    gathering->ApplyScriptState(6, false);
    EXPECT_EQ(gathering->state, 6);
    EXPECT_EQ(gathering->behaviourCode, 208);
    EXPECT_EQ(gathering->pointOfInterest.x, gathering->sprite->groundPoint.x);
    EXPECT_EQ(gathering->visionMode, 2);
    EXPECT_TRUE(gathering->hidingPlaces.empty());
    // With one of the two dead a single live comrade is left there, and that is not enough for a
    // gathering.
    comrades[1]->sprite->posture = MWPositionInterface::kPostureDead;
    // The state is put back first; otherwise the 6 from the first request would hide whether the
    // second one sets it.
    gathering->state = 3;
    gathering->ApplyScriptState(6, false);
    EXPECT_EQ(gathering->state, 3);
    EXPECT_EQ(gathering->hidingPlaces.size(), 1u);
    // The expectation above does not end the test when it fails, so the first entry is read only
    // if there is one.
    if (!gathering->hidingPlaces.empty()) {
        EXPECT_EQ(gathering->hidingPlaces[0].x, gathering->sprite->groundPoint.x);
    }
    auto* civilian = NewActor<Civilian>();
    civilian->ApplyScriptState(6, false);
    EXPECT_NE(civilian->state, 6);
    EXPECT_TRUE(civilian->hidingPlaces.empty());
    // The list of rally points is global and would carry this one into the following tests.
    MWRallyPoint::GlobalList().DeleteAll();

    // 8: flight at level 7 without the search point, alert state 2; with no door about, the
    // civilian cries out and the movement counts as done at once.
    auto* fleeing = NewActor<Civilian>();
    // A search point is given and switched on, so that the cleared flag below shows that this
    // flight does without it.
    fleeing->searchPoint = VCGeoPoint2D(90, 100);
    fleeing->useSearchPoint = 1;
    fleeing->ApplyScriptState(8, false);
    EXPECT_EQ(fleeing->state, 8);
    EXPECT_EQ(fleeing->behaviourCode, 207);
    EXPECT_EQ(fleeing->useSearchPoint, 0);
    EXPECT_EQ(fleeing->flightLevel, 7);
    EXPECT_EQ(fleeing->alertState, 2);
    EXPECT_EQ(fleeing->currentPhrase, 57);
    // This check ends the test when the list is empty, before its first entry is read.
    ASSERT_EQ(fleeing->handed.size(), 1u);
    EXPECT_EQ(fleeing->handed[0].code, MWAIEvent::kMovementDone);
}
