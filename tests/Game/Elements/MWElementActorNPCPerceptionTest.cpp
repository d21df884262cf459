// The NPC's perception tick: hearing, the posse and the other things it watches for, the calm
// suspicion and its white cone, the alert step by alert state and Opal's class, the alert words'
// normalisation, the followed actor's deferred report, the watched soldiers' script calls, and
// lists that the handlers or the script change while the tick walks them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <type_traits>
#include <vector>

#include "AI/BroadcastEventToNPCs.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "LevelWriter/NpcRecord.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWCheatConsole.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "ScriptAPI/MWScriptBehaviour.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "ScriptCompiler/ScriptTypes/SCBWriter.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Posse/PowderTrailSupport.h"
#include "support/ScriptTestSupport.h"
#include "support/World/LevelBytesFile.h"

using namespace actortest;

namespace {

constexpr float kHalfAngle = 0.5f;
constexpr float kSquash = 0.57357645f;

// An NPC whose vigilance and business the test sets.
template <class Base = MWElementActorNPC>
class Watcher : public RecordingNPC<Base> {
public:
    // Several expected values are worked out from this 50, such as (50 + 400) x 2 in the alarmed
    // tests and 50 * s * 0.005 for Parson's item. Changing it means changing them.
    uint8_t GetVigilance() override { return 50; }
    bool IsBusy() override { return busy; }
    bool IsBehaviour99Or100() override { return behaviour99; }
    bool busy = false;
    bool behaviour99 = false;
};
using CalmNPC = Watcher<>;

// A Brannock with nothing overridden. It is also placed without joining the posse wherever a test
// just needs some actor to find, target or follow.
class Member : public MWBrannock {
public:
};

// The order is kept, so comparing the result with a list checks the sequence of reports as well as
// their number.
std::vector<int32_t> Codes(const std::vector<MWAIEvent>& events)
{
    std::vector<int32_t> codes;
    for (const MWAIEvent& event : events) codes.push_back(event.code);
    return codes;
}

int32_t CountOf(const std::vector<MWAIEvent>& events, int32_t code)
{
    const std::vector<int32_t> codes = Codes(events);
    return static_cast<int32_t>(std::count(codes.begin(), codes.end(), code));
}

// An NPC at (200, 300) looking along +x with a cone of half-angle 0.5 and range 300; what it
// perceives stands at places given from its eye.
class NPCPerceptionTest : public ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        npc = Make<CalmNPC>();
    }
    void TearDown() override
    {
        // The queue, the covering noise and the switch are global and outlive the fixture's
        // engine. Queued events point at this test's actors, so they go before the base class
        // takes those down.
        MWArtificialIntelligence::ClearDeferredEvents();
        gCoveringNoise = MWBroadcastEvent{};
        PosseInvisibilitySwitch() = 0;
        ActorFixture::TearDown();
    }
    template <class T>
    T* Make()
    {
        T* made = NewActor<T>();
        // Look also rewrites the shared eye, so a later Place measures from the watcher made last.
        // All watchers stand on the same spot.
        Look(*made);
        return made;
    }
    template <class T>
    void Look(T& watcher)
    {
        watcher.sprite->SetPosition(VCGeoPoint2D(200, 300));
        watcher.sprite->Update();
        MWVisionSettings& v = watcher.vision;
        v.lookState = 1;
        v.finalRange = 300;
        v.gaze = VCGeoVector2D(1, 0);
        // The sides are derived from the gaze, so the gaze must be set first. Only y is squashed,
        // after the turn, which narrows the cone vertically on the screen.
        v.firstSide = v.gaze.Rotated(-kHalfAngle);
        v.firstSide.y *= kSquash;
        v.secondSide = v.gaze.Rotated(kHalfAngle);
        v.secondSide.y *= kSquash;
        watcher.GetEyePoint(eye);
    }
    template <class T>
    T* Place(float dx, float dy)
    {
        T* element = nullptr;
        // Actors go through the fixture's NewActor. Any other element is activated and put into
        // the engine's element list here by hand.
        if constexpr (std::is_base_of_v<MWElementActor, T>) {
            element = NewActor<T>();
        } else {
            element = new T;
            element->active = 1;
            engine->elementList.push_back(element);
        }
        Move(*element, dx, dy);
        return element;
    }
    void Move(MWElement& element, float dx, float dy)
    {
        // The offset counts from the eye and not from the watcher's sprite position, so a dy of 0
        // lies exactly on the line of gaze.
        element.sprite->SetPosition(VCGeoPoint2D(eye.x + dx, eye.y + dy));
        element.sprite->Update();
    }
    template <class T = Member>
    T* Join(float dx, float dy)
    {
        T* member = Place<T>(dx, dy);
        // The place in the posse list is the member's index into awareness, perceived and
        // lastKnownPlaces, so the order of the Join calls in a test matters.
        engine->posseList.AddTail(member);
        return member;
    }
    void Tick()
    {
        // Only this NPC's perception runs, not a whole level tick, so the counter has to be moved
        // on by hand. The watch lists stamp their entries with it.
        ++engine->tickCounter;
        npc->UpdatePerception();
    }
    // The score and category the NPC gives the actor now.
    std::pair<uint16_t, int32_t> Rating(MWElementActor* actor)
    {
        uint16_t score = 0;
        // Expected values are built from this score instead of fixed numbers, so the tests pin
        // down what the tick does with a score and not how the score is computed.
        const int32_t category = npc->RateActorVisibility(actor, &score, nullptr, 0);
        return {score, category};
    }

    CalmNPC* npc = nullptr;
    MWVector3D eye;
};

// ---------------------------------------------------------------------------------------------
// Calm suspicion.

TEST_F(NPCPerceptionTest, CalmSuspicionDecaysOrGrowsWithWhatIsSeen)
{
    // At 250 the member is near the end of the 300 range. The score must stay small, because 7000
    // + 3 * s may not reach the top of the word in the last case.
    Member* member = Join(250, 0);
    const uint16_t s = Rating(member).first;
    ASSERT_GT(s, 0);
    // The rate depends on the height of the word. In the upper half it falls by 3 and grows by
    // three times the score, in the lower half it falls by 8 and grows by the score once: 4097
    // gives 4094, but 4000 gives 3992. The fall stops at 0, and no fall is taken off in a tick
    // that sees somebody.
    struct Case {
        uint16_t word;
        bool seen;
        uint16_t expected;
    } cases[] = {
        {5000, false, 4997},
        {4000, false, 3992},
        {4097, false, 4094},
        {8, false, 0},
        {0, false, 0},
        {1000, true, static_cast<uint16_t>(1000 + s)},
        {7000, true, static_cast<uint16_t>(7000 + 3 * s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << (c.seen ? " seen" : ""));
        Move(*member, c.seen ? 250 : -250, 0);
        // The tick carries the word on from its last value, so each case starts it anew. The best
        // score is not reset here: the tick itself must bring it back to 0 when nobody is seen.
        npc->alertWords[0] = c.word;
        npc->sightingByte = 0;
        Tick();
        EXPECT_EQ(npc->alertWords[0], c.expected);
        EXPECT_EQ(npc->sightingByte, c.seen ? 1 : 0);
        EXPECT_EQ(npc->bestScore, c.seen ? s : 0);
        // Being seen is not enough to make a calm NPC aware of a member. Below saturation only the
        // word moves.
        EXPECT_EQ(npc->awareness[0], 0);
    }
}

TEST_F(NPCPerceptionTest, TheConeTurnsWhiteOncePerSaturation)
{
    Member* member = Join(100, 0);
    // From 7900 one sighting at this distance fills the word. The second tick sees him just as
    // well but gives no flash, since the word is already full. The tick with him behind lowers it
    // a little, and the next sighting fills it and flashes again.
    npc->alertWords[0] = 7900;
    const std::pair<float, uint8_t> ticks[] = {
        {100, 1},
        {100, 0},
        {-100, 0},
        {100, 1},
    };
    for (const auto& [ahead, white] : ticks) {
        Move(*member, ahead, 0);
        Tick();
        EXPECT_EQ(npc->coneFlash, white) << "member at " << ahead;
        EXPECT_LE(npc->alertWords[0], 8191);
    }
    // Each saturation reported the member with the category he was seen in.
    EXPECT_EQ(npc->awareness[0], Rating(member).second);
}

TEST_F(NPCPerceptionTest, NothingWhileDeadOrStunned)
{
    Join(100, 0);
    npc->alertWords[0] = 500;
    // The two conditions are tried one after the other, so that each has to stop the tick alone.
    npc->stunned = 1;
    Tick();
    npc->stunned = 0;
    npc->health = 0;
    Tick();
    // An ordinary calm tick would have raised the word for the member in sight, or taken 8 off it
    // with nobody there. An unchanged 500 therefore shows that the step was not run at all.
    EXPECT_EQ(npc->alertWords[0], 500);
    EXPECT_EQ(npc->perceived[0], 0);
    EXPECT_TRUE(npc->handed.empty());
}

// ---------------------------------------------------------------------------------------------
// Hearing and the posse.

TEST_F(NPCPerceptionTest, EachMemberIsHeardAndACoveringNoiseIsReportedOnce)
{
    Member* near = Join(100, 0);
    // His footstep noise keeps its default, which is heard at level 0, and he stands behind the
    // NPC. Only the first member can be noticed.
    Member* far = Join(-100, 0);
    near->footstepNoise.type = 4;
    near->footstepNoise.range = 1000;
    near->sprite->GetLocation(near->footstepNoise.place);
    gCoveringNoise.type = 4;
    gCoveringNoise.range = 1000;
    gCoveringNoise.height = 7;
    npc->sprite->GetLocation(gCoveringNoise.place);
    // What the NPC hears in this tick, before anything it hears can deafen it.
    ++engine->tickCounter;
    const uint16_t nearLevel = npc->GetHeardLevel(near->footstepNoise);
    const uint16_t farLevel = npc->GetHeardLevel(far->footstepNoise);
    const uint16_t level = npc->GetHeardLevel(gCoveringNoise);
    npc->UpdatePerception();
    ASSERT_NE(nearLevel, 0);
    ASSERT_EQ(farLevel, 0);
    EXPECT_EQ(npc->perceived[0], 1);
    EXPECT_EQ(npc->perceived[1], 0);
    EXPECT_EQ(npc->heardCoveringNoise, level != 0 ? 1 : 0);
    // Nothing has changed since the first tick, so any report repeated here would show up in the
    // counts below.
    Tick();
    // Each happening is reported only when it turns on: the near member once, as heard at his
    // posse place, and the covering noise once.
    std::vector<MWAIEvent> memberHeard;
    int32_t noises = 0;
    // Both kinds of noise arrive with code 3. Stimulus type 10 marks a member's noise, whose index
    // names him; the rest come from the covering noise, which carries its heard level as range and
    // its height as intensity.
    for (const MWAIEvent& event : npc->handed) {
        if (event.code != 3) continue;
        EXPECT_EQ(event.sourceKind, MWAIEvent::kSourceStimulus);
        if (event.stimulusType == 10) {
            memberHeard.push_back(event);
            continue;
        }
        ++noises;
        EXPECT_EQ(event.range, level);
        EXPECT_EQ(event.intensity, 7);
    }
    // Whether the noise is heard at all is left to GetHeardLevel, so the expected count follows
    // the level measured before the tick.
    EXPECT_EQ(noises, level != 0 ? 1 : 0);
    ASSERT_EQ(memberHeard.size(), 1u);
    EXPECT_EQ(memberHeard[0].index, 0);
    EXPECT_EQ(memberHeard[0].range, nearLevel);
    EXPECT_EQ(memberHeard[0].intensity, 0);
    EXPECT_EQ(memberHeard[0].location.x, near->sprite->groundPoint.x);
    EXPECT_EQ(memberHeard[0].location.y, near->sprite->groundPoint.y);
}

TEST_F(NPCPerceptionTest, AlarmedNPCsSetAwarenessByCategory)
{
    Member* near = Join(100, 0);
    Member* hidden = Join(-100, 0);
    Member* crawler = Join(40, 5);
    // This action selects the smaller sum for a crawling member, 65 in place of the 900 that the
    // upright one adds.
    crawler->actionCode = 84;
    (void)hidden;
    npc->alertState = 1;
    npc->alertWords[1] = 100;
    Tick();
    EXPECT_EQ(npc->awareness[0], 1);
    EXPECT_EQ(npc->awareness[1], 0);
    EXPECT_EQ(npc->awareness[2], 1);
    // An aware NPC also records where it saw the member, under the same index as the awareness.
    EXPECT_EQ(npc->lastKnownPlaces[0].x, near->sprite->groundPoint.x);
    // The near member adds (50 + 400) x 2, the crawler int(5 + 60), and the near one's score is
    // raised by 1999.
    EXPECT_EQ(npc->alertWords[1], 100 + 900 + 65);
    EXPECT_EQ(npc->bestScore, static_cast<uint16_t>(Rating(near).first + 1999));
}

TEST_F(NPCPerceptionTest, TheInvisibilitySwitchHidesThePosse)
{
    Join(100, 0);
    // The member stands in plain sight at 100, yet the word falls by the 8 of a calm tick that
    // sees nobody: 100 becomes 92.
    PosseInvisibilitySwitch() = 1;
    npc->alertWords[0] = 100;
    Tick();
    EXPECT_EQ(npc->alertWords[0], 92);
    EXPECT_EQ(npc->bestScore, 0);
}

TEST_F(NPCPerceptionTest, ParsonsElementRaisesTheThirdWordToAComradesAlarm)
{
    // Parson stands behind the NPC and is not in the posse list, so only his item ahead can move
    // the words.
    auto* parson = Place<MWParson>(-200, 0);
    engine->parson = parson;
    auto* thing = Place<MWElementObject>(100, 0);
    // The level links it to Parson and the level start records it as his posse item (after
    // every NPC is made: a new behaviour forgets the items).
    parson->personalObject = thing;
    auto* comrade = Place<Watcher<MWElementActorNPCVillain>>(0, 0);
    auto* distant = Place<Watcher<MWElementActorNPCVillain>>(0, 0);
    MWArtificialIntelligence::gPosseItems[MWArtificialIntelligence::PosseItemParson] = thing;
    uint16_t s = 0;
    ASSERT_EQ(npc->RateElementVisibility(thing, &s), 1);
    // With a vigilance of 50 the growth is a quarter of the score, cut to a whole number: a score
    // of 403 would add 100. The assertion after it keeps the cases from passing with no growth at
    // all.
    const auto grown = static_cast<uint16_t>(50.0f * static_cast<float>(s) * 0.005f);
    ASSERT_GT(grown, 0);
    // The alarm reaches the villains within 500 of the NPC at (200, 300); the distant one is
    // within 500 on either axis but not on the straight line.
    comrade->sprite->SetPosition(VCGeoPoint2D(200 - 400, 300 + 250));
    // The comrade is about 472 away and the distant one about 570, although the latter's offsets
    // of 450 and 350 are each below 500. A test of the two axes alone would wrongly reach him.
    distant->sprite->SetPosition(VCGeoPoint2D(200 - 450, 300 + 350));
    // The alarm belongs to the step that reaches 8192: the second case lands on it exactly and
    // alarms, while the last one starts there and stays silent. The calm case shows that the word
    // grows only for an alerted NPC.
    struct Case {
        int32_t alert;
        uint16_t third, thirdAfter;
        int32_t alarms;
    } cases[] = {
        {1, 1000, static_cast<uint16_t>(1000 + grown), 0},
        {1, static_cast<uint16_t>(8192 - grown), 8192, 1},
        {0, 1000, 1000, 0},
        {1, 8192, 8192, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alert " << c.alert << ", third " << c.third);
        // The recorded events pile up over the cases, so both lists are emptied for the counts to
        // speak of one tick.
        npc->handed.clear();
        comrade->handed.clear();
        npc->alertState = c.alert;
        npc->alertWords[2] = c.third;
        Tick();
        EXPECT_EQ(npc->alertWords[2], c.thirdAfter);
        // The NPC that raises the alarm receives it too, as well as the comrade.
        EXPECT_EQ(CountOf(npc->handed, 22), c.alarms);
        EXPECT_EQ(CountOf(comrade->handed, 22), c.alarms);
    }
    EXPECT_TRUE(distant->handed.empty());
}

TEST_F(NPCPerceptionTest, HollissSnakeAlarmsByItsAnimation)
{
    auto* hollis = Place<MWHollis>(-200, 0);
    engine->hollis = hollis;
    auto* snake = Place<MWElementObject>(100, 0);
    // The subtype makes both objects count as snakes, and personalObject ties this one to Hollis.
    // The other lies behind the NPC and is never in sight.
    snake->subtype = 7;
    hollis->personalObject = snake;
    auto* hidden = Place<MWElementObject>(-100, 0);
    hidden->subtype = 7;
    // The two biting animations give the full 8192. Crawling gives 120, and only to an alerted NPC
    // that has no other, unseen snake waiting in its attention list. Resting gives nothing.
    struct Case {
        const char* name;
        uint32_t animation;
        int32_t alert;
        bool unseenSnakeToCheck;
        uint16_t best;
    } cases[] = {
        {"resting", 33, 1, false, 0},
        {"biting", 125, 1, false, 8192},
        {"biting, second half", 126, 1, false, 8192},
        {"crawling", 7, 1, false, 120},
        {"crawling, another snake unseen", 7, 1, true, 0},
        {"crawling, calm", 7, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        snake->animationId = c.animation;
        npc->alertState = c.alert;
        // The list survives a tick, and an unseen snake stays in it, so it is rebuilt for each
        // case.
        npc->attentionList.RemoveAll();
        if (c.unseenSnakeToCheck) npc->attentionList.AddTail(hidden);
        Tick();
        EXPECT_EQ(npc->bestScore, c.best);
    }
}

TEST_F(NPCPerceptionTest, AwarenessIsWrittenOnlyWithinThePosse)
{
    // A value next to the end of the array is set beforehand, so a bad index that was clamped or
    // wrapped into the array could be noticed. The valid indices run from 0 to 6.
    npc->awareness[5] = 1;
    for (int32_t index : {0xFFFF, 7, -1}) npc->SetPCAwareness(index, 2);
    EXPECT_EQ(std::vector<int32_t>(std::begin(npc->awareness), std::end(npc->awareness)),
              (std::vector<int32_t>{0, 0, 0, 0, 0, 1, 0}));
    // The last place answers Parson's item.
    for (int32_t index : {5, 6}) npc->SetPCAwareness(index, 2);
    // Nobody has joined the posse in this test, and the writes still land: the limit is the size
    // of the array and not the number of members present.
    EXPECT_EQ(npc->awareness[5], 2);
    EXPECT_EQ(npc->awareness[6], 2);
}

TEST_F(NPCPerceptionTest, WhatTheNPCNoticesByKind)
{
    auto* ahead = Place<MWElementObject>(100, 0);
    auto* behind = Place<MWElementObject>(-100, 0);
    auto* shot = Place<MWElementProjectile>(90, 5);
    auto* soldier = Place<CalmNPC>(120, 0);
    auto* hidden = Place<CalmNPC>(-120, 0);
    // Joined first, he has index 0, and the one behind has index 1, whose awareness is set further
    // down. The results come out opposite to what the cone would say.
    Member* seen = Join(100, 10);
    Member* unseen = Join(-100, 10);
    struct Case {
        const char* name;
        MWElement* element;
        bool noticed;
    } cases[] = {
        {"object in sight", ahead, true},    {"object behind", behind, false},
        {"projectile in sight", shot, true}, {"NPC in sight", soldier, true},
        {"NPC behind", hidden, false},       {"nothing", nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(npc->IsNoticed(c.element), c.noticed) << c.name;
    // Members by awareness alone, in sight or not.
    npc->awareness[1] = 1;
    EXPECT_FALSE(npc->IsNoticed(seen));
    EXPECT_TRUE(npc->IsNoticed(unseen));
}

// ---------------------------------------------------------------------------------------------
// The alert step.

enum class Seen {
    Nobody,
    Member,
    OpalWalkingUp,
    OpalRunning,
    OpalCharming
};

TEST_F(NPCPerceptionTest, TheAlertStepByAlertStateAndOpalClass)
{
    // An event of -1 expects neither 35 nor 36. In state 1 a member adds 900 to the second word,
    // capped at 8191, and Opal adds 2048 to the fourth while the NPC is busy. When both reach 8192
    // together the state turns 5 and the fourth takes the remainder: 3000 + 900 = 3900, 4000 +
    // 2048 = 6048, so the fourth becomes 8192 - 3900 = 4292. While state 5 lasts the two words sum
    // to 8192, as in 1021 + 7171.
    struct Case {
        const char* name;
        int32_t alert;
        Seen seen;
        bool busy;
        uint16_t second, fourth;
        int32_t alertAfter;
        uint16_t secondAfter, fourthAfter;
        int32_t event;
        uint8_t alarmReport = 0;
        bool behaviour99 = false;
    } cases[] = {
        {"1, nobody: both words fall by 20", 1, Seen::Nobody, false, 1000, 0, 1, 980, 0, -1},
        {"1, member: the extra sum adds", 1, Seen::Member, false, 1000, 0, 1, 1900, 0, -1},
        {"1, member: full", 1, Seen::Member, false, 7500, 0, 1, 8191, 0, -1},
        {"1, Opal busy: both grow", 1, Seen::OpalWalkingUp, true, 1000, 3000, 1, 1900, 5048, -1},
        {"1, Opal busy: alarm", 1, Seen::OpalWalkingUp, true, 3000, 4000, 5, 3900, 4292, 35},
        {"1, charming Opal busy", 1, Seen::OpalCharming, true, 1000, 1000, 1, 1000, 3048, -1},
        {"1, charming Opal busy: alarm", 1, Seen::OpalCharming, true, 3000, 4000, 5, 3000, 5192,
         35},
        {"3, nobody", 3, Seen::Nobody, true, 1000, 1000, 3, 980, 0, -1},
        {"4, nobody: no normalising change", 4, Seen::Nobody, true, 1000, 1000, 4, 980, 980, -1},
        {"5, member", 5, Seen::Member, true, 1000, 1000, 1, 1000, 744, -1},
        // Back to 1 from 5: the second word takes what the fourth left, the fourth one less.
        {"5, nobody", 5, Seen::Nobody, true, 1000, 1000, 1, 7191, 999, -1},
        {"5, nobody in behaviour 99", 5, Seen::Nobody, true, 1000, 1000, 5, 1000, 7192, -1, 0,
         true},
        {"5, Opal walks up", 5, Seen::OpalWalkingUp, true, 1000, 1000, 5, 1021, 7171, -1},
        {"5, Opal runs past the rest", 5, Seen::OpalRunning, true, 1000, 100, 2, 8192, 0, 36},
        {"5, charming Opal reported", 5, Seen::OpalCharming, true, 1000, 1000, 5, 1256, 6936, -1,
         1},
        {"2: no step", 2, Seen::Member, true, 1234, 55, 2, 1234, 55, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh NPC and posse. Taking down first and setting up again keeps the
        // calls paired with the ones the framework makes around the test.
        TearDown();
        SetUp();
        if (c.seen == Seen::Member) Join(100, 0);
        if (c.seen != Seen::Nobody && c.seen != Seen::Member) {
            MWOpal* opal = Join<MWOpal>(100, 0);
            engine->opal = opal;
            opal->sprite->direction = 12;
            // A charming Opal uses the walking action as well; only her actor state tells her from
            // the one walking up. When charming she leaves the second word alone in state 1.
            opal->actionCode = c.seen == Seen::OpalRunning ? 5 : 3;
            if (c.seen == Seen::OpalCharming) opal->actorState = 7;
        }
        npc->alertState = c.alert;
        npc->alertWords[1] = c.second;
        npc->alertWords[3] = c.fourth;
        npc->busy = c.busy;
        npc->alarmReport = c.alarmReport;
        npc->behaviour99 = c.behaviour99;
        Tick();
        EXPECT_EQ(npc->alertState, c.alertAfter);
        EXPECT_EQ(npc->alertWords[1], c.secondAfter);
        EXPECT_EQ(npc->alertWords[3], c.fourthAfter);
        // The vision keeps its own copy of the alert state, which must follow a change made within
        // this same tick.
        EXPECT_EQ(npc->vision.alertCopy, static_cast<uint32_t>(c.alertAfter));
        // Both codes are counted in each row, so an alarm of the wrong kind fails as surely as a
        // missing one.
        for (int32_t code : {35, 36})
            EXPECT_EQ(CountOf(npc->handed, code), code == c.event ? 1 : 0);
    }
}

TEST_F(NPCPerceptionTest, NormalisationByAlertState)
{
    // State 0 caps the first word at 8191 and clears the rest; states 1, 2, 3 and 5 set it to
    // 8192. State 1 cuts the second word to what the fourth leaves of 8191: 8191 - 4000 = 4191, or
    // 0 beside a fourth of 9000. State 2 fills the second and clears the fourth, and state 3 caps
    // the second and clears the fourth. State 4 changes nothing. State 5 caps the second and gives
    // the fourth the rest of 8192: 8192 - 100 = 8092.
    struct Case {
        int32_t alert;
        std::array<uint16_t, 4> before, after;
    } cases[] = {
        {0, {9000, 5, 0, 6}, {8191, 0, 0, 0}},
        {1, {0, 5000, 0, 4000}, {8192, 4191, 0, 4000}},
        {1, {0, 100, 0, 9000}, {8192, 0, 0, 9000}},
        {1, {0, 100, 0, 200}, {8192, 100, 0, 200}},
        {2, {0, 100, 7, 200}, {8192, 8192, 7, 0}},
        {3, {0, 9000, 0, 200}, {8192, 8191, 0, 0}},
        {4, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {5, {0, 9000, 0, 0}, {8192, 8191, 0, 1}},
        {5, {0, 100, 0, 0}, {8192, 100, 0, 8092}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alert " << c.alert << ", second " << c.before[1]);
        npc->alertState = c.alert;
        for (size_t i = 0; i < 4; ++i) npc->alertWords[i] = c.before[i];
        // Called directly and not through a tick, which would also make the words grow or fall.
        npc->NormaliseAlertCountdowns();
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(npc->alertWords[i], c.after[i]) << "word " << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Bodies, things, targets, the companion animal, the trail and the followed actor.

TEST_F(NPCPerceptionTest, AnAlarmedNPCReportsWhatItFinds)
{
    npc->alertState = 1;
    Member* body = Place<Member>(100, 0);
    // The posture decides whether an actor in this list counts as a body. The standing one after
    // him must be taken out without a report.
    body->SetPosture(MWPositionInterface::kPostureDead);
    Member* standing = Place<Member>(120, 0);
    npc->bodiesToCheck.AddTail(body);
    npc->bodiesToCheck.AddTail(standing);
    auto* thing = Place<MWElementObject>(90, 5);
    npc->attentionList.AddTail(thing);
    Member* target = Place<Member>(110, -5);
    npc->targetsInRange.AddTail(target);
    // The dead member comes second among the targets. One target is handled in a tick, so he
    // remains in the list afterwards.
    npc->targetsInRange.AddTail(body);
    Tick();
    // The order is part of the check: bodies first, then things, then targets.
    EXPECT_EQ(Codes(npc->handed), (std::vector<int32_t>{10, 11, 12}));
    EXPECT_EQ(npc->handed[0].element, body);
    EXPECT_EQ(npc->handed[1].element, thing);
    EXPECT_EQ(npc->handed[1].sourceKind, MWAIEvent::kSourceElement6);
    EXPECT_EQ(npc->handed[2].element, target);
    EXPECT_EQ(npc->bodiesToCheck.GetCount(), 0u) << "the standing one is dropped unrated";
    EXPECT_EQ(npc->attentionList.GetCount(), 0u);
    EXPECT_EQ(npc->targetsInRange.GetCount(), 1u) << "one target a tick";
}

TEST_F(NPCPerceptionTest, AVillainKeepsTheBodiesItFinds)
{
    auto* villain = Make<Watcher<MWElementActorNPCVillain>>();
    villain->alertState = 1;
    Member* body = Place<Member>(100, 0);
    // Lying is enough here; the actor need not be dead to be kept.
    body->SetPosture(MWPositionInterface::kPostureLying);
    villain->bodiesToCheck.AddTail(body);
    // The fixture's Tick drives npc, so a watcher made separately is moved on by hand.
    ++engine->tickCounter;
    villain->UpdatePerception();
    ASSERT_EQ(villain->actorsToCheck.GetCount(), 1u);
    EXPECT_EQ(*villain->actorsToCheck.GetAt(0), body);
}

TEST_F(NPCPerceptionTest, TheCompanionAnimalComesAndGoes)
{
    auto* fenwu = Place<MWFenwu>(-200, 0);
    engine->fenwu = fenwu;
    // The animal is known to the NPC only through Fenwu's companion. Fenwu himself stands out of
    // sight.
    auto* animal = Place<MWElementActorAnimal>(100, 0);
    fenwu->companion = animal;
    npc->alertState = 1;
    Tick();
    Tick();
    Move(*animal, -100, 0);
    Tick();
    // Code 13 comes when the animal enters the view and 25 when it leaves. The second tick, with
    // the animal still there, adds nothing.
    EXPECT_EQ(Codes(npc->handed), (std::vector<int32_t>{13, 25}));
    EXPECT_EQ(npc->seenAnimal, 0);
    // Back in sight it is reported anew; charmed once more, until the repeat byte follows it.
    Move(*animal, 100, 0);
    Tick();
    // This action makes an animal already reported count once more. The repeat byte then holds
    // back further reports, so the two ticks add a single 13.
    animal->actionCode = 74;
    Tick();
    Tick();
    EXPECT_EQ(Codes(npc->handed), (std::vector<int32_t>{13, 25, 13, 13}));
    EXPECT_EQ(npc->animalRepeat, 1);
}

TEST_F(NPCPerceptionTest, ATrailIsReportedOnceAndItsFireByItself)
{
    MWPowderMark& marks = engine->powderMarks;
    auto* end = Place<MWElementObject>(200, 0);
    marks.charge = end;
    // The seen dot lies at 100, but the report names the element at the trail's end.
    LayExactDot(marks, eye.x + 100, eye.y);
    npc->alertState = 1;
    Tick();
    Tick();
    ASSERT_EQ(Codes(npc->handed), (std::vector<int32_t>{11}));
    EXPECT_EQ(npc->handed[0].element, end);
    EXPECT_EQ(npc->trailReported, 1);
    // Burning, the burning point is looked at even though the trail was reported.
    marks.fronts.AddTail(LayExactDot(marks, eye.x + 50, eye.y));
    // As after a tick in which the trail was out of sight.
    npc->trailSeen = 0;
    Tick();
    EXPECT_EQ(Codes(npc->handed), (std::vector<int32_t>{11, 31}));
    // The front is one of the dots laid in marks, so the list of fronts is emptied before the dots
    // are cleared. The charge pointer is dropped as well, since its element belongs to this test.
    marks.fronts.RemoveAll();
    marks.charge = nullptr;
    marks.Clear();
}

TEST_F(NPCPerceptionTest, AFollowedActorInSightIsReportedThroughTheDeferredQueue)
{
    Member* followed = Place<Member>(100, 0);
    npc->followedActor = followed;
    Tick();
    // Seeing him ends the following in the same tick, so he cannot be queued twice.
    EXPECT_EQ(npc->followedActor, nullptr);
    EXPECT_EQ(npc->coneFlash, 1);
    EXPECT_TRUE(npc->handed.empty()) << "not at once";
    ASSERT_EQ(MWArtificialIntelligence::gDeferredEvents.GetCount(), 1u);
    // Copied out, so the checks do not depend on what the dispatch does with the queue entry.
    const MWAIEvent queued = *MWArtificialIntelligence::gDeferredEvents.GetAt(0);
    EXPECT_EQ(queued.code, 27);
    EXPECT_EQ(queued.recipient, npc);
    EXPECT_EQ(queued.element, followed);
    MWArtificialIntelligence::DispatchDeferredEvents();
    EXPECT_EQ(Codes(npc->handed), (std::vector<int32_t>{27}));
    // One out of sight stays followed.
    Move(*followed, -100, 0);
    npc->followedActor = followed;
    Tick();
    EXPECT_EQ(npc->followedActor, followed);
}

TEST_F(NPCPerceptionTest, HandlersEmptyingTheListsEndTheirWalk)
{
    npc->alertState = 1;
    for (float aside : {-5.0f, 5.0f}) {
        Member* body = Place<Member>(100, aside);
        body->SetPosture(MWPositionInterface::kPostureDead);
        npc->bodiesToCheck.AddTail(body);
        npc->attentionList.AddTail(Place<MWElementObject>(90, aside));
    }
    // Each report empties the list it came from.
    npc->reaction = [this](const MWAIEvent& event) {
        if (event.code == 10) npc->bodiesToCheck.RemoveAll();
        if (event.code == 11) npc->attentionList.RemoveAll();
    };
    Tick();
    EXPECT_EQ(Codes(npc->handed), (std::vector<int32_t>{10, 11}));
}

TEST_F(NPCPerceptionTest, AVillainReportsEachStrayHorseOnce)
{
    auto* villain = Make<Watcher<MWElementActorNPCVillain>>();
    // Only a horse's stray byte counts: a fleeing animal and a parked horse go unreported.
    auto* animal = Place<MWElementActorAnimal>(100, 20);
    animal->fleeing = 1;
    auto* parked = Place<MWElementActorHorse>(100, 10);
    parked->parked = 1;
    auto* fleeing = Place<MWElementActorHorse>(100, -10);
    fleeing->stray = 1;
    // The second tick sees the same horse again and must stay silent.
    for (int i = 0; i < 2; ++i) {
        ++engine->tickCounter;
        villain->UpdatePerception();
    }
    ASSERT_EQ(Codes(villain->handed), (std::vector<int32_t>{29}));
    EXPECT_EQ(villain->handed[0].element, fleeing);
    EXPECT_EQ(villain->handed[0].sourceKind, MWAIEvent::kSourceElement9);
    // Out of sight and back: reported again.
    Move(*fleeing, -100, 0);
    ++engine->tickCounter;
    villain->UpdatePerception();
    Move(*fleeing, 100, -10);
    ++engine->tickCounter;
    villain->UpdatePerception();
    EXPECT_EQ(CountOf(villain->handed, 29), 2);
}

// ---------------------------------------------------------------------------------------------
// Watched soldiers and the script.

struct FilterCall {
    uint32_t element;
    int32_t code;
};

std::vector<FilterCall>& FilterCalls()
{
    // The native is a plain function with no object behind it, so its calls are kept in static
    // storage. SetUp empties the list, or calls from an earlier test would be counted.
    static std::vector<FilterCall> calls;
    return calls;
}

// The watcher whose lists the script empties when asked to.
MWElementActorNPC* gEditedWatcher = nullptr;

int32_t RecordFilterEvent(const NativeArgumentBlock& arguments)
{
    // The first cell holds the soldier's handle, the second the code: 500 when he comes into
    // sight, 501 when he is lost.
    FilterCalls().push_back({static_cast<uint32_t>(arguments.Cell(0)), arguments.Cell(1)});
    // This happens inside the script call, while the tick is still walking one of the two lists.
    if (gEditedWatcher != nullptr) {
        gEditedWatcher->watchedSeen.clear();
        gEditedWatcher->watchedUnseen.clear();
    }
    return 0;
}

// "Watcher": "FilterEvent" hands both arguments to native 0.
std::string WatcherScript()
{
    using namespace scripttest;
    ProgramBuilder p;
    // The arguments lie at offsets 0 and 4 and are passed on in the same order, so cell 0 receives
    // the element and cell 1 the code.
    p.Class("Watcher", 4)
        .Function("FilterEvent", 8)
        .Op(Q_GETPARAM, Vol(0), 0, 0)
        .Op(Q_GETPARAM, Vol(4), 0, 4)
        .Op(Q_NATIVEPARAM, Vol(0))
        .Op(Q_NATIVEPARAM, Vol(4))
        .Op(Q_NATIVECALL, 0)
        .Op(Q_RETURN);
    return p.Write();
}

SpriteFile WatcherSprites()
{
    SpriteFile file;
    file.frameWidth = 8;
    file.frameHeight = 12;
    file.pictures = {SolidSpritePicture(8, 12, 0x1234)};
    SpriteFileProfile profile;
    // The level record asks for the file and the profile by this name, so the three have to agree.
    profile.name = "watcher";
    SpriteFileRow row;
    row.animation = 3;
    row.frames = {{0, 1, 0, 0, 0, 0}};
    profile.rows.push_back(row);
    file.profiles = {profile};
    return file;
}

// A watcher read from its level record with the class "Watcher" bound.
class NPCWatchTest : public NPCPerceptionTest {
protected:
    void SetUp() override
    {
        // The recorder goes into slot 0, the one the script's native call uses, and is installed
        // before the virtual machine starts.
        VMCoreCustom::SetNativeBinder(
            [](ScriptNative* table, int32_t) { table[0] = &RecordFilterEvent; });
        NPCPerceptionTest::SetUp();
        FilterCalls().clear();
        std::filesystem::create_directories("data/characters");
        ASSERT_TRUE(WriteSpriteFile(WatcherSprites()).WriteFile("data/characters/watcher.mwf"));
        ASSERT_TRUE(SCBWriter::SaveFile("watchers.scb", WatcherScript()));
        ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("watchers"));
        GameSettings::Current().scriptOptions = 1;
        NpcRecord record;
        record.sprite.fileName = "watcher";
        record.sprite.profileName = "watcher";
        record.sprite.standingBox = {0, 0, 8, 12};
        record.sprite.lyingBox = {0, 0, 12, 8};
        record.className = "Watcher";
        record.way = 0xFFFF;
        watcher = NewActor<CalmNPC>();
        LevelBytes bytes = record.Write();
        LevelBytesFile in(bytes.Data());
        // The loader returns how much it has read. Anything but the record's full size means that
        // reading and writing disagree about the layout.
        ASSERT_EQ(watcher->LoadFromLevel(in.file), record.Size());
        ASSERT_EQ(watcher->scriptBound, 1);
        // Placed and aimed after the load, so these values hold whatever the record brought. From
        // then on npc means this watcher, and Tick and Rating work on him instead of the plain one
        // made by the base class.
        Look(*watcher);
        npc = watcher;
        soldier = Place<CalmNPC>(100, 0);
        // The soldier stands in sight but is listed as unseen, so the first alerted tick has to
        // move him over and call the script.
        watcher->watchedUnseen.push_back({soldier, 0});
        watcher->alertState = 1;
    }
    void TearDown() override
    {
        // The pointer refers to an actor that the base class is about to take down. The script
        // option and the binder are global too and are put back for the tests that follow.
        gEditedWatcher = nullptr;
        GameSettings::Current().scriptOptions = 0;
        VCSimpleVirtualMachine::Shutdown();
        NPCPerceptionTest::TearDown();
        VMCoreCustom::SetNativeBinder(nullptr);
    }
    std::vector<int32_t> FilterCodes() const
    {
        std::vector<int32_t> codes;
        for (const FilterCall& call : FilterCalls()) {
            // The element is compared with the one soldier of the fixture, so a test that watches
            // a second soldier counts the calls directly instead.
            EXPECT_EQ(call.element, soldier->GetHandle());
            codes.push_back(call.code);
        }
        return codes;
    }

    CalmNPC* watcher = nullptr;
    CalmNPC* soldier = nullptr;
};

TEST_F(NPCWatchTest, ASoldierLeavingAndComingBackIsReportedOnceEach)
{
    Tick();
    Tick();
    EXPECT_EQ(FilterCodes(), (std::vector<int32_t>{500}));
    ASSERT_EQ(watcher->watchedSeen.size(), 1u);
    // The stamp is from the first tick: staying in sight through the second neither calls the
    // script nor renews it.
    EXPECT_EQ(watcher->watchedSeen[0].tick, engine->tickCounter - 1);
    Move(*soldier, -100, 0);
    Tick();
    Tick();
    Move(*soldier, 100, 0);
    Tick();
    Tick();
    EXPECT_EQ(FilterCodes(), (std::vector<int32_t>{500, 501, 500}));
}

TEST_F(NPCWatchTest, CalmWatchersOnlyCountTheSoldier)
{
    watcher->alertState = 0;
    Tick();
    // Without an alert the soldier feeds the suspicion like anybody else in sight, and he is not
    // reported to the script.
    EXPECT_TRUE(FilterCalls().empty());
    EXPECT_EQ(watcher->bestScore, Rating(soldier).first);
    EXPECT_GT(watcher->alertWords[0], 0);
}

TEST_F(NPCWatchTest, AScriptEmptyingTheWatchListsEndsTheirWalk)
{
    gEditedWatcher = watcher;
    CalmNPC* second = Place<CalmNPC>(120, 5);
    watcher->watchedUnseen.push_back({second, 0});
    Tick();
    // Two soldiers are in sight and unreported. The first call empties both lists, so the second
    // is never reached, and the first must not be added to the seen list after the call either.
    EXPECT_EQ(FilterCalls().size(), 1u);
    EXPECT_TRUE(watcher->watchedSeen.empty());
    EXPECT_TRUE(watcher->watchedUnseen.empty());
    // And on the way back: both lost, the first report empties the list.
    watcher->watchedSeen = {{soldier, 0}, {second, 0}};
    Move(*soldier, -100, 0);
    Move(*second, -120, 0);
    Tick();
    EXPECT_EQ(FilterCalls().size(), 2u);
}

// The script's visible soldiers are the watched soldiers in sight, and the recently seen ones
// add those lost from sight lately: both filled by the level's ticks as the soldier walks
// behind the watcher and back in front of him.
TEST_F(NPCWatchTest, TheScriptSeesTheSoldiersThatTheTicksSee)
{
    namespace N = ScriptNatives;
    // As the level load does, so that the natives take them.
    RegisterScriptActor(watcher);
    // Both need it: the watcher's handle and the soldier's are each given to the natives.
    RegisterScriptActor(soldier);
    const MWElementHandle w = watcher->GetHandle();
    // The entry made by SetUp goes away, so the soldier is listed only through the script's own
    // call below.
    watcher->watchedUnseen.clear();
    // The script gives him the short-sighted cone; he faces up the screen.
    ASSERT_TRUE(N::SetViewCone(w, 6));
    // Screen y grows downwards and the watcher now faces up, so +60 is behind him and -60 in
    // front.
    Move(*soldier, 0, 60);
    N::SetSoldierSeesSoldier(w, soldier->GetHandle(), true);
    // Forced into sight until a tick finds him behind.
    EXPECT_EQ(N::GetNumberOfVisibleSoldiers(w), 1);
    // These are whole level ticks, not the fixture's Tick, so the counter is not raised by hand
    // here.
    engine->Tick();
    EXPECT_EQ(N::GetNumberOfVisibleSoldiers(w), 0);
    EXPECT_EQ(N::GetNearestVisibleSoldier(w), 0u);
    Move(*soldier, 0, -60);
    engine->Tick();
    // Asserted, because the lookup of place 0 on the next line needs one entry.
    ASSERT_EQ(N::GetNumberOfVisibleSoldiers(w), 1);
    EXPECT_EQ(N::GetVisibleSoldier(w, 0), soldier->GetHandle());
    EXPECT_EQ(N::GetNearestVisibleSoldier(w), soldier->GetHandle());
    // A limit of 0 ticks still includes a soldier who is in sight now.
    N::CreateListOfRecentlySeenSoldiers(w, 0);
    EXPECT_EQ(N::GetNumberOfRecentlySeenSoldiers(), 1);
    // Behind him again: no longer visible, but seen within the last ticks.
    Move(*soldier, 0, 60);
    engine->Tick();
    EXPECT_EQ(N::GetNumberOfVisibleSoldiers(w), 0);
    // The getters take no watcher and answer from the list built last, so each question builds it
    // anew with its own limit.
    const auto recently = [&](int32_t ticks) {
        N::CreateListOfRecentlySeenSoldiers(w, ticks);
        return N::GetNumberOfRecentlySeenSoldiers();
    };
    EXPECT_EQ(recently(0), 1);
    // After ten more ticks the loss lies ten ticks back. A limit of 5 leaves him out, and a limit
    // of 10 still includes him, so the limit itself counts as recent.
    for (int tick = 0; tick < 10; ++tick) engine->Tick();
    EXPECT_EQ(recently(5), 0);
    EXPECT_EQ(recently(10), 1);
    EXPECT_EQ(N::GetRecentlySeenSoldier(0), soldier->GetHandle());
    // The script's order put him in the seen list although he stood behind, so the first report is
    // a loss, followed by the sighting and the second loss.
    EXPECT_EQ(FilterCodes(), (std::vector<int32_t>{501, 500, 501}));
}

} // namespace
