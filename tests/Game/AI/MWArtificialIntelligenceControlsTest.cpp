// The behaviour's speech and the shared memory of what was said, the timed distraction and its
// renewals, the lock, the reaction timer, and the housekeeping of watchers, on NPCs of a
// recording kind in a world built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "AI/MWAIEvent.h"
#include "AI/MWArtificialIntelligence.h"
#include "AI/MWSpeechStimulus.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Sound/MWSound.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Sound/SoundStage.h"

using namespace actortest;

namespace {

using AI = MWArtificialIntelligence;

// An NPC kind with a voice set of its choice that records the tension it was given.
template <class Base>
class Speaker : public RecordingNPC<Base> {
public:
    uint16_t GetVoiceSet() override { return voice; }
    // This override does not call the kind's own version, so a test sees the amount that was asked
    // for and nothing further follows from it.
    void RaiseTension(uint8_t amount) override { tensions.push_back(amount); }
    // NewNPC overwrites this with 3 unless a test asks otherwise. One test passes 0 to get a
    // speaker whose phrases make no sound.
    uint16_t voice = 0;
    std::vector<uint8_t> tensions;
};
using Villain = Speaker<MWElementActorNPCVillain>;
using Civilian = Speaker<MWElementActorNPCCivilian>;

// Each test starts at tick 100, so the expected deadlines and expiries read as 100 plus a
// duration: a distraction of 30 ticks ends at 130, a stimulus of 50 ticks at 150.
class ControlsTest : public ActorFixture {
protected:
    // These are the speaker kinds under which the sound stage files expressions. A villain's
    // phrase is looked up under the first, a civilian's under the second.
    static constexpr uint8_t kVillainSpeaker = 1;
    static constexpr uint8_t kOtherSpeaker = 2;
    void SetUp() override
    {
        ActorFixture::SetUp();
        engine->tickCounter = 100;
    }
    void TearDown() override
    {
        // The stage has to let go of the sound object before the base fixture takes it down. This
        // also runs after tests that never started the stage, so Stop must cope with that.
        stage.Stop();
        ActorFixture::TearDown();
    }
    // NPCs made without an argument share voice 3 and so count as the same voice. Pass another
    // number to get a listener that differs in voice alone.
    template <class T = Villain>
    T* NewNPC(uint16_t voice = 3)
    {
        T* npc = NewActor<T>();
        npc->voice = voice;
        // Each NPC needs its own index, because a speech record names its speaker by it. The
        // fixture is built anew for each test, so numbering starts again at 1.
        npc->npcIndex = m_nextIndex++;
        return npc;
    }
    // Nothing is updated between the old tick and the new one. An expiry therefore shows only when
    // a method that is called afterwards compares the tick itself.
    void TickTo(uint32_t tick) { engine->tickCounter = tick; }
    // Reduces events to their codes in order of arrival, so that one comparison checks number,
    // order and kind together.
    static std::vector<int32_t> Codes(const std::vector<MWAIEvent>& events)
    {
        std::vector<int32_t> codes;
        for (const MWAIEvent& event : events) codes.push_back(event.code);
        return codes;
    }
    // Counts what is stored, not what is still valid: an expired record is included until a search
    // drops it.
    static uint32_t Records() { return MWSpeechStimulus::gRecords.GetCount(); }

    // Outlives the sound object the base fixture makes; tests that listen start it.
    SoundStage stage;

private:
    uint8_t m_nextIndex = 1;
};

// ---------------------------------------------------------------------------------------------
// What was said, and who heard it.

TEST_F(ControlsTest, APhraseIsKeptFromTheSpeakersKindFor200Ticks)
{
    // The listeners differ from the speaker in one respect each: the second villain in none, the
    // third in voice, the civilian in kind though it has voice 3 as well. A phrase is kept only
    // from the one that matches in both.
    Villain* speaker = NewNPC();
    Villain* sameVoice = NewNPC();
    Villain* otherVoice = NewNPC(4);
    auto* civilian = NewNPC<Civilian>();
    speaker->Say(12, 0);
    struct Case {
        uint32_t tick;
        // Spoken at tick 100, the record runs to 300. That tick still counts as heard, and 301 is
        // the first that does not.
        bool sameVoiceHeard;
    } cases[] = {{100, true}, {300, true}, {301, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        TickTo(c.tick);
        EXPECT_FALSE(civilian->WasPhraseHeard(12));
        EXPECT_FALSE(otherVoice->WasPhraseHeard(12));
        // A record matches by phrase too, so having heard 12 says nothing about 11.
        EXPECT_FALSE(sameVoice->WasPhraseHeard(11));
        EXPECT_EQ(sameVoice->WasPhraseHeard(12), c.sameVoiceHeard);
    }
    // The expired record went with the first search that found it.
    EXPECT_EQ(Records(), 0u);

    // So the second villain does not repeat it at once, and the civilian does.
    speaker->OnSpeechEnded(12);
    // The speech had to be ended first, since without flag 2 a speaker still talking would refuse.
    // No record is left at tick 301, so the phrase is spoken and leaves a fresh one, which
    // silences the second villain in the same tick.
    speaker->Say(12, 0);
    EXPECT_EQ(speaker->currentPhrase, 12);
    sameVoice->Say(12, 0);
    civilian->Say(12, 0);
    EXPECT_EQ(sameVoice->currentPhrase, AI::kNoPhrase);
    EXPECT_EQ(civilian->currentPhrase, 12);
}

TEST_F(ControlsTest, ASpeakerKeepsItsOwnRemarksFor1000Ticks)
{
    Villain* speaker = NewNPC();
    Villain* sameVoice = NewNPC();
    // This phrase leaves two records, one for the speaker's kind lasting 200 ticks and one for the
    // speaker itself lasting 1000.
    speaker->Say(40, 0);
    EXPECT_EQ(Records(), 2u);
    // The record for the kind ended at 100 + 200 = 300, so the two villains now get different
    // answers to the same question.
    TickTo(301);
    EXPECT_FALSE(sameVoice->WasPhraseHeard(40));
    EXPECT_TRUE(speaker->WasPhraseHeard(40));
    // 100 + 1000 = 1100 is the last tick on which the speaker still remembers its remark.
    TickTo(1100);
    EXPECT_TRUE(speaker->WasPhraseHeard(40));
    TickTo(1101);
    EXPECT_FALSE(speaker->WasPhraseHeard(40));
    // Both searches that found an expired record have removed it, so nothing is left of either.
    EXPECT_EQ(Records(), 0u);
}

TEST_F(ControlsTest, WhoHearsWhichPhrase)
{
    // The rows sit at the edges of the phrase ranges: 3 leaves no record but 4 does, 5 and 6 reach
    // both kinds whatever the voice, 39 and 41 leave a second record, and 57 is remembered while
    // 58 is not.
    struct Case {
        int32_t phrase;
        uint32_t records;
        bool civilianOfOtherVoiceHears;
        bool villainOfOtherVoiceHears;
    } cases[] = {
        {3, 0, false, false},  {4, 1, false, false},  {5, 1, true, true},    {6, 1, true, true},
        {39, 2, false, false}, {41, 2, false, false}, {57, 1, false, false}, {58, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phrase);
        // The list is shared by all NPCs, so records of earlier rows would spoil the count and
        // could hold back the new speaker.
        MWSpeechStimulus::gRecords.RemoveAll();
        Villain* speaker = NewNPC();
        // Both listeners have voice 9 against the speaker's 3, so if they hear a phrase it is not
        // because of a matching voice.
        auto* civilian = NewNPC<Civilian>(9);
        Villain* villain = NewNPC(9);
        speaker->Say(c.phrase, 0);
        // The phrase is spoken in each row, also in those where it leaves no record.
        EXPECT_EQ(speaker->currentPhrase, c.phrase);
        EXPECT_EQ(Records(), c.records);
        EXPECT_EQ(civilian->WasPhraseHeard(c.phrase), c.civilianOfOtherVoiceHears);
        EXPECT_EQ(villain->WasPhraseHeard(c.phrase), c.villainOfOtherVoiceHears);
    }
}

TEST_F(ControlsTest, AStimulusForTheOwnKindReachesEveryoneOfThatKind)
{
    Villain* villain = NewNPC();
    auto* civilian = NewNPC<Civilian>();
    // The stimulus is written straight to the list, without a phrase being said. It lasts 50 ticks
    // from tick 100, hence the expiry of 150 below.
    villain->EmitSpeechStimulus(20, 50, 0x1000);
    civilian->EmitSpeechStimulus(21, 50, 0x1000);
    // The records are fetched by position next, so a wrong count has to end the test here.
    ASSERT_EQ(Records(), 2u);
    const MWSpeechStimulus& first = *MWSpeechStimulus::gRecords.GetAt(0);
    EXPECT_EQ(first.phrase, 20);
    // The flag 0x1000 is stored together with a bit for the emitter's kind: 4 for a villain gives
    // 0x1004, 2 for a civilian gives 0x1002. That bit opens the record to the whole kind.
    EXPECT_EQ(first.hearingFlags, 0x1004);
    EXPECT_EQ(first.voiceSet, 3);
    EXPECT_EQ(first.speakerIndex, villain->npcIndex);
    EXPECT_EQ(first.villain, 1);
    EXPECT_EQ(first.expiry, 150u);
    EXPECT_EQ(MWSpeechStimulus::gRecords.GetAt(1)->hearingFlags, 0x1002);
    EXPECT_EQ(MWSpeechStimulus::gRecords.GetAt(1)->villain, 0);

    // Voice 8 differs from the emitters' 3, so what these two hear is decided by kind alone.
    Villain* otherVillain = NewNPC(8);
    auto* otherCivilian = NewNPC<Civilian>(8);
    EXPECT_TRUE(otherVillain->WasPhraseHeard(20));
    EXPECT_FALSE(otherCivilian->WasPhraseHeard(20));
    EXPECT_TRUE(otherCivilian->WasPhraseHeard(21));
    EXPECT_FALSE(otherVillain->WasPhraseHeard(21));
}

TEST_F(ControlsTest, SaysFlagsLetThePhraseThroughAHeardPhraseASectorOrASpeech)
{
    MWSector building;
    // The three conditions that make Say refuse a phrase when no flag is given.
    enum Setting {
        kHeard,
        kInSector,
        kSpeaking
    };
    // Each condition comes twice, first with no flags, then with the one flag that overrides it: 4
    // for a heard phrase, 1 for a sector, 2 for a running speech.
    struct Case {
        const char* name;
        Setting setting;
        uint16_t flags;
        bool speaks;
    } cases[] = {
        {"heard", kHeard, 0, false},          {"heard, flag 4", kHeard, 4, true},
        {"in a sector", kInSector, 0, false}, {"in a sector, flag 1", kInSector, 1, true},
        {"speaking", kSpeaking, 0, false},    {"speaking, flag 2", kSpeaking, 2, true},
    };
    stage.Start(*sound);
    // Both phrases must exist in the villain's table for voice 3, as the test reads from the
    // playing voices which of them is heard.
    stage.AddExpressions(kVillainSpeaker, 3, {12, 30});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWSpeechStimulus::gRecords.RemoveAll();
        // Voices left from the previous row are ended, so each row starts in silence.
        stage.Silence();
        Villain* npc = NewNPC();
        // Another villain with the default voice says the phrase first, and its record is what
        // holds this NPC back.
        if (c.setting == kHeard) NewNPC()->Say(12, 0);
        if (c.setting == kInSector) npc->enteredSector = &building;
        if (c.setting == kSpeaking) npc->Say(30, 0);
        npc->Say(12, c.flags);
        // A refused phrase changes nothing: an NPC that was talking stays at 30, and a silent one
        // stays at 59, the number for no phrase.
        EXPECT_EQ(npc->currentPhrase, c.speaks ? 12 : (c.setting == kSpeaking ? 30 : 59));
        // Only an interrupted speech is stopped: the speaker's one voice is the phrase it says.
        const std::vector<SoundStage::Voice> voices = stage.ExpressionsOf(npc);
        if (c.speaks || c.setting == kSpeaking) {
            ASSERT_EQ(voices.size(), 1u);
            EXPECT_EQ(voices[0].Expression(), c.speaks ? 12 : 30);
        } else {
            EXPECT_TRUE(voices.empty());
        }
        // The sector is local to this test, so the NPC must not keep a pointer to it.
        npc->enteredSector = nullptr;
    }
}

TEST_F(ControlsTest, APhraseIsPlayedInTheSpeakersVoiceAtItsPlace)
{
    stage.Start(*sound);
    // Phrase 30 is entered in a different table for each kind, so a voice taken from the wrong
    // kind or the wrong voice set would show.
    stage.AddExpressions(kVillainSpeaker, 7, {30});
    stage.AddExpressions(kOtherSpeaker, 2, {30});
    // Heard from the left, so that each speaker's place shows in the volumes.
    sound->SetListener(VCGeoPoint2D(-500, 60), 1.0f);
    Villain* villain = NewNPC(7);
    auto* civilian = NewNPC<Civilian>(2);
    // The civilian is moved away from the villain's place, since equal places would give equal
    // volumes and prove nothing.
    civilian->sprite->SetPosition(VCGeoPoint2D(40, 60));
    civilian->sprite->Update();
    villain->Say(30, 0);
    civilian->Say(30, 0);
    struct Heard {
        MWElementActor* speaker;
        uint8_t kind, table;
    };
    for (const Heard& h : {Heard{villain, kVillainSpeaker, 7}, Heard{civilian, kOtherSpeaker, 2}}) {
        const std::vector<SoundStage::Voice> voices = stage.ExpressionsOf(h.speaker);
        ASSERT_EQ(voices.size(), 1u);
        EXPECT_EQ(voices[0].SpeakerKind(), h.kind);
        EXPECT_EQ(voices[0].Table(), h.table);
        EXPECT_EQ(voices[0].Expression(), 30);
        // The expected volumes are worked out from the speaker's own position and compared exactly
        // with those of the voice being played.
        const auto volumes =
            stage.VolumesFrom(h.speaker->sprite->GetPosition(), MWSoundRequest::kExpression);
        EXPECT_GT(volumes.second, volumes.first) << "heard on the right";
        EXPECT_EQ(voices[0].left, volumes.first);
        EXPECT_EQ(voices[0].right, volumes.second);
    }
    // Guards the loop above: if both speakers were heard from one fixed spot, the volumes could
    // still lie on the right.
    EXPECT_NE(stage.ExpressionsOf(villain)[0].left, stage.ExpressionsOf(civilian)[0].left);

    // Without a voice set nothing plays, but the phrase is current and remembered.
    Villain* mute = NewNPC(0);
    mute->Say(30, 0);
    // The two voices are those of the villain and the civilian from before; the mute speaker adds
    // none.
    EXPECT_EQ(stage.Voices().size(), 2u);
    EXPECT_EQ(mute->currentPhrase, 30);
    // One record each from the villain, the civilian and the mute speaker. The earlier two did not
    // hold it back, because one has voice 7 instead of 0 and the other is of another kind.
    EXPECT_EQ(Records(), 3u);
    mute->OnSpeechEnded(30);
    EXPECT_EQ(mute->currentPhrase, AI::kNoPhrase);
    // A speaker's ended voice tells it.
    stage.Silence();
    EXPECT_EQ(villain->currentPhrase, AI::kNoPhrase);
}

TEST_F(ControlsTest, TheSpeechListEndsWithItsWorld)
{
    NewNPC()->Say(12, 0);
    EXPECT_EQ(Records(), 1u);
    // The list is static and would outlive the engine, so the engine has to empty it when it is
    // destroyed.
    engine.reset();
    EXPECT_EQ(Records(), 0u);
    // A record added while no engine exists stands for a leftover; building the next engine must
    // clear it as well.
    MWSpeechStimulus::gRecords.AddTail(MWSpeechStimulus());
    engine = std::make_unique<MWEngine>(nullptr, sound.get());
    EXPECT_EQ(Records(), 0u);
}

// ---------------------------------------------------------------------------------------------
// The timed distraction.

TEST_F(ControlsTest, ADistractionWithAnActionStepsAsideAndWakesTheSenses)
{
    Villain* npc = NewNPC();
    npc->vision.lookState = 6;
    // Started at tick 100 for 30 ticks, which gives the deadline of 130.
    npc->StartTimedDistraction(30, true);
    EXPECT_EQ(npc->currentPhrase, 4);
    EXPECT_EQ(npc->attitude, 4);
    EXPECT_EQ(npc->distractionTimerOn, 1);
    EXPECT_EQ(npc->distractionDeadline, 130u);
    // Bit 1 goes with the saved look state: 6 is put aside and 1 takes its place. A later renewal
    // that fails uses the saved value to restore the look.
    EXPECT_EQ(npc->distractionFlags & 1, 1);
    EXPECT_EQ(npc->savedLookState, 6);
    EXPECT_EQ(npc->vision.lookState, 1);
    EXPECT_EQ(npc->vision.wakeUpRamp, 100);
    // The tension is raised once, by 70; the villain without an action below gets no raise.
    EXPECT_EQ(npc->tensions, std::vector<uint8_t>{70});
    // The sequence and its step are reached by index, so their number has to be certain first.
    ASSERT_EQ(Manager().sequences.size(), 1u);
    const auto& steps = Manager().sequences[0]->elements;
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0]->command, 1);
    EXPECT_EQ(steps[0]->actionCode, 157);
    EXPECT_EQ(steps[0]->actor, npc);

    // Without an action the NPC only looks behind it.
    Villain* plain = NewNPC();
    plain->StartTimedDistraction(30, false);
    EXPECT_EQ(plain->distractionTimerOn, 1);
    EXPECT_EQ(plain->distractionFlags, 0);
    EXPECT_EQ(plain->vision.wakeUpRamp, 1000);
    EXPECT_TRUE(plain->tensions.empty());
    // The one sequence is still that of the first villain, so no step was launched for the second.
    EXPECT_EQ(Manager().sequences.size(), 1u);
}

TEST_F(ControlsTest, ASecondDistractionInOneTickCostsComposure)
{
    // A diverted NPC may start again if it has composure left and its timer is not running. The
    // composed row pays one point, from 2 to 1; at 0 the start is refused and nothing is
    // subtracted.
    struct Case {
        const char* name;
        bool timerRuns;
        uint8_t composure;
        bool starts;
    } cases[] = {
        {"composed", false, 2, true},
        {"no composure left", false, 0, false},
        {"already distracted", true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Villain* npc = NewNPC();
        npc->attentionDiverted = 1;
        npc->composure = c.composure;
        npc->distractionTimerOn = c.timerRuns ? 1 : 0;
        // The old deadline of 105 tells a refused start, which leaves it alone, from a new one,
        // which sets 130.
        npc->distractionDeadline = 105;
        npc->StartTimedDistraction(30, false);
        EXPECT_EQ(npc->composure, c.starts ? c.composure - 1 : c.composure);
        EXPECT_EQ(npc->distractionDeadline, c.starts ? 130u : 105u);
        EXPECT_EQ(npc->currentPhrase, c.starts ? 4 : AI::kNoPhrase);
    }
}

TEST_F(ControlsTest, ARenewalGoesOnWhileTheNPCIsDivertedAndComposed)
{
    // A renewal needs both a diverted NPC and composure of at least 1. The look state goes back
    // from 6 to the saved 3 in the calm row alone; at a step's end it stays at 6 even when the NPC
    // is calm.
    struct Case {
        const char* name;
        bool atStepEnd;
        uint8_t diverted;
        uint8_t composure;
        bool renewed;
        uint8_t lookState;
    } cases[] = {
        {"diverted", false, 1, 1, true, 6},
        // Still diverted, the look state is held.
        {"diverted, no composure", false, 1, 0, false, 6},
        {"calm", false, 0, 1, false, 3},
        {"calm at a step's end", true, 0, 1, false, 6},
        {"diverted at a step's end", true, 1, 1, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Villain* npc = NewNPC();
        // Below the attitude a renewal sets, so that it shows.
        npc->attitude = 0;
        npc->distractionFlags = 1;
        npc->savedLookState = 3;
        npc->vision.lookState = 6;
        npc->attentionDiverted = c.diverted;
        npc->composure = c.composure;
        if (c.atStepEnd)
            npc->RenewDistractionAtStepEnd();
        else
            npc->RenewTimedDistraction();
        EXPECT_EQ(npc->distractionTimerOn, c.renewed ? 1 : 0);
        // A renewal runs 20 ticks, so 100 becomes 120. Without one the deadline keeps the 0 of a
        // new NPC.
        EXPECT_EQ(npc->distractionDeadline, c.renewed ? 120u : 0u);
        EXPECT_EQ(npc->composure, c.renewed ? c.composure - 1 : c.composure);
        EXPECT_EQ(npc->attitude, c.renewed ? 4 : 0);
        // The flag is dropped whenever the renewal fails, also in the rows where the look state is
        // not put back.
        EXPECT_EQ(npc->distractionFlags, c.renewed ? 1 : 0);
        EXPECT_EQ(npc->vision.lookState, c.lookState);
    }
}

// ---------------------------------------------------------------------------------------------
// The lock and the reaction timer.

TEST_F(ControlsTest, AnEventWhileLockedWithoutKeepingIsLostAndTheRoutineResumes)
{
    Villain* npc = NewNPC();
    npc->state = AI::kStateRoutine;
    npc->commandsRunning = 1;
    npc->awareness[2] = 5;
    // With false, events that arrive during the lock are not kept. Locking also stops the running
    // commands.
    npc->LockAI(false);
    EXPECT_EQ(npc->locked, 1);
    EXPECT_EQ(npc->commandsRunning, 0);
    // The posted event reaches neither the receiver nor the queue, so unlocking later has nothing
    // to deliver.
    npc->PostEvent(MWAIEvent::kWatchedActorChanged);
    EXPECT_TRUE(npc->receivedEvents.empty());
    EXPECT_TRUE(npc->eventQueue.IsEmpty());
    npc->UnlockAI();
    EXPECT_EQ(npc->locked, 0);
    // Awareness built up before the lock is wiped on unlocking, here from 5 to 0.
    EXPECT_EQ(npc->awareness[2], 0);
    // In the routine the base resumes it itself.
    EXPECT_EQ(Codes(npc->handed),
              std::vector<int32_t>({MWAIEvent::kWatchedActorChanged, MWAIEvent::kResumeRoutine}));
    EXPECT_TRUE(npc->receivedEvents.empty());
    // The resume was dealt with by the base and did not go on to the receiver, which is why that
    // list is still empty while the routine was resumed once.
    EXPECT_EQ(npc->routineResumes, 1u);
}

TEST_F(ControlsTest, UnlockingResumesOnlyAnActiveUnstunnedNPCWithoutAQueued33)
{
    enum Setting {
        kNone,
        kIdle,
        kQueued33,
        kStunned
    };
    // Unlocking hands over a resume event unless one of three things stands against it: state 0, a
    // stun, or an event 33 already waiting in the queue.
    struct Case {
        const char* name;
        Setting setting;
        bool resumes;
    } cases[] = {
        {"active", kNone, true},
        {"state 0", kIdle, false},
        {"33 queued", kQueued33, false},
        {"stunned", kStunned, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Villain* npc = NewNPC();
        npc->state = c.setting == kIdle ? 0 : 4;
        npc->LockAI(true);
        // The event is put straight into the queue, past PostEvent, so the outcome depends on what
        // unlocking finds there.
        if (c.setting == kQueued33) npc->eventQueue.AddTail(MWAIEvent::Bare(33));
        if (c.setting == kStunned) npc->stunned = 1;
        npc->UnlockAI();
        EXPECT_EQ(npc->handed.size(), c.resumes ? 1u : 0u);
        // Queued events stay queued.
        EXPECT_EQ(npc->eventQueue.GetCount(), c.setting == kQueued33 ? 1u : 0u);
    }
}

TEST_F(ControlsTest, LockingCancelsTheNPCsStepsUnlessItIsLockingItself)
{
    // 99 stands for an ordinary step and 166 for the step by which the NPC locks itself.
    // Cancelling that one would make the lock abort the very step that is carrying it out.
    for (int32_t command : {99, 166}) {
        SCOPED_TRACE(command);
        Villain* npc = NewNPC();
        S* step = RunningStep(*npc, 9, 0);
        step->command = command;
        npc->LockAI(true);
        EXPECT_EQ(npc->keepEventsWhileLocked, 1);
        EXPECT_EQ(step->state == S::kCancelled, command != 166);
    }
}

TEST_F(ControlsTest, TheReactionTimerRunsAtLeastOneTick)
{
    for (uint16_t ticks : {0, 1, 60}) {
        SCOPED_TRACE(ticks);
        Villain* npc = NewNPC();
        npc->StartReactionTimer(ticks);
        EXPECT_EQ(npc->reactionTimerOn, 1);
        // A length of 0 is lifted to 1, so 0 and 1 both give 101, and 60 gives 160. The deadline
        // thus always lies after the current tick.
        EXPECT_EQ(npc->reactionDeadline, 100u + (ticks == 0 ? 1 : ticks));
    }
}

TEST_F(ControlsTest, StoppingTheReactionEndsTheStreamAndItsWait)
{
    Villain* npc = NewNPC();
    // Three different NPCs, so that the checks can tell that just the middle entry is cleared and
    // its neighbours keep their pointers.
    MWElement* elements[3] = {NewNPC(), NewNPC(), NewNPC()};
    std::copy(elements, elements + 3, npc->threeElements);
    npc->commandsRunning = 1;
    npc->waypointWaitTimerOn = 1;
    npc->reactionTimerOn = 1;
    npc->StopReaction();
    EXPECT_EQ(npc->commandsRunning, 0);
    EXPECT_EQ(npc->waypointWaitTimerOn, 0);
    // Stopping the reaction leaves the reaction timer itself running.
    EXPECT_EQ(npc->reactionTimerOn, 1);
    EXPECT_EQ(npc->threeElements[0], elements[0]);
    EXPECT_EQ(npc->threeElements[1], nullptr);
    EXPECT_EQ(npc->threeElements[2], elements[2]);
}

// ---------------------------------------------------------------------------------------------
// Watchers and forgetting.

TEST_F(ControlsTest, AForgottenActorLeavesBothAttentionListsAndTheCone)
{
    Villain* npc = NewNPC();
    Villain* actor = NewNPC();
    Villain* other = NewNPC();
    // The actor is entered twice around another one. Forgetting removes its first entry from each
    // list, so actor, other, actor becomes other, actor.
    for (CursorList<MWElement*>* list : {&npc->attentionList, &npc->attentionList2}) {
        list->AddTail(actor);
        list->AddTail(other);
        list->AddTail(actor);
    }
    npc->vision.trackedActor = actor;
    npc->ForgetActor(actor);
    for (CursorList<MWElement*>* list : {&npc->attentionList, &npc->attentionList2}) {
        ASSERT_EQ(list->GetCount(), 2u);
        EXPECT_EQ(*list->GetAt(0), other);
        EXPECT_EQ(*list->GetAt(1), actor);
    }
    EXPECT_EQ(npc->vision.trackedActor, nullptr);
}

TEST_F(ControlsTest, AWatchedActorThatChangedInSightWakesTheWatcher)
{
    MWSector building(MWSector::kKindBuilding);
    // The event needs all of these together: the actor is the watched one, the behaviour is 9, 11
    // or 84, the actor is in sight, and it was not among the watchers. The other rows each break
    // one condition.
    struct Case {
        const char* name;
        bool listed;
        bool watched;
        int32_t behaviour;
        bool visible;
        bool event;
    } cases[] = {
        {"watched in sight", false, true, 9, true, true},
        {"behaviour 11", false, true, 11, true, true},
        {"behaviour 84", false, true, 84, true, true},
        {"other behaviour", false, true, 10, true, false},
        {"out of sight", false, true, 9, false, false},
        {"not the watched actor", false, false, 9, true, false},
        {"a watcher", true, true, 9, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Villain* npc = NewNPC();
        Villain* actor = NewNPC();
        actor->health = 100;
        npc->sprite->motionArea = &building;
        // Sharing a motion area is what puts the actor in sight here; without one it is out of
        // sight.
        actor->sprite->motionArea = c.visible ? &building : nullptr;
        npc->behaviourCode = c.behaviour;
        if (c.watched) npc->watchedActor = actor;
        if (c.listed) npc->watchers.AddTail(actor);
        npc->checkedActors.AddTail(actor);
        npc->UnwatchActor(actor);
        EXPECT_EQ(Codes(npc->receivedEvents),
                  c.event ? std::vector<int32_t>{20} : std::vector<int32_t>{});
        // Both lists lose the actor in every row, whether or not an event was sent.
        EXPECT_TRUE(npc->watchers.IsEmpty());
        EXPECT_TRUE(npc->checkedActors.IsEmpty());
        // The sector ends with this test, so neither sprite may keep pointing to it.
        npc->sprite->motionArea = nullptr;
        actor->sprite->motionArea = nullptr;
    }
}

TEST_F(ControlsTest, AChangedNPCIsUnwatchedByEveryOtherNPC)
{
    Villain* changed = NewNPC();
    auto* civilian = NewNPC<Civilian>();
    Villain* villain = NewNPC();
    for (MWElementActorNPC* npc :
         {static_cast<MWElementActorNPC*>(changed), static_cast<MWElementActorNPC*>(civilian),
          static_cast<MWElementActorNPC*>(villain)}) {
        // Entered twice in each list, so that the checks show how many entries one notification
        // takes away.
        npc->watchers.AddTail(changed);
        npc->watchers.AddTail(changed);
    }
    // The NPCs joined the engine's list as they were made.
    ASSERT_EQ(engine->npcList.size(), 3u);
    // Goes through the engine's list of NPCs and skips the changed one: the others drop from two
    // entries to one, and its own list keeps both.
    changed->NotifyWatchersOfChange();
    // One entry each; its own list is not its business.
    EXPECT_EQ(civilian->watchers.GetCount(), 1u);
    EXPECT_EQ(villain->watchers.GetCount(), 1u);
    EXPECT_EQ(changed->watchers.GetCount(), 2u);
}

} // namespace
