// The hostile reactions on villains of the tactical test level: the stimulus class an event
// brings, stimuli by type and state, the first sighting of a disguise, an identified enemy by
// distance, the alarm's last enemy, bodies, the usable-target test, the hostile pause under
// fixed seeds, the chase after a captor and the other half's stand-ins that reach other NPCs.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AI/MWArtificialMalignity.h"
#include "AI/MWOrder.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSpeechStimulus.h"
#include "Elements/MWCharacterProfile.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOpal.h"
#include "support/AI/TacticalLevelSupport.h"
#include "support/Posse/PowderTrailSupport.h"

using namespace tacticaltest;

namespace {

using Hostile = MWArtificialMalignity;

// The NPC under test in most cases: the real villain with ResumeRoutine replaced by a counter, so
// a reaction that falls back to the routine is counted and does not run on into further behaviour.
class Gunman : public MWElementActorNPCVillain {
public:
    void ResumeRoutine() override { ++resumes; }
    int resumes = 0;
};

// Holds the scene builders the tests share. Guard, Member and Gun place things in the yard,
// Stimulus and Place build what an NPC is told, and HasStep and Now read back what a reaction left
// behind. Tests then call one reaction method directly and compare the NPC's fields, so no
// simulation tick has to run in between.
class MalignityReactionsTest : public TacticalFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the next line already writes through the
        // engine pointer.
        TacticalFixture::SetUp();
        // A start tick other than 0 lets a deadline be told from a plain duration: a pause of 10
        // must read 510, and a field nobody wrote cannot pass for it.
        engine->tickCounter = 500;
        // The vote accumulator and the speech records are globals and outlive a test. Both are
        // emptied here so that votes or phrases left by an earlier test cannot tilt a roll or a
        // phrase in this one.
        AI::gVote = AI::VoteAccumulator();
        MWSpeechStimulus::gRecords.RemoveAll();
        // Fixes the draws for tests that do not seed by themselves. Tests that compare particular
        // draws seed again right before the call they measure.
        ShellSeedRandom(7);
    }
    // State 2 with behaviour 128 is the resting pair. Many tests read it afterwards as proof that
    // nothing happened, so changing it here changes what those expectations mean. Guards made
    // without arguments all stand on the same point (100, 100), from which the distances in the
    // tests are counted.
    Gunman* Guard(float x = 100, float y = 100)
    {
        auto* npc = Stand<Gunman>(x, y);
        npc->stepManager = &engine->sequenceManager;
        npc->state = 2;
        npc->behaviourCode = 128;
        return npc;
    }
    // A posse member standing at the point.
    actortest::ProbeActor* Member(float x, float y, int32_t action = 0)
    {
        // Kind 0x10F is the default; tests that need Opal or the animal overwrite it after the
        // call. The action code matters to the reactions: 84 is used for the disguise and 5 for a
        // member doing something.
        auto* member = Stand<actortest::ProbeActor>(x, y);
        member->kind = 0x10F;
        member->actionCode = action;
        return member;
    }
    MWLocation Place(float x, float y)
    {
        MWLocation place;
        place.x = x;
        place.y = y;
        place.area = yard;
        return place;
    }
    MWAIEvent Stimulus(int32_t type, uint16_t index = MWAIEvent::kNoIndex)
    {
        // The place lies 60 units to the right of a default guard, so a pointOfInterest.x of 160
        // shows that the NPC took it from the event. An index, where given, is a position in
        // engine->npcList, so the test must fill that list to match.
        MWAIEvent event = MWAIEvent::Bare(MWAIEvent::kStimulus);
        event.sourceKind = MWAIEvent::kSourceStimulus;
        event.stimulusType = type;
        event.index = index;
        event.location = Place(160, 100);
        return event;
    }
    // Gives the NPC's sprite the animation of operating a gun.
    static void CanOperate(Gunman* npc, bool can = true)
    {
        // Every animation is first marked as missing, and then number 68 alone gets a row. Without
        // the clearing, a call with can set to false could leave an older row in place and the NPC
        // would still count as able.
        npc->sprite->firstRows.assign(MWSprite::kAnimationCount, MWSprite::kNoRow);
        if (can) npc->sprite->firstRows[68] = 0;
    }
    MWElementObject* Gun(float x, float y)
    {
        // The object is entered in the engine's element list, but it belongs to no NPC yet. A test
        // has to set operatedObject itself before the usable-target test can find it.
        auto* gun = new MWElementObject;
        gun->subtype = 12;
        gun->sprite->SetPosition(VCGeoPoint2D(x, y));
        gun->sprite->Update();
        engine->elementList.push_back(gun);
        return gun;
    }
    // Whether a step of the command against the target went to the manager.
    bool HasStep(int32_t command, MWElement* target)
    {
        // Nothing in these tests empties the manager between the cases of a loop, so a command
        // alone could match a step from an earlier case. Comparing the target pointer as well ties
        // the step to the member or gun made for the current case.
        for (const auto& sequence : Manager().sequences)
            for (const auto& step : sequence->elements)
                if (step->command == command && step->target == target) return true;
        return false;
    }
    uint32_t Now() const { return engine->tickCounter; }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The stimulus class.

TEST_F(MalignityReactionsTest, TheHandlerRanksAStimulusAndReactsToIt)
{
    // The one test of stimuli that enters through HandleEvent. It shows that classifying and
    // reacting are joined there: type 0 gets class 7, and the same 7 becomes the running priority
    // once the reaction is accepted. The other stimulus tests call the two steps, or just the
    // second, by hand.
    auto* npc = Guard();
    npc->HandleEvent(Stimulus(0));
    EXPECT_EQ(npc->stimulusClass, 7);
    EXPECT_EQ(npc->currentPriority, 7);
    EXPECT_EQ(npc->state, 3);
    EXPECT_EQ(npc->behaviourCode, 19);
}

// ---------------------------------------------------------------------------------------------
// Stimuli.

TEST_F(MalignityReactionsTest, StimuliByTypeAndState)
{
    // One row gives the stimulus type, the NPC's state and trait, and then everything expected
    // afterwards. A timer of 0 stands for no reaction at all; the vision value of such a row is
    // not compared.
    struct Case {
        const char* name;
        int32_t type;
        int32_t state;
        // A value of 60 makes the NPC the easy-going kind and 0 the alarm raiser. Types 0 and 4
        // with 0 lead to state 3 and behaviour 19, while type 1 with 60 leads to state 4 and
        // behaviour 119.
        uint8_t trait7;
        int32_t newState;
        int32_t newBehaviour;
        uint32_t vision;
        uint32_t timer;
        int32_t phrase;
    };
    // Read as an example, the row for noise 13 starts in state 2 at tick 500, and must end in
    // state 3 with behaviour 31, vision mode 9, a deadline of 510 and phrase 7. Noise 7 appears
    // twice to show that state matters: it is taken up in state 2 and ignored in state 3.
    const Case cases[] = {
        // An alarm raiser goes itself; any other looks behind it where it stands.
        {"seen, alarm raiser", 0, 2, 0, 3, 19, 2, 10, 47},
        {"heard, alarm raiser", 4, 1, 0, 3, 19, 2, 10, 47},
        {"seen, easy-going", 1, 2, 60, 4, 119, 8, 60, 47},
        {"seen, easy-going in state 10", 1, 10, 60, 10, 0, 0, 0, AI::kNoPhrase},
        {"noise 7", 7, 2, 0, 4, 79, 9, 20, 7},
        {"noise 7 while searching", 7, 3, 0, 3, 0, 0, 0, AI::kNoPhrase},
        {"noise 13", 13, 2, 0, 3, 31, 9, 10, 7},
        {"noise 15", 15, 6, 0, 4, 79, 8, 60, AI::kNoPhrase},
        {"noise 16", 16, 1, 0, 4, 79, 9, 20, 7},
        {"noise 20 without the phrase", 20, 2, 0, 4, 79, 9, 20, AI::kNoPhrase},
        {"noise 14, not keen", 14, 2, 0, 4, 79, 9, 60, 7},
        {"unknown type", 21, 2, 0, 2, 128, 0, 0, AI::kNoPhrase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Speech records would carry over from row to row, so they are emptied to let each row's
        // phrase be judged as if it were the first one spoken.
        MWSpeechStimulus::gRecords.RemoveAll();
        auto* npc = Guard();
        npc->state = c.state;
        // Rows that do not start in state 2 begin with behaviour 0. That is why the rows refused
        // in states 3 and 10 expect 0 as their final behaviour.
        npc->behaviourCode = c.state == 2 ? 128 : 0;
        npc->trait7 = c.trait7;
        // Classifying comes before reacting because the gate inside the reaction compares the
        // class stored on the NPC, not one passed in with the event.
        npc->ClassifyStimulus(Stimulus(c.type));
        npc->OnStimulus(Stimulus(c.type));
        EXPECT_EQ(npc->state, c.newState);
        EXPECT_EQ(npc->behaviourCode, c.state == 2 && c.newState == 2 ? 128 : c.newBehaviour);
        if (c.timer != 0) {
            EXPECT_EQ(npc->visionMode, static_cast<int32_t>(c.vision));
            EXPECT_EQ(npc->reactionTimerOn, 1);
            EXPECT_EQ(npc->reactionDeadline, Now() + c.timer);
            EXPECT_EQ(npc->pointOfInterest.x, 160);
        } else {
            EXPECT_EQ(npc->reactionTimerOn, 0);
        }
        EXPECT_EQ(npc->currentPhrase, c.phrase);
    }
}

// Here the easy-going NPC's answer to a stimulus is to ask its comrades. interestReason holds the
// question's number and interestStamp the tick at which it was asked, so a later change to either
// must keep them paired.
TEST_F(MalignityReactionsTest, AnEasyGoingNPCGathersTheVillainsInRangeForQuestion8)
{
    auto* npc = Guard();
    npc->trait7 = 60;
    npc->OnStimulus(Stimulus(0));
    EXPECT_EQ(npc->interestReason, 8);
    EXPECT_EQ(npc->interestStamp, static_cast<int32_t>(Now()));
    EXPECT_EQ(npc->alertState, 1);
    EXPECT_EQ(npc->investigationKind, 6);
    // A noise of the posse asks question 9 instead.
    auto* other = Guard();
    other->trait7 = 60;
    other->attitude = 2;
    other->OnStimulus(Stimulus(10));
    EXPECT_EQ(other->interestReason, 9);
    EXPECT_EQ(other->state, 4);
    EXPECT_EQ(other->behaviourCode, 119);
}

// Two counters limit how often sightings are followed: slot 0 serves types 0 to 2 and slot 1 types
// 4 and 5. The limits are tested on both sides, 41 reacts and 42 does not for slot 0, 90 reacts
// and 91 does not for slot 1. Being inside a sector lifts both.
TEST_F(MalignityReactionsTest, SightClueCountersStopTheSightingPathUnlessInsideASector)
{
    struct Case {
        int32_t type;
        uint8_t counter;
        bool entered;
        bool reacts;
    };
    const Case cases[] = {{0, 41, false, true}, {0, 42, false, false}, {2, 42, false, false},
                          {0, 42, true, true},  {4, 90, false, true},  {5, 91, false, false},
                          {4, 91, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", counter " << int(c.counter)
                                        << ", entered " << c.entered);
        auto* npc = Guard();
        auto* comrade = Guard(300, 300);
        // The list holds just the comrade, so index 0 in the stimulus names it and not the NPC
        // itself.
        engine->npcList = {comrade};
        npc->suspicion[c.type <= 2 ? 0 : 1] = c.counter;
        if (c.entered) {
            npc->enteredSector = yard;
            npc->buildingOccupant = 2;
        }
        npc->OnStimulus(Stimulus(c.type, 0));
        EXPECT_EQ(npc->state, c.reacts ? 3 : 2);
        // This is checked for the refused rows too: the attitude rises to 4 even when the counter
        // then stops the reaction.
        EXPECT_EQ(npc->attitude, 4) << "the sighting path sets the attitude first";
        // Inside, the NPCs ahead in the building go first.
        if (c.reacts) {
            // Inside, the expected 30 is the 10 of the open-air case plus 10 for each of the two
            // occupants set above, giving a deadline of 530.
            EXPECT_EQ(npc->reactionDeadline, Now() + (c.entered ? 30u : 10u));
        }
    }
}

TEST_F(MalignityReactionsTest, AComradesCallOnlyGlancesAndAStimulusNamingNoNPCGlancesAtItsPlace)
{
    auto* npc = Guard();
    auto* comrade = Guard(130, 100);
    // The order matters, as index 1 in the stimulus below has to land on the comrade.
    engine->npcList = {npc, comrade};
    npc->OnStimulus(Stimulus(3, 1));
    EXPECT_EQ(npc->watchedActor, comrade);
    EXPECT_EQ(npc->state, 2) << "never sent towards the comrade";
    // A glance runs on a timer of its own. The reaction timer stays off and the state is kept, so
    // a glance does not interrupt what the NPC is doing.
    EXPECT_EQ(npc->reactionTimerOn, 0);
    EXPECT_EQ(npc->glanceTimerOn, 1);
    EXPECT_EQ(npc->glanceDeadline, Now() + 20);
    EXPECT_EQ(npc->currentPhrase, 47);

    for (int32_t type : {2, 3}) {
        SCOPED_TRACE(type);
        auto* lone = Guard();
        // The list still has two entries, so index 7 lies past its end. The index must be checked
        // before the list is read; the NPC then watches nobody and glances at the event's place.
        lone->OnStimulus(Stimulus(type, 7));
        EXPECT_EQ(lone->watchedActor, nullptr);
        EXPECT_EQ(lone->state, 2);
        EXPECT_EQ(lone->glanceTimerOn, 1);
    }
}

TEST_F(MalignityReactionsTest, AtAUsableTargetSomeStimuliEarnAGlanceAndNothingElse)
{
    // All four types would normally move a guard out of state 2. Standing at a usable gun holds it
    // there: types 0 and 10 still earn the glance, types 7 and 16 not even that.
    for (int32_t type : {0, 7, 10, 16}) {
        SCOPED_TRACE(type);
        auto* npc = Guard();
        CanOperate(npc);
        // The gun stands 10 units away, inside the 20 that the usable-target test allows, and the
        // animation set above is needed as well. With either missing the NPC would react as usual.
        npc->operatedObject = Gun(110, 100);
        npc->OnStimulus(Stimulus(type));
        EXPECT_EQ(npc->state, 2);
        EXPECT_EQ(npc->glanceTimerOn, type == 0 || type == 10 ? 1 : 0);
    }
    auto* busy = Guard();
    // Behaviour 141 blocks the reaction without any gun, and more strictly: type 0 brings no
    // glance here, although it does at the gun.
    busy->behaviourCode = 141;
    busy->OnStimulus(Stimulus(0));
    EXPECT_EQ(busy->state, 2);
    EXPECT_EQ(busy->glanceTimerOn, 0);
}

TEST_F(MalignityReactionsTest, AClosedGateOnlyGlances)
{
    auto* npc = Guard();
    npc->state = 3;
    npc->behaviourCode = 19;
    // The running priority 9 stands above the stimulus class 7, which shuts the gate. Both are set
    // by hand because OnStimulus is called without classifying first.
    npc->currentPriority = 9;
    npc->stimulusClass = 7;
    npc->OnStimulus(Stimulus(13));
    EXPECT_EQ(npc->behaviourCode, 19);
    EXPECT_EQ(npc->tension, npc->attributes[5] * 0) << "the gate comes before the tension";
    EXPECT_EQ(npc->glanceTimerOn, 1);
}

// ---------------------------------------------------------------------------------------------
// Elements noticed and identified.

TEST_F(MalignityReactionsTest, ADisguiseIsNoticedOncePerNPCWithBothPausesDrawn)
{
    // Action 84 on the member and attitude 2 on the NPC bring out the disguise path. The same
    // attitude towards a member with action 0 gives a mere glance in NoticedMembersByAttitude.
    auto* npc = Guard();
    npc->attitude = 2;
    auto* member = Member(150, 100, 84);
    npc->OnActorNoticed(member);
    EXPECT_EQ(npc->currentPhrase, 13);
    EXPECT_EQ(npc->noticedPhrase, 1);
    EXPECT_EQ(npc->suspicion[6], 20);
    EXPECT_EQ(npc->state, 4);
    EXPECT_EQ(npc->behaviourCode, 93);
    EXPECT_EQ(npc->targetActor, member);
    EXPECT_EQ(npc->alertState, 1);
    // The second pause, of at most 20, replaces the first one's timer of up to 200.
    EXPECT_EQ(npc->reactionTimerOn, 1);
    // The pause is drawn at random, so the bound is tested and not a value. With a limit of 20 the
    // deadline lies at 520 or earlier; a surviving first timer could reach 700.
    EXPECT_LE(npc->reactionDeadline, Now() + 20);
    EXPECT_EQ(AI::gVote.weight, 0);

    // State, behaviour and phrase are put back by hand so that a second reaction would show. The
    // NPC's memory of the sighting is deliberately left alone, since that is what has to hold the
    // second call back; the suspicion then stays at 20 and is not raised again.
    npc->state = 2;
    npc->behaviourCode = 128;
    npc->currentPhrase = AI::kNoPhrase;
    npc->OnActorNoticed(member);
    EXPECT_EQ(npc->state, 2);
    EXPECT_EQ(npc->currentPhrase, AI::kNoPhrase);
    EXPECT_EQ(npc->suspicion[6], 20);

    // Another NPC still notices it.
    auto* other = Guard(120, 100);
    other->attitude = 2;
    other->OnActorNoticed(member);
    EXPECT_EQ(other->noticedPhrase, 1);
}

TEST_F(MalignityReactionsTest, NoticedMembersByAttitude)
{
    // Attitude 1 and 2: a sober villain that started inside watches it; attitude 4 raises the
    // member's awareness.
    auto* watcher = Guard();
    // Attitude 1, a start inside and trait 60 are set together to bring the watching reaction,
    // state 3 with behaviour 15. The next guard has trait 60 too, but attitude 2 and no start
    // inside, and just glances for 30 ticks.
    watcher->attitude = 1;
    watcher->inBuildingStart = 1;
    watcher->trait7 = 60;
    auto* member = Member(150, 100);
    watcher->OnActorNoticed(member);
    EXPECT_EQ(watcher->state, 3);
    EXPECT_EQ(watcher->behaviourCode, 15);
    EXPECT_EQ(watcher->targetActor, member);

    auto* glancer = Guard();
    glancer->attitude = 2;
    glancer->trait7 = 60;
    glancer->OnActorNoticed(member);
    EXPECT_EQ(glancer->state, 2);
    EXPECT_EQ(glancer->glanceDeadline, Now() + 30);

    auto* ignorer = Guard();
    // Attitude 3 leaves the same member without even a glance, which is why the glance timer is
    // checked along with the state.
    ignorer->attitude = 3;
    ignorer->OnActorNoticed(member);
    EXPECT_EQ(ignorer->state, 2);
    EXPECT_EQ(ignorer->glanceTimerOn, 0);
}

TEST_F(MalignityReactionsTest, AnIdentifiedEnemyByDistanceAndTension)
{
    // The shots column is the number the reaction is meant to fire, 0, 1 or 2. The checks below
    // fold it to none or one, because a single step with command 50 and one used round are
    // expected in either firing case.
    struct Case {
        float distance;
        uint8_t tension;
        int32_t behaviour;
        int32_t shots;
    };
    // The rows sit on the edges. At 29 units the NPC goes for the enemy with behaviour 178, and at
    // 79 it shoots whatever its tension. From 80 on the tension decides: 85 still shoots with
    // behaviour 153, while 84 falls to 151.
    const Case cases[] = {{29, 0, 178, 0}, {79, 0, 153, 1},  {79, 93, 153, 2},
                          {80, 0, 151, 0}, {80, 85, 153, 1}, {80, 84, 151, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " units, tension " << int(c.tension));
        MWSpeechStimulus::gRecords.RemoveAll();
        auto* npc = Guard();
        // EngageActor is called directly, without ClassifyStimulus, so the class it works with has
        // to be supplied here.
        npc->stimulusClass = 10;
        // RaiseTension adds 20 on identifying the enemy.
        npc->tension = static_cast<uint8_t>(c.tension >= 20 ? c.tension - 20 : 0);
        // The tension in the table is the one in force after the raise. For the row with 85 the
        // NPC starts at 65 and is lifted to 85 before the choice is made; the rows with 0 start at
        // 0 and are decided at 20.
        auto* member = Member(100 + c.distance, 100);
        npc->EngageActor(member);
        EXPECT_EQ(npc->state, 10);
        EXPECT_EQ(npc->behaviourCode, c.behaviour);
        EXPECT_EQ(npc->targetActor, member);
        EXPECT_EQ(npc->alertState, 2);
        EXPECT_EQ(npc->currentPhrase, 21);
        EXPECT_EQ(HasStep(44, member), c.behaviour == 178);
        // A person is shot at once whatever the count (at it or beside it); the shot uses a
        // round.
        int32_t shots = 0;
        // Steps from earlier rows may still be in the manager, so they are filtered by actor. Each
        // row has a new NPC, which makes the count belong to this row alone.
        for (const auto& sequence : Manager().sequences)
            for (const auto& step : sequence->elements)
                if (step->command == 50 && step->actor == npc) ++shots;
        EXPECT_EQ(shots, c.shots == 0 ? 0 : 1);
        EXPECT_EQ(npc->rounds, Hostile::kRoundsAtStart - (c.shots == 0 ? 0 : 1));
    }
}

TEST_F(MalignityReactionsTest, AnEnemyAtTheMachineGunBringsCommand61)
{
    auto* npc = Guard();
    CanOperate(npc);
    npc->operatedObject = Gun(110, 100);
    // The member is 200 units off, far beyond the gun. Command 61 is expected against the NPC's
    // own gun and not against the member, who is not entered in knownTargets on this path.
    auto* member = Member(300, 100, 5);
    npc->EngageActor(member);
    EXPECT_EQ(npc->state, 10);
    EXPECT_EQ(npc->behaviourCode, 180);
    EXPECT_TRUE(HasStep(61, npc->operatedObject));
    EXPECT_EQ(npc->reactionDeadline, Now() + 3);
    EXPECT_TRUE(npc->knownTargets.IsEmpty());
}

TEST_F(MalignityReactionsTest, TheAlarmSpeaksPhrase12OnlyForTheLastEnemy)
{
    auto* alarm = Member(150, 100);
    auto* other = Member(200, 100);
    for (bool last : {true, false}) {
        SCOPED_TRACE(last);
        MWSpeechStimulus::gRecords.RemoveAll();
        auto* npc = Guard();
        // A new behaviour forgets the level's links; the alarm element is set after it.
        AI::gPosseItems[AI::PosseItemParson] = alarm;
        // The list with the alarm element alone is the case of the last enemy. Adding one more
        // known target silences phrase 12 and changes nothing else: target, state, behaviour, flag
        // and deadline are the same in both passes.
        npc->knownTargets.AddTail(alarm);
        if (!last) npc->knownTargets.AddTail(other);
        npc->OnVillainsAlerted();
        EXPECT_EQ(npc->currentPhrase, last ? 12 : AI::kNoPhrase);
        EXPECT_EQ(npc->targetActor, alarm);
        EXPECT_EQ(npc->state, 10);
        EXPECT_EQ(npc->behaviourCode, 167);
        EXPECT_EQ(npc->combatEntryFlag, 1);
        EXPECT_EQ(npc->reactionDeadline, Now() + 6);
    }
    // The array is global, so the pointer is taken out again; left in, it would still name this
    // test's member when the next test runs.
    AI::gPosseItems[AI::PosseItemParson] = nullptr;
}

TEST_F(MalignityReactionsTest, ABodyIsOnlyListedInTheSearchingBehaviours)
{
    auto* body = Member(150, 100);
    // In state 3 these behaviours already are a search. The body goes into bodiesToCheck and the
    // tension rises from 0 to 25, but the search itself is not replaced.
    for (int32_t behaviour : {9, 10, 11, 83, 85}) {
        SCOPED_TRACE(behaviour);
        auto* npc = Guard();
        npc->state = 3;
        npc->behaviourCode = behaviour;
        npc->OnBodyFound(body);
        EXPECT_EQ(npc->behaviourCode, behaviour);
        EXPECT_EQ(npc->bodiesToCheck.GetCount(), 1u);
        EXPECT_EQ(npc->tension, 25);
    }
    auto* npc = Guard();
    // This guard rests in state 2, so the body starts a new reaction. bodySeen is set beforehand
    // to show that the reaction clears it again.
    npc->bodySeen = 1;
    npc->OnBodyFound(body);
    EXPECT_EQ(npc->state, 3);
    EXPECT_EQ(npc->behaviourCode, 11);
    EXPECT_EQ(npc->currentPhrase, 5);
    EXPECT_EQ(npc->watchedActor, body);
    EXPECT_EQ(npc->bodySeen, 0);
    EXPECT_EQ(npc->visionMode, 11);
    EXPECT_EQ(npc->reactionTimerOn, 1);
    EXPECT_LE(npc->reactionDeadline, Now() + 80);
}

// ---------------------------------------------------------------------------------------------
// The usable target and the pause.

TEST_F(MalignityReactionsTest, TheUsableTargetIsNearFreeAndOperable)
{
    // Each row changes one condition of a gun that would otherwise be usable. The distance limit
    // is strict: 19.9 passes and 20 does not. The object's active flag counts just when the NPC's
    // current order is of kind 67.
    struct Case {
        const char* name;
        float distance;
        bool animation;
        bool otherUser;
        bool order67;
        bool active;
        bool usable;
    };
    const Case cases[] = {
        {"19.9 units", 19.9f, true, false, false, true, true},
        {"20 units", 20.0f, true, false, false, true, false},
        {"no animation 68", 5, false, false, false, true, false},
        {"in use by another", 5, true, true, false, true, false},
        {"order 67, active", 5, true, false, true, true, true},
        {"order 67, inactive", 5, true, false, true, false, false},
        {"inactive without order 67", 5, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Guard();
        CanOperate(npc, c.animation);
        MWElementObject* gun = Gun(100 + c.distance, 100);
        gun->active = c.active ? 1 : 0;
        if (c.otherUser) gun->user = Guard(50, 50);
        npc->operatedObject = gun;
        // The order lives on the stack for one pass of the loop, while the NPC lasts longer.
        // currentOrder is therefore set back to null before the pass ends, or it would point at a
        // dead object.
        MWOrder order;
        order.kind = 67;
        if (c.order67) npc->currentOrder = &order;
        EXPECT_EQ(npc->IsAtUsableTarget(), c.usable);
        npc->currentOrder = nullptr;
    }
    // An NPC with the animation but no operatedObject gets a plain false, so callers may ask
    // without checking the pointer first.
    auto* none = Guard();
    CanOperate(none);
    EXPECT_FALSE(none->IsAtUsableTarget());
}

TEST_F(MalignityReactionsTest, ThePauseInsideCountsTheOccupantsAhead)
{
    auto* npc = Guard();
    npc->enteredSector = yard;
    npc->buildingOccupant = 3;
    npc->WaitReaction(50, 1);
    // With three occupants ahead the pause is half of 50 plus 10 for each of them, 25 + 30 = 55,
    // so the deadline is 555. It is an exact value because this path leaves the vote unused.
    EXPECT_EQ(npc->reactionDeadline, Now() + 25 + 30);
    EXPECT_EQ(AI::gVote.weight, 0) << "no vote inside";
}

TEST_F(MalignityReactionsTest, TheShortPauseKeepsTheSmallerOfTwoDraws)
{
    int shorter = 0;
    // Each seed is one paired trial of the same NPC, once with a single draw and once with two.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        auto* npc = Guard();
        npc->attributes = {50, 50, 70, 30, 50, 50, 50};
        // A tense NPC's second draw leans short.
        npc->tension = 90;
        ShellSeedRandom(seed);
        npc->WaitReaction(100, 0);
        const uint32_t single = npc->reactionDeadline - Now();
        // Seeding again with the same number makes the first draw of the second call equal to the
        // single draw before it. That is what allows the check that two draws never give a longer
        // pause; without it the two results would be unrelated.
        ShellSeedRandom(seed);
        npc->WaitReaction(100, 1);
        const uint32_t twice = npc->reactionDeadline - Now();
        EXPECT_LE(twice, single);
        EXPECT_LE(single, 100u);
        if (twice < single) ++shorter;
    }
    // Equal results for all seeds would satisfy the loop even if the second draw were ignored. At
    // least one of the 40 seeds must therefore give a strictly shorter pause.
    EXPECT_GT(shorter, 0);
}

TEST_F(MalignityReactionsTest, TheRouteCopyOwnsFreshPlaces)
{
    auto* npc = Guard();
    // An old place is put in first, so the later count of 2 also proves that copying replaces the
    // route and does not append to it.
    npc->routePoints.AddTail(new MWLocation);
    MWLocation a = Place(10, 20);
    MWLocation b = Place(30, 40);
    CursorList<MWLocation*> list;
    list.AddTail(&a);
    list.AddTail(&b);
    npc->CopyLocationList(list, 1);
    // An assertion and not an expectation, because the lines below read entries 0 and 1 through
    // pointers.
    ASSERT_EQ(npc->routePoints.GetCount(), 2u);
    // The source list points at locals of this test. The NPC has to hold places of its own, as
    // shared pointers would dangle as soon as the caller's places were gone.
    EXPECT_NE(*npc->routePoints.GetAt(0), &a);
    EXPECT_EQ((*npc->routePoints.GetAt(1))->x, 30);
    EXPECT_EQ(npc->routeStartDelay, 1);
}

// ---------------------------------------------------------------------------------------------
// Sightings reported, the chase after a captor and what reaches other NPCs.

TEST_F(MalignityReactionsTest, TheChaseLooksOnlyAtTheCaptorThatExists)
{
    auto* npc = Guard();
    auto* member = Member(300, 300);
    // The member is marked as captive while linkedActor is still unset, so there is a prisoner but
    // nobody to chase. The NPC must go into state 4 with behaviour 94 all the same and leave
    // watchedActor as it was.
    member->captiveTaken = 1;
    auto* previous = Member(50, 50);
    npc->watchedActor = previous;
    npc->ChaseReportedActor(member);
    EXPECT_EQ(npc->watchedActor, previous) << "no captor: the watched actor stays";
    EXPECT_EQ(npc->state, 4);
    EXPECT_EQ(npc->behaviourCode, 94);
    EXPECT_EQ(npc->reactionDeadline, Now() + 50);

    auto* captor = Guard(400, 400);
    auto* nearer = Guard(140, 100);
    // The captor stands about 424 units from the NPC and its group comrade 40. The nearest of them
    // is the one watched, so the comrade wins although the link on the member names the captor.
    captor->groupLists[0].AddTail(nearer);
    member->linkedActor = captor;
    npc->ChaseReportedActor(member);
    EXPECT_EQ(npc->watchedActor, nearer);
}

TEST_F(MalignityReactionsTest, AReportedSightingSendsAnAlarmRaiserToThePlace)
{
    auto* npc = Guard();
    auto* reporter = Guard(200, 100);
    // The two attitudes differ so that the copy is visible: the NPC takes over the reporter's 4
    // with the report.
    npc->attitude = 2;
    reporter->attitude = 4;
    npc->OnSightingReported(reporter, Place(250, 120));
    EXPECT_EQ(npc->attitude, 4);
    EXPECT_EQ(npc->state, 3);
    EXPECT_EQ(npc->behaviourCode, 13);
    EXPECT_EQ(npc->watchedActor, reporter);
    EXPECT_EQ(npc->pointOfInterest.x, 250);
    EXPECT_EQ(npc->visionMode, 4);

    // A reporter guarding a prisoner without a captor: nothing more, and nothing is read.
    auto* quiet = Guard();
    // State 5 turns the reporter into a guard of its target. That target has no linkedActor, so
    // there is nobody to chase, and the report's place is not followed either.
    reporter->state = 5;
    reporter->targetActor = Member(10, 10);
    quiet->OnSightingReported(reporter, Place(250, 120));
    EXPECT_EQ(quiet->state, 2);
    // A report without a reporter skips the guard's path and is followed to the place. The same
    // NPC is used again because the call before left it in state 2.
    quiet->OnSightingReported(nullptr, Place(250, 120));
    EXPECT_EQ(quiet->state, 3);
}

TEST_F(MalignityReactionsTest, WarningsWalkACopyOfTheNPCListWhileReceiversChangeIt)
{
    auto* npc = Guard();
    auto* first = Stand<Villain>(120, 100);
    auto* second = Stand<Villain>(130, 100);
    auto* far = Stand<Villain>(300, 100);
    for (auto* v : {first, second, far}) v->state = 2;
    engine->npcList = {npc, first, second, far};
    // The first receiver's handler takes itself off the list inside the call.
    first->reaction = [this, first](const MWAIEvent&) {
        // Erasing the first receiver moves the second from position 2 to position 1. A walk by
        // index over the live list would step on to position 2, now the far one, and pass the
        // second over; an iterator would be invalid altogether.
        auto& list = engine->npcList;
        list.erase(std::remove(list.begin(), list.end(), first), list.end());
    };
    // The warning is centred on x 150 and not on the NPC. The receivers are 30, 20 and 150 units
    // from there, and just the last one is out of reach.
    npc->WarnVillainsAround(Place(150, 100));
    ASSERT_EQ(first->receivedEvents.size(), 1u);
    EXPECT_EQ(first->receivedEvents[0].code, 46);
    EXPECT_EQ(first->receivedEvents[0].element, npc);
    EXPECT_EQ(second->receivedEvents.size(), 1u) << "the next receiver is not skipped";
    EXPECT_TRUE(far->receivedEvents.empty());
}

TEST_F(MalignityReactionsTest, CombatEntryStandsInWithStateTimerAndFlag)
{
    auto* npc = Guard();
    // The argument ends up in combatEntryFlag, and the pause here is 18 ticks. A guard that starts
    // in state 9 takes another way in, with behaviour 217 and 6 ticks.
    npc->EnterCombat(0);
    EXPECT_EQ(npc->state, 10);
    EXPECT_EQ(npc->behaviourCode, 167);
    EXPECT_EQ(npc->combatEntryFlag, 0);
    EXPECT_EQ(npc->reactionDeadline, Now() + 18);
    EXPECT_EQ(npc->visionMode, 3);
    auto* prisoner = Guard();
    prisoner->state = 9;
    prisoner->EnterCombat(0);
    EXPECT_EQ(prisoner->behaviourCode, 217);
    EXPECT_EQ(prisoner->reactionDeadline, Now() + 6);
}

TEST_F(MalignityReactionsTest, OpalsAlarmGathersTheVisibleComradesInTheBox)
{
    // The box is the level's vision range across, however far this NPC sees now.
    AI::gAlertTimeBase = 100;
    auto* npc = Guard();
    // Set to 400 so that a box built from the NPC's current range would take in both comrades
    // meant to be left out. One of them is 70 units off along y, the other 150 along x.
    npc->vision.finalRange = 400;
    auto* inside = Guard(150, 120);
    auto* outside = Guard(150, 170);
    auto* beyond = Guard(250, 100);
    engine->npcList = {npc, inside, outside, beyond};
    auto* opal = Member(130, 100);
    opal->kind = 0x40F;
    npc->OnOpalAlarm(opal);
    EXPECT_EQ(npc->alertState, 5);
    EXPECT_EQ(npc->state, 4);
    EXPECT_EQ(npc->behaviourCode, 97);
    EXPECT_EQ(npc->currentPhrase, 25);
    EXPECT_EQ(npc->targetActor, opal);
    EXPECT_EQ(npc->reactionDeadline, Now() + 230);
    ASSERT_GE(npc->groupLists[0].GetCount(), 1u);
    // The NPC heads its own group, so code that walks the group has to expect the NPC itself as
    // entry 0.
    EXPECT_EQ(*npc->groupLists[0].GetAt(0), npc);
    EXPECT_EQ(npc->groupLists[0].IndexOf(outside, true), -1);
    EXPECT_EQ(npc->groupLists[0].IndexOf(beyond, true), -1);
    EXPECT_NE(npc->groupLists[0].IndexOf(inside, true), -1);
    // A global set for this test alone; it goes back to 0 so that pauses in later tests are not
    // lengthened.
    AI::gAlertTimeBase = 0;
}

TEST_F(MalignityReactionsTest, TheTrailRollSendsTheNPCToTheTrailOrAwayFromIt)
{
    // A trail laid from beside the guards' place away along x: its fourth dot is the one worth
    // running to.
    for (int i = 0; i < 60; ++i) {
        // Dots lie at x 100, 105, 110 and so on up to 395. The fourth, index 3, is therefore at
        // 115 and the first exactly at 100, which is the value the fleeing branch is checked
        // against.
        const float x = 100.0f + 5.0f * static_cast<float>(i);
        const MWLocation place = Place(x, 100);
        LayExactDot(engine->powderMarks, place.x, place.y, place.area, place.layer);
    }
    int went = 0;
    int fled = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        MWSpeechStimulus::gRecords.RemoveAll();
        auto* npc = Guard();
        // Attribute 1 at 50: an even chance to go.
        npc->attributes[1] = 50;
        // The seed is set after the NPC is made, so that nothing in its creation can shift the
        // roll under test.
        ShellSeedRandom(seed);
        npc->OnPowderTrailSeen();
        EXPECT_EQ(AI::gVote.weight, 0) << "the roll took its vote";
        // powderDot tells the two outcomes apart: it is set when the NPC goes to the trail and
        // stays null when it flees.
        if (npc->powderDot != nullptr) {
            ++went;
            EXPECT_EQ(npc->powderDot, engine->powderMarks.GetDotAt(3));
            EXPECT_EQ(npc->state, 3);
            EXPECT_EQ(npc->behaviourCode, 73);
            EXPECT_EQ(npc->currentPhrase, 53);
        } else {
            ++fled;
            EXPECT_NE(npc->behaviourCode, 73);
            EXPECT_EQ(npc->searchPoint.x, 100) << "flees from the trail's first point";
        }
    }
    // Both counts must be above zero, or the checks of one branch would never have run and the
    // test would pass without covering it.
    EXPECT_GT(went, 0);
    EXPECT_GT(fled, 0);
    // Behaviours 73 and 74 already belong to the trail, so seeing it again must not start another
    // roll or choose a new dot.
    for (int32_t behaviour : {73, 74}) {
        auto* busy = Guard();
        busy->behaviourCode = behaviour;
        busy->OnPowderTrailSeen();
        EXPECT_EQ(busy->behaviourCode, behaviour);
        EXPECT_EQ(busy->powderDot, nullptr);
    }
    engine->powderMarks.Clear();
}

TEST_F(MalignityReactionsTest, AnAttackSendsTheNPCToTheAttackerUnlessItIsTheAnimal)
{
    auto* member = Member(180, 100);
    auto* npc = Guard();
    npc->attitude = 2;
    npc->OnAttacked(member);
    EXPECT_EQ(npc->attitude, 4);
    // An attack lifts the tension straight from 0 to 100, where a body adds 25 and identifying an
    // enemy 20.
    EXPECT_EQ(npc->tension, 100);
    EXPECT_EQ(npc->alertState, 1);
    EXPECT_EQ(npc->state, 3);
    EXPECT_EQ(npc->behaviourCode, 19);
    EXPECT_EQ(npc->pointOfInterest.x, 180);
    EXPECT_EQ(npc->reactionDeadline, Now() + 10);

    auto* animal = Member(150, 100);
    animal->kind = 0x60F;
    auto* other = Guard();
    other->attitude = 2;
    other->OnAttacked(animal);
    EXPECT_EQ(other->attitude, 2);
    EXPECT_EQ(other->tension, 0);
    EXPECT_EQ(other->alertState, 0);
    // The animal's attack still sends the NPC off with behaviour 19. What it leaves untouched is
    // the lasting part: attitude, tension and alert state.
    EXPECT_EQ(other->behaviourCode, 19);
}

// ---------------------------------------------------------------------------------------------
// The gate by stimulus class, the reports of guards and alerted comrades, a busy NPC's books,
// Opal's charm and the disguise's pauses under a seed.

TEST_F(MalignityReactionsTest, StimuliOfTypes14And15HaveNoClassAndPassOnlyAnOpenGate)
{
    // priority is that of the running reaction, with 0 for none. basePriority decides whether a
    // weaker stimulus is refused at all.
    struct Case {
        const char* name;
        int32_t type;
        int32_t state;
        uint16_t priority;
        uint16_t basePriority;
        bool admitted;
    };
    // Types 14 and 15 end up with class 3. Against a running 4 with base 3 that is refused, while
    // type 0 with class 7 gets through. With base 0 type 14 passes over the same 4, but type 15 in
    // state 4 is refused even then.
    const Case cases[] = {
        {"14 with nothing running", 14, 2, 0, 3, true},
        {"14 over a running reaction", 14, 2, 4, 3, false},
        {"14 without a base priority", 14, 2, 4, 0, true},
        {"15 over a running reaction", 15, 6, 4, 3, false},
        {"15 while looking, never", 15, 4, 4, 0, false},
        // A noise's class outranks the same reaction.
        {"0 over a running reaction", 0, 2, 4, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Guard();
        npc->state = c.state;
        npc->behaviourCode = 128;
        npc->currentPriority = c.priority;
        npc->basePriority = c.basePriority;
        npc->ClassifyStimulus(Stimulus(c.type));
        EXPECT_EQ(npc->stimulusClass, c.type == 0 ? 7 : 3);
        npc->OnStimulus(Stimulus(c.type));
        if (c.admitted) {
            EXPECT_NE(npc->state, c.state);
            // An accepted stimulus leaves its class behind as the running priority, which is what
            // the next stimulus will be measured against.
            EXPECT_EQ(npc->currentPriority, npc->stimulusClass);
        } else {
            EXPECT_EQ(npc->state, c.state);
            EXPECT_EQ(npc->behaviourCode, 128);
            EXPECT_EQ(npc->currentPriority, c.priority);
            EXPECT_EQ(npc->tension, 0) << "refused before the tension rises";
            // A refusal is not silent: the NPC still glances for 20 ticks, while its state,
            // priority and tension stay as they were.
            EXPECT_EQ(npc->glanceDeadline, Now() + 20);
        }
    }
}

TEST_F(MalignityReactionsTest, AGuardsReportChasesTheCaptorOnlyWhenTheCaptorsCallerGuardsToo)
{
    // The chase needs the whole chain: the reporter's target has a captor, that captor has a
    // callerForHelp, and the caller is in state 5 as well. Each row after the first breaks the
    // chain at a different link.
    struct Case {
        const char* name;
        bool captor;
        bool callerSet;
        int32_t callerState;
        bool chases;
    };
    const Case cases[] = {
        {"caller guarding", true, true, 5, true},
        {"caller fighting", true, true, 10, false},
        {"captor without a caller", true, false, 0, false},
        {"no captor", false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Guard();
        auto* reporter = Guard(200, 100);
        reporter->state = 5;
        auto* prisoner = Member(300, 300);
        prisoner->captiveTaken = 1;
        reporter->targetActor = prisoner;
        // The captor's caller stands nearest to the NPC and is the one watched.
        auto* captor = Guard(400, 400);
        // At 30 units from the NPC the caller is nearer than the captor at about 424, so
        // watchedActor shows that the caller was among those compared.
        auto* caller = Guard(130, 100);
        caller->state = c.callerState;
        if (c.captor) prisoner->linkedActor = captor;
        if (c.callerSet) captor->callerForHelp = caller;
        npc->OnSightingReported(reporter, Place(250, 120));
        if (c.chases) {
            EXPECT_EQ(npc->state, 4);
            EXPECT_EQ(npc->behaviourCode, 94);
            EXPECT_EQ(npc->watchedActor, caller);
            EXPECT_EQ(npc->reactionDeadline, Now() + 50);
        } else {
            EXPECT_EQ(npc->state, 2);
            EXPECT_EQ(npc->watchedActor, nullptr);
            EXPECT_EQ(npc->reactionTimerOn, 0);
        }
        EXPECT_NE(npc->pointOfInterest.x, 250) << "a guard's report never sends to the place";
    }
}

TEST_F(MalignityReactionsTest, AnAlertedComradeChasingAnObjectPassesTheVillainsAlarmOn)
{
    struct Case {
        const char* name;
        uint16_t reporterWord;
        uint16_t ownWord;
        bool passedOn;
    };
    const Case cases[] = {
        {"reporter alerted", 8192, 0, true},
        {"reporter not alerted", 0, 0, false},
        // Only the reporter's word counts: this NPC's own would refuse the alarm it posts.
        {"only this NPC alerted", 0, 8192, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This type is used in place of Gunman because it records the events it receives, which is
        // how the alarm the NPC posts to itself can be seen.
        auto* npc = Stand<Villain>(100, 100);
        npc->state = 2;
        npc->behaviourCode = 128;
        npc->alertWords[2] = c.ownWord;
        auto* reporter = Guard(200, 100);
        reporter->targetActor = Gun(400, 100);
        reporter->alertWords[2] = c.reporterWord;
        npc->OnSightingReported(reporter, Place(250, 120));
        // The list is searched for the alarm's code, so other events received along the way do not
        // disturb the check.
        const bool alarmed = std::any_of(
            npc->receivedEvents.begin(), npc->receivedEvents.end(),
            [](const MWAIEvent& e) { return e.code == MWAIEvent::kComradeAlarm; });
        EXPECT_EQ(alarmed, c.passedOn);
        if (c.passedOn) {
            // The NPC's own word becomes 8192 once the alarm is taken. The last row begins with
            // that value, which shows that the NPC's own word does not trigger the alarm: the
            // report is followed to its place instead.
            EXPECT_EQ(npc->alertWords[2], 8192);
            EXPECT_EQ(npc->state, 2) << "the alarm is the whole reaction";
        } else {
            EXPECT_EQ(npc->state, 3);
            EXPECT_EQ(npc->behaviourCode, 13);
        }
    }
}

TEST_F(MalignityReactionsTest, ABusyNPCOnlyKeepsItsBooksOnANoticedElement)
{
    // The two records are separate. sawActive needs a member who is doing something and is no
    // captive, whatever the attitude. known goes by the attitude: 4 lists even an idle or captive
    // member, while 2 does not list one who is active.
    struct Case {
        const char* name;
        uint8_t attitude;
        int32_t action;
        bool captive;
        bool sawActive;
        bool known;
    };
    const Case cases[] = {
        {"enemy doing something", 4, 5, false, true, true},
        {"idle enemy", 4, 0, false, false, true},
        {"captive doing something", 4, 5, true, false, true},
        {"wary NPC", 2, 5, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each row so that the new member is the sole entry of the posse list when
        // awareness[0] is read.
        engine->posseList.RemoveAll();
        auto* npc = Guard();
        npc->state = 10;
        npc->behaviourCode = 152;
        npc->attitude = c.attitude;
        auto* member = Stand<MWBrannock>(150, 100);
        member->actionCode = c.action;
        member->captiveTaken = c.captive ? 1 : 0;
        engine->posseList.AddTail(member);
        npc->lookedAtElement = member;
        npc->wentToLook = 1;
        // Called twice on purpose: the second pass meets a member who is already known and must
        // not enter it in knownTargets again.
        for (int pass = 0; pass < 2; ++pass) npc->OnActorNoticedWhileBusy(member);
        EXPECT_EQ(npc->wentToLook, 0);
        EXPECT_EQ(npc->prisonerNoticeFlag, c.sawActive ? 1 : 0);
        EXPECT_EQ(npc->awareness[0], c.known ? 2 : 0);
        EXPECT_EQ(npc->knownTargets.GetCount(), c.known ? 1u : 0u) << "known once";
        // State 10 and behaviour 152 have to survive, and the timer has to stay off: a busy NPC
        // updates its records but does not react.
        EXPECT_EQ(npc->state, 10);
        EXPECT_EQ(npc->behaviourCode, 152);
        EXPECT_EQ(npc->reactionTimerOn, 0);
    }
    engine->posseList.RemoveAll();
}

TEST_F(MalignityReactionsTest, ACharmingOpalOutOfSightIsWatchedAndAnyOtherRaisesTheAwareness)
{
    auto* opal = Stand<MWOpal>(150, 100);
    // Out of sight: the NPC's rating of her scores nothing.
    opal->active = 0;
    engine->posseList.AddTail(opal);

    auto* watcher = Guard();
    // The rating is given by hand. With it set the NPC watches her and her awareness entry stays
    // at 0, so she is not identified on this path.
    watcher->charmRated = 1;
    watcher->OnActorNoticed(opal);
    EXPECT_EQ(watcher->state, 3);
    EXPECT_EQ(watcher->behaviourCode, 15);
    EXPECT_EQ(watcher->targetActor, opal);
    EXPECT_EQ(watcher->visionMode, 8);
    EXPECT_LE(watcher->reactionDeadline, Now() + 10);
    EXPECT_EQ(watcher->awareness[0], 0);

    auto* gunner = Guard();
    gunner->charmRated = 1;
    CanOperate(gunner);
    // The usable gun limits the charmed NPC to a glance, as it does for stimuli: it stays in state
    // 2 and looks for 30 ticks.
    gunner->operatedObject = Gun(110, 100);
    gunner->OnActorNoticed(opal);
    EXPECT_EQ(gunner->state, 2);
    EXPECT_EQ(gunner->glanceDeadline, Now() + 30);

    // Not rated charming: alerted, and her awareness is raised, which identifies her.
    auto* other = Stand<Villain>(100, 100);
    other->state = 2;
    other->OnActorNoticed(opal);
    EXPECT_EQ(other->alertState, 1);
    EXPECT_EQ(other->awareness[0], 2);
    // Reaching awareness 2 also hands on an event with code 1 naming her. Both are checked, since
    // the raised value alone would not show that she was reported as identified.
    EXPECT_TRUE(std::any_of(other->handed.begin(), other->handed.end(),
                            [opal](const MWAIEvent& e) { return e.code == 1 && e.element == opal; }));
    engine->posseList.RemoveAll();
}

TEST_F(MalignityReactionsTest, BothPausesOfAFirstDisguiseSightingAreDrawnAndTheSecondStays)
{
    // The profile stands outside the loop because the NPCs keep a pointer to it, and both of a
    // pair must read the same traits.
    MWCharacterProfile keenProfile;
    keenProfile.traits[5] = 60;
    struct Case {
        const char* name;
        bool keen;
        int32_t state;
        int32_t behaviour;
        // The upper limit of the first pause, 20 for the keen NPC and 200 for the other. The pause
        // that follows the turn has a limit of 20 in both cases.
        uint16_t firstBound;
        uint32_t pinnedTimer;
    };
    const Case cases[] = {
        {"keen, searches", true, 3, 22, 20, 6},
        {"looks", false, 4, 93, 200, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Guard();
        auto* twin = Guard();
        // The twin gets the same attitude, attributes and profile as the NPC. The pauses depend on
        // the NPC as well as on the seed, so any difference between the two would spoil the
        // comparison.
        for (Gunman* g : {npc, twin}) {
            g->attitude = 2;
            g->attributes = {50, 50, 70, 30, 50, 50, 50};
            if (c.keen) g->profile = &keenProfile;
        }
        ShellSeedRandom(2024);
        npc->OnActorNoticed(Member(150, 100, 84));
        const uint32_t timer = npc->reactionDeadline - Now();
        // One more draw marks how far the generator has advanced. If a pause were skipped the
        // timer might still agree by chance, but this number would then come from another place in
        // the sequence.
        const uint32_t nextDraw = ShellRand();
        EXPECT_EQ(npc->state, c.state);
        EXPECT_EQ(npc->behaviourCode, c.behaviour);

        // The same draws by hand: the first pause, then the one after the turn.
        ShellSeedRandom(2024);
        twin->WaitReaction(c.firstBound, 0);
        // Drawn after the first pause and into the same timer, so the deadline compared below is
        // that of the second one. Swapping the two calls would give the draws to the wrong limits.
        twin->WaitReaction(20, 0);
        EXPECT_EQ(timer, twin->reactionDeadline - Now());
        EXPECT_EQ(nextDraw, ShellRand()) << "both pauses were drawn";
        // The exact result for seed 2024. It guards against a change that shifts the NPC and its
        // twin alike, which the comparison between them could not show.
        EXPECT_EQ(timer, c.pinnedTimer);
    }
}
