// The actor natives called through the slot table on actors of a world built in code:
// activation and placement (taking elements off the level and back), postures, properties of
// the posse, freezing, effects, horses, action availability and minimap codes.
#include "ScriptAPI/MWScriptActorState.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementTarget.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWParson.h"
#include "ScriptAPI/MWScriptLookup.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWPointScript.h"
#include "World/MWSectorMotionArea.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/ScriptAPI/ScriptNativeFixture.h"
#include "support/TestElement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace actortest;

using Villain = RecordingNPC<MWElementActorNPCVillain>;

// Positions in the native table, used to call a function by number as a script does. The values
// must match the table; only the slots these tests use are listed.
enum Slot {
    kFreezeAllActors = 13,
    kGetPosture = 27,
    kSetPosture = 28,
    kGetLocation = 35,
    kSetLocation = 36,
    kDeactivateActor = 42,
    kActivateActor = 43,
    kSetActionAvailability = 44,
    kIsActionAvailable = 45,
    kSetProperty = 46,
    kGetProperty = 47,
    kFreezeActor = 64,
    kGetRider = 65,
    kGetHorse = 66,
    kIsAnimationActive = 67,
    kSetAnimationState = 68,
    kIsHorseUsed = 71,
    kGetDirection = 124,
    kSetDirection = 125,
    kGetAction = 128,
    kPutActorInBarrel = 172,
    kSendFilterEvent = 179,
    kCustomizeMinimapDisplay = 193,
    kSetHorseUserInput = 199,
};

// Adds cleanup and registration to the native fixture. Points made by kGetLocation outlive the
// call that made them, so they are dropped before the base takes its world down.
class ScriptActorStateTest : public ScriptNativeFixture {
protected:
    void TearDown() override
    {
        ForgetScriptMadePoints();
        ScriptNativeFixture::TearDown();
    }
    // Creates an actor and registers it, since natives receive handles and resolve them through
    // the script table.
    template <class T>
    T* Actor()
    {
        T* actor = NewActor<T>();
        RegisterScriptActor(actor);
        return actor;
    }
};

// ---------------------------------------------------------------------------------------------
// Taking elements off the level and back

TEST_F(ScriptActorStateTest, OffTheLevelAndBack)
{
    auto* brannock = Actor<MWBrannock>();
    auto* npc = Actor<Villain>();
    TestElement& effect = Other(MWElementKind::kEffect);
    struct Case {
        MWElement* element;
        bool result;
        std::string said;
    };
    // An active player character is what makes the first case a refusal.
    brannock->actorActive = 1;
    const Case cases[] = {
        {brannock, false,
         "Script Error: Trying to send an enabled PC to Honolulu, this is VERBOTEN!"},
        {npc, false,
         "Script Error: Trying to send an NPC with unlocked AI to Honolulu, this is VERBOTEN!"},
        {&effect, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        // Location 0 stands for "off the level". The return value and the message tell whether the
        // request was proper, but the checks below hold for refused elements too.
        EXPECT_EQ(Call(kSetLocation, {H(c.element), 0}), c.result ? 1 : 0);
        EXPECT_EQ(Said(), c.said);
        // Refused or not, the element is off the level.
        EXPECT_EQ(c.element->active, 0);
        EXPECT_EQ(c.element->offLevel, 1);
    }
    MWPointScript point;
    point.x = 300;
    point.y = 200;
    // The effect comes back without moving; an effect on the level is refused.
    const VCGeoPoint2D before = effect.sprite->groundPoint;
    EXPECT_EQ(Call(kSetLocation, {H(&effect), point.GetHandle()}), 1);
    EXPECT_EQ(effect.active, 1);
    EXPECT_EQ(effect.offLevel, 0);
    // The point is at x 300, so an unchanged position shows that an effect only uses the location
    // as a signal to return.
    EXPECT_EQ(effect.sprite->groundPoint.x, before.x);
    // The effect is already back on the level, so the same call now fails and reports.
    EXPECT_EQ(Call(kSetLocation, {H(&effect), point.GetHandle()}), 0);
    EXPECT_EQ(Said(), "Script Error: Unable to set a location, trying to use an uncompatible "
                      "object (ask Orrick)");
}

TEST_F(ScriptActorStateTest, PlacingOnAPointWarnsOffAMotionAreaAndGetLocationReadsItBack)
{
    auto* npc = Actor<Villain>();
    MWSectorMotionArea area;
    MWPointScript point;
    point.x = 321;
    point.y = 123;
    point.layer = 4;
    // The first round has no motion area, the second has one. The casts give both entries the type
    // MWSector*, as null and a derived pointer would not form one list.
    for (MWSector* on : {static_cast<MWSector*>(nullptr), static_cast<MWSector*>(&area)}) {
        point.area = on;
        // A missing motion area causes a warning but no refusal: the result is 1 and the actor is
        // placed in both rounds.
        EXPECT_EQ(Call(kSetLocation, {H(npc), point.GetHandle()}), 1);
        EXPECT_EQ(Said(), on == nullptr ? "VERBOTEN SCRIPT : Character not lying on motion area "
                                          "(321.000000,123.000000) !"
                                        : "");
        EXPECT_FLOAT_EQ(npc->sprite->groundPoint.x, 321.0f);
        EXPECT_EQ(npc->sprite->layer, 4);
        EXPECT_EQ(npc->sprite->motionArea, on);
    }
    // The native makes a new point from the actor's current place and returns its handle. It
    // carries the motion area of the second round, the last place the actor was put.
    const MWLocationHandle copy = static_cast<MWLocationHandle>(Call(kGetLocation, {H(npc)}));
    const MWPointScript* made = ResolveScriptPoint(copy);
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->x, 321.0f);
    EXPECT_EQ(made->area, &area);
    // A wrong kind of location, and a point made last mission.
    EXPECT_EQ(Call(kSetLocation, {H(npc), 0x7FFFFFFF}), 0);
    EXPECT_EQ(Said(), "Script Error: Trying to set the actor position using a wrong location "
                      "type.");
    ForgetScriptMadePoints();
    // The old handle no longer leads to a point, so the native turns it down instead of using a
    // location that is gone.
    EXPECT_EQ(ResolveScriptPoint(copy), nullptr);
    EXPECT_EQ(Call(kSetLocation, {H(npc), copy}), 0);
}

// ---------------------------------------------------------------------------------------------
// Postures

TEST_F(ScriptActorStateTest, PosturesReadAndSet)
{
    auto* npc = Actor<Villain>();
    // A knocked-out human is stunned through its stun level, as a blow leaves it.
    struct Read {
        int32_t animation, movement, health;
        uint8_t knockedOut;
        int32_t posture;
    };
    // Several inputs decide the result, and the animation alone does not. With animation 2,
    // movement 6 gives 7, a knockout gives 17, and neither gives 2. Health 0 turns 6 into 15.
    // Animation 15 has no posture of its own and reads as 666.
    const Read reads[] = {{0, 0, 10, 0, 0},  {2, 6, 10, 0, 7},   {2, 0, 10, 1, 17},
                          {2, 0, 10, 0, 2},  {6, 0, 10, 0, 6},   {6, 6, 10, 0, 7},
                          {6, 0, 0, 0, 15},  {7, 0, 10, 0, 16},  {12, 0, 10, 0, 13},
                          {14, 0, 0, 0, 15}, {15, 0, 10, 0, 666}};
    for (const Read& r : reads) {
        SCOPED_TRACE(r.animation);
        npc->sprite->posture = r.animation;
        npc->actorState = r.movement;
        npc->health = static_cast<int16_t>(r.health);
        // Set in every row, to 0 as well, so that a knockout from an earlier row does not decide a
        // later one.
        npc->SetStunLevel(r.knockedOut != 0 ? 100 : 0, true);
        EXPECT_EQ(npc->stunned, r.knockedOut);
        EXPECT_EQ(Call(kGetPosture, {H(npc)}), r.posture);
    }
    // Back to a plain standing state, so that the check after the two refused calls can show that
    // the sprite was left alone.
    npc->sprite->posture = 0;
    npc->actorState = 0;
    npc->health = 10;
    // The two refusals differ: 3 is a known posture that cannot be set, reported at level 1, while
    // 18 is not a posture at all.
    Call(kSetPosture, {H(npc), 3});
    EXPECT_EQ(Said(), "Script Error: Actually you cannot set posture 3");
    EXPECT_EQ(reports.Reports().back().level, 1);
    Call(kSetPosture, {H(npc), 18});
    EXPECT_EQ(Said(), "Script Error: Illegal ID 18 for setting posture");
    EXPECT_EQ(npc->sprite->posture, 0);
    // Posture 7 is stored as two values, sprite posture 2 and actor state 6, the same pair that
    // the second row of the table reads as 7.
    Call(kSetPosture, {H(npc), 7});
    EXPECT_EQ(npc->sprite->posture, 2);
    EXPECT_EQ(npc->actorState, 6);
    EXPECT_EQ(npc->actionCode, 139);
    EXPECT_EQ(Call(kGetPosture, {H(npc)}), 7);
    Call(kSetPosture, {H(npc), 17});
    EXPECT_EQ(npc->actionCode, 211);
    // The knockout works through the stun level, and this is why the second actor below reads back
    // as 17 at once.
    EXPECT_EQ(npc->stunLevel, 300);
    // A standing human knocked out by the script reads back as knocked out.
    auto* knocked = Actor<Villain>();
    EXPECT_EQ(Call(kGetPosture, {H(knocked)}), 0);
    Call(kSetPosture, {H(knocked), 17});
    EXPECT_EQ(knocked->stunned, 1);
    EXPECT_EQ(Call(kGetPosture, {H(knocked)}), 17);
    TestElement& object = Other(MWElementKind::kObject);
    EXPECT_EQ(Call(kGetPosture, {H(&object)}), -1);
    EXPECT_EQ(Said(), "Script Error: You can only get the posture of a human.");
}

// ---------------------------------------------------------------------------------------------
// Properties

TEST_F(ScriptActorStateTest, PropertiesBelongToTheirCharacter)
{
    auto* parson = Actor<MWParson>();
    auto* brannock = Actor<MWBrannock>();
    parson->secondFirearmRounds = 17;
    EXPECT_EQ(Call(kGetProperty, {H(parson), 1}), 17);
    // The rounds belong to Parson alone; for another character the answer is -1 with a report, not
    // 0, which would be a possible count.
    EXPECT_EQ(Call(kGetProperty, {H(brannock), 1}), -1);
    EXPECT_EQ(Said(),
              "Script Error: Trying to set the number of bullets of a non Parson character.");
    struct Case {
        int32_t property, value;
        bool onParson;
        bool accepted;
    };
    // Properties 2, 3 and 12 are accepted on Parson and 10 on Brannock, where a negative value
    // passes too. 0, 9, 13 and -1 are refused on Parson, and 4 on Brannock.
    const Case cases[] = {{2, 5, true, true},   {3, 9, true, true},   {10, -4, false, true},
                          {12, 77, true, true}, {0, 3, true, false},  {4, 3, false, false},
                          {9, 1, true, false},  {13, 1, true, false}, {-1, 1, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        // One branch is cast to the base because two different actor pointers have no common type
        // in a conditional.
        MWElement* who = c.onParson ? static_cast<MWElement*>(parson) : brannock;
        EXPECT_EQ(Call(kSetProperty, {H(who), c.property, c.value}), c.accepted ? 1 : 0);
        // Only an accepted value is read back; for a refused property the return value of 0 is the
        // whole check.
        if (c.accepted) {
            EXPECT_EQ(Call(kGetProperty, {H(who), c.property}), c.value);
        }
    }
    parson->roundsLoaded = 6;
    // Property 13 can be read but not set: the table above refuses it, while reading returns the
    // rounds loaded.
    EXPECT_EQ(Call(kGetProperty, {H(parson), 13}), 6);
    EXPECT_EQ(Call(kGetProperty, {0, 1}), -1);
    EXPECT_EQ(Said(), "Script Error: Trying to set the property of an invalid actor.");
}

// ---------------------------------------------------------------------------------------------
// Freezing, effects, horses, availability, minimap

TEST_F(ScriptActorStateTest, FreezeAllActorsFreezesHumansOnly)
{
    auto* npc = Actor<Villain>();
    auto* brannock = Actor<MWBrannock>();
    TestElement& object = Other(MWElementKind::kObject);
    TestElement& effect = Other(MWElementKind::kEffect);
    // Third of the non-humans, with the object and the effect; each of them adds one report below.
    auto* horse = Actor<MWElementActorHorse>();
    Call(kFreezeAllActors, {1});
    EXPECT_EQ(npc->frozen, 1);
    EXPECT_EQ(brannock->frozen, 1);
    // The call goes on after a non-human: each one is reported and skipped, and both humans end up
    // frozen.
    EXPECT_EQ(reports.Count("Script Error: Trying to freeze a non-human. (Fried chicken not "
                            "allowed)"),
              3);
    EXPECT_EQ(object.active, 1);
    EXPECT_EQ(effect.active, 1);
    EXPECT_EQ(horse->actorActive, 1);
    // The form for one actor; 0 as the second argument releases it.
    Call(kFreezeActor, {H(npc), 0});
    EXPECT_EQ(npc->frozen, 0);
}

TEST_F(ScriptActorStateTest, EffectsRunAndStopOnOrOffTheLevel)
{
    TestElement& effect = Other(MWElementKind::kEffect);
    auto* npc = Actor<Villain>();
    EXPECT_EQ(Call(kSetAnimationState, {H(&effect), 0}), 1);
    EXPECT_EQ(Call(kIsAnimationActive, {H(&effect)}), 0);
    EXPECT_EQ(Call(kSetAnimationState, {H(&effect), 1}), 1);
    EXPECT_EQ(Call(kIsAnimationActive, {H(&effect)}), 1);
    // Taken off the level, the effect is not running; brought back, it runs again.
    Call(kSetLocation, {H(&effect), 0});
    // The animation state is still 1 here, but an effect off the level counts as not running.
    EXPECT_EQ(Call(kIsAnimationActive, {H(&effect)}), 0);
    MWPointScript point;
    // The point keeps its default values. An effect does not move on its return, so only a valid
    // handle is needed.
    Call(kSetLocation, {H(&effect), point.GetHandle()});
    // Runs again without another kSetAnimationState, so the state set earlier has survived the
    // absence.
    EXPECT_EQ(Call(kIsAnimationActive, {H(&effect)}), 1);
    EXPECT_EQ(Call(kIsAnimationActive, {H(npc)}), 0);
    EXPECT_EQ(Said(), "Script Error: You can't do a IsAnimationActive on a non FX element.");
}

TEST_F(ScriptActorStateTest, HorsesAndRidersWhileMounting)
{
    auto* brannock = Actor<MWBrannock>();
    auto* horse = Actor<MWElementActorHorse>();
    // Both directions are linked by hand, because the rider is asked for the horse and the horse
    // for its rider.
    brannock->horse = horse;
    horse->rider = brannock;
    // Actions 15, 20 and 21 belong to mounting. The links stay in place during them, yet the
    // natives answer 0 as if there were no horse or rider; with action 0 they return the linked
    // handles.
    for (auto [action, mounting] : {std::pair{0, false}, {15, true}, {20, true}, {21, true}}) {
        SCOPED_TRACE(action);
        brannock->actionCode = action;
        EXPECT_EQ(Call(kGetHorse, {H(brannock)}), mounting ? 0 : H(horse));
        EXPECT_EQ(Call(kGetRider, {H(horse)}), mounting ? 0 : H(brannock));
        EXPECT_EQ(Call(kIsHorseUsed, {H(horse)}), mounting ? 0 : 1);
    }
    // Brannock is a rider and not a horse, so the question is refused, although a link exists.
    EXPECT_EQ(Call(kGetRider, {H(brannock)}), 0);
    EXPECT_EQ(Said(), "Script Error: You can only get rider of a non-horse.");
    Call(kSetHorseUserInput, {H(horse), 0});
    EXPECT_EQ(horse->takesUserInput, 0);
    Call(kSetHorseUserInput, {H(brannock), 1});
    EXPECT_EQ(Said(), "Script Error : trying to change user input for horse on something that "
                      "is not an horse");
}

TEST_F(ScriptActorStateTest, ActionAvailabilityCoversSixActions)
{
    auto* brannock = Actor<MWBrannock>();
    auto* npc = Actor<Villain>();
    // Cleared first, so that the flag found raised below must come from the call.
    engine->recheckModePending = 0;
    // Valid actions run from 0 to 5, which makes 5 the last one accepted. Index 6 below is
    // refused, and so is -1 when reading.
    EXPECT_EQ(Call(kSetActionAvailability, {H(brannock), 5, 1}), 1);
    EXPECT_EQ(brannock->abilityAvailable[5], 1);
    EXPECT_EQ(engine->recheckModePending, 1);
    EXPECT_EQ(Call(kIsActionAvailable, {H(brannock), 5}), 1);
    EXPECT_EQ(Call(kSetActionAvailability, {H(brannock), 6, 1}), 0);
    EXPECT_EQ(Said(),
              "Script Error: Trying to set the availability of an action that doesn't exist");
    EXPECT_EQ(Call(kIsActionAvailable, {H(brannock), 6}), 0);
    EXPECT_EQ(Call(kIsActionAvailable, {H(brannock), -1}), 0);
    // Action 0 is valid, so the refusal can only come from the actor, which is not a playable one.
    EXPECT_EQ(Call(kSetActionAvailability, {H(npc), 0, 1}), 0);
    EXPECT_EQ(Said(), "Script Error: Trying to set the availability of an actor who is not a "
                      "playable one");
}

TEST_F(ScriptActorStateTest, MinimapCodesAndColours)
{
    auto* npc = Actor<Villain>();
    auto* horse = Actor<MWElementActorHorse>();
    const uint16_t green = VCDrawManager::MakeColor(165, 255, 82);
    const uint16_t red = VCDrawManager::MakeColor(255, 0, 0);
    const uint16_t blue = VCDrawManager::MakeColor(0, 190, 255);
    // A refused code must leave the element as it was, so -1 in storedCode stands for the 9 that
    // the loop puts in beforehand.
    struct Case {
        MWElement* element;
        int32_t code;
        int32_t storedCode; // -1: refused
        uint16_t colour;    // 7: unchanged
        std::string said;
    };
    // Code 400 is accepted and stored but changes no colour. 222 is for humans only, so the horse
    // is refused with the code that turned the NPC red, and 103 is refused for anyone with its own
    // message.
    const Case cases[] = {
        {npc, 101, 101, green, ""},
        {npc, 222, 222, red, ""},
        {npc, 400, 400, 7, ""},
        {npc, 302, 302, blue, ""},
        {horse, 222, -1, 7,
         "Script Error: Minimap display codes 111, 222, 333 only valid for humans."},
        {npc, 103, -1, 7, "Script Error: Trying to customize minimap display with illegal dot ID."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Values that none of the cases produce, so an unchanged field can be told from a newly
        // written one.
        c.element->minimapCode = 9;
        c.element->colour1 = c.element->colour2 = c.element->colour3 = 7;
        Call(kCustomizeMinimapDisplay, {H(c.element), c.code});
        EXPECT_EQ(Said(), c.said);
        EXPECT_EQ(c.element->minimapCode, c.storedCode < 0 ? 9 : c.storedCode);
        EXPECT_EQ(c.element->colour1, c.colour);
        EXPECT_EQ(c.element->colour3, c.colour);
    }
}

TEST_F(ScriptActorStateTest, StaleHandlesAreRefusedBeforeTheKind)
{
    auto* yelka = Actor<MWFenwu>();
    auto* npc = Actor<Villain>();
    uint32_t stale = 0;
    {
        auto doomed = std::make_unique<TestElement>();
        doomed->kind = MWElementKind::kObject;
        RegisterScriptActor(doomed.get());
        // Read while the element lives. The block then destroys it, leaving a handle whose element
        // is gone.
        stale = doomed->GetHandle();
    }
    // The actor is good and the barrel stale, so the message is about the barrel. With both stale,
    // in the next call, the actor is the one named, which shows that it is checked first.
    Call(kPutActorInBarrel, {H(yelka), stale});
    EXPECT_EQ(Said(), "Script Error: In PutActorInBarrel, the barrel is not valid");
    Call(kPutActorInBarrel, {stale, stale});
    EXPECT_EQ(Said(), "Script Error: In PutActorInBarrel, where is Yelka ?");
    // An NPC without a script of its own answers no.
    EXPECT_EQ(Call(kSendFilterEvent, {H(npc), 500, 1}), 0);
    EXPECT_EQ(Call(kSendFilterEvent, {stale, 500, 1}), 0);
    // A stale handle gives the plain answer 0, so a script cannot tell it from an actor whose
    // action is 0.
    EXPECT_EQ(Call(kGetAction, {stale}), 0);
    EXPECT_EQ(Call(kActivateActor, {stale}), 0);
    EXPECT_EQ(Said(), "Script Error: You tried to activate an illegal actor");
    EXPECT_EQ(Call(kDeactivateActor, {H(npc)}), 1);
    EXPECT_EQ(npc->actorActive, 0);
}

TEST_F(ScriptActorStateTest, TurningATargetRaisesItsDirectionChangedFlag)
{
    MWElementTarget target;
    RegisterScriptActor(&target);
    EXPECT_EQ(target.directionChanged, 0);
    // There are 16 directions and the request wraps around: 21 becomes 5 and -1 becomes 15.
    struct Case {
        int32_t asked;
        uint16_t direction;
    } cases[] = {{5, 5}, {0, 0}, {21, 5}, {-1, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // Lowered in each round, so that every call has to raise it anew, even for direction 0.
        target.directionChanged = 0;
        EXPECT_EQ(Call(kSetDirection, {H(&target), c.asked}), 1);
        EXPECT_EQ(target.directionChanged, 1);
        EXPECT_EQ(target.sprite->direction, c.direction);
        // The wanted direction is set along with the current one, so the target is at its new
        // direction at once with no turn left to make.
        EXPECT_EQ(target.sprite->targetDirection, c.direction);
        EXPECT_EQ(Call(kGetDirection, {H(&target)}), c.direction);
    }
    // Reading the direction, or turning another element, leaves the flag down.
    target.directionChanged = 0;
    auto* npc = Actor<Villain>();
    EXPECT_EQ(Call(kSetDirection, {H(npc), 7}), 1);
    EXPECT_EQ(npc->sprite->direction, 7);
    Call(kGetDirection, {H(&target)});
    EXPECT_EQ(target.directionChanged, 0);
    // The target is a local and ends with this function, before TearDown runs, so the table is
    // emptied while its pointer is still good.
    ScriptActorTable::Clear();
}

} // namespace
