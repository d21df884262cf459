// The civilian's reactions: the event history, the dispatch by state and code, the attitudes'
// answers to posse members and noises, bodies and dynamite, flight in legs, hiding, and the
// telling of villains met or found on duty behind a rally point's door, on the tactical test
// level (a yard and a street, villains of a recording kind).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AI/MWArtificialBonhomie.h"
#include "AI/MWHikingGuide.h"
#include "AI/MWSpeechStimulus.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementProjectile.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWBrannock.h"
#include "support/AI/TacticalLevelSupport.h"

using namespace tacticaltest;

namespace {

// The civilian NPC as the game composes it: the NPC and the civilian behaviour over one
// behaviour base. It counts its returns to the routine.
class Townsman : public MWElementActorNPC, public MWArtificialBonhomie {
public:
    // The owner pointer ties the behaviour half to the NPC half of the same object. The weapon
    // animations are switched on because without them the reactions drop every event after noting
    // it in the history.
    Townsman() : MWElementActorNPC(false)
    {
        kind = MWElementKind::kCivilian;
        owner = this;
        hasWeaponAnimations = 1;
    }
    // Only counts and changes no state. A case that ends in the routine therefore still shows the
    // state and behaviour it had at the time of the call, and the counter is the sign of the
    // return.
    void ResumeRoutine() override { ++resumes; }
    int resumes = 0;
};

// A villain that answers that it is on duty.
class Guard : public Villain {
public:
    // Overrides the villain's own answer, so a test can have somebody on duty without setting up a
    // state for it.
    bool IsOnDuty() override { return true; }
};

// Adds nothing to its base; it gives the tests a short name for a posse member, which Join puts on
// the engine's posse list.
class Member : public MWBrannock {
public:
};

// Without an index the noise names no posse member. An index counts places in the posse list, so 0
// is the member that joined first.
MWAIEvent Stimulus(int32_t type, float x, float y, uint16_t index = MWAIEvent::kNoIndex)
{
    MWAIEvent event;
    event.code = MWAIEvent::kStimulus;
    event.sourceKind = MWAIEvent::kSourceStimulus;
    event.stimulusType = type;
    event.location.x = x;
    event.location.y = y;
    event.index = index;
    return event;
}

std::vector<int32_t> Codes(const std::vector<MWAIEvent>& events)
{
    std::vector<int32_t> codes;
    for (const MWAIEvent& event : events) codes.push_back(event.code);
    return codes;
}

class ReactionsTest : public TacticalFixture {
protected:
    // The tick is fixed at 700 and no test moves it, so every deadline reads as 700 plus the
    // delay: 715 means 15 ticks. The speech records are global and are emptied so that phrases of
    // an earlier test do not count in this one.
    void SetUp() override
    {
        TacticalFixture::SetUp();
        engine->tickCounter = 700;
        MWSpeechStimulus::gRecords.RemoveAll();
    }
    // State 2 with behaviour 128 is the routine from which most cases start. The point of interest
    // lies 40 units east of the NPC, a place that the tests can tell from the ones the reactions
    // set. The step manager is the engine's, so steps that are started can be counted there.
    Townsman* Resident(float x = 100, float y = 100)
    {
        auto* npc = Stand<Townsman>(x, y);
        npc->stepManager = &engine->sequenceManager;
        npc->state = 2;
        npc->behaviourCode = 128;
        npc->pointOfInterest.x = x + 40;
        npc->pointOfInterest.y = y;
        npc->pointOfInterest.area = yard;
        return npc;
    }
    template <class T = Villain>
    T* Enlist(float x, float y)
    {
        // A villain has to be on the engine's NPC list to be found by a civilian looking for help;
        // one made with Stand alone is handed over through an event or a building's list.
        T* villain = Stand<T>(x, y);
        engine->npcList.push_back(villain);
        return villain;
    }
    Member* Join(float x, float y)
    {
        // Added at the tail, so the first member to join has index 0 in noises and in the
        // awareness array.
        auto* member = Stand<Member>(x, y);
        engine->posseList.AddTail(member);
        return member;
    }
    static void Hand(MWArtificialBonhomie& npc, const MWAIEvent& event) { npc.HandleEvent(event); }
    static void Hand(MWArtificialBonhomie& npc, int32_t code)
    {
        npc.HandleEvent(MWAIEvent::Bare(code));
    }
    // Lets the NPC see (or not) everything within its range.
    static void Eyes(MWElementActorNPC& npc, bool open)
    {
        // All three values are switched together, so that closed eyes see nothing at any distance.
        // With open eyes the range of 600 covers the distances used here, such as 100 or 200
        // units.
        npc.vision.lookState = open ? 1 : 0;
        npc.vision.finalRange = open ? 600 : 0;
        npc.vision.effectiveRange = open ? 600 : 0;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The front: history and the sprite's postures.

TEST_F(ReactionsTest, TheHistoryCountsRepeatsUpTo1001AndShiftsOnANewCode)
{
    auto* npc = Resident();
    // The history is written before the state is looked at, so it also counts events that lead to
    // no reaction.
    npc->state = 5; // a state without reactions: only the front runs
    for (int i = 0; i < 2000; ++i) Hand(*npc, MWAIEvent::kWatchedActorChanged);
    EXPECT_EQ(npc->historyCodes[0], MWAIEvent::kWatchedActorChanged);
    // 2000 equal events stop at 1001; the count neither wraps nor starts again.
    EXPECT_EQ(npc->historyCounts[0], 1001);
    Hand(*npc, MWAIEvent::kStepEnded);
    Hand(*npc, MWAIEvent::kStepEnded);
    EXPECT_EQ(npc->historyCodes[0], MWAIEvent::kStepEnded);
    EXPECT_EQ(npc->historyCounts[0], 2);
    EXPECT_EQ(npc->historyCodes[1], MWAIEvent::kWatchedActorChanged);
    EXPECT_EQ(npc->historyCounts[1], 1001);
    // Level 2 has had no code yet, since only two different ones came in. 48 marks such an empty
    // level.
    EXPECT_EQ(npc->historyCodes[2], 48) << "empty levels keep their mark";
    // Five more distinct codes push the oldest out.
    for (int32_t code : {40, 41, 42, 45, 46}) Hand(*npc, code);
    // The history has five levels with the newest at 0. After 40, 41, 42, 45 and 46 it reads 46,
    // 45, 42, 41, 40, and both earlier codes are gone.
    EXPECT_EQ(npc->historyCodes[4], 40);
    EXPECT_EQ(npc->historyCounts[4], 1);
}

TEST_F(ReactionsTest, ASpriteWithoutTheReactionPosturesIgnoresEveryEvent)
{
    // The member stands only 60 units away and the events are ones that move other civilians in
    // these tests, so the missing postures are the one reason for standing still.
    auto* member = Join(160, 100);
    MWAIEvent events[] = {
        MWAIEvent::FromElement(MWAIEvent::kNewlyNoticed, MWAIEvent::kSourcePlayerCharacter,
                               member),
        Stimulus(2, 150, 100),
        Stimulus(13, 150, 100),
        MWAIEvent::FromElement(10, MWAIEvent::kSourceElement, member),
        MWAIEvent::Bare(32),
        MWAIEvent::Bare(MWAIEvent::kReactionTimer),
    };
    for (const MWAIEvent& event : events) {
        SCOPED_TRACE(event.code);
        auto* npc = Resident();
        npc->attitude = 1;
        // Takes back what the constructor switched on.
        npc->hasWeaponAnimations = 0;
        Hand(*npc, event);
        EXPECT_EQ(npc->state, 2);
        EXPECT_EQ(npc->behaviourCode, 128);
        EXPECT_EQ(npc->alertState, 0);
        EXPECT_EQ(npc->attitude, 1);
        EXPECT_EQ(npc->historyCodes[0], event.code) << "the history still sees it";
    }
}

// ---------------------------------------------------------------------------------------------
// The dispatch: state and behaviour before, the event, state and behaviour after.

TEST_F(ReactionsTest, ReactionsByStateAndCode)
{
    // Each row gives the state and behaviour before, the event code, then both after it and the
    // number of returns to the routine. Rows can be read as a chain: in state 6 code 4 turns 210
    // into 212, code 8 turns 212 into 213 and then 213 into hiding, state 8 with 206, and a
    // further code 8 there ends in the routine. A return leaves the pair unchanged, because the
    // test's ResumeRoutine only counts.
    struct Case {
        const char* name;
        int32_t state, behaviour, code;
        int32_t newState, newBehaviour;
        int resumes;
    } cases[] = {
        {"stunned: getting up looks round", 0, 4, 8, 4, 79, 0},
        {"no longer stunned: gets up", 0, 2, 15, 0, 4, 0},
        {"passive: a timer does nothing", 0, 2, 8, 0, 2, 0},
        {"routine: hit, flees", 2, 128, 32, 8, 207, 0},
        {"routine: a step ended is nothing", 2, 128, 6, 2, 128, 0},
        {"body: done looking, walks up", 3, 11, 8, 3, 9, 0},
        {"body: movement failed", 3, 9, 5, 3, 9, 1},
        {"body: watched actor changed", 3, 11, 20, 3, 11, 1},
        {"body: a second body is nothing", 3, 11, 10, 3, 11, 0},
        {"looking at a place: done", 4, 79, 8, 4, 79, 1},
        {"at a passive body: done", 4, 84, 8, 4, 84, 1},
        {"at a dead body: flees", 4, 83, 8, 8, 207, 0},
        {"at a rally point", 6, 208, 4, 6, 208, 1},
        {"at the NPC inside", 6, 210, 4, 6, 212, 0},
        {"before telling", 6, 212, 8, 6, 213, 0},
        {"told: hides", 6, 213, 8, 8, 206, 0},
        {"told in passing", 6, 214, 8, 6, 214, 1},
        {"after a blow: gets up", 8, 197, 8, 8, 198, 0},
        {"knocked down: flees", 8, 176, 6, 8, 207, 0},
        {"hidden long enough", 8, 206, 8, 8, 206, 1},
        {"looked at an object: flees", 8, 199, 8, 8, 207, 0},
        {"guarded state has nothing", 5, 194, 8, 5, 194, 0},
        {"state 7 has nothing", 7, 1, 4, 7, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Resident();
        npc->state = c.state;
        // The state and the behaviour are set together, since the reactions are chosen by the pair
        // and the same code means something else under another behaviour.
        npc->behaviourCode = c.behaviour;
        npc->timerBehaviour = c.behaviour; // the timer belongs to this behaviour
        npc->flightLevel = 0;
        Hand(*npc, c.code);
        EXPECT_EQ(npc->state, c.newState);
        EXPECT_EQ(npc->behaviourCode, c.newBehaviour);
        EXPECT_EQ(npc->resumes, c.resumes);
    }
}

TEST_F(ReactionsTest, WhatTheReactionsSetUp)
{
    // Getting up after a stun: stun gone, a single stand-up step, 20 ticks.
    auto* npc = Resident();
    npc->state = 0;
    npc->behaviourCode = 2;
    npc->stunLevel = 40;
    // Counted before the event, so the test sees that exactly one sequence was started, whatever
    // was there already.
    const size_t before = engine->sequenceManager.sequences.size();
    Hand(*npc, MWAIEvent::kRecovered);
    EXPECT_EQ(npc->stunLevel, 0);
    EXPECT_EQ(npc->visionMode, 7);
    EXPECT_EQ(engine->sequenceManager.sequences.size(), before + 1);
    EXPECT_EQ(npc->reactionDeadline, 720u);
    // Then looking round forgets the posse.
    npc->awareness[0] = 2;
    Hand(*npc, MWAIEvent::kReactionTimer);
    EXPECT_EQ(npc->awareness[0], 0);
    // Looking round lasts 60 ticks. The clock still stands at 700, so this deadline is also
    // counted from there and replaces the 720 of the step before.
    EXPECT_EQ(npc->reactionDeadline, 760u);

    // A body seen: phrase 5, look for 40 ticks, then walk up to it within 30.
    auto* body = Stand<Villain>(200, 100);
    auto* walker = Resident();
    Hand(*walker, MWAIEvent::FromElement(10, MWAIEvent::kSourceElement, body));
    EXPECT_EQ(walker->state, 3);
    EXPECT_EQ(walker->behaviourCode, 11);
    EXPECT_EQ(walker->watchedActor, body);
    EXPECT_EQ(walker->currentPhrase, 5);
    EXPECT_EQ(walker->alertState, 1);
    EXPECT_EQ(walker->reactionDeadline, 740u);
    // The point of interest moves from (140, 100), where Resident put it, to the place of the
    // body.
    EXPECT_EQ(walker->pointOfInterest.GetPoint(), VCGeoPoint2D(200, 100));
}

TEST_F(ReactionsTest, ArrivingNearABodyDependsOnDistanceAndWhatIsLeftOfIt)
{
    // The civilian stands at x 100, so the bodies are 50 and 61 units away, one on each side of
    // the limit for being near. Near a dead body it goes on to 83 with phrase 6, near a passive
    // one to 84 without a word. A body that is back in its routine, or too far off, sends the
    // civilian back to its own.
    struct Case {
        const char* name;
        float x;
        bool dead;
        int32_t bodyBehaviour;
        int32_t newBehaviour;
        int32_t phrase;
        int resumes;
    } cases[] = {
        {"dead, near", 150, true, 0, 83, 6, 0},
        {"passive, near", 150, false, 2, 84, AI::kNoPhrase, 0},
        {"standing again", 150, false, 128, 9, AI::kNoPhrase, 1},
        {"dead, too far", 161, true, 0, 9, AI::kNoPhrase, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWSpeechStimulus::gRecords.RemoveAll();
        auto* body = Stand<Villain>(c.x, 100);
        body->behaviourCode = c.bodyBehaviour;
        // Death is read from the posture and not from the behaviour code; the far body is dead
        // too, and distance alone rules it out.
        if (c.dead) body->sprite->posture = MWPositionInterface::kPostureDead;
        auto* npc = Resident();
        npc->state = 3;
        npc->behaviourCode = 9;
        npc->watchedActor = body;
        Hand(*npc, MWAIEvent::kMovementDone);
        EXPECT_EQ(npc->behaviourCode, c.newBehaviour);
        EXPECT_EQ(npc->currentPhrase, c.phrase);
        EXPECT_EQ(npc->resumes, c.resumes);
    }
}

// ---------------------------------------------------------------------------------------------
// Attitudes.

TEST_F(ReactionsTest, AnIndifferentCivilianIgnoresPosseNoisesButFleesFromAlarms)
{
    for (int32_t type = 0; type <= 6; ++type) {
        SCOPED_TRACE(type);
        // The phrases are recorded globally, so the records are emptied for each case.
        MWSpeechStimulus::gRecords.RemoveAll();
        auto* npc = Resident();
        npc->attitude = 2;
        Hand(*npc, Stimulus(type, 180, 100));
        // Types 2 to 5 are the alarms; 0, 1 and 6 leave this attitude in its routine.
        const bool flees = type >= 2 && type <= 5;
        EXPECT_EQ(npc->state, flees ? 8 : 2);
        EXPECT_EQ(npc->behaviourCode, flees ? 207 : 128);
        if (flees) {
            // The place of the noise becomes the point to run away from.
            EXPECT_EQ(npc->searchPoint, VCGeoPoint2D(180, 100));
            EXPECT_EQ(npc->alertState, 2);
            // Either sign will do: the NPC is already looking, or a glance has been timed.
            EXPECT_EQ(npc->vision.lookState != 0 || npc->glanceTimerOn != 0, true);
        }
    }
    // Inside a building no noise reaches it.
    auto* inside = Resident();
    // A set sector counts as being inside. Type 3 would make the same civilian flee outdoors, as
    // the loop above shows.
    inside->enteredSector = yard;
    Hand(*inside, Stimulus(3, 180, 100));
    EXPECT_EQ(inside->state, 2);
}

TEST_F(ReactionsTest, PosseNoisesByAttitudeAndWhetherTheMemberIsSeen)
{
    // The member stands at (200, 100) and the noise comes from (180, 120), so the point fled from
    // tells which of the two the civilian took. A wary one, attitude 3, that sees the member turns
    // frightened, attitude 4, and runs from the member. Unseen, or with an index that leads to no
    // member, it stays wary and runs from the noise. An index of 5 with one member in the posse
    // must be caught before the list is read.
    Member* member = Join(200, 100);
    struct Case {
        const char* name;
        int32_t attitude;
        uint16_t index;
        bool eyes;
        int32_t newAttitude;
        int32_t newState;
        int32_t newBehaviour;
    } cases[] = {
        {"reporter glances", 0, 0, true, 0, 2, 128},
        {"nervous flees from the noise", 1, 0, true, 1, 8, 207},
        {"wary, member seen: frightened flight", 3, 0, true, 4, 8, 207},
        {"wary, member unseen", 3, 0, false, 3, 8, 207},
        {"wary, no member at that index", 3, MWAIEvent::kNoIndex, true, 3, 8, 207},
        {"frightened, index past the posse", 4, 5, true, 4, 8, 207},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWSpeechStimulus::gRecords.RemoveAll();
        auto* npc = Resident();
        npc->attitude = c.attitude;
        // Closed eyes set the ranges to 0, so the member goes unseen although it is only 100 units
        // away.
        Eyes(*npc, c.eyes);
        Hand(*npc, Stimulus(1, 180, 120, c.index));
        EXPECT_EQ(npc->attitude, c.newAttitude);
        EXPECT_EQ(npc->state, c.newState);
        EXPECT_EQ(npc->behaviourCode, c.newBehaviour);
        if (c.newAttitude == 4 && c.attitude == 3) {
            // Flight from the member seen: where it stands, not where the noise came from.
            EXPECT_EQ(npc->pointOfInterest.GetPoint(), member->sprite->GetPosition());
            // Both points name the member, so flight and any later report start from the same
            // place.
            EXPECT_EQ(npc->searchPoint, member->sprite->GetPosition());
            EXPECT_EQ(npc->interestReason, 13);
        } else if (c.newState == 8) {
            EXPECT_EQ(npc->searchPoint, VCGeoPoint2D(180, 120));
        }
    }
}

TEST_F(ReactionsTest, AWaryWalkerTurnsBackWhileAtItsPostItGlancesOrFlees)
{
    MWHikingGuide guide;
    auto way = std::make_unique<MWHikingGuide::Way>();
    // Three waypoints 200 units apart, at x 100, 300 and 500. The member at 400 stands between the
    // last two, so walking on would lead to it and turning back leads away.
    for (int16_t x : {100, 300, 500}) {
        auto* point = new MWWaypoint;
        point->x = x;
        point->y = 100;
        point->sector = yard;
        way->push_back(point);
    }
    guide.ways.push_back(std::move(way));
    Member* member = Join(400, 100);

    // Walking from waypoint 1 towards 2: back to waypoint 0.
    auto* walker = Resident(250, 100);
    // A wary civilian with behaviour 122 is walking its way; the same attitude at its post, with
    // behaviour 128, does not turn round.
    walker->attitude = 3;
    walker->behaviourCode = 122;
    walker->patrolWalker.SetWay(0);
    walker->patrolWalker.current = 1;
    walker->patrolWalker.forward = 1;
    Hand(*walker,
         MWAIEvent::FromElement(MWAIEvent::kNewlyNoticed, MWAIEvent::kSourcePlayerCharacter,
                                member));
    // The direction is reversed first and the next waypoint taken in the new direction: from 1 it
    // goes back to 0, so the target is (100, 100).
    EXPECT_EQ(walker->patrolWalker.forward, 0);
    EXPECT_EQ(walker->patrolWalker.current, 0);
    EXPECT_EQ(walker->alertState, 1);
    EXPECT_EQ(walker->goToTarget.GetPoint(), VCGeoPoint2D(100, 100));
    // Both bits of 0x44 must be set; the other flags are left open.
    EXPECT_EQ(walker->goToFlags & 0x44, 0x44);

    // Already alert while walking: no second turn, a glance.
    auto* alerted = Resident(250, 100);
    alerted->attitude = 3;
    alerted->behaviourCode = 122;
    alerted->alertState = 1;
    alerted->patrolWalker.SetWay(0);
    alerted->patrolWalker.current = 1;
    Hand(*alerted,
         MWAIEvent::FromElement(MWAIEvent::kNewlyNoticed, MWAIEvent::kSourcePlayerCharacter,
                                member));
    // The test does not set the direction itself. 1 is what the walker starts with, so a second
    // turn would show as 0.
    EXPECT_EQ(alerted->patrolWalker.forward, 1);
    EXPECT_EQ(alerted->state, 2);

    // At the post: a glance, or flight when the member carries a captive.
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "marked" : "unmarked");
        auto* post = Resident(250, 100);
        post->attitude = 3;
        // The member is shared by both rounds, so the mark is written in each of them and not only
        // when it is wanted.
        member->captiveTaken = marked ? 1 : 0;
        Hand(*post,
             MWAIEvent::FromElement(MWAIEvent::kNewlyNoticed, MWAIEvent::kSourcePlayerCharacter,
                                    member));
        EXPECT_EQ(post->state, marked ? 8 : 2);
        // Only the unmarked round checks the glance; in the marked one the condition holds of
        // itself.
        EXPECT_EQ(post->glanceTimerOn != 0 || marked, true);
        if (marked) {
            EXPECT_EQ(post->searchPoint, VCGeoPoint2D(400, 100));
        }
    }
}

TEST_F(ReactionsTest, NewlyNoticedMembersByAttitude)
{
    Member* member = Join(300, 100);
    const MWAIEvent noticed = MWAIEvent::FromElement(
        MWAIEvent::kNewlyNoticed, MWAIEvent::kSourcePlayerCharacter, member);

    auto* nervous = Resident();
    nervous->attitude = 1;
    Hand(*nervous, noticed);
    // Noticing a member makes the nervous civilian frightened, attitude 1 to 4, but does not yet
    // move it from its routine.
    EXPECT_EQ(nervous->attitude, 4);
    EXPECT_EQ(nervous->state, 2);

    auto* frightened = Resident();
    frightened->attitude = 4;
    Hand(*frightened, noticed);
    // The awareness of member 0 goes straight to 2, and reaching 2 starts the flight within the
    // same event.
    EXPECT_EQ(frightened->awareness[0], 2);
    EXPECT_EQ(frightened->state, 8) << "the awareness it raised makes it flee";

    auto* inside = Resident();
    inside->attitude = 4;
    inside->enteredSector = yard;
    Hand(*inside, noticed);
    EXPECT_EQ(inside->state, 8) << "inside a building every attitude but 0 runs";

    auto* object = new MWElementObject;
    engine->elementList.push_back(object);
    auto* reporter = Resident();
    // Attitude 4 is one that flees from a posse member, so the calm result comes from the element.
    // The event claims a player character as its source but carries a plain object, and the
    // element itself has to be looked at.
    reporter->attitude = 4;
    Hand(*reporter, MWAIEvent::FromElement(MWAIEvent::kNewlyNoticed,
                                           MWAIEvent::kSourcePlayerCharacter, object));
    EXPECT_EQ(reporter->alertState, 0) << "objects are not noticed this way";
}

TEST_F(ReactionsTest, AFrightenedCivilianAwareOfAMemberRunsToARallyPoint)
{
    Member* member = Join(300, 100);
    // The rally point is 60 units from the civilian, and the villain stands 5 units from it. The
    // point has no door, so the run goes straight to it as behaviour 208; with a door it would be
    // 209.
    LoadTactical({Rally(40, 100, 20)});
    Enlist(45, 100);
    auto* npc = Resident();
    npc->attitude = 4;
    Hand(*npc, MWAIEvent::FromElement(MWAIEvent::kAwarenessReached2,
                                      MWAIEvent::kSourcePlayerCharacter, member));
    EXPECT_EQ(npc->currentPhrase, 21);
    EXPECT_EQ(npc->interestReason, 13);
    // The stamp is the tick of the sighting, kept so that a villain can later be told when it was.
    EXPECT_EQ(npc->interestStamp, 700);
    EXPECT_EQ(npc->state, 6);
    EXPECT_EQ(npc->behaviourCode, 208);
    EXPECT_EQ(npc->goToTarget.GetPoint(), VCGeoPoint2D(40, 100));
    EXPECT_EQ(npc->visionMode, 2);

    auto* calm = Resident();
    // The event and the surroundings are the same; only the attitude differs.
    calm->attitude = 3;
    Hand(*calm, MWAIEvent::FromElement(MWAIEvent::kAwarenessReached2,
                                       MWAIEvent::kSourcePlayerCharacter, member));
    EXPECT_EQ(calm->state, 2) << "only attitude 4 reacts to awareness";
}

// ---------------------------------------------------------------------------------------------
// Objects, flight and hiding.

TEST_F(ReactionsTest, DynamiteIsWatchedFor15TicksThenFledFrom)
{
    auto* stick = new MWElementProjectile;
    // The subtype makes it something to flee from: the stone with subtype 3 further down gets no
    // reaction to the same event.
    stick->subtype = 6;
    stick->sprite->SetPosition(VCGeoPoint2D(220, 140));
    // In flight: it comes down at the end of its path.
    stick->flightPath.push_back(MWVector3D(240, 150, 30));
    // The last point of the path, at height 0, is where it lands. It differs from the present
    // place (220, 140) and from the point before it, so the test can tell which one is used.
    stick->flightPath.push_back(MWVector3D(260, 160, 0));
    engine->elementList.push_back(stick);
    auto* npc = Resident();
    Hand(*npc, MWAIEvent::FromElement(11, MWAIEvent::kSourceElement6, stick));
    EXPECT_EQ(npc->state, 8);
    EXPECT_EQ(npc->behaviourCode, 199);
    EXPECT_EQ(npc->reactionDeadline, 715u);
    // The projectile is kept here while the 15 ticks run.
    EXPECT_EQ(npc->threeElements[0], stick);
    EXPECT_EQ(npc->alertState, 1);
    EXPECT_EQ(npc->visionMode, 11);
    Hand(*npc, MWAIEvent::kReactionTimer);
    EXPECT_EQ(npc->behaviourCode, 207);
    // The place is taken when the flight begins, as the end of the path, and so the civilian does
    // not run towards the landing point.
    EXPECT_EQ(npc->searchPoint, VCGeoPoint2D(260, 160)) << "fled from where it lands";
    EXPECT_EQ(npc->useSearchPoint, 1);

    // Any other object is ignored; alert state 2 stays.
    auto* stone = new MWElementObject;
    stone->subtype = 3;
    engine->elementList.push_back(stone);
    auto* other = Resident();
    Hand(*other, MWAIEvent::FromElement(11, MWAIEvent::kSourceElement6, stone));
    EXPECT_EQ(other->state, 2);
    auto* alarmed = Resident();
    // Watching raises the alert state to 1 but must not lower one that is already 2.
    alarmed->alertState = 2;
    Hand(*alarmed, MWAIEvent::FromElement(11, MWAIEvent::kSourceElement6, stick));
    EXPECT_EQ(alarmed->alertState, 2);
}

TEST_F(ReactionsTest, LegsThatKeepFailingEndHiddenWhereItStands)
{
    auto* npc = Resident();
    npc->state = 8;
    npc->behaviourCode = 207;
    // Level 3 leaves legs to lose: a failed leg lowers the level, and a failure with none left
    // ends in hiding on the spot. Four events are enough for that, and the loop stops as soon as
    // the behaviour changes, so that the hiding civilian gets no further failure.
    npc->flightLevel = 3;
    npc->useSearchPoint = 1;
    npc->searchPoint = VCGeoPoint2D(50, 100);
    for (int leg = 0; leg < 4 && npc->behaviourCode == 207; ++leg)
        Hand(*npc, MWAIEvent::kMovementFailed);
    EXPECT_EQ(npc->flightLevel, 0);
    EXPECT_EQ(npc->behaviourCode, 206);
    EXPECT_EQ(npc->alertState, 1);
    EXPECT_EQ(npc->visionMode, 1);
    // Hiding lasts 500 to 999 ticks. The length varies, so the deadline is checked as a span from
    // 700 + 500 to 700 + 999.
    EXPECT_GE(npc->reactionDeadline, 1200u);
    EXPECT_LE(npc->reactionDeadline, 1699u);
}

TEST_F(ReactionsTest, AFlightLegRunsAwayFromTheSearchPoint)
{
    for (int32_t code : {MWAIEvent::kMovementDone, MWAIEvent::kMovementFailed}) {
        SCOPED_TRACE(code);
        auto* npc = Resident(300, 300);
        npc->state = 8;
        npc->behaviourCode = 207;
        npc->flightLevel = 2;
        npc->useSearchPoint = 1;
        // Starts at 1 so that a failed leg has something to clear.
        npc->previousLegEnded = 1;
        npc->searchPoint = VCGeoPoint2D(200, 300); // west of it
        Hand(*npc, code);
        // A leg is used up whether it was completed or failed; what differs is only the note of
        // how it ended, which the next leg can go by.
        EXPECT_EQ(npc->flightLevel, 1);
        EXPECT_EQ(npc->previousLegEnded, code == MWAIEvent::kMovementDone ? 1 : 0);
        const VCGeoPoint2D to = npc->goToTarget.GetPoint();
        // Away within two directions either side: east, at most 45 degrees off, 30 to 129 long.
        EXPECT_GT(to.x, 300.0f);
        // The sideways part may not exceed the part that leads east: from (300, 300) a target of
        // (350, 340) passes with 40 against 50, and (330, 340) fails with 40 against 30. The 0.01
        // allows for rounding at exactly 45 degrees.
        EXPECT_LE(std::fabs(to.y - 300.0f), to.x - 300.0f + 0.01f);
        EXPECT_EQ(npc->goToFlags, 0x15);
    }
}

TEST_F(ReactionsTest, AVillainAlreadySeeingTheThreatSendsTheCivilianIntoHiding)
{
    Member* member = Join(300, 100);
    for (bool seen : {false, true}) {
        SCOPED_TRACE(seen ? "seen" : "not seen");
        // Without this the villain of the first round would still be on the list in the second.
        engine->npcList.clear();
        auto* villain = Enlist(400, 100);
        // The member is 100 units from the villain, well within its range when the eyes are open.
        Eyes(*villain, seen);
        auto* npc = Resident();
        npc->attitude = 4;
        npc->FleeFrom(member, 13);
        // No rally point and no door: hiding stays put, flight runs in legs.
        EXPECT_EQ(npc->state, 8);
        EXPECT_EQ(npc->behaviourCode, seen ? 206 : 207);
        // A villain that does not see the member yet is kept as somebody to be told; one that does
        // needs no telling, so the list stays empty and the civilian hides.
        EXPECT_EQ(npc->targetsInRange.IsEmpty(), seen);
    }
}

TEST_F(ReactionsTest, HidingTakesTheNearestDoorWhenThereIsOne)
{
    MWConnection* door = Door("gate", {200, 100}, {220, 100});
    // The level is finished after its doors are in and before an NPC looks for one.
    level->Finish();
    auto* npc = Resident();
    npc->flightLevel = 4;
    npc->HideInBuilding();
    EXPECT_EQ(npc->state, 8);
    EXPECT_EQ(npc->behaviourCode, 205);
    // The remaining flight legs are dropped, since the door replaces them.
    EXPECT_EQ(npc->flightLevel, 0);
    // The target is the far side of the door, in the street, so that arriving means having gone
    // through.
    EXPECT_EQ(npc->goToTarget.GetPoint(), door->pointB);
    EXPECT_EQ(npc->goToTarget.area, street);
}

// ---------------------------------------------------------------------------------------------
// Telling villains.

TEST_F(ReactionsTest, ARallyPointsDoorLeadsToTheNPCOnDutyWhoIsTold)
{
    // Made with the building kind, which is what allows the cast to MWSectorBuilding below.
    MWSectorMotionArea* house = level->Area("house", MWSectorBuilding::kKind);
    MWConnection* door = level->Door("house door", yard, {200, 100}, house, {240, 100},
                                     MWConnection::kKindBuilding);
    level->Finish();
    auto* building = static_cast<MWSectorBuilding*>(house);
    auto* idle = Stand<Villain>(260, 100, house);
    // Off duty: neither alerted, in its routine, at a rally point nor engaged.
    idle->state = 0;
    auto* guard = Stand<Guard>(280, 100, house);
    // The idle one is put first, so the search has to pass over it to reach the guard.
    building->actorsInside.AddTail(idle);
    building->actorsInside.AddTail(guard);

    auto* npc = Resident(240, 100);
    // Resident places its NPC in the yard, so the house is set by hand: the reaction looks for
    // somebody on duty in the area where the sprite stands.
    npc->sprite->motionArea = house;
    npc->state = 6;
    npc->behaviourCode = 209;
    npc->areaItem = door;
    // An arbitrary value that is easy to recognise when it turns up in the guard, to whom the
    // sighting is copied.
    npc->pointOfInterest.x = 33;
    npc->targetsInRange.AddTail(idle);
    Hand(*npc, MWAIEvent::kMovementDone);
    EXPECT_TRUE(npc->targetsInRange.IsEmpty());
    EXPECT_EQ(npc->behaviourCode, 210);
    EXPECT_EQ(npc->threeElements[1], guard);
    EXPECT_EQ(guard->pointOfInterest.x, 33);
    EXPECT_EQ(guard->areaItem, door);
    ASSERT_EQ(Codes(guard->handed), std::vector<int32_t>{43});
    EXPECT_EQ(guard->handed[0].element, npc);
    EXPECT_TRUE(idle->handed.empty());
    // 20 beyond the first side, away from the second.
    EXPECT_EQ(npc->goToTarget.area, yard);
    // The first side is at x 200 and the second at 240, so leading away from the second means
    // going west: 200 - 20 = 180.
    EXPECT_NEAR(npc->goToTarget.x, 180.0f, 1.0f);

    // Nobody on duty: it hides in there, calm.
    building->actorsInside.RemoveAll();
    building->actorsInside.AddTail(idle);
    auto* alone = Resident(240, 100);
    alone->sprite->motionArea = house;
    alone->state = 6;
    alone->behaviourCode = 209;
    alone->alertState = 1;
    alone->areaItem = door;
    Hand(*alone, MWAIEvent::kMovementDone);
    EXPECT_EQ(alone->behaviourCode, 206);
    // It enters with alert state 1, so the 0 shows that hiding in here calms it.
    EXPECT_EQ(alone->alertState, 0);
    EXPECT_EQ(alone->threeElements[1], nullptr);

    // Not inside a building after all: away to a door.
    auto* outside = Resident(150, 100);
    outside->state = 6;
    outside->behaviourCode = 209;
    outside->areaItem = door;
    Hand(*outside, MWAIEvent::kMovementDone);
    EXPECT_EQ(outside->state, 8);
    EXPECT_EQ(outside->behaviourCode, 205);
}

TEST_F(ReactionsTest, ADoorWhoseSidesMeetGivesNoStepInAndNoDivisionByZero)
{
    MWSectorMotionArea* house = level->Area("house", MWSectorBuilding::kKind);
    // Both sides lie at (200, 100), so the direction between them has length 0 and cannot be
    // scaled to 20 units.
    MWConnection* door = level->Door("flat door", yard, {200, 100}, house, {200, 100},
                                     MWConnection::kKindBuilding);
    level->Finish();
    auto* guard = Stand<Guard>(220, 100, house);
    static_cast<MWSectorBuilding*>(house)->actorsInside.AddTail(guard);
    auto* npc = Resident(230, 100);
    npc->sprite->motionArea = house;
    npc->state = 6;
    npc->behaviourCode = 209;
    npc->areaItem = door;
    Hand(*npc, MWAIEvent::kMovementDone);
    // The flat door affects the target only; the guard is still told.
    EXPECT_EQ(Codes(guard->handed), std::vector<int32_t>{43});
    // Without a direction the target is the side itself, with no 20 units added. A division by the
    // length would give values that are not numbers.
    EXPECT_EQ(npc->goToTarget.GetPoint(), VCGeoPoint2D(200, 100));
    EXPECT_EQ(npc->goToTarget.area, yard);
}

TEST_F(ReactionsTest, FleeingToARallyPointWithADoorGoesToItsSecondSide)
{
    MWConnection* door = Door("back door", {60, 100}, {40, 100});
    level->Finish();
    // Loaded after the level is finished; the door is then hung on the first rally point, which
    // turns the run to the point into a run to the door.
    LoadTactical({Rally(30, 100, 20)});
    (*MWRallyPoint::GlobalList().GetAt(0))->data = door;
    // The villain is moved to the street, the area of the door's second side.
    Enlist(35, 100)->sprite->motionArea = street;
    Member* member = Join(300, 100);
    auto* npc = Resident();
    npc->FleeFrom(member, 13);
    EXPECT_EQ(npc->state, 6);
    EXPECT_EQ(npc->behaviourCode, 209);
    EXPECT_EQ(npc->areaItem, door);
    EXPECT_EQ(npc->goToTarget.GetPoint(), door->pointB);
    EXPECT_EQ(npc->goToTarget.area, street);
    // Area and layer come from the second side too, not only the point; taken from the first side
    // they would name the yard for a place in the street.
    EXPECT_EQ(npc->goToTarget.layer, door->layerB);
}

TEST_F(ReactionsTest, MeetingAVillainCallsItOrTellsItInPassing)
{
    // What happens depends on the villain's state. In its routine, state 2, it is called with code
    // 43 and the civilian walks over; while searching, state 3, it gets the whole report at once
    // as code 44; on guard, state 5, nothing is sent or said.
    struct Case {
        const char* name;
        int32_t villainState;
        int32_t newBehaviour;
        std::vector<int32_t> handed;
        int32_t phrase;
    } cases[] = {
        {"routine villain is called over", 2, 211, {43}, 54},
        {"searching villain is told", 3, 214, {44}, 55},
        {"guarding villain is left alone", 5, 128, {}, AI::kNoPhrase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWSpeechStimulus::gRecords.RemoveAll();
        auto* villain = Stand<Villain>(200, 100);
        villain->state = c.villainState;
        auto* npc = Resident();
        npc->attitude = 3;
        npc->pointOfInterest.x = 300;
        // Differs from the current tick of 700, so the test can see that the report carries the
        // time of the sighting and not the time of the telling.
        npc->interestStamp = 650;
        npc->interestReason = 13;
        Hand(*npc, MWAIEvent::FromElement(12, MWAIEvent::kSourceElement, villain));
        EXPECT_EQ(npc->behaviourCode, c.newBehaviour);
        EXPECT_EQ(Codes(villain->handed), c.handed);
        EXPECT_EQ(npc->currentPhrase, c.phrase);
        if (c.handed == std::vector<int32_t>{44}) {
            const MWAIEvent& told = villain->handed[0];
            EXPECT_EQ(told.sourceKind, MWAIEvent::kSourceLocationElementValue);
            EXPECT_EQ(told.location.x, 300.0f);
            EXPECT_EQ(told.stamp, 650);
            EXPECT_EQ(told.reason, 13);
            EXPECT_EQ(told.element, npc);
        }
        // Only the villain that was called over is met a second time. The report then follows the
        // call, which gives 43 and 44 in that order.
        if (c.newBehaviour != 211) continue;
        // On arrival it faces the villain and tells it, then speaks after 15 ticks.
        Hand(*npc, MWAIEvent::kMovementDone);
        EXPECT_EQ(Codes(villain->handed), (std::vector<int32_t>{43, 44}));
        EXPECT_EQ(npc->behaviourCode, 212);
        EXPECT_EQ(npc->reactionDeadline, 715u);
    }
}

TEST_F(ReactionsTest, AReporterNamesTheSeekPointMostAlongItsWayOrNothing)
{
    // The civilian at (100, 100) saw something at (0, 100): u = (100, 0).
    struct Case {
        const char* name;
        std::vector<LevelBytes> seeks;
        bool told;
        float toldX;
    } cases[] = {
        {"none within 800", {Seek(950, 100), Seek(100, 950)}, false, 0},
        {"only behind", {Seek(50, 100)}, false, 0},
        {"the product past 65,535 is clamped, not wrapped", {Seek(700, 100), Seek(550, 100)},
         true, 700},
        {"the nearer one further along", {Seek(300, 100), Seek(200, 100)}, true, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWSpeechStimulus::gRecords.RemoveAll();
        // The tactical tables are global; points left over from the previous case could otherwise
        // be chosen in this one.
        MWFastFindGrid::ClearTacticalTables();
        LoadTactical(c.seeks);
        auto* villain = Stand<Villain>(200, 100);
        villain->state = 4;
        auto* npc = Resident();
        npc->attitude = 0;
        // The sighting is placed west of the civilian, replacing the point 40 units to the east
        // that Resident gives, which would turn the direction round.
        npc->pointOfInterest.x = 0;
        npc->pointOfInterest.y = 100;
        Hand(*npc, MWAIEvent::FromElement(12, MWAIEvent::kSourceElement, villain));
        EXPECT_EQ(villain->handed.size(), c.told ? 1u : 0u);
        EXPECT_EQ(npc->behaviourCode, c.told ? 214 : 128);
        EXPECT_EQ(npc->currentPhrase, c.told ? 55 : AI::kNoPhrase);
        if (c.told) {
            EXPECT_EQ(villain->handed[0].location.x, c.toldX);
        }
    }
    // A reporter meeting a villain at its routine says nothing.
    auto* routine = Stand<Villain>(200, 100);
    // Attitude 3 calls a villain in this state over with code 43; attitude 0 does not.
    routine->state = 2;
    auto* npc = Resident();
    npc->attitude = 0;
    Hand(*npc, MWAIEvent::FromElement(12, MWAIEvent::kSourceElement, routine));
    EXPECT_TRUE(routine->handed.empty());
}

TEST_F(ReactionsTest, WhileFleeingBodiesAndSlowLegsCutTheFlightShort)
{
    // A body seen while fleeing leaves one leg.
    auto* runner = Resident();
    runner->state = 8;
    runner->behaviourCode = 207;
    // Six legs are left when the body comes into view. The level drops to 1 at once instead of
    // counting down, and the flight itself goes on.
    runner->flightLevel = 6;
    auto* body = Stand<Villain>(200, 100);
    Hand(*runner, MWAIEvent::FromElement(10, MWAIEvent::kSourceElement, body));
    EXPECT_EQ(runner->flightLevel, 1);
    EXPECT_EQ(runner->state, 8);

    // A leg that takes too long: the last leg at once.
    auto* slow = Resident();
    slow->state = 8;
    slow->behaviourCode = 207;
    // The timer is marked as set by the flight behaviour, so that its event is taken as this leg
    // running late.
    slow->timerBehaviour = 207;
    slow->flightLevel = 6;
    Hand(*slow, MWAIEvent::kReactionTimer);
    EXPECT_EQ(slow->flightLevel, 0);
    // The same flags as for an ordinary flight leg: the civilian is sent off once more, with no
    // leg to follow.
    EXPECT_EQ(slow->goToFlags, 0x15);
}

TEST_F(ReactionsTest, AFleeingCivilianNoticesMembersOnlyInsideABuilding)
{
    Member* member = Join(300, 100);
    for (bool inside : {false, true}) {
        SCOPED_TRACE(inside ? "inside" : "outside");
        auto* npc = Resident();
        npc->attitude = 1;
        npc->state = 8;
        npc->behaviourCode = 205;
        npc->flightLevel = 2;
        // Any sector that is set counts as being inside, so the yard serves here.
        npc->enteredSector = inside ? yard : nullptr;
        Hand(*npc, MWAIEvent::FromElement(MWAIEvent::kNewlyNoticed,
                                          MWAIEvent::kSourcePlayerCharacter, member));
        // Already on its way to a door it keeps going, but ready to run the longer flight.
        EXPECT_EQ(npc->behaviourCode, 205);
        // Only the level changes, from 2 to 8; the walk to the door with behaviour 205 is not
        // broken off.
        EXPECT_EQ(npc->flightLevel, inside ? 8 : 2);
    }
}

TEST_F(ReactionsTest, APrisonerFleesFromItsGuardWhenTheConditionChanges)
{
    auto* guard = Stand<Villain>(160, 100);
    auto* npc = Resident();
    npc->state = 9;
    npc->behaviourCode = 216;
    // Sent first with no actor linked: the reaction has to check for null before it asks for a
    // place to flee from.
    Hand(*npc, MWAIEvent::kWaitEnded);
    EXPECT_EQ(npc->state, 9) << "no guard, nothing to flee from";
    npc->linkedActor = guard;
    Hand(*npc, MWAIEvent::kWaitEnded);
    EXPECT_EQ(npc->state, 8);
    EXPECT_EQ(npc->behaviourCode, 207);
    // The guard's own place becomes the point to run from, and the flight is the ordinary one in
    // legs.
    EXPECT_EQ(npc->searchPoint, VCGeoPoint2D(160, 100));
    EXPECT_EQ(npc->alertState, 1);
}
