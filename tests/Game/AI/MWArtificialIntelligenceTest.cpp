// The behaviour base: the event filter in front of every kind's handling (script ids, the
// script's veto, locks, distraction, stun, stale timers, the codes the base handles itself),
// the end of a handling with its movement events and depth bounds, the state change report, and
// the shared deferred queue with its per-tick budget.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "AI/MWAIEvent.h"
#include "AI/MWArtificialIntelligence.h"
#include "AI/MWHikingGuide.h"
#include "AI/MWWaypoint.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWBrannock.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWSectorMotionArea.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/RecordBytes.h"
#include "support/ScriptTestSupport.h"

using namespace actortest;
using namespace scripttest;

namespace {

using AI = MWArtificialIntelligence;
using NPC = RecordingNPC<>;
using Villain = RecordingNPC<MWElementActorNPCVillain>;

// Script classes: Recorder keeps FilterEvent's arguments (element at 0, id at 4, calls at 8)
// and lets the event pass; Refuser answers 0; Silent has no FilterEvent. Every class keeps
// AIStateChange's arguments at 12, 16 and 20 and counts its calls at 24.
ProgramBuilder BehaviourScript()
{
    // Each script object is 28 bytes, seven cells of 4 bytes at offsets 0 to 24, and the tests
    // read them back by those same offsets through Cell. Moving a cell here means changing the
    // tests as well.
    ProgramBuilder p;
    // All three classes get the same AIStateChange, so a state report lands in the same cells
    // whichever class an NPC is bound to. The parameters lie at 0, 4 and 8, and the count at 24
    // goes up by the 1 loaded into Vol(0).
    const auto stateChange = [](ClassBuilder& c) {
        c.Function("AIStateChange", 4)
            .Op(Q_GETPARAM, Obj(12), 0, 0)
            .Op(Q_GETPARAM, Obj(16), 0, 4)
            .Op(Q_GETPARAM, Obj(20), 0, 8)
            .Op(Q_LOADI, Vol(0), 0, 1)
            .Op(Q_ADDI, Obj(24), Obj(24), Vol(0))
            .Op(Q_RETURN);
    };
    ClassBuilder& recorder = p.Class("Recorder", 28);
    // The 1 in Vol(0) does two jobs: it is added to the call count and then returned as the
    // answer. Because it isn't zero, the event passes.
    recorder.Function("FilterEvent", 4)
        .Op(Q_GETPARAM, Obj(0), 0, 0)
        .Op(Q_GETPARAM, Obj(4), 0, 4)
        .Op(Q_LOADI, Vol(0), 0, 1)
        .Op(Q_ADDI, Obj(8), Obj(8), Vol(0))
        .Op(Q_RETURNVALUE, Vol(0));
    stateChange(recorder);
    ClassBuilder& refuser = p.Class("Refuser", 28);
    // It returns the loaded 0 and touches no object cell, so a refusal shows only in what the NPC
    // receives.
    refuser.Function("FilterEvent", 4).Op(Q_LOADI, Vol(0), 0, 0).Op(Q_RETURNVALUE, Vol(0));
    stateChange(refuser);
    ClassBuilder& silent = p.Class("Silent", 28);
    stateChange(silent);
    return p;
}

// Runs the behaviour tests on top of ActorFixture with a small script program loaded in the
// virtual machine and script events switched on. Tests make recording NPCs, bind them to a script
// class where the script matters, hand them events, and then compare the recorded events and
// states with the script's cells. The script option, nesting depth and deferred queue are global,
// so tests that change the last two set them up or reset them themselves.
class BehaviourTest : public ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        // Saved before the first assertion below: a fatal failure in SetUp skips the test body but
        // still runs TearDown, which writes this value back into the global settings.
        m_scriptOptions = GameSettings::Current().scriptOptions;
        GameSettings::Current().scriptOptions = 1;
        ASSERT_TRUE(SCBWriter::SaveFile("behaviour.scb", BehaviourScript().Write()));
        // The machine is started by the program's base name, so the file written just before must
        // carry the same name and must already exist.
        ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("behaviour"));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: first the fixture's actors and engine, then the
        // machine, then the option.
        ActorFixture::TearDown();
        VCSimpleVirtualMachine::Shutdown();
        GameSettings::Current().scriptOptions = m_scriptOptions;
    }

    template <class T = NPC>
    T* NewNPC()
    {
        return NewActor<T>();
    }
    // An NPC bound to one of the script classes.
    template <class T = NPC>
    T* ScriptedNPC(const char* className)
    {
        // The NPC is itself the script machine: Bind is called on it and its script pointer names
        // itself. That is why tests can pass *npc to Cell. Bind is checked with EXPECT because
        // gtest's ASSERT macros can't be used in a function that returns a value.
        T* npc = NewNPC<T>();
        EXPECT_TRUE(npc->Bind(className));
        npc->script = npc;
        npc->scriptBound = 1;
        return npc;
    }
    // Reads one 4-byte cell at a byte offset into the bound object's variables. The copy through
    // memcpy avoids reading raw bytes through an int32_t pointer, which would depend on their
    // alignment.
    static int32_t Cell(VMCore& machine, int32_t offset)
    {
        int32_t value = 0;
        std::memcpy(&value, machine.ObjectVariables().At(offset), 4);
        return value;
    }
    // Without further arguments the event has no source. Tests that need one give both the kind
    // and the element, as the kind decides whether the element is used.
    static MWAIEvent Event(int32_t code, int32_t sourceKind = MWAIEvent::kSourceNone,
                           MWElement* element = nullptr)
    {
        return MWAIEvent::FromElement(code, sourceKind, element);
    }
    static std::vector<int32_t> Codes(const std::vector<MWAIEvent>& events)
    {
        std::vector<int32_t> codes;
        for (const MWAIEvent& event : events) codes.push_back(event.code);
        return codes;
    }
    // Moves only the tick counter; nothing else of the engine runs. The deferred queue's budget is
    // counted per tick, so this is what gives it a fresh one.
    void NextTick() { ++engine->tickCounter; }

private:
    uint8_t m_scriptOptions = 0;
};

// ---------------------------------------------------------------------------------------------
// The script's view of an event.

TEST_F(BehaviourTest, EveryCodeReachesTheScriptByItsScriptId)
{
    // Codes 0 to 47 in order; -1 is never known, -2 unknown to scripts.
    const int32_t expected[48] = {0,  1,  2,  3,  4,  5,  6,  -2, 8,  -2, 10, 11, 12, 13, 14, 15,
                                  16, 17, 18, 19, 20, -2, 22, 23, 24, 25, 26, 37, 40, 39, -2, 41,
                                  9,  -1, -2, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 38, -2, -2};
    auto* brannock = NewActor<MWBrannock>();
    for (int32_t code = 0; code < 48; ++code) {
        SCOPED_TRACE(code);
        // A new NPC for each code starts with zeroed cells and no state left by an earlier code,
        // so a count of exactly 1 is meaningful.
        auto* npc = ScriptedNPC("Recorder");
        npc->HandleEvent(Event(code, MWAIEvent::kSourceElement, brannock));
        EXPECT_EQ(Cell(*npc, 8), 1);
        // The ids aren't simply the codes: code 27 arrives as 37, code 32 as 9 and code 33 as -1.
        // Codes without an id still reach the script, as -2.
        EXPECT_EQ(Cell(*npc, 4), expected[code]);
        EXPECT_EQ(Cell(*npc, 0), static_cast<int32_t>(brannock->GetHandle()));
    }
    EXPECT_EQ(AI::ScriptEventId(-1), -2);
    // Handlings raise the depth and must bring it back down on each way out. After 48 of them,
    // some ending early in the filter, it is 0 again.
    EXPECT_EQ(AI::gNestingDepth, 0);
}

TEST_F(BehaviourTest, OnlyARunThatAnswersZeroRefuses)
{
    struct Case {
        const char* className;
        uint8_t scriptOptions;
        uint8_t bound;
        bool passes;
    } cases[] = {
        {"Recorder", 1, 1, true},
        {"Refuser", 1, 1, false},
        // A class without the function leaves its NPC hearing everything.
        {"Silent", 1, 1, true},
        // Script events off, or the class not bound: the script is not asked.
        {"Refuser", 0, 1, true},
        {"Refuser", 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        GameSettings::Current().scriptOptions = c.scriptOptions;
        auto* npc = ScriptedNPC(c.className);
        // Overrides the 1 that ScriptedNPC has just set. For the unbound case the script object
        // still exists, so only this flag keeps Refuser from being asked.
        npc->scriptBound = c.bound;
        npc->PostEvent(MWAIEvent::kStimulus);
        // receivedEvents holds what got through the base's filter to the kind's handling, so 0
        // means refused and 1 means passed.
        EXPECT_EQ(npc->receivedEvents.size(), c.passes ? 1u : 0u);
    }
}

TEST_F(BehaviourTest, ADeadNPCsEventIsSeenByTheScriptThenDropped)
{
    auto* npc = ScriptedNPC("Recorder");
    // Posture 14 counts as dead for the filter. The script's call count of 1 with nothing received
    // shows the order: the script is asked first, the death check comes after.
    npc->sprite->posture = 14;
    npc->PostEvent(MWAIEvent::kStimulus);
    EXPECT_EQ(Cell(*npc, 8), 1);
    EXPECT_TRUE(npc->receivedEvents.empty());
}

// ---------------------------------------------------------------------------------------------
// Sources.

TEST_F(BehaviourTest, SourcesResolveByKindAndIndexesPastTheTablesNameNone)
{
    auto* brannock = NewActor<MWBrannock>();
    // Stimuli name their source by index, so the order of setup matters: brannock is posse entry
    // 0, npc is entry 0 of the NPC table and other is entry 1.
    engine->posseList.AddTail(brannock);
    auto* npc = NewNPC();
    auto* other = NewNPC();
    MWElementObject object;
    // Builds a stimulus that carries no element, only a type and an index. The type picks the
    // table: 0 and 10 find the posse member, 2 finds the NPC, and 4 finds nothing even with index
    // 0.
    const auto stimulus = [](int32_t type, uint16_t index) {
        MWAIEvent event = MWAIEvent::Bare(MWAIEvent::kForgotten);
        event.sourceKind = MWAIEvent::kSourceStimulus;
        event.stimulusType = type;
        event.index = index;
        return event;
    };
    struct Case {
        const char* name;
        MWAIEvent event;
        MWElement* source;
    } cases[] = {
        {"posse member", stimulus(0, 0), brannock},
        {"player character heard first", stimulus(10, 0), brannock},
        {"past the posse", stimulus(1, 1), nullptr},
        {"NPC by table index", stimulus(2, 1), other},
        {"past the NPC table", stimulus(3, 9), nullptr},
        {"no index", stimulus(0, MWAIEvent::kNoIndex), nullptr},
        {"other stimulus type", stimulus(4, 0), nullptr},
        {"player character", Event(2, MWAIEvent::kSourcePlayerCharacter, brannock), brannock},
        {"kind 3, not an actor", Event(2, MWAIEvent::kSourcePlayerCharacter, &object), nullptr},
        {"element", Event(2, MWAIEvent::kSourceElement, &object), &object},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset to a value no case expects. A null afterwards then proves that the handling
        // cleared the source, not that it was never set.
        npc->eventSource = npc;
        npc->HandleEvent(c.event);
        EXPECT_EQ(npc->eventSource, c.source);
    }
    // Kinds 0, 2 and 5 to 9 leave the source as it was.
    for (int32_t kind : {0, 2, 5, 6, 7, 8, 9}) {
        npc->eventSource = npc;
        npc->HandleEvent(Event(MWAIEvent::kForgotten, kind, brannock));
        EXPECT_EQ(npc->eventSource, npc) << kind;
    }
}

TEST_F(BehaviourTest, StimuliRaiseTheNoiseLevelAndARoutineNPCsNoiseIsIgnored)
{
    auto* npc = NewNPC();
    auto* routine = NewNPC();
    // This NPC is entry 1 of the table, so a type 2 stimulus with index 1 comes from it, while
    // index 0 names npc itself, which isn't in its routine.
    routine->state = AI::kStateRoutine;
    // The first NPC is npc, the second the one in its routine.
    struct Case {
        int32_t type;
        uint16_t index;
        uint16_t range;
        // The noise level rises by a quarter of the range in whole numbers: from 100, a range of
        // 200 gives 150, and 302 gives 175 because 75.5 is cut to 75.
        uint16_t noiseAfter;
        bool passes;
    } cases[] = {
        {0, MWAIEvent::kNoIndex, 200, 150, true},
        {5, MWAIEvent::kNoIndex, 302, 175, true},
        // Type 6 and above are not noise.
        {6, MWAIEvent::kNoIndex, 200, 100, true},
        // Type 2 from an NPC in its routine is dropped, after the noise counted.
        {2, 1, 100, 125, false},
        {2, 0, 100, 125, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // One NPC serves all the cases, so noise, state and received events are put back each
        // time; otherwise the noise would add up from case to case.
        npc->noiseLevel = 100;
        npc->state = 0;
        npc->receivedEvents.clear();
        MWAIEvent event = MWAIEvent::Bare(MWAIEvent::kStimulus);
        event.sourceKind = MWAIEvent::kSourceStimulus;
        event.stimulusType = c.type;
        event.index = c.index;
        event.range = c.range;
        npc->HandleEvent(event);
        EXPECT_EQ(npc->noiseLevel, c.noiseAfter);
        EXPECT_EQ(npc->receivedEvents.size(), c.passes ? 1u : 0u);
    }
}

// ---------------------------------------------------------------------------------------------
// Locks, distraction, stun, timers.

TEST_F(BehaviourTest, ALockedBehaviourKeepsEventsOnlyWhenAskedAndNeverMovementEnds)
{
    for (uint8_t keep : {0, 1}) {
        SCOPED_TRACE(keep);
        auto* npc = NewNPC();
        npc->locked = 1;
        npc->keepEventsWhileLocked = keep;
        // Of these four, 4 and 6 are lost even when events are kept. Codes 3 and 20 wait in the
        // NPC's own queue, in the order they came.
        for (int32_t code : {3, 4, 6, 20}) npc->PostEvent(code);
        EXPECT_TRUE(npc->receivedEvents.empty());
        std::vector<int32_t> queued;
        for (uint32_t i = 0; i < npc->eventQueue.GetCount(); ++i)
            queued.push_back(npc->eventQueue.GetAt(static_cast<int32_t>(i))->code);
        EXPECT_EQ(queued, keep ? std::vector<int32_t>({3, 20}) : std::vector<int32_t>());
    }
}

TEST_F(BehaviourTest, ADistractedBehaviourQueuesEverything)
{
    auto* npc = NewNPC();
    // Action 105 keeps the timed distraction's bit.
    npc->actionCode = 105;
    npc->distractionFlags = 1;
    // Unlike a locked behaviour, a distracted one also keeps the end of a movement, hence two
    // queued events and not one.
    npc->PostEvent(MWAIEvent::kMovementDone);
    npc->PostEvent(MWAIEvent::kStimulus);
    EXPECT_TRUE(npc->receivedEvents.empty());
    EXPECT_EQ(npc->eventQueue.GetCount(), 2u);

    // Any other action ends the bit, and the events pass again.
    npc->actionCode = 0;
    npc->PostEvent(MWAIEvent::kStimulus);
    EXPECT_EQ(npc->distractionFlags, 0);
    // Only the new event is received. The two queued before stay where they are, as a passing
    // event doesn't work off the queue.
    EXPECT_EQ(Codes(npc->receivedEvents), std::vector<int32_t>{MWAIEvent::kStimulus});
}

// Code 15, recovery, gets through both stun and actor state 6, but posture 6 stops it as well. The
// last case shows that the same stimulus passes once none of the three holds.
TEST_F(BehaviourTest, StunnedOrHeldNPCsPassOnlyRecoveryAndPosture)
{
    struct Case {
        const char* name;
        uint8_t stunned;
        int32_t actorState;
        int32_t posture;
        int32_t code;
        bool reaches;
    } cases[] = {
        {"stunned, stimulus", 1, 0, 0, 3, false},
        {"stunned, recovery", 1, 0, 0, 15, true},
        {"stunned, recovery while held", 1, 0, 6, 15, false},
        {"held state, recovery", 0, 6, 0, 15, true},
        {"held state, stimulus", 0, 6, 0, 3, false},
        {"awake, stimulus", 0, 0, 0, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = NewNPC();
        npc->stunned = c.stunned;
        npc->actorState = c.actorState;
        npc->sprite->posture = c.posture;
        npc->PostEvent(c.code);
        EXPECT_EQ(npc->receivedEvents.size(), c.reaches ? 1u : 0u);
    }
    // Posture events get through to the base's own handling.
    auto* npc = NewNPC();
    npc->stunned = 1;
    // Any state but 0 would do here: it makes the change to 0 a real one. The states list records
    // each SetState call with its behaviour code, and its size is asserted first because element 0
    // is read next.
    npc->state = 4;
    npc->PostEvent(MWAIEvent::kPostureSet);
    ASSERT_EQ(npc->states.size(), 1u);
    EXPECT_EQ(npc->states[0].state, 0);
    EXPECT_EQ(npc->states[0].behaviourCode, AI::kBehaviourPassive);
}

// The timer belongs to behaviour 128. Its event is dropped only when the timer is off and the
// behaviour has changed. With the timer on and another behaviour, the event still arrives, but the
// timer is switched off.
TEST_F(BehaviourTest, AStaleTimerEventIsDroppedAndARunningTimerEndsWithItsBehaviour)
{
    struct Case {
        const char* name;
        uint8_t timerOn;
        int32_t behaviour;
        bool reaches;
        uint8_t timerAfter;
    } cases[] = {
        {"timer off, same behaviour", 0, 128, true, 0},
        {"timer off, behaviour changed", 0, 40, false, 0},
        {"timer on, same behaviour", 1, 128, true, 1},
        {"timer on, behaviour changed", 1, 40, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = NewNPC();
        npc->reactionTimerOn = c.timerOn;
        npc->behaviourCode = c.behaviour;
        npc->PostEvent(MWAIEvent::kReactionTimer);
        EXPECT_EQ(npc->receivedEvents.size(), c.reaches ? 1u : 0u);
        EXPECT_EQ(npc->reactionTimerOn, c.timerAfter);
    }
}

// ---------------------------------------------------------------------------------------------
// The codes the base decides.

TEST_F(BehaviourTest, CodesTheBaseDecidesByState)
{
    auto* captive = NewActor<MWBrannock>();
    // Code 2 is dropped for a captive source unless the NPC is in state 5, which is why both a
    // captive and a free actor are needed.
    captive->captiveTaken = 1;
    auto* loose = NewActor<MWBrannock>();
    MWElementObject object;
    object.kind = MWElementKind::kObject;
    struct Case {
        const char* name;
        int32_t code;
        std::function<void(Villain&)> setUp;
        MWElement* element;
        bool reaches;
    } cases[] = {
        {"2: an object", 2, nullptr, &object, true},
        {"2: a free actor", 2, nullptr, loose, true},
        {"2: a captive", 2, nullptr, captive, false},
        {"2: a captive, guarding", 2, [](Villain& n) { n.state = 5; }, captive, true},
        {"4: nothing running", 4, nullptr, nullptr, true},
        {"4: waypoint commands run", 4, [](Villain& n) { n.commandsRunning = 1; }, nullptr, false},
        {"5", 5, nullptr, nullptr, true},
        {"5: failure refused", 5, [](Villain& n) { n.refuseFailure = 1; }, nullptr, false},
        {"15: behaviour 0", 15, nullptr, nullptr, true},
        {"15: behaviour 6", 15, [](Villain& n) { n.behaviourCode = 6; }, nullptr, true},
        {"15: behaviour 7", 15, [](Villain& n) { n.behaviourCode = 7; }, nullptr, false},
        {"15: behaviour 7, state 11", 15,
         [](Villain& n) {
             n.behaviourCode = 7;
             n.state = 11;
         },
         nullptr, true},
        {"15: passive", 15, [](Villain& n) { n.behaviourCode = 2; }, nullptr, true},
        {"20: passive lets nothing else through", 20, [](Villain& n) { n.behaviourCode = 2; },
         nullptr, false},
        {"22: first alarm", 22, nullptr, nullptr, true},
        {"22: already alarmed", 22, [](Villain& n) { n.alertWords[2] = 8192; }, nullptr, false},
        {"23: villain", 23, nullptr, nullptr, true},
        {"38", 38, nullptr, nullptr, false},
        {"38: guarding", 38, [](Villain& n) { n.state = 5; }, nullptr, true},
        {"any other code", 41, nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = NewNPC<Villain>();
        // Both flags start set so that their clearing can be seen. The case's own setup runs after
        // them and may add to this start.
        npc->moving = 1;
        npc->routeFlag = 1;
        // Cases without a setup hold an empty std::function, and calling one of those throws.
        if (c.setUp) c.setUp(*npc);
        npc->HandleEvent(Event(c.code, MWAIEvent::kSourceElement, c.element));
        EXPECT_EQ(npc->receivedEvents.size(), c.reaches ? 1u : 0u);
        // Code 4 clears the movement flags even when running waypoint commands keep the event from
        // the kind's handling. For code 5 they are checked only when the event gets through.
        if (c.code == 4 || (c.code == 5 && c.reaches)) {
            EXPECT_EQ(npc->moving, 0);
            EXPECT_EQ(npc->routeFlag, 0);
        }
        // The third alert word is the mark of an alarm already heard. The first 22 sets it to 8192
        // and passes; with the mark in place a further 22 is dropped, and the word stays as it is.
        if (c.code == 22) {
            EXPECT_EQ(npc->alertWords[2], 8192);
        }
    }
    // Code 23 is for villains only.
    auto* civilian = NewNPC<RecordingNPC<MWElementActorNPCCivilian>>();
    civilian->PostEvent(MWAIEvent::kObjectAlert);
    EXPECT_TRUE(civilian->receivedEvents.empty());
}

TEST_F(BehaviourTest, ABlowSendsVillainsIntoTheFightAndOthersIntoFlight)
{
    auto* villain = NewNPC<Villain>();
    auto* civilian = NewNPC<RecordingNPC<MWElementActorNPCCivilian>>();
    // Set on the villain so that the end of its running reaction shows: the blow must clear both,
    // besides changing its state.
    villain->commandsRunning = 1;
    villain->waypointWaitTimerOn = 1;
    villain->PostEvent(MWAIEvent::kHitByBlow);
    civilian->PostEvent(MWAIEvent::kHitByBlow);
    ASSERT_EQ(villain->states.size(), 1u);
    EXPECT_EQ(villain->states[0].state, 10);
    EXPECT_EQ(villain->states[0].behaviourCode, 175);
    ASSERT_EQ(civilian->states.size(), 1u);
    EXPECT_EQ(civilian->states[0].state, 8);
    EXPECT_EQ(civilian->states[0].behaviourCode, 197);
    // The reaction stops; the cone fades.
    EXPECT_EQ(villain->vision.lookState, 8);
    EXPECT_EQ(civilian->vision.lookState, 8);
    EXPECT_EQ(villain->commandsRunning, 0);
    EXPECT_EQ(villain->waypointWaitTimerOn, 0);
    // The base answers a blow completely by itself. The kind's handling gets no event, only the
    // new state: 10 with behaviour 175 for the villain, 8 with 197 for the civilian.
    EXPECT_TRUE(villain->receivedEvents.empty());
}

TEST_F(BehaviourTest, APostureEventCalmsTheNPCAndClearsAllButTheThirdAlertWord)
{
    auto* npc = NewNPC();
    npc->alertState = 3;
    npc->vision.alertCopy = 3;
    // Filled with a value other than 0, so that a cleared word and a kept one can be told apart.
    // The third word, which is kept, is the one that code 22 marks.
    for (uint16_t& word : npc->alertWords) word = 500;
    npc->commandsRunning = 1;
    npc->waypointWaitTimerOn = 1;
    npc->PostEvent(MWAIEvent::kPostureSet);
    EXPECT_EQ(npc->state, 0);
    EXPECT_EQ(npc->behaviourCode, AI::kBehaviourPassive);
    EXPECT_EQ(npc->alertState, 0);
    EXPECT_EQ(npc->vision.alertCopy, 0u);
    EXPECT_EQ(std::vector<uint16_t>(npc->alertWords, npc->alertWords + 5),
              std::vector<uint16_t>({0, 0, 500, 0, 0}));
    // The reaction stops.
    EXPECT_EQ(npc->commandsRunning, 0);
    EXPECT_EQ(npc->waypointWaitTimerOn, 0);
    EXPECT_EQ(npc->vision.lookState, 8);
    EXPECT_TRUE(npc->receivedEvents.empty());
}

// ---------------------------------------------------------------------------------------------
// The own queue: code 33 and 34.

TEST_F(BehaviourTest, WorkingOffTheQueueHandsItsEventsOnAndDropsQueued33s)
{
    auto* npc = NewNPC();
    npc->state = 4;
    // The events go straight into the queue, past the filter, so the test controls its contents
    // exactly, including a 33, which is itself a request to work off this queue.
    for (int32_t code : {3, 33, 20}) npc->eventQueue.AddTail(MWAIEvent::Bare(code));
    npc->PostEvent(MWAIEvent::kWorkOffQueue);
    // The queued events come first, then the 33 itself passes outside the routine.
    EXPECT_EQ(Codes(npc->receivedEvents), std::vector<int32_t>({3, 20, 33}));
    EXPECT_TRUE(npc->eventQueue.IsEmpty());

    // It stops as soon as a handled event locks the behaviour again.
    auto* locking = NewNPC();
    locking->state = 4;
    // The reaction runs inside the handling of each received event, so the lock is already set
    // when the loop looks for the next one. Event 20 therefore stays queued, and the outer 33
    // isn't handed on either.
    locking->reaction = [locking](const MWAIEvent& event) {
        if (event.code == 3) locking->locked = 1;
    };
    for (int32_t code : {3, 20}) locking->eventQueue.AddTail(MWAIEvent::Bare(code));
    locking->PostEvent(MWAIEvent::kWorkOffQueue);
    EXPECT_EQ(Codes(locking->receivedEvents), std::vector<int32_t>({3}));
    EXPECT_EQ(locking->eventQueue.GetCount(), 1u);
}

TEST_F(BehaviourTest, AnEmptyQueueInTheRoutineRestartsThePatrolOrResumes)
{
    // The waypoints are locals and the way holds only pointers to them. The guide is declared
    // first and so destroyed last, after the waypoints, which is why the way is emptied at the end
    // of the test.
    MWHikingGuide guide;
    auto way = std::make_unique<MWHikingGuide::Way>();
    MWWaypoint first;
    MWWaypoint second;
    way->push_back(&first);
    way->push_back(&second);
    guide.ways.push_back(std::move(way));
    // The first waypoint lies in the walker's area, inside the level.
    MWSectorMotionArea yard;
    engine->levelSize = VCGeoVector2D(960, 640);
    first.x = 300;
    first.y = 120;
    first.sector = &yard;

    auto* walker = NewNPC();
    walker->sprite->motionArea = &yard;
    walker->state = AI::kStateRoutine;
    walker->walkFlags = 0x4;
    walker->patrolWalker.SetWay(0);
    // Starts at the second waypoint, so that the return to index 0 can be seen.
    walker->patrolWalker.SetWaypointIndex(1);
    walker->PostEvent(MWAIEvent::kWorkOffQueue);
    EXPECT_TRUE(walker->receivedEvents.empty());
    ASSERT_EQ(walker->states.size(), 1u);
    EXPECT_EQ(walker->states[0].behaviourCode, AI::kBehaviourToWaypoint);
    // The walk starts again from the way's first waypoint.
    EXPECT_EQ(walker->patrolWalker.current, 0);
    EXPECT_EQ(walker->goToTarget.GetPoint(), VCGeoPoint2D(300, 120));
    // 0x44 is 0x40 together with 0x4, the same bit the walk flags were given above.
    EXPECT_EQ(walker->goToFlags, 0x44);

    auto* posted = NewNPC();
    posted->state = AI::kStateRoutine;
    posted->PostEvent(MWAIEvent::kWorkOffQueue);
    posted->PostEvent(MWAIEvent::kResumeRoutine);
    // This NPC has no patrol to walk. Working off its empty queue resumes the routine once, and
    // the explicit resume event does so a second time; neither reaches the kind's handling.
    EXPECT_EQ(posted->routineResumes, 2u);
    EXPECT_TRUE(posted->receivedEvents.empty());
    guide.ways.front()->clear();
}

// ---------------------------------------------------------------------------------------------
// The end of a handling.

TEST_F(BehaviourTest, MovementResultsBecomeEventsUntilTheDepthBounds)
{
    struct Case {
        uint8_t startDepth;
        size_t handlings;
        uint32_t resumes;
    } cases[] = {
        // Each handling fails its movement again: 100 handlings, then the routine resumes.
        {0, 100, 1},
        // Between 100 and 110 the routine resumes instead of a new event.
        {104, 1, 1},
        // Deeper, nothing more happens.
        {110, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startDepth);
        auto* npc = NewNPC();
        // Fails the movement in each handling, so the end of each one wants to raise a further
        // event inside it. Without the bounds this would recurse without end.
        npc->reaction = [npc](const MWAIEvent&) { npc->movementFailed = 1; };
        AI::gNestingDepth = c.startDepth;
        npc->PostEvent(MWAIEvent::kMovementFailed);
        EXPECT_EQ(npc->receivedEvents.size(), c.handlings);
        EXPECT_EQ(npc->routineResumes, c.resumes);
        // However deep the chain went, the depth returns to its starting value, and the failure
        // flag is used up even where the depth allows no follow-up.
        EXPECT_EQ(AI::gNestingDepth, c.startDepth);
        EXPECT_EQ(npc->movementFailed, 0);
    }
    // Movement done becomes event 4 the same way.
    AI::gNestingDepth = 0;
    auto* npc = NewNPC();
    npc->reaction = [npc](const MWAIEvent& event) {
        // Limited to code 20. If the nested event 4 set the flag too, it would raise another 4,
        // and so on up to the depth bound.
        if (event.code == 20) npc->movementDone = 1;
    };
    npc->PostEvent(20);
    EXPECT_EQ(Codes(npc->receivedEvents), std::vector<int32_t>({20, 4}));
}

TEST_F(BehaviourTest, TheStateChangeIsReportedOnceForTheOutermostHandling)
{
    auto* brannock = NewActor<MWBrannock>();
    // Silent has no FilterEvent, so events pass unasked and only AIStateChange writes to its
    // cells.
    auto* npc = ScriptedNPC("Silent");
    npc->state = 2;
    // The outer event changes the state and ends a movement; the nested event 4 changes it
    // again.
    npc->reaction = [npc](const MWAIEvent& event) {
        if (event.code == 20) {
            npc->state = 4;
            npc->movementDone = 1;
        } else if (event.code == 4) {
            npc->state = 12;
        }
    };
    npc->HandleEvent(Event(20, MWAIEvent::kSourceElement, brannock));
    EXPECT_EQ(Codes(npc->receivedEvents), std::vector<int32_t>({20, 4}));
    // The states go from 2 through 4 to 12, but one report covers both steps. It carries the new
    // state at 12, the old state 2 at 16 and the source at 20, which is the outer event's source.
    // The state 4 in between isn't reported.
    EXPECT_EQ(Cell(*npc, 24), 1);
    // State 12 is unknown to scripts.
    EXPECT_EQ(Cell(*npc, 12), 0);
    EXPECT_EQ(Cell(*npc, 16), 2);
    EXPECT_EQ(Cell(*npc, 20), static_cast<int32_t>(brannock->GetHandle()));

    // No change, no report.
    npc->reaction = nullptr;
    npc->PostEvent(20);
    EXPECT_EQ(Cell(*npc, 24), 1);
}

// ---------------------------------------------------------------------------------------------
// The deferred queue.

TEST_F(BehaviourTest, TheDeferredQueueHandsOutItsBudgetPerTick)
{
    auto* npc = NewNPC();
    // Puts events directly into the shared queue. Each needs its recipient set, as the queue
    // serves all NPCs and dispatch has to know whom to hand it to.
    const auto queue = [npc](int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            MWAIEvent event = MWAIEvent::Bare(MWAIEvent::kDeferredPerception);
            event.recipient = npc;
            AI::gDeferredEvents.AddTail(event);
        }
    };
    // Starts a tick of its own, so that events counted earlier can't reduce the first budget.
    NextTick();
    queue(10);
    // 10 queued: 10 x 0.2 + 3 = 5 this tick.
    AI::DispatchDeferredEvents();
    EXPECT_EQ(npc->receivedEvents.size(), 5u);
    // The same tick again: the budget of 5 remaining (4) is used up already.
    AI::DispatchDeferredEvents();
    // The budget is worked out anew from the queue's present length, 5 x 0.2 + 3 = 4, and compared
    // with the 5 events already counted in this tick, so nothing is left to hand out.
    EXPECT_EQ(npc->receivedEvents.size(), 5u);
    // A new tick: 5 x 0.2 + 3 = 4.
    NextTick();
    AI::DispatchDeferredEvents();
    EXPECT_EQ(npc->receivedEvents.size(), 9u);

    // Events counted earlier in a tick, from any source, make the budget smaller.
    AI::gDeferredEvents.RemoveAll();
    npc->receivedEvents.clear();
    NextTick();
    npc->PostEvent(3);
    npc->PostEvent(3);
    queue(10);
    AI::DispatchDeferredEvents();
    // Two posted events were counted in this tick without ever being in the queue. Of the budget
    // of 5, only 3 are left for the queue, and 7 of its 10 events wait.
    EXPECT_EQ(npc->receivedEvents.size(), 2u + 3u);
    EXPECT_EQ(AI::gDeferredEvents.GetCount(), 7u);
}

TEST_F(BehaviourTest, DeferredEventsThatAreNotCountedDoNotUseTheBudget)
{
    auto* locked = NewNPC();
    locked->locked = 1;
    auto* npc = NewNPC();
    NextTick();
    // The locked NPC's events stand at the front, so they must be taken out before any counted
    // one.
    for (NPC* recipient : {locked, locked, locked, locked, npc, npc, npc, npc, npc, npc}) {
        MWAIEvent event = MWAIEvent::Bare(3);
        event.recipient = recipient;
        AI::gDeferredEvents.AddTail(event);
    }
    // Budget 5 (10 x 0.2 + 3); the locked NPC's four are lost before they are counted.
    AI::DispatchDeferredEvents();
    // The handed list also has events that the filter then drops, while receivedEvents has only
    // those that got through. Here 4 lost and 5 counted leave 1 of the 10.
    EXPECT_EQ(locked->handed.size(), 4u);
    EXPECT_EQ(npc->receivedEvents.size(), 5u);
    EXPECT_EQ(AI::gDeferredEvents.GetCount(), 1u);
}

TEST_F(BehaviourTest, TheDeferredQueueIsEmptiedWhenAWorldIsMadeAndDestroyed)
{
    auto* npc = NewNPC();
    MWAIEvent event = MWAIEvent::Bare(3);
    event.recipient = npc;
    AI::gDeferredEvents.AddTail(event);
    // The depth is a global like the queue and would outlive the engine, so destroying the world
    // must reset both.
    AI::gNestingDepth = 7;
    engine.reset();
    EXPECT_TRUE(AI::gDeferredEvents.IsEmpty());
    EXPECT_EQ(AI::gNestingDepth, 0);

    // Queued while no engine exists, so only the making of the next one can empty the queue.
    AI::gDeferredEvents.AddTail(MWAIEvent::Bare(3));
    engine = std::make_unique<MWEngine>(nullptr, sound.get());
    EXPECT_TRUE(AI::gDeferredEvents.IsEmpty());
}

TEST_F(BehaviourTest, AnNPCThatIsGoneTakesItsDeferredEventsWithIt)
{
    auto* kept = NewNPC();
    // Made with plain new because the test deletes it itself before the fixture ends.
    auto* gone = new NPC;
    // The events of the NPC that goes stand on both sides of the kept one, so removal has to work
    // at the front and the back and leave the middle alone.
    for (NPC* recipient : {gone, kept, gone}) {
        MWAIEvent event = MWAIEvent::Bare(3);
        event.recipient = recipient;
        AI::gDeferredEvents.AddTail(event);
    }
    // Taken out of the engine's list before the delete, so that the list holds no pointer to a
    // destroyed NPC.
    std::erase(engine->npcList, gone);
    delete gone;
    // The delete alone must remove these events. They hold a plain pointer to their recipient,
    // which dispatch would otherwise follow after the NPC is gone.
    ASSERT_EQ(AI::gDeferredEvents.GetCount(), 1u);
    EXPECT_EQ(AI::gDeferredEvents.GetAt(0)->recipient, kept);
    NextTick();
    AI::DispatchDeferredEvents();
    EXPECT_EQ(kept->receivedEvents.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// The smallest operations.

TEST_F(BehaviourTest, AlertStateIsMirroredIntoTheVision)
{
    auto* npc = NewNPC();
    // The alert state is held twice, in the behaviour and in its vision. A direct write to one
    // field would let them drift apart.
    npc->SetAlertState(4, false);
    EXPECT_EQ(npc->alertState, 4);
    EXPECT_EQ(npc->vision.alertCopy, 4u);
}

TEST_F(BehaviourTest, TheKindsReadTheirPartOfTheLevelRecord)
{
    // The answer is the number of bytes read. A civilian's record is 2 + 2 + 1 + 1 = 6 bytes and
    // starts with its voice set; a villain's is 4 + 2 + 1 + 1 = 8 and starts with its profile id.
    // In both, the last two bytes are the attitude choice and the blood alcohol. Bit 7 of the
    // choice is ignored, so 0x83 reads as choice 3.
    struct Case {
        const char* name;
        bool villain;
        Bytes bytes;
        uint32_t answer;
        int32_t attitude;
        uint8_t alcohol;
    } cases[] = {
        {"civilian, choice 0", false, Bytes().U16(3).U16(0).Raw("\x00\x09", 2), 6, 0, 9},
        {"civilian, choice 2", false, Bytes().U16(3).U16(0).Raw("\x02\x00", 2), 6, 3, 0},
        {"civilian, choice 3 with bit 7", false, Bytes().U16(3).U16(0).Raw("\x83\x00", 2), 6, 4, 0},
        {"civilian, other choice", false, Bytes().U16(3).U16(0).Raw("\x05\x00", 2), 6, 2, 0},
        {"civilian, short", false, Bytes().U16(3).U16(0).Raw("\x01", 1), 0, 2, 0},
        {"villain, choice 3", true, Bytes().U32(12).U16(2).Raw("\x03\x01", 2), 8, 4, 1},
        {"villain, choice 1", true, Bytes().U32(12).U16(2).Raw("\x01\x00", 2), 8, 1, 0},
        // Other choices keep the attitude a villain is made with.
        {"villain, choice 0", true, Bytes().U32(12).U16(2).Raw("\x00\x00", 2), 8, 4, 0},
        // A villain cut short answers what it read and changes nothing.
        {"villain, short", true, Bytes().U32(12).U16(2), 6, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.bytes.WriteTo("kind.lvl");
        VCFile in;
        ASSERT_EQ(in.Open("kind.lvl", VCFile::ModeRead), 0);
        MWArtificialIntelligence* behaviour = nullptr;
        if (c.villain) {
            // The plain kinds are used here, not the recording ones, so that loading and SetState
            // are their own.
            auto* villain = NewActor<MWElementActorNPCVillain>();
            behaviour = villain;
            EXPECT_EQ(behaviour->LoadBehaviourFromLevel(in), c.answer);
            // A short villain record leaves the profile id at 0, although its 4 bytes were there:
            // the values are taken over only once the whole record has been read.
            EXPECT_EQ(villain->profileId, c.answer == 8 ? 12u : 0u);
        } else {
            auto* civilian = NewActor<MWElementActorNPCCivilian>();
            behaviour = civilian;
            EXPECT_EQ(behaviour->LoadBehaviourFromLevel(in), c.answer);
            // A short civilian record answers 0, not the bytes it got, and the voice set is left
            // unchecked.
            if (c.answer != 0) {
                EXPECT_EQ(behaviour->GetVoiceSet(), 3);
            }
        }
        EXPECT_EQ(behaviour->attitude, c.attitude);
        EXPECT_EQ(behaviour->bloodAlcohol, c.alcohol);
        // Called through the base pointer on both kinds: the state and the behaviour code are set
        // together.
        behaviour->SetState(3, 77);
        EXPECT_EQ(behaviour->state, 3);
        EXPECT_EQ(behaviour->behaviourCode, 77);
    }
}

} // namespace
