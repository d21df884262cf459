// The human actor: construction, the stun level and its recovery, fading, holding, riding, the
// machine gun, the action check on a horse, the small answers and the building it stands in.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "CatalogueBuilder/CatalogueWriter.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSpriteRow.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSectorBuilding.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"

using namespace actortest;

namespace {

using Human = MWElementActorHuman;

// A player character whose slot 5 answer the test sets.
class PickingCharacter : public MWParson {
public:
    // MWParson stands in for a player character other than Brannock. With query5 true SetHeldBy
    // gives the held person action 110, with false 109.
    bool ReservedQuery5() override { return query5; }
    bool query5 = false;
};

class HumanTest : public ActorFixture {
protected:
    Human* NewHuman() { return NewActor<Human>(); }
    // Counts the icons of kind 1 in the engine's list. The list belongs to the engine and not to
    // one human, so a test that makes several humans has to clear it before counting again.
    size_t StunMarkers() const
    {
        size_t count = 0;
        for (const auto& added : engine->titBits.icons)
            if (added.kind == 1) ++count;
        return count;
    }
};

// Pins the starting values the other tests build on: an awake person at stun level 0, with no
// weapon and no fade running. fadeFalling 1 and fadeSeconds 1.0 are also the values a finished
// fade returns to.
TEST_F(HumanTest, ConstructionClearsEverythingNotSet)
{
    Human* human = NewHuman();
    EXPECT_EQ(human->kind, MWElementKind::kHuman);
    EXPECT_EQ(human->health, 666);
    EXPECT_EQ(human->stunLevel, 0);
    EXPECT_EQ(human->stunned, 0);
    EXPECT_EQ(human->mayUseHorses, 1);
    EXPECT_EQ(human->burstCount, 0);
    EXPECT_EQ(human->sectorHandled, 0);
    EXPECT_EQ(human->roundsLoaded, 0);
    EXPECT_EQ(human->weapon, nullptr);
    EXPECT_EQ(human->fadeTicksLeft, 0);
    EXPECT_EQ(human->fadeTicks, 0);
    EXPECT_EQ(human->fadePercent, 0);
    EXPECT_EQ(human->fadeFalling, 1);
    EXPECT_FLOAT_EQ(human->fadeSeconds, 1.0f);
    EXPECT_EQ(human->killedByMarkedHit, 0);
    // A recovery of 4 takes 1 off the stun level at each check; StunRecoveryByIdBits shows the
    // other values.
    EXPECT_EQ(human->stunRecovery, 4);
    EXPECT_FLOAT_EQ(human->sprite->radius, 4.0f);
    EXPECT_FLOAT_EQ(human->sprite->defaultRadius, 4.0f);
    ASSERT_NE(human->repulsivePoint, nullptr);
    EXPECT_FLOAT_EQ(human->repulsivePoint->innerRadius, 4.0f);
}

// ---------------------------------------------------------------------------------------------
// Stun.

TEST_F(HumanTest, SetStunLevel)
{
    // The fields from start to state, apart from value, are put on the human before the call;
    // value is what SetStunLevel receives, and the last three fields are the expected result.
    struct Case {
        const char* name;
        uint16_t start;
        uint8_t stunned;
        uint16_t value;
        int32_t action;
        int32_t posture;
        int32_t state;
        uint16_t level;
        uint8_t stunnedAfter;
        size_t markers;
    };
    // The rows pin four limits: levels stop at 300, a level of 70 stuns, a stunned person wakes
    // below 30, and some actions, posture 6 and state 6 keep the level at 30 or more. 0x8005 is
    // 32773 and would end at 300 if the cap came first, so bit 15 has to be looked at before the
    // cap. Posture 6 lifts 10 to 30 but does not stun, as 30 is below 70.
    const Case cases[] = {
        {"350 stores 300", 0, 0, 350, 0, 0, 0, 300, 1, 1},
        {"bit 15 stores 0", 50, 0, 0x8005, 0, 0, 0, 0, 0, 0},
        {"69 stays awake", 0, 0, 69, 0, 0, 0, 69, 0, 0},
        {"70 knocks out", 69, 0, 70, 0, 0, 0, 70, 1, 1},
        {"already stunned shows no second marker", 80, 1, 90, 0, 0, 0, 90, 1, 0},
        {"stunned at 80 set to 25 recovers", 80, 1, 25, 0, 0, 0, 25, 0, 0},
        {"30 is not below 30", 80, 1, 30, 0, 0, 0, 30, 1, 0},
        {"held by Brannock keeps 30", 80, 1, 25, 108, 0, 0, 30, 1, 0},
        {"held keeps 30", 80, 1, 25, 109, 0, 0, 30, 1, 0},
        {"held turned keeps 30", 80, 1, 25, 110, 0, 0, 30, 1, 0},
        {"tied keeps 30", 80, 1, 25, 139, 0, 0, 30, 1, 0},
        {"action 243 keeps 30", 80, 1, 25, 243, 0, 0, 30, 1, 0},
        {"action 272 keeps 30", 80, 1, 25, 272, 0, 0, 30, 1, 0},
        {"posture 6 raises to 30", 0, 0, 10, 0, 6, 0, 30, 0, 0},
        {"state 6 raises to 30", 0, 0, 10, 0, 0, 6, 30, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Human* human = NewHuman();
        human->stunLevel = c.start;
        human->stunned = c.stunned;
        human->actionCode = c.action;
        human->sprite->posture = c.posture;
        human->actorState = c.state;
        // All cases share one engine, so markers left by earlier cases would be counted here as
        // well.
        engine->titBits.icons.clear();
        human->SetStunLevel(c.value, false);
        EXPECT_EQ(human->stunLevel, c.level);
        EXPECT_EQ(human->stunned, c.stunnedAfter);
        EXPECT_EQ(StunMarkers(), c.markers);
    }
}

// The second call raises the level from 70 to 100 while the human is already stunned, so it must
// not add another marker. The marker keeps a pointer to its human and takes its height from the
// head point.
TEST_F(HumanTest, StunMarkerFloatsAtTheHeadOnce)
{
    Human* human = NewHuman();
    human->SetStunLevel(70, false);
    human->SetStunLevel(100, false);
    ASSERT_EQ(StunMarkers(), 1u);
    MWVector3D head;
    human->GetHeadPoint(head);
    const auto& marker = engine->titBits.icons.front();
    EXPECT_FLOAT_EQ(marker.point.z, head.z);
    EXPECT_EQ(marker.element, human);
}

// Without the keep flag a locked NPC cannot be brought from 40 down to 10: the level stops at 30.
// With the flag set the 10 goes through. An NPC that already stands at 20 is not lifted back to
// 30, so this is a stop on the way down and not a general minimum.
TEST_F(HumanTest, LockedNPCKeepsItsStunUnlessAskedToKeep)
{
    struct Case {
        const char* name;
        uint8_t locked;
        uint16_t start;
        bool keep;
        uint16_t level;
    };
    const Case cases[] = {
        {"locked from 40", 1, 40, false, 30},
        {"locked from 40, keep", 1, 40, true, 10},
        {"locked from 20", 1, 20, false, 10},
        {"not locked", 0, 40, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = NewActor<RecordingNPC<>>();
        npc->locked = c.locked;
        npc->stunLevel = c.start;
        npc->SetStunLevel(10, c.keep);
        EXPECT_EQ(npc->stunLevel, c.level);
    }
}

// WouldBeStunned only answers and changes nothing, while AddStun goes through the same limits as
// SetStunLevel.
TEST_F(HumanTest, WouldBeStunnedAndAddStun)
{
    Human* human = NewHuman();
    human->stunLevel = 70;
    // 70 + 1 = 71 answers yes, while 70 + 0 and 69 + 1, both 70, answer no. The question is thus
    // stricter than SetStunLevel, which stuns at 70 itself.
    EXPECT_TRUE(human->WouldBeStunned(1));
    EXPECT_FALSE(human->WouldBeStunned(0));
    human->stunLevel = 69;
    EXPECT_FALSE(human->WouldBeStunned(1));
    human->stunned = 1;
    human->stunLevel = 80;
    // Someone already stunned cannot be stunned anew, so even 80 + 100 answers no.
    EXPECT_FALSE(human->WouldBeStunned(100));

    human->stunned = 0;
    human->stunLevel = 10;
    // 10 + 60 = 70 reaches the limit exactly and stuns.
    human->AddStun(60);
    EXPECT_EQ(human->stunLevel, 70);
    EXPECT_EQ(human->stunned, 1);
    // 70 - 75 = -5, which is 65531 in 16 unsigned bits. Bit 15 is set, so the level becomes 0, and
    // 0 is below 30, so the human wakes.
    human->AddStun(-75);
    EXPECT_EQ(human->stunLevel, 0) << "below 0 wraps into bit 15 and gives 0";
    EXPECT_EQ(human->stunned, 0);
}

// Runs the human's update for every tick of the range; answers the ticks at which the level fell.
std::vector<uint32_t> RunTicks(MWEngine& engine, Human& human, uint32_t from, uint32_t to)
{
    // The tick counter is set by hand because the recovery check depends on its value. The range
    // leaves out its end, so 64 to 128 is 64 ticks and contains one check for a given human.
    std::vector<uint32_t> fell;
    for (uint32_t tick = from; tick < to; ++tick) {
        engine.tickCounter = tick;
        const uint16_t before = human.stunLevel;
        // EXPECT is needed here: the ASSERT macros return without a value and do not compile in a
        // function that returns a vector.
        EXPECT_TRUE(human.Update());
        if (human.stunLevel < before) fell.push_back(tick);
    }
    return fell;
}

TEST_F(HumanTest, StunRecoveryByIdBits)
{
    struct Case {
        const char* name;
        uint32_t id;
        uint16_t recovery;
        uint32_t checks;
        uint16_t level;
    };
    // The rows fit a quarter of the recovery value, but at least 1 unless the value is 0: 8 gives
    // 2, while 4, 3, 2 and 1 all give 1. In the first row 100 - 70 * 1 = 30.
    const Case cases[] = {
        {"4 falls by 1 a check: 100 to 30 in 70 checks", 4, 4, 70, 30},
        {"8 falls by 2", 4, 8, 10, 80},
        {"2 falls by 1", 4, 2, 10, 90},
        {"1 falls by 1", 4, 1, 10, 90},
        {"3 falls by 1", 4, 3, 10, 90},
        {"0 never falls", 4, 0, 10, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Human* human = NewHuman();
        human->id = c.id;
        human->stunRecovery = c.recovery;
        human->stunLevel = 100;
        human->stunned = 1;
        // One check falls in each 64 ticks, so 70 checks take 64 * 70 = 4480 ticks. Starting at 0
        // includes the first check, at tick 4 for id 4.
        RunTicks(*engine, *human, 0, 64 * c.checks);
        EXPECT_EQ(human->stunLevel, c.level);
    }
}

// The check comes when the tick within its block of 64 equals the low five bits of the id. Ids 4
// and 36 both fall at 64 + 4 = 68, since 36 & 31 is 4, and id 31 falls at 95. The humans here have
// a stun level but are not marked as stunned, so the level falls for people who are awake too.
TEST_F(HumanTest, RecoveryTickFollowsTheLowFiveBitsOfTheId)
{
    const uint32_t ids[] = {4, 36, 31};
    for (uint32_t id : ids) {
        SCOPED_TRACE(id);
        Human* human = NewHuman();
        human->id = id;
        human->stunLevel = 100;
        const std::vector<uint32_t> fell = RunTicks(*engine, *human, 64, 128);
        ASSERT_EQ(fell.size(), 1u);
        EXPECT_EQ(fell[0], 64 + (id & 31));
    }
}

// A stunned human whose action is 0 gets action 211 from Update, the same action a living person
// gets when a holder lets go.
TEST_F(HumanTest, StunnedWithoutOrderLiesStunned)
{
    Human* human = NewHuman();
    human->stunned = 1;
    human->actionCode = 0;
    engine->tickCounter = 1;
    EXPECT_TRUE(human->Update());
    EXPECT_EQ(human->actionCode, 211);
}

// ---------------------------------------------------------------------------------------------
// Fading.

TEST_F(HumanTest, FadeCurve)
{
    // One second is 20 ticks. UpdateFade takes a tick off first and then works out the opacity, so
    // the first value is for 19 ticks left and not for 20.
    Human* human = NewHuman();
    human->StartFade(1.0f, true);
    EXPECT_EQ(human->fadeTicks, 20);
    EXPECT_EQ(human->fadeTicksLeft, 20);
    EXPECT_EQ(human->fadeFalling, 1);
    std::vector<uint16_t> percents;
    while (human->fadeTicksLeft > 0) {
        human->UpdateFade();
        percents.push_back(human->fadePercent);
    }
    ASSERT_EQ(percents.size(), 20u);
    EXPECT_EQ(percents.front(), 97); // 19 * 60 / 20 + 40
    EXPECT_EQ(percents[18], 43);     // 1 * 60 / 20 + 40
    // With 0 ticks left no new opacity is worked out, so a falling fade ends at 43 and does not
    // reach 40.
    EXPECT_EQ(percents[19], 43) << "the last tick keeps the opacity";

    // A rising fade counts the ticks already gone. Half a second is 10 ticks, 9 are left after the
    // first update, and 1 * 60 / 10 + 40 is 46.
    human->StartFade(0.5f, false);
    EXPECT_EQ(human->fadeFalling, 0);
    human->UpdateFade();
    EXPECT_EQ(human->fadePercent, 46); // (10 - 9) * 60 / 10 + 40
    while (human->fadeTicksLeft > 0) human->UpdateFade();
    // The end of a fade puts direction and length back to their defaults, so fadeFalling no longer
    // tells which way the finished fade went.
    EXPECT_EQ(human->fadeFalling, 1);
    EXPECT_FLOAT_EQ(human->fadeSeconds, 1.0f);
}

TEST_F(HumanTest, FadeStartSaturates)
{
    struct Case {
        const char* name;
        float seconds;
        int32_t ticks;
    };
    // 0.33 * 20 = 6.6 is cut to 6, not rounded. The other rows matter because turning a float that
    // is NaN or out of range into an int is undefined in C++, so StartFade has to bound the value
    // before it converts.
    const Case cases[] = {
        {"truncated", 0.33f, 6},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
        {"negative", -2.0f, 0},
        {"huge", 1e12f, std::numeric_limits<int32_t>::max()},
        {"infinite", std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Human* human = NewHuman();
        human->StartFade(c.seconds, true);
        EXPECT_EQ(human->fadeTicks, c.ticks);
        EXPECT_EQ(human->fadeTicksLeft, c.ticks);
    }
}

// The fields are written directly, past StartFade, to give UpdateFade pairs that StartFade would
// not produce. It must still reach 0 and keep the opacity between 40 and 100.
TEST_F(HumanTest, HostileFadeEnds)
{
    struct Case {
        const char* name;
        int32_t ticks, left;
        int32_t updates;
    };
    // Length 0 must not lead to a division by zero. Length 2 with 5 ticks left would give 4 * 60 /
    // 2 + 40 = 160 after the first update and has to be held at 100. Length -7 with 3 left would
    // give 2 * 60 / -7 + 40 = 23 and has to be lifted to 40. A negative count ends at the first
    // update.
    const Case cases[] = {
        {"length 0", 0, 5, 5},
        {"length below the count", 2, 5, 5},
        {"negative count", 10, -3, 1},
        {"negative length", -7, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Human* human = NewHuman();
        human->fadeTicks = c.ticks;
        human->fadeTicksLeft = c.left;
        int32_t updates = 0;
        // The bound of 100 makes a fade that does not end fail the count below instead of hanging
        // the test.
        while (human->fadeTicksLeft != 0 && updates < 100) {
            human->UpdateFade();
            ++updates;
            // The last tick leaves the opacity as it was. In the row with a negative count that is
            // still the 0 from construction, which the range check would reject.
            if (human->fadeTicksLeft == 0) break;
            EXPECT_GE(human->fadePercent, 40);
            EXPECT_LE(human->fadePercent, 100);
        }
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(human->fadeTicksLeft, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Holding.

TEST_F(HumanTest, HeldByAPlayerCharacter)
{
    struct Case {
        const char* name;
        bool brannock;
        bool query5;
        int32_t posture;
        int32_t action;
        int32_t postureAfter;
    };
    // Brannock gives action 108; for the other character slot 5 chooses between 110 and 109. Being
    // held sets posture 6, except that a dead person keeps posture 14 while still getting the held
    // action.
    const Case cases[] = {
        {"by Brannock", true, false, 2, 108, 6},
        {"slot 5 true", false, true, 2, 110, 6},
        {"slot 5 false", false, false, 2, 109, 6},
        {"dead stays dead", false, false, 14, 109, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Human* human = NewHuman();
        human->sprite->posture = c.posture;
        // Starts at 1 so that the clearing done by SetHeldBy can be seen.
        human->nearMarker = 1;
        MWElementActor* pc = nullptr;
        if (c.brannock) {
            pc = NewActor<MWBrannock>();
        } else {
            auto* picker = NewActor<PickingCharacter>();
            picker->query5 = c.query5;
            pc = picker;
        }
        human->SetHeldBy(pc);
        EXPECT_EQ(human->holder, pc);
        EXPECT_EQ(human->nearMarker, 0);
        EXPECT_EQ(human->actionCode, c.action);
        EXPECT_EQ(human->sprite->posture, c.postureAfter);
    }
}

// Letting go looks at health first, then at state 6. Health 0 or less gives posture 14, state 0
// and action 210, even for someone in state 6. A living person in state 6 keeps it and gets action
// 139, and anyone else gets 211.
TEST_F(HumanTest, ReleasedByAPlayerCharacter)
{
    struct Case {
        const char* name;
        int16_t health;
        int32_t state;
        int32_t action;
        int32_t posture, stateAfter, actionAfter;
        uint16_t direction, desired;
    };
    // The person faces 5, the holder 9.
    const Case cases[] = {
        {"dead", 0, 0, 109, 14, 0, 210, 5, 9},
        {"dead below 0, out", -4, 6, 109, 14, 0, 210, 5, 9},
        {"out", 14, 6, 109, 2, 6, 139, 5, 9},
        {"alive", 14, 0, 109, 2, 0, 211, 5, 9},
        {"carried turned", 14, 0, 110, 2, 0, 211, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Human* human = NewHuman();
        auto* brannock = NewActor<MWBrannock>();
        brannock->sprite->direction = 9;
        human->sprite->direction = 5;
        human->SetHeldBy(brannock);
        // Health, state and action are set after the person is held, because SetHeldBy with
        // Brannock has just written action 108 and the release has to see the values of the case.
        human->health = c.health;
        human->actorState = c.state;
        human->actionCode = c.action;
        human->SetHeldBy(nullptr);
        EXPECT_EQ(human->holder, nullptr);
        EXPECT_EQ(human->sprite->posture, c.posture);
        EXPECT_EQ(human->actorState, c.stateAfter);
        EXPECT_EQ(human->actionCode, c.actionAfter);
        EXPECT_EQ(human->sprite->direction, c.direction);
        EXPECT_EQ(human->sprite->targetDirection, c.desired);
    }
}

// Action 110 normally takes the new facing from the holder. With no holder there is nothing to
// take it from, so both directions stay at 3, and the action still becomes 211.
TEST_F(HumanTest, ReleasedWithoutHolderKeepsItsFacing)
{
    Human* human = NewHuman();
    human->sprite->direction = 3;
    human->sprite->targetDirection = 3;
    human->actionCode = 110;
    human->SetHeldBy(nullptr);
    EXPECT_EQ(human->sprite->direction, 3);
    EXPECT_EQ(human->sprite->targetDirection, 3);
    EXPECT_EQ(human->actionCode, 211);
}

// ---------------------------------------------------------------------------------------------
// Riding and the machine gun.

TEST_F(HumanTest, MountingPlacesTheRiderOnTheHorse)
{
    for (bool saddled : {true, false}) {
        SCOPED_TRACE(saddled ? "saddled" : "bare");
        Human* human = NewHuman();
        auto* horse = NewActor<MWElementActorHorse>();
        horse->sprite->SetPosition(VCGeoPoint2D(140, 120));
        horse->sprite->direction = 6;
        // The horse's sprite is brought up to date before mounting, as the rider's place and the
        // depths below are compared with it.
        horse->sprite->Update();
        MWElementObject* saddle = nullptr;
        if (saddled) {
            saddle = new MWElementObject;
            engine->elementList.push_back(saddle);
            horse->saddleElement = saddle;
        }
        human->MountHorse(horse);
        EXPECT_EQ(human->horse, horse);
        EXPECT_EQ(horse->rider, human);
        EXPECT_EQ(human->actionCode, 16);
        EXPECT_EQ(human->sprite->direction, 6);
        EXPECT_EQ(human->sprite->targetDirection, 6);
        EXPECT_EQ(human->sprite->groundPoint, VCGeoPoint2D(140, 120));
        const float horseDepth = horse->sprite->depth;
        if (saddled) {
            // Depth has to rise from horse to saddle to rider. Without a saddle the rider only has
            // to come above the horse.
            EXPECT_GT(saddle->sprite->depth, horseDepth);
            EXPECT_GT(human->sprite->depth, saddle->sprite->depth);
        } else {
            EXPECT_GT(human->sprite->depth, horseDepth);
        }
    }
}

// The gun takes over the person's direction 11 and becomes active again, and the person is put at
// its attach point with posture, state and action back at 0.
TEST_F(HumanTest, LeavingTheGun)
{
    Human* human = NewHuman();
    auto* gun = new MWElementObject;
    engine->elementList.push_back(gun);
    gun->SetSubtype(12);
    gun->active = 0;
    gun->sprite->SetPosition(VCGeoPoint2D(60, 70));
    gun->sprite->Update();
    VCGeoPoint2D attach;
    human->sprite->direction = 11;
    human->gun = gun;
    human->SetPostureAndState(13, 4);
    human->actionCode = 67;
    human->LeaveGun();
    // Read after LeaveGun, so that it is the attach point of the gun as it stands once turned to
    // 11.
    gun->sprite->GetAttachPoint(attach);
    EXPECT_EQ(gun->sprite->direction, 11);
    EXPECT_EQ(gun->active, 1);
    EXPECT_EQ(human->gun, nullptr);
    EXPECT_EQ(human->sprite->groundPoint, attach);
    EXPECT_EQ(human->sprite->posture, 0);
    EXPECT_EQ(human->actorState, 0);
    EXPECT_EQ(human->actionCode, 0);
}

TEST_F(HumanTest, CanActOnTargetForMounting)
{
    struct Case {
        const char* name;
        int32_t command;
        float distance;
        bool checkDistance;
        int32_t horseAction;
        bool saddled;
        bool ridden;
        int booking; // 0 none, 1 this human, 2 another
        bool answer;
    };
    // Command 51 is the one that is tested for mounting. The first row has each obstacle at once,
    // yet command 23 answers yes. For 51 the distance limit of 40 is inclusive, and the horse must
    // have a saddle, no rider, no booking by someone else and not be in action 130.
    const Case cases[] = {
        {"another command", 23, 500, true, 130, false, true, 2, true},
        {"within 40", 51, 40, true, 0, true, false, 0, true},
        {"at 41", 51, 41, true, 0, true, false, 0, false},
        {"at 41 without the distance test", 51, 41, false, 0, true, false, 0, true},
        {"horse throwing its rider", 51, 10, true, 130, true, false, 0, false},
        {"no saddle", 51, 10, true, 0, false, false, 0, false},
        {"ridden", 51, 10, true, 0, true, true, 0, false},
        {"booked by another", 51, 10, true, 0, true, false, 2, false},
        {"booked by this one", 51, 10, true, 0, true, false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Human* human = NewHuman();
        auto* horse = NewActor<MWElementActorHorse>();
        // Distance 40 puts the horse at (140, 80). From (100, 100) that is about 44.7 in a
        // straight line, so the distance in the table is not a plain straight-line length from
        // that point.
        horse->sprite->SetPosition(VCGeoPoint2D(100 + c.distance, 100 - c.distance / 2));
        horse->sprite->Update();
        horse->actionCode = c.horseAction;
        MWElementObject saddle;
        if (c.saddled) horse->saddleElement = &saddle;
        Human other;
        if (c.ridden) horse->rider = &other;
        if (c.booking == 1) horse->reservedRider = human;
        if (c.booking == 2) horse->reservedRider = &other;
        MWSequenceElement step;
        step.command = c.command;
        step.target = horse;
        EXPECT_EQ(human->CanActOnTarget(&step, c.checkDistance), c.answer);
        // The check has a side effect: a yes for command 51 books the horse for this human. A
        // refusal must not leave such a booking behind.
        if (c.command == 51 && c.answer) {
            EXPECT_EQ(horse->reservedRider, human);
        }
        if (!c.answer) {
            EXPECT_NE(horse->reservedRider, human);
        }
        // The saddle and the other human are locals of this pass, so the horse's rider and saddle
        // pointers are cleared before those objects go.
        horse->rider = nullptr;
        horse->saddleElement = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Small answers.

TEST_F(HumanTest, SmallAnswers)
{
    struct Case {
        const char* name;
        int32_t action;
        int32_t state;
        bool visible;
        bool front;
    };
    // The other element stands ahead (facing 4, to the right).
    const Case cases[] = {
        {"standing", 0, 0, false, true},
        {"walking", 3, 0, false, true},
        {"riding", 16, 0, false, true},
        {"18", 18, 0, false, true},
        {"27", 27, 0, false, true},
        {"28", 28, 0, false, true},
        {"29", 29, 0, false, true},
        {"26", 26, 0, true, false},
        {"84", 84, 0, true, false},
        {"99", 99, 0, true, false},
        {"211", 211, 0, true, false},
        {"243", 243, 0, true, false},
        {"266", 266, 0, true, false},
        {"271", 271, 0, true, false},
        {"108", 108, 0, true, false},
        {"109", 109, 0, true, false},
        {"110", 110, 0, true, false},
        {"108 in state 6", 108, 6, false, false},
        {"110 in state 6", 110, 6, false, false},
        {"1", 1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Human* human = NewHuman();
        auto* other = NewActor<Human>();
        other->sprite->SetPosition(VCGeoPoint2D(130, 100));
        other->sprite->Update();
        human->sprite->direction = 4;
        human->actionCode = c.action;
        human->actorState = c.state;
        EXPECT_EQ(human->IsInVisibleAction(), c.visible);
        EXPECT_EQ(human->IsElementInFront(other), c.front);
        if (c.front) {
            // Direction 12 is the opposite of 4, so the same element is now behind, while the
            // action still allows a yes.
            human->sprite->direction = 12;
            EXPECT_FALSE(human->IsElementInFront(other)) << "behind";
        }
    }
}

// Posture 1 means riding, and then the horse's target point decides and the human's own is
// ignored.
TEST_F(HumanTest, RidingAsksTheHorseForItsDestination)
{
    Human* human = NewHuman();
    auto* horse = NewActor<MWElementActorHorse>();
    human->sprite->posture = 1;
    EXPECT_FALSE(human->HasDestination()) << "riding without a horse";
    human->horse = horse;
    human->sprite->targetPoint = VCGeoPoint2D(300, 300);
    EXPECT_FALSE(human->HasDestination()) << "the horse has none";
    horse->sprite->targetPoint = VCGeoPoint2D(300, 300);
    EXPECT_TRUE(human->HasDestination());
    // The horse pointer is still set here. The posture alone sends the question back to the
    // human's own target.
    human->sprite->posture = 0;
    EXPECT_TRUE(human->HasDestination()) << "on foot its own";
    // A target equal to the point the human stands on counts as no destination.
    human->sprite->targetPoint = human->sprite->groundPoint;
    EXPECT_FALSE(human->HasDestination());
}

// One row of two frames stepping 7 and 3 in two ticks each: the row steps 2.5 a tick.
void GiveSteppingRow(MWSprite& sprite)
{
    auto row = std::make_unique<MWSpriteRow>();
    for (uint16_t step : {7, 3}) {
        MWSpriteFrame frame;
        frame.duration = 2;
        frame.step = step;
        row->frames.PushBack(frame);
    }
    // Has to come after the frames are added, since the step length is made from them: (7 + 3) /
    // (2 + 2) = 2.5.
    row->ComputeStepLength();
    sprite.rows.Clear();
    sprite.rows.PushBack(std::move(row));
    sprite.currentRow = 0;
    // The second frame is the current one, so its own step of 3 can be told apart from the row's
    // 2.5.
    sprite.currentFrame = 1;
}

// Human and horse get the same row, so the result shows which rule was used: 3 is the human's
// current frame, 2.5 the horse's row. Having a horse is not enough, posture 1 is needed too.
TEST_F(HumanTest, FrameStepOfTheFrameOrOfTheHorse)
{
    Human* human = NewHuman();
    GiveSteppingRow(*human->sprite);
    EXPECT_FLOAT_EQ(human->GetFrameStep(), 3.0f) << "the current frame's own step";
    auto* horse = NewActor<MWElementActorHorse>();
    GiveSteppingRow(*horse->sprite);
    human->horse = horse;
    EXPECT_FLOAT_EQ(human->GetFrameStep(), 3.0f) << "not riding";
    human->sprite->posture = 1;
    EXPECT_FLOAT_EQ(human->GetFrameStep(), horse->GetFrameStep());
    EXPECT_FLOAT_EQ(human->GetFrameStep(), 2.5f) << "the horse's row step";
}

// Action 21 blocks sequences, while action 16, the one MountHorse sets, does not.
TEST_F(HumanTest, RefusesStepsWhileThrownOff)
{
    Human* human = NewHuman();
    human->actionCode = 21;
    EXPECT_TRUE(human->RefusesSequences());
    human->actionCode = 16;
    EXPECT_FALSE(human->RefusesSequences());
}

TEST_F(HumanTest, WeaponRange)
{
    // The paths are relative, so the weapons file is written below the directory the test runs in.
    std::filesystem::create_directories("data/configuration");
    CatalogueWriter::WeaponRecord machineGun;
    machineGun.id = MWArmsTrader::kMachineGunId;
    machineGun.range = 420;
    CatalogueWriter::WeaponRecord rifle;
    rifle.id = 3;
    rifle.range = 700;
    ASSERT_TRUE(CatalogueWriter::WeaponsFileBytes({rifle, machineGun})
                    .WriteFile(CatalogueWriter::kWeaponsPath));
    MWArmsTrader* catalogue = MWArmsTrader::Instance();
    ASSERT_NE(catalogue, nullptr);
    ASSERT_TRUE(catalogue->LoadWeaponProfiles());

    Human* human = NewHuman();
    MWElementObject gun;
    EXPECT_EQ(human->GetWeaponRange(), 0) << "no weapon";
    human->weapon = catalogue->FindFirearm(3);
    EXPECT_EQ(human->GetWeaponRange(), 700);
    // A manned gun goes before the weapon in hand: the rifle with its 700 is still set, and the
    // answer is 420.
    human->gun = &gun;
    EXPECT_EQ(human->GetWeaponRange(), 420) << "the machine gun's weapon";
    ASSERT_TRUE(
        CatalogueWriter::WeaponsFileBytes({rifle}).WriteFile(CatalogueWriter::kWeaponsPath));
    // Loading again replaces the earlier profiles. The human still has its gun, but the catalogue
    // no longer knows the gun's weapon id, so the range has to be 0.
    ASSERT_TRUE(catalogue->LoadWeaponProfiles());
    human->weapon = nullptr;
    EXPECT_EQ(human->GetWeaponRange(), 0) << "a catalogue without the machine gun's weapon";
}

TEST_F(HumanTest, CharacterLines)
{
    struct Case {
        const char* name;
        MWElementActorPC* pc;
        uint32_t count;
        uint16_t line;
    };
    // The six characters are made while the table is built, before the first line is spoken. Fenwu
    // has no such line, so both count and line number stay at 0.
    const Case cases[] = {
        {"Brannock", NewActor<MWBrannock>(), 1, 11}, {"Olmedo", NewActor<MWOlmedo>(), 1, 11},
        {"Parson", NewActor<MWParson>(), 1, 13},     {"Opal", NewActor<MWOpal>(), 1, 12},
        {"Hollis", NewActor<MWHollis>(), 1, 10},     {"Fenwu", NewActor<MWFenwu>(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.pc->SayCharacterLine();
        EXPECT_EQ(c.pc->voiceLineCount, c.count);
        EXPECT_EQ(c.pc->lastVoiceLine, c.line);
    }
    NewHuman()->SayCharacterLine(); // a bare human says nothing, and nothing breaks
}

// ---------------------------------------------------------------------------------------------
// The building the person stands in.

TEST_F(HumanTest, LeavingABuildingTellsTheWaitingVillains)
{
    // Three listeners differ in one point each: a villain with behaviour 185, a villain with
    // behaviour 122 and an actor with behaviour 185 that is not made a villain. Only the first may
    // hear that a player character leaves.
    MWSectorBuilding building;
    auto* waiting = NewActor<UnfilteredNPC<>>();
    waiting->kind = MWElementKind::kVillain;
    waiting->behaviourCode = 185;
    auto* busy = NewActor<UnfilteredNPC<>>();
    busy->kind = MWElementKind::kVillain;
    busy->behaviourCode = 122;
    auto* civilian = NewActor<UnfilteredNPC<>>();
    civilian->behaviourCode = 185;
    for (MWElement* npc : {static_cast<MWElement*>(waiting), static_cast<MWElement*>(busy),
                           static_cast<MWElement*>(civilian)})
        building.AddActor(npc);

    // An ordinary human leaves first, so that the single event counted later can only come from
    // Opal.
    Human* stranger = NewHuman();
    building.AddActor(stranger);
    building.RemoveActor(stranger);
    EXPECT_TRUE(waiting->receivedEvents.empty()) << "only player characters are waited for";
    EXPECT_EQ(stranger->enteredSector, nullptr);

    auto* opal = NewActor<MWOpal>();
    building.AddActor(opal);
    EXPECT_EQ(opal->enteredSector, &building);
    // RemoveActor both clears the sector of the one who leaves and sends event 2, with that
    // character as its element, to the waiting villain.
    building.RemoveActor(opal);
    EXPECT_EQ(opal->enteredSector, nullptr);
    ASSERT_EQ(waiting->receivedEvents.size(), 1u);
    EXPECT_EQ(waiting->receivedEvents[0].code, 2);
    EXPECT_EQ(waiting->receivedEvents[0].element, opal);
    EXPECT_EQ(waiting->receivedEvents[0].sourceKind, 3);
    EXPECT_TRUE(busy->receivedEvents.empty());
    EXPECT_TRUE(civilian->receivedEvents.empty());
}

TEST_F(HumanTest, SectorEntryWaitsForThePassage)
{
    MWSectorBuilding building;
    Human* human = NewHuman();
    human->UpdateSectorEntry();
    EXPECT_EQ(human->sectorHandled, 0) << "outside";

    // Set to 1 beforehand to show that SetEnteredSector takes the mark back, so that each new
    // sector is handled afresh.
    human->sectorHandled = 1;
    human->SetEnteredSector(&building);
    EXPECT_EQ(human->enteredSector, &building);
    EXPECT_EQ(human->sectorHandled, 0);
    S* passage = RunningStep(*human, 5, 3);
    // While command 22 runs, UpdateSectorEntry leaves the mark at 0 and can simply be called
    // again. Once the running step has another command, here 23, the next call sets the mark to 1.
    passage->command = 22;
    human->UpdateSectorEntry();
    EXPECT_EQ(human->sectorHandled, 0) << "during the passage";
    passage->command = 23;
    human->UpdateSectorEntry();
    EXPECT_EQ(human->sectorHandled, 1);
}

} // namespace
