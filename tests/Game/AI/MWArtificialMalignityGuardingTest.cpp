// The hostile reactions while guarding a prisoner, going to a rally point, engaged, fleeing or
// hiding, held prisoner or at the mounted weapon, on the shared hostile level: each event
// handed to a villain in its state and behaviour, its effects logged.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "AI/MWSequenceManager.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "Elements/MWSpriteRow.h"
#include "support/AI/HostileTestSupport.h"

using namespace hostiletest;

namespace {

// A villain whose sight of other elements the test sets.
class Sentry : public Gunman {
public:
    // Sight is an input here: one flag answers for whatever element is asked about, so neither
    // distance nor cover has a part in the outcome.
    bool CanSeeElement(MWElement* element) override
    {
        (void)element;
        return sees;
    }
    bool sees = true;
};

// A test puts a villain straight into a state and behaviour with InState, arranges its prisoner,
// stick or gun, and passes one event through Hand. The returned log gives the state and behaviour
// after the event, any timer, move and steps, and the codes the villain was handed. A second code
// in the events line, as in "events 8 38", is one that followed from the first within the same
// call.
class GuardingTest : public HostileFixture {
protected:
    Sentry* InState(int32_t state, int32_t behaviour, float x = 100, float y = 100)
    {
        auto* npc = Stand<Sentry>(x, y);
        npc->stepManager = &engine->sequenceManager;
        npc->weapon = &firearm;
        npc->state = state;
        npc->behaviourCode = behaviour;
        // The post is the very place the villain stands on, so it starts out at its post.
        npc->postLocation = PlaceAt(x, y);
        // The names are numbered so that villains can be told apart when a log refers to one.
        level->names[npc] = "v" + std::to_string(++villainCount);
        return npc;
    }
    // Hands the event to the villain and logs what it did; a timer's expiry is for the
    // behaviour the NPC is in.
    std::string Hand(Gunman* npc, MWAIEvent event)
    {
        // The mark comes before the event so that the log covers this one event and not what
        // earlier calls on the same villain did.
        Mark(npc);
        if (event.code == 8) npc->timerBehaviour = npc->behaviourCode;
        // A timer still running from an earlier event would otherwise show up in the log as if
        // this event had armed it.
        npc->reactionTimerOn = 0;
        npc->HandleEvent(event);
        return Joined(Effects(npc));
    }
    std::string Hand(Gunman* npc, int32_t code) { return Hand(npc, MWAIEvent::Bare(code)); }
    static MWAIEvent Noise(int32_t type, float x, float y, MWSector* area)
    {
        MWAIEvent event = MWAIEvent::Bare(3);
        // A noise carries a place and no element, so the villain has the coordinates and the area
        // to go by and nobody to aim at.
        event.sourceKind = MWAIEvent::kSourceLocation;
        event.stimulusType = type;
        event.location.x = x;
        event.location.y = y;
        event.location.area = area;
        return event;
    }
    static MWAIEvent From(int32_t code, MWElement* element)
    {
        return MWAIEvent::FromElement(code, MWAIEvent::kSourceElement, element);
    }
    // A posse member held by the guard.
    PosseStandIn* Prisoner(Gunman* guard, float x, float y)
    {
        PosseStandIn* member = Member(x, y);
        member->captiveTaken = 1;
        // The bond is set from both ends: the member names its guard, and the guard has the member
        // as its target. The guard's behaviours find the prisoner through that target.
        member->linkedActor = guard;
        guard->targetActor = member;
        return member;
    }
    // The member's sprite plays the animation (16 rows of two one-tick frames), as an order
    // of his would play it.
    static void Plays(PosseStandIn* member, uint32_t animation)
    {
        MWSprite& sprite = *member->sprite;
        // All animations start without a row, so the one chosen below is the only one this sprite
        // can play.
        sprite.firstRows.assign(MWSprite::kAnimationCount, MWSprite::kNoRow);
        // The index is taken before the rows are added, while the size still names the place where
        // the first of the sixteen will go.
        sprite.firstRows[animation] = static_cast<uint16_t>(sprite.rows.Size());
        for (int direction = 0; direction < 16; ++direction) {
            auto row = std::make_unique<MWSpriteRow>();
            for (int frame = 0; frame < 2; ++frame) {
                MWSpriteFrame one;
                one.duration = 1;
                row->frames.PushBack(one);
            }
            // Called once both frames are in the row, since it works on the row's contents.
            row->ComputeStepLength();
            sprite.rows.PushBack(std::move(row));
        }
        // A fatal assertion leaves just this helper and not the test that called it; the test is
        // still marked as failed.
        ASSERT_EQ(sprite.PlayAnimation(nullptr, animation, 0, false), MWSprite::kPlayStarted);
    }
    // A dynamite stick lying at the point with the fuse left.
    MWElementProjectile* Stick(float x, float y, uint16_t fuse)
    {
        auto* stick = new MWElementProjectile;
        stick->kind = MWElementKind::kProjectile;
        stick->subtype = 6;
        stick->fuse = fuse;
        stick->sprite->SetPosition(VCGeoPoint2D(x, y));
        stick->sprite->motionArea = yard;
        // Updated last, after the position and the area are both set.
        stick->sprite->Update();
        engine->elementList.push_back(stick);
        // Under this name the stick appears as the target of a step in the logs.
        level->names[stick] = "stick";
        return stick;
    }
    // Seeking a hiding place starts with the hiding phrase.
    static size_t HidingCalls(Gunman* npc) { return npc->currentPhrase == 57 ? 1u : 0u; }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// State 5.

TEST_F(GuardingTest, AWatchedPrisonerIsHeldAtGunpointFromNearOrApproachedFromFar)
{
    // The two rows sit on the limit: at 100 the guard goes over to 194 with a timer of 100, at 101
    // to 190 with a timer of 50. In both, step 58 carries the prisoner's place, 100 + 100 = 200 or
    // 100 + 101 = 201.
    struct Case {
        float distance;
        const char* log;
    };
    const Case cases[] = {
        {100, "state 5/194 alert 0 vision 11\n"
              "timer 100\n"
              "step 58 #1 a185/0 n0 f0/0 (200,100) v0 c-1 s:- r:- t:-\n"
              "events 8\n"},
        {101, "state 5/190 alert 0 vision 11\n"
              "timer 50\n"
              "step 58 #1 a185/0 n0 f0/0 (201,100) v0 c-1 s:- r:- t:-\n"
              "events 8\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Sentry* npc = InState(5, 189);
        PosseStandIn* prisoner = Prisoner(npc, 100 + c.distance, 100);
        EXPECT_EQ(Hand(npc, 8), c.log);
        EXPECT_EQ(npc->targetActor, prisoner);
        EXPECT_EQ(prisoner->linkedActor, npc);
        // The posse is emptied so that the next case starts with its own prisoner as the one
        // member.
        engine->posseList.RemoveAll();
    }
}

// The rows follow a guard through its behaviours. 190 closes in as 191, which on arrival holds the
// prisoner in 194 when near or falls back to 190 when far. 194 goes up to a still prisoner as 196,
// which ends in state 10. A disturbed guard passes through 192 and 193 and then hands itself event
// 38. 195 leads back to the start, 189.
TEST_F(GuardingTest, AGuardsReactionsByBehaviourAndEvent)
{
    struct Case {
        const char* name;
        int32_t behaviour;
        // As the case names show, 4 is an arrival, 5 a failed move, 6 a finished step, 8 an
        // expired timer and 18 the release of the prisoner.
        int32_t code;
        bool sees;
        float distance;
        // Animation 0 counts as still. 5 counts as moving and 22 as hands held up, and with either
        // of them a guard in 194 goes on waiting without a new timer.
        uint32_t prisonerAnimation;
        const char* log;
    };
    const Case cases[] = {
        {"189, prisoner out of sight", 189, 8, false, 50, 0,
         "state 10/167 alert 0 vision 4\n"
         "timer 6\n"
         "events 8 38\n"
         "notified 1 noticed 0\n"},
        {"190 closes in", 190, 8, true, 150, 0,
         "state 5/191 alert 0 vision 0\n"
         "goto (132,100) f20\n"
         "step 23 #1 a3/0 n0 f1/0 (132,100) v0 c-1 s:- r:- t:-\n"
         "events 8\n"
         "notified 0 noticed 1\n"},
        {"191 arrived near", 191, 4, true, 60, 0,
         "state 5/194 alert 0 vision 11\n"
         "timer 100\n"
         "step 58 #1 a185/0 n0 f0/0 (160,100) v0 c-1 s:- r:- t:-\n"
         "events 4\n"
         "notified 0 noticed 1\n"},
        {"191 arrived far", 191, 4, true, 150, 0,
         "state 5/190 alert 0 vision 11\n"
         "timer 30\n"
         "step 58 #1 a185/0 n0 f0/0 (250,100) v0 c-1 s:- r:- t:-\n"
         "events 4\n"
         "notified 0 noticed 1\n"},
        {"192 turns to the prisoner", 192, 8, true, 60, 0,
         "state 5/193 alert 0 vision 0\n"
         "timer 10\n"
         "events 8\n"
         "notified 0 noticed 1\n"},
        {"193 tells", 193, 8, true, 60, 0,
         "state 10/167 alert 0 vision 4\n"
         "timer 6\n"
         "events 8 38\n"
         "notified 1 noticed 1\n"},
        {"194 re-arrests a still prisoner", 194, 8, true, 60, 0,
         "state 5/196 alert 0 vision 0\n"
         "goto (160,100) f1024\n"
         "step 23 #1 a3/0 n10 f0/0 (160,100) v0 c-1 s:- r:- t:-\n"
         "events 8\n"
         "notified 0 noticed 1\n"},
        {"194 waits while the prisoner moves", 194, 8, true, 60, 5,
         "state 5/194 alert 0 vision 0\n"
         "events 8\n"
         "notified 0 noticed 1\n"},
        {"194 waits while the prisoner holds his hands up", 194, 8, true, 60, 22,
         "state 5/194 alert 0 vision 0\n"
         "events 8\n"
         "notified 0 noticed 1\n"},
        {"196 at a still prisoner: the stance step", 196, 4, true, 12, 0,
         "state 10/178 alert 0 vision 0\n"
         "step 58 #1 a185/0 n0 f0/0 (112,100) v0 c-1 s:- r:- t:pc0\n"
         "events 4\n"
         "notified 0 noticed 1\n"},
        {"196 at a moving prisoner: combat", 196, 4, true, 12, 5,
         "state 10/167 alert 0 vision 4\n"
         "timer 6\n"
         "events 4\n"
         "notified 0 noticed 1\n"},
        {"a failed move watches", 192, 5, true, 60, 0,
         "state 5/194 alert 0 vision 11\n"
         "timer 100\n"
         "step 58 #1 a185/0 n0 f0/0 (160,100) v0 c-1 s:- r:- t:-\n"
         "events 5\n"
         "notified 0 noticed 1\n"},
        {"189 ignores a failed move", 189, 5, true, 60, 0,
         "state 5/189 alert 0 vision 0\n"
         "events 5\n"
         "notified 0 noticed 1\n"},
        {"prisoner released", 193, 18, true, 60, 0,
         "state 10/167 alert 0 vision 4\n"
         "timer 6\n"
         "events 18 38\n"
         "notified 1 noticed 0\n"},
        {"195 after its step", 195, 6, true, 60, 0,
         "state 5/189 alert 2 vision 11\n"
         "timer 5\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:-\n"
         "events 6\n"
         "notified 0 noticed 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sentry* npc = InState(5, c.behaviour);
        npc->sees = c.sees;
        // Set beforehand so that the cases which clear it can be seen: it falls to 0 when the
        // prisoner is out of sight or released, and stays 1 in the other rows.
        npc->stimulusNoticed = 1;
        PosseStandIn* prisoner = Prisoner(npc, 100 + c.distance, 100);
        Plays(prisoner, c.prisonerAnimation);
        // Seeded after the setup and just before the event, so any draw the reaction makes comes
        // out the same in each run.
        ShellSeedRandom(kSeed);
        const std::string log = Hand(npc, c.code);
        // The two flags are not part of the common log, so they are added as a line of their own
        // and compared in the same string.
        EXPECT_EQ(log + "notified " + std::to_string(npc->prisonerNoticeFlag) + " noticed " +
                      std::to_string(npc->stimulusNoticed) + "\n",
                  c.log);
        engine->posseList.RemoveAll();
    }
}

TEST_F(GuardingTest, AGuardHearsNoisesAndNoticesFreeMembers)
{
    Sentry* npc = InState(5, 189);
    Prisoner(npc, 150, 100);
    // The prisoner is out of sight: the guard tells itself and goes for the enemy.
    EXPECT_EQ(Hand(npc, Noise(4, 300, 320, yard)), "state 10/167 alert 0 vision 4\n"
                                                   "timer 6\n"
                                                   "events 3 38\n");
    EXPECT_EQ(npc->stimulusNoticed, 1);
    EXPECT_FLOAT_EQ(npc->stimulusPlace.x, 300);
    // Type 2 is no noise a guard minds.
    Sentry* deaf = InState(5, 189);
    Prisoner(deaf, 150, 100);
    // The place is the same as for the first guard, so the type alone makes the difference.
    Hand(deaf, Noise(2, 300, 320, yard));
    EXPECT_EQ(deaf->stimulusNoticed, 0);

    Sentry* watching = InState(5, 194);
    Prisoner(watching, 150, 100);
    // From 194 a noise does not lead straight to state 10. The guard goes to 192 with a timer of
    // 10, the first of the two behaviours that come before it tells.
    EXPECT_EQ(Hand(watching, Noise(10, 300, 320, yard)), "state 5/192 alert 0 vision 0\n"
                                                         "timer 10\n"
                                                         "events 3\n");
    // A free member noticed is kept in mind; a held one is not.
    Sentry* other = InState(5, 194);
    PosseStandIn* held = Prisoner(other, 150, 100);
    // The first sighting is of the guard's own prisoner and must leave no mark; the second, of a
    // free member, stores that member's place.
    Hand(other, From(0, held));
    EXPECT_EQ(other->stimulusNoticed, 0);
    PosseStandIn* free = Member(400, 400);
    Hand(other, From(1, free));
    EXPECT_EQ(other->stimulusNoticed, 1);
    EXPECT_FLOAT_EQ(other->stimulusPlace.x, 400);
}

// Event 38 makes the leader refill its rounds and pass the event on through its group list. The
// list also holds the leader itself and a comrade with callerForHelpByte set, and that comrade is
// passed over.
TEST_F(GuardingTest, AFallenComradeSetsTheGroupOnTheEnemy)
{
    Sentry* leader = InState(5, 194);
    Sentry* free = InState(5, 194, 120, 100);
    Sentry* bound = InState(5, 194, 140, 100);
    bound->callerForHelpByte = 1;
    PosseStandIn* enemy = Member(300, 100);
    leader->targetActor = enemy;
    // One round is left, so that the refill to the starting number can be seen.
    leader->rounds = 1;
    leader->callerForHelpByte = 1;
    for (Sentry* npc : {leader, free, bound}) leader->groupLists[0].AddTail(npc);
    // Hand marks just the villain it is given. The two comrades get their events by way of the
    // leader and need marks of their own.
    Mark(free);
    Mark(bound);
    Hand(leader, From(38, enemy));
    EXPECT_EQ(leader->rounds, Hostile::kRoundsAtStart);
    // Only the comrade not leading a group of its own is told.
    EXPECT_EQ(std::count(free->handed.begin(), free->handed.end(), 38), 1);
    EXPECT_EQ(std::count(bound->handed.begin(), bound->handed.end(), 38), 0);
}

// ---------------------------------------------------------------------------------------------
// States 6 and 7.

TEST_F(GuardingTest, ARallyPointIsReachedThenComradesAreCalled)
{
    Sentry* npc = InState(6, 208);
    // The arrival does not end the state. Behaviour 215 runs step 155 first, and the return to the
    // routine waits for event 6.
    EXPECT_EQ(Hand(npc, 4), "state 6/215 alert 1 vision 0\n"
                            "step 155 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
                            "events 4\n");
    EXPECT_EQ(npc->arrivedFlag, 1);
    EXPECT_EQ(npc->investigationKind, 3);
    // Back in the routine, whose own answer to the follow-up arms a look round.
    EXPECT_EQ(Hand(npc, 6), "state 2/128 alert 0 vision 0\n"
                            "timer 42\n"
                            "phrase 28\n"
                            "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
                            "events 6 4\n");

    Sentry* lost = InState(6, 208);
    // A failed move gives up the rally point at once: no step 155 and no behaviour 215, straight
    // back to the routine. The 4 after the 5 is the follow-up handled in the new state.
    EXPECT_EQ(Hand(lost, 5), "state 2/128 alert 0 vision 0\n"
                             "timer 51\n"
                             "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
                             "events 5 4\n");
    Sentry* searcher = InState(6, 208);
    // With this flag set the same failed move leads to hiding instead of the routine.
    searcher->buildingSearchFlag = 1;
    Hand(searcher, 5);
    EXPECT_EQ(HidingCalls(searcher), 1u);
}

// Three events, three ways out of state 7 or none. 37 with a member makes the villain a guard,
// with the same log as the end of behaviour 195. 26 sends it to 218, the behaviour from which the
// mounted weapon is manned. An arrival changes nothing.
TEST_F(GuardingTest, EngagedTheNPCGuardsGivesUpOrFollowsReports)
{
    Sentry* npc = InState(7, 0);
    PosseStandIn* member = Member(150, 100);
    EXPECT_EQ(Hand(npc, From(37, member)), "state 5/189 alert 2 vision 11\n"
                                           "timer 5\n"
                                           "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:-\n"
                                           "events 37\n");
    Sentry* tired = InState(7, 0);
    EXPECT_EQ(Hand(tired, 26), "state 11/218 alert 2 vision 2\n"
                               "timer 20\n"
                               "events 26\n");
    Sentry* deaf = InState(7, 0);
    EXPECT_EQ(Hand(deaf, 4), "state 7/0 alert 0 vision 0\n"
                             "events 4\n");
}

// ---------------------------------------------------------------------------------------------
// State 8.

TEST_F(GuardingTest, AFlightWithoutADoorWalksItsLegsThenWaits)
{
    Sentry* npc = InState(8, 207);
    // A level of 3 gives three legs; each arrival handed in below uses one up.
    npc->flightLevel = 3;
    npc->useSearchPoint = 0;
    for (int leg = 0; leg < 3; ++leg) {
        SCOPED_TRACE(leg);
        // The start of the leg has to be read before the event, because the length is measured
        // from here to the new goal.
        const VCGeoPoint2D here = npc->sprite->GetPosition();
        Hand(npc, 4);
        ASSERT_EQ(npc->moving, 1);
        const float length = std::sqrt(npc->goToTarget.GetPoint().VectorFrom(here).SquaredLength());
        // The limits leave a tenth on either side of 30 and 129 for rounding in the square root
        // and the coordinates.
        EXPECT_GE(length, 29.9f);
        EXPECT_LT(length, 129.1f);
        // Just the low byte is compared, so the test does not depend on higher bits of the flags.
        EXPECT_EQ(npc->goToFlags & 0xFF, 21);
        EXPECT_EQ(npc->goOnFlag, 1);
    }
    // The fourth arrival finds no leg left, so the villain settles into 206, the same behaviour a
    // hiding prisoner ends in.
    Hand(npc, 4);
    EXPECT_EQ(npc->state, 8);
    EXPECT_EQ(npc->behaviourCode, 206);
    // The deadline is an absolute tick, so the current tick is taken off to get the length of the
    // wait, which is drawn from a range.
    const uint32_t wait = npc->reactionDeadline - engine->tickCounter;
    EXPECT_GE(wait, 500u);
    EXPECT_LE(wait, 999u);
    EXPECT_EQ(npc->visionMode, 1);
    EXPECT_EQ(npc->alertState, 1);
    // The waiting is over: back to the routine.
    EXPECT_EQ(Hand(npc, 8), "state 2/128 alert 0 vision 0\n"
                            "timer 72\n"
                            "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
                            "events 8 4\n");
}

// A failed move makes the villain hand itself the arrival, event 4, and go on from there, so it
// does not stay stuck on a point it cannot reach. From 207 this gives a new goal, from 200 it ends
// the flight in state 4.
TEST_F(GuardingTest, WithoutAFleePointTheFlightMovesOnAsIfArrived)
{
    Sentry* runner = InState(8, 207);
    runner->flightLevel = 2;
    // The point to flee from lies to the left at the same height, so the new goal is to the right:
    // x rises from 100 to 161 and y stays 100.
    runner->searchPoint = VCGeoPoint2D(60, 100);
    runner->useSearchPoint = 1;
    EXPECT_EQ(Hand(runner, 5), "state 8/207 alert 0 vision 0\n"
                               "goto (161,100) f21\n"
                               "step 23 #1 a5/0 n0 f1/0 (161,100) v0 c-1 s:- r:- t:-\n"
                               "events 5 4\n");
    // The level falls from 2 to 0 within this one event.
    EXPECT_EQ(runner->flightLevel, 0);

    Sentry* looker = InState(8, 200);
    looker->searchPoint = VCGeoPoint2D(60, 100);
    EXPECT_EQ(Hand(looker, 5), "state 4/80 alert 0 vision 8\n"
                               "timer 150\n"
                               "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c12 s:- r:- t:-\n"
                               "events 5 4\n");
}

// The rows bracket two limits. With attribute 1 at 100 the villain runs when nearer than 120 and
// stays at 120; with 0 the limit is 320. Those who run head for x 220, which is 120 from where
// they stand, and the others go over to state 4 with a timer of 150.
TEST_F(GuardingTest, AfterTheThrowTheDistanceFromTheBlastDecides)
{
    struct Case {
        uint8_t nerve;
        float distance;
        const char* log;
    };
    const Case cases[] = {
        {100, 119,
         "state 8/200 alert 0 vision 2\n"
         "goto (220,100) f21\n"
         "step 23 #1 a5/0 n0 f1/0 (220,100) v0 c-1 s:- r:- t:-\n"
         "events 8\n"},
        {100, 120,
         "state 4/80 alert 0 vision 0\n"
         "timer 150\n"
         "events 8\n"},
        {0, 319,
         "state 8/200 alert 0 vision 2\n"
         "goto (220,100) f21\n"
         "step 23 #1 a5/0 n0 f1/0 (220,100) v0 c-1 s:- r:- t:-\n"
         "events 8\n"},
        {0, 320,
         "state 4/80 alert 0 vision 0\n"
         "timer 150\n"
         "events 8\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.nerve) << " at " << c.distance);
        Sentry* npc = InState(8, 203);
        npc->attributes[1] = c.nerve;
        // The blast is placed to the left, for the last row at 100 - 320 = -220. It serves as a
        // point to measure from and needs no ground under it.
        npc->searchPoint = VCGeoPoint2D(100 - c.distance, 100);
        EXPECT_EQ(Hand(npc, 8), c.log);
    }
}

// The first row has everything the shot back needs, and each later row spoils one thing: the
// nerve, the distance or the fuse. Those who flee go to a point 120 from the stick on the near
// side: 130 - 120 = 10, and 150 - 120 = 30 for the stick that lies too far off.
TEST_F(GuardingTest, ALitStickIsShotBackByTheBoldOnly)
{
    struct Case {
        const char* name;
        uint8_t nerve;
        uint16_t fuse;
        float distance;
        const char* log;
    };
    const Case cases[] = {
        {"bold, near, lit", 100, 40, 30,
         "state 8/201 alert 0 vision 0\n"
         "timer 3\n"
         "events 8\n"},
        {"timid", 1, 40, 30,
         "state 8/200 alert 0 vision 2\n"
         "phrase 20\n"
         "goto (10,100) f21\n"
         "step 23 #1 a5/0 n0 f1/0 (10,100) v0 c-1 s:- r:- t:-\n"
         "events 8\n"},
        {"too far", 100, 40, 50,
         "state 8/200 alert 0 vision 2\n"
         "goto (30,100) f21\n"
         "step 23 #1 a5/0 n0 f1/0 (30,100) v0 c-1 s:- r:- t:-\n"
         "events 8\n"},
        {"burnt down", 100, 15, 30,
         "state 8/200 alert 0 vision 2\n"
         "goto (10,100) f21\n"
         "step 23 #1 a5/0 n0 f1/0 (10,100) v0 c-1 s:- r:- t:-\n"
         "events 8\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sentry* npc = InState(8, 199);
        npc->attributes[1] = c.nerve;
        npc->searchPoint = VCGeoPoint2D(100 + c.distance, 100);
        // The stick is held in the first slot, where the villain's behaviours from 199 to 202 look
        // for it.
        npc->threeElements[0] = Stick(100 + c.distance, 100, c.fuse);
        ShellSeedRandom(kSeed);
        EXPECT_EQ(Hand(npc, 8), c.log);
    }
}

TEST_F(GuardingTest, AStickIsFetchedPickedUpAndThrownBack)
{
    Sentry* npc = InState(8, 201);
    PosseStandIn* thrower = Member(400, 100);
    npc->targetActor = thrower;
    npc->searchPoint = VCGeoPoint2D(130, 100);
    MWElementProjectile* stick = Stick(130, 100, 60);
    npc->threeElements[0] = stick;
    // The goal lies 10 beyond the stick as seen from the villain, at 130 + 10 = 140.
    EXPECT_EQ(Hand(npc, 8), "state 8/201 alert 0 vision 0\n"
                            "goto (140,100) f21\n"
                            "step 23 #1 a5/0 n0 f1/0 (140,100) v0 c-1 s:- r:- t:-\n"
                            "events 8\n");
    // Arrived beside it: picked up.
    npc->sprite->SetPosition(VCGeoPoint2D(120, 100));
    // Nothing moves the villain in this test, so its sprite is put beside the stick by hand before
    // the arrival is handed in.
    npc->sprite->Update();
    EXPECT_EQ(Hand(npc, 4), "state 8/202 alert 0 vision 0\n"
                            "timer 10\n"
                            "step 152 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:stick\n"
                            "events 4\n");
    EXPECT_EQ(Hand(npc, 8), "state 8/203 alert 0 vision 0\n"
                            "timer 10\n"
                            "events 8\n");
    // A flight path on the stick shows that it was really thrown and that the behaviour did not
    // merely move on. From 203 the distance from the blast then decides, as in the test above.
    EXPECT_FALSE(stick->flightPath.empty());

    // Standing on the stick's very place the NPC goes to it without an offset.
    Sentry* onTop = InState(8, 201, 200, 200);
    // The search point is set away from the stick on purpose: the villain already stands on the
    // stick, so no move is needed. It hands itself the arrival and picks the stick up within the
    // same event.
    onTop->searchPoint = VCGeoPoint2D(150, 150);
    onTop->threeElements[0] = Stick(200, 200, 60);
    EXPECT_EQ(Hand(onTop, 8), "state 8/202 alert 0 vision 0\n"
                              "timer 10\n"
                              "step 152 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:stick\n"
                              "events 8 4\n");
    // A stick still flying: wait for it.
    Sentry* waiting = InState(8, 201);
    MWElementProjectile* flying = Stick(150, 100, 60);
    // Ticks left in a step mark the stick as still in flight. The villain stays in 201 and looks
    // again after a timer of 3.
    flying->stepTicks = 2;
    waiting->threeElements[0] = flying;
    EXPECT_EQ(Hand(waiting, 8), "state 8/201 alert 0 vision 0\n"
                                "timer 3\n"
                                "events 8\n");
    // Nothing held: nothing is thrown.
    Sentry* empty = InState(8, 202);
    // The behaviour moves on to 203 with the usual timer even though there is no stick to throw.
    EXPECT_EQ(Hand(empty, 8), "state 8/203 alert 0 vision 0\n"
                              "timer 10\n"
                              "events 8\n");
}

// ---------------------------------------------------------------------------------------------
// State 9.

TEST_F(GuardingTest, APrisonersReactions)
{
    Sentry* npc = InState(9, 216);
    PosseStandIn* captor = Member(130, 100);
    npc->linkedActor = captor;
    npc->targetActor = captor;
    // The notice is what parts this prisoner from the next one: with it event 19 leads to hiding,
    // without it to 217 against the captor.
    npc->prisonerNoticeFlag = 1;
    Hand(npc, 19);
    EXPECT_EQ(npc->prisonerNoticeFlag, 0);
    EXPECT_EQ(HidingCalls(npc), 1u);
    // The notice sends it into hiding, out of the prisoner's state.
    EXPECT_EQ(npc->state, 8);
    EXPECT_EQ(npc->behaviourCode, 206);
    // Without the notice the same event sets the prisoner on its captor.
    Sentry* unnoticed = InState(9, 216);
    unnoticed->linkedActor = captor;
    unnoticed->targetActor = captor;
    EXPECT_EQ(Hand(unnoticed, 19), "state 9/217 alert 0 vision 4\n"
                             "timer 6\n"
                             "events 19\n");

    Sentry* quiet = InState(9, 217);
    PosseStandIn* seen = Member(400, 100);
    Hand(quiet, From(0, seen));
    // The same member is seen twice and must be entered once in the list of known targets.
    Hand(quiet, From(0, seen));
    EXPECT_EQ(quiet->knownTargets.GetCount(), 1u);
    Sentry* other = InState(9, 216);
    other->targetActor = seen;
    EXPECT_EQ(Hand(other, From(2, seen)), "state 9/217 alert 0 vision 4\n"
                                          "timer 6\n"
                                          "events 2\n");
    Sentry* waiting = InState(9, 216);
    EXPECT_EQ(Hand(waiting, 8), "state 9/217 alert 0 vision 4\n"
                                "timer 6\n"
                                "events 8\n");
}

// ---------------------------------------------------------------------------------------------
// State 11.

TEST_F(GuardingTest, AtTheMountedWeaponTheGunnerMansItOrWanders)
{
    Sentry* npc = InState(11, 218, 690, 300);
    // The gunner stands near the gun and is made able to use it; the villain at 100, 100 further
    // down has the same gun but goes wandering instead.
    CanOperate(npc);
    npc->operatedObject = gun;
    EXPECT_EQ(Hand(npc, 8), "state 11/223 alert 0 vision 0\n"
                            "timer 2\n"
                            "phrase 46\n"
                            "step 61 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:gun\n"
                            "events 8\n");
    EXPECT_EQ(npc->operatingFlag, 1);

    // The arc is opened from 0 to 15 so that the member placed next falls inside it.
    gun->directionMinimum = 0;
    gun->directionMaximum = 15;
    // The member appears after the gun has been manned, so the first event finds nobody to fire at
    // and the second one does.
    PosseStandIn* member = Member(800, 300);
    (void)member;
    ShellSeedRandom(kSeed);
    // The burst is seven steps of kind 50 on the one target, queued in a single event. No timer is
    // armed this time.
    EXPECT_EQ(Hand(npc, 8), "state 11/223 alert 0 vision 0\n"
                            "phrase 46\n"
                            "step 50 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n"
                            "step 50 #2 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n"
                            "step 50 #3 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n"
                            "step 50 #4 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n"
                            "step 50 #5 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n"
                            "step 50 #6 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n"
                            "step 50 #7 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n"
                            "events 8 3\n");
    // Leaving queues step 62 on the gun ahead of the stand-down step 160. When the gun is gone the
    // first of the two is left out, as the last test shows.
    EXPECT_EQ(Hand(npc, 15), "state 11/222 alert 0 vision 0\n"
                             "timer 30\n"
                             "phrase 46\n"
                             "step 62 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:gun\n"
                             "step 160 #2 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
                             "events 15\n");

    Sentry* away = InState(11, 218, 100, 100);
    away->operatedObject = gun;
    ShellSeedRandom(kSeed);
    EXPECT_EQ(Hand(away, 8), "state 11/219 alert 0 vision 0\n"
                             "step 155 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
                             "events 8 6\n");
}

// One draw from 0 to 6 picks what the wandering gunner does: 0 to 2 shoot at the member seen, 3
// and 4 walk to a new point, 5 runs step 155, and 6 shoots at a bare point. That point lies 200
// away at 22.5 degrees, since 300 + 184.776 = 484.776 and 300 - 76.537 = 223.463.
TEST_F(GuardingTest, AWanderingGunnersSevenDraws)
{
    struct Case {
        int32_t draw;
        const char* log;
    };
    const Case cases[] = {
        {0, "state 11/220 alert 0 vision 0\n"
            "step 50 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n"
            "events 8\n"},
        {1, "state 11/220 alert 0 vision 0\n"
            "step 50 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n"
            "events 8\n"},
        {2, "state 11/220 alert 0 vision 0\n"
            "step 50 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n"
            "events 8\n"},
        {3, "state 11/219 alert 0 vision 0\n"
            "goto (300,272) f21\n"
            "step 23 #1 a5/0 n0 f1/0 (300,272) v0 c-1 s:- r:- t:-\n"
            "events 8\n"},
        {4, "state 11/219 alert 0 vision 0\n"
            "goto (300,274) f21\n"
            "step 23 #1 a5/0 n0 f1/0 (300,274) v0 c-1 s:- r:- t:-\n"
            "events 8\n"},
        {5, "state 11/219 alert 0 vision 0\n"
            "step 155 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
            "events 8\n"},
        {6, "state 11/221 alert 0 vision 0\n"
            "step 50 #1 a185/0 n0 f0/0 (484.776,223.463) v0 c-1 s:- r:- t:-\n"
            "events 8\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        // The search finds the lowest seed whose first number gives the wanted draw, so the table
        // can name draws and not seeds.
        uint32_t seed = 1;
        for (;; ++seed) {
            ShellSeedRandom(seed);
            if (ShellRand() % 7 == c.draw) break;
        }
        Sentry* npc = InState(11, 219, 300, 300);
        Member(350, 300);
        // The search has already used up the first number, so the generator is set back for the
        // villain to draw that same one.
        ShellSeedRandom(seed);
        EXPECT_EQ(Hand(npc, 8), c.log);
        engine->posseList.RemoveAll();
    }
    // Nobody in sight: the draw to shoot ends the behaviour's step instead.
    uint32_t seed = 1;
    for (;; ++seed) {
        ShellSeedRandom(seed);
        if (ShellRand() % 7 == 0) break;
    }
    Sentry* blind = InState(11, 221, 300, 300);
    // With sight switched off, a draw from 0 to 2 has no target. The villain then hands itself
    // event 6 and draws again; here that happens four times, which gives the five sixes in the
    // log, before a draw makes it walk.
    blind->sees = false;
    ShellSeedRandom(seed);
    EXPECT_EQ(Hand(blind, 6), "state 11/219 alert 0 vision 0\n"
                              "goto (340.305,340.305) f21\n"
                              "step 23 #1 a5/0 n0 f1/0 (340.305,340.305) v0 c-1 s:- r:- t:-\n"
                              "events 6 6 6 6 6\n");
}

TEST_F(GuardingTest, LeavingTheWeaponRestoresSeventyHealth)
{
    Sentry* npc = InState(11, 224, 300, 300);
    npc->health = 20;
    EXPECT_EQ(Hand(npc, 8), "state 0/2 alert 0 vision 0\n"
                            "step 60 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
                            "events 8 17\n");
    // The 70 is added to what the villain has, 20 + 70 = 90, and does not replace it.
    EXPECT_EQ(npc->health, 90);
    EXPECT_EQ(npc->operatingFlag, 0);
    // Other events do not leave it.
    Sentry* other = InState(11, 224, 300, 300);
    other->health = 20;
    // An arrival in the same behaviour must not bring the gain in health, which belongs to the
    // timer.
    Hand(other, 4);
    EXPECT_EQ(other->health, 20);
}

// ---------------------------------------------------------------------------------------------
// What is gone is left alone.

TEST_F(GuardingTest, APrisonerObjectOrTargetThatIsGoneIsLeftAlone)
{
    // A guard without a prisoner treats it as out of sight; its steps need it.
    Sentry* guard = InState(5, 189);
    // The log is the same as for a prisoner out of sight, although the sight flag is still on: a
    // missing target is enough.
    EXPECT_EQ(Hand(guard, 8), "state 10/167 alert 0 vision 4\n"
                              "timer 6\n"
                              "events 8 38\n");
    EXPECT_EQ(guard->prisonerNoticeFlag, 1);
    Sentry* closing = InState(5, 196);
    // Without a prisoner there is nobody to walk up to or hold, so both the arrival in 196 and the
    // timer in 194 leave the behaviour as it was.
    EXPECT_EQ(Hand(closing, 4), "state 5/196 alert 0 vision 0\n"
                                "events 4\n");
    Sentry* watching = InState(5, 194);
    EXPECT_EQ(Hand(watching, 8), "state 5/194 alert 0 vision 0\n"
                                 "events 8\n");

    // Leaving a weapon that is gone: only the stand-down step.
    Sentry* gunner = InState(11, 223, 300, 300);
    EXPECT_EQ(Hand(gunner, 15), "state 11/222 alert 0 vision 0\n"
                                "timer 30\n"
                                "step 160 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
                                "events 15\n");
    // No weapon to fire, or no target left: the gunner wanders instead.
    Sentry* noGun = InState(11, 223, 300, 300);
    ShellSeedRandom(kSeed);
    Hand(noGun, 8);
    // Which behaviour follows depends on the draw, so the test just asks that the villain has left
    // the one that needs the gun.
    EXPECT_NE(noGun->behaviourCode, 223);
    Sentry* noTarget = InState(11, 220, 300, 300);
    ShellSeedRandom(kSeed);
    Hand(noTarget, 8);
    EXPECT_NE(noTarget->behaviourCode, 220);
    // Entry 0 is the timer event handed in above. Entry 1 is the finished step the villain gives
    // itself, which takes it back to drawing.
    EXPECT_EQ(noTarget->handed[1], 6);

    // A prisoner whose captor is gone only forgets the notice.
    Sentry* prisoner = InState(9, 216);
    prisoner->prisonerNoticeFlag = 1;
    Hand(prisoner, 19);
    EXPECT_EQ(prisoner->prisonerNoticeFlag, 0);
    // The hiding seen in the earlier test needs a captor as well as the notice.
    EXPECT_EQ(HidingCalls(prisoner), 0u);
}
