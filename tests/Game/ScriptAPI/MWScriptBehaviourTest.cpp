// The NPC behaviour and army natives called through the slot table on NPCs of a world built in
// code: the alert scale, attitudes, requested states, behaviour properties, battle decisions,
// armies, the visible and recently-seen soldiers, noises and the behaviour lock.
#include "ScriptAPI/MWScriptBehaviour.h"
#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementKind.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "World/MWPointScript.h"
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
using Civilian = RecordingNPC<MWElementActorNPCCivilian>;

// Slots of the natives under test.
enum Slot {
    // Each enumerator is the index that Call hands to the slot table, so a native that moves in
    // the table must have its number changed here too. The numbers are written out because the
    // natives under test are scattered over the table.
    kIsAnyCivilianDead = 9,
    kIsAnyVillainDead = 10,
    kGetOverallEnemyAlert = 11,
    kGetOverallCivilianAlert = 12,
    kSetAlertState = 48,
    kGetAlertState = 49,
    kSetAIState = 50,
    kGetAIState = 51,
    kSetAttitude = 52,
    kGetAttitude = 53,
    kSetAIProperty = 54,
    kSetViewCone = 55,
    kSetPost = 59,
    kLockAI = 60,
    kUnlockAI = 61,
    kForceBattleDecision = 62,
    kEmitNoise = 63,
    kSetPathWalkingStyle = 130,
    kJoinArmy = 135,
    kDeclareWar = 136,
    kGetArmy = 137,
    kGetNumberOfVisibleSoldiers = 142,
    kGetVisibleSoldier = 143,
    kGetNearestVisibleSoldier = 144,
    kCreateListOfRecentlySeenSoldiers = 145,
    kGetNumberOfRecentlySeenSoldiers = 146,
    kGetRecentlySeenSoldier = 147,
    kGetNearestRecentlySeenSoldier = 148,
    kSetCanTakeInBuildingEvenDead = 196,
};

// Runs the natives on a world whose tick is fixed and whose list of recently seen soldiers starts
// out empty. The natives that read that list take no NPC handle, so its content belongs to no
// single NPC and could otherwise reach from one test into the next. Tests place actors through
// NPC, set their fields directly, call a slot and then compare both the fields and the reported
// text.
class ScriptBehaviourTest : public ScriptNativeFixture {
protected:
    void SetUp() override
    {
        // The base has to run first, since the next line already uses the engine.
        ScriptNativeFixture::SetUp();
        // Sightings are dated in ticks, so a fixed clock gives them a known age: with the tick at
        // 500, one dated 400 is 100 ticks old.
        engine->tickCounter = 500;
        ForgetRecentlySeenSoldiers();
    }

    // Makes an NPC at the given place and enters it in the engine's NPC list as well as in the
    // script actor table. Both lists keep the order of the calls, which the army test depends on.
    // Calls without arguments put their NPCs on the same spot, so a test that compares distances
    // must pass coordinates.
    template <class T>
    T* NPC(float x = 100.0f, float y = 100.0f)
    {
        T* npc = NewActor<T>();
        npc->sprite->SetPosition(VCGeoPoint2D(x, y));
        npc->sprite->Update();
        engine->npcList.push_back(npc);
        RegisterScriptActor(npc);
        return npc;
    }
};

// ---------------------------------------------------------------------------------------------
// Alert

TEST_F(ScriptBehaviourTest, AlertScaleMapsBothWays)
{
    Villain* npc = NPC<Villain>();
    struct Case {
        int32_t script;
        bool accepted;
        int32_t behaviour;
        int32_t readBack;
    };
    // Script values 0 to 3 are stored unchanged, while 4 becomes behaviour alert 5 and is turned
    // back into 4 on reading. 100 and 101 store the same alerts as 0 and 1, so they read back as 0
    // and 1 and not as themselves. 5 and -1 lie just outside the plain range.
    const Case cases[] = {{0, true, 0, 0},   {1, true, 1, 1},    {2, true, 2, 2},
                          {3, true, 3, 3},   {4, true, 5, 4},    {100, true, 0, 0},
                          {101, true, 1, 1}, {5, false, -1, -1}, {-1, false, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The starting alert of 2 shows that a refused value leaves the NPC as it was.
        npc->alertState = 2;
        // Both words start at different non-zero values, so a cleared word can be told from one
        // that was never touched.
        npc->alertWords[0] = 77;
        npc->alertWords[1] = 88;
        EXPECT_EQ(Call(kSetAlertState, {H(npc), c.script}), c.accepted ? 1 : 0);
        if (!c.accepted) {
            EXPECT_EQ(Said(), "Script Error: Trying to set an illegal alert state.");
            EXPECT_EQ(npc->alertState, 2);
            // The refused rows have no behaviour or read-back value to compare; their -1 entries
            // are mere fillers.
            continue;
        }
        EXPECT_EQ(npc->alertState, c.behaviour);
        EXPECT_EQ(Call(kGetAlertState, {H(npc)}), c.readBack);
        // 100 and 101 clear their countdown after the alert is set.
        if (c.script == 100) {
            EXPECT_EQ(npc->alertWords[0], 0);
        }
        if (c.script == 101) {
            EXPECT_EQ(npc->alertWords[1], 0);
        }
    }
    // Behaviour alert 4 has no script value of its own.
    npc->alertState = 4;
    // Behaviour alerts 3 and 4 both read as 3, so a script that reads an alert and sets it again
    // can turn a 4 into a 3.
    EXPECT_EQ(Call(kGetAlertState, {H(npc)}), 3);
}

TEST_F(ScriptBehaviourTest, AlertRefusalsNameWhatIsWrong)
{
    // Three different reasons lead to three different texts: a playable character, an element that
    // is no NPC at all, and a handle that names nothing.
    TestElement& brannock = Other(MWElementKind::kBrannock);
    TestElement& object = Other(MWElementKind::kObject);
    EXPECT_EQ(Call(kSetAlertState, {H(&brannock), 1}), 0);
    EXPECT_EQ(Said(), "Script Error: Trying to set alert state of a PC.");
    EXPECT_EQ(Call(kSetAlertState, {H(&object), 1}), 0);
    EXPECT_EQ(Said(), "Script Error: Trying to set alert state of a non-NPC.");
    EXPECT_EQ(Call(kSetAlertState, {0, 1}), 0);
    EXPECT_EQ(Said(), "Script Error: Trying to set alert state of an invalid actor element.");
    // The getter's failure value 0 is also the reading of a calm NPC, so just the report tells the
    // two apart.
    EXPECT_EQ(Call(kGetAlertState, {H(&object)}), 0);
    EXPECT_EQ(Said(), "Script Error: Trying to get alert state of a non-NPC.");
}

TEST_F(ScriptBehaviourTest, OverallAlertsAndDeathsCountEachSideApart)
{
    Villain* calm = NPC<Villain>();
    Villain* dead = NPC<Villain>();
    Civilian* civilian = NPC<Civilian>();
    // The posture on the sprite is what makes this villain count as dead; its alert is set
    // separately below.
    dead->sprite->posture = MWPositionInterface::kPostureDead;
    // 2 is the highest overall alert expected below, so a dead villain that was counted by mistake
    // would show at once in the first case, where the enemy side must answer 0.
    dead->alertState = 2;
    EXPECT_EQ(Call(kIsAnyVillainDead), 1);
    // The civilian stands in the same world alive, so a dead villain must not make the civilian
    // query answer 1.
    EXPECT_EQ(Call(kIsAnyCivilianDead), 0);
    // The dead villain's alert does not count; alerts 1, 3, 4 and 5 fold to 1.
    struct Case {
        int32_t villain, civilian, enemyAlert, civilianAlert;
    };
    // With villain 5 and civilian 3 both sides answer 1. With villain 2 and civilian 4 the enemy
    // side keeps its 2 while the civilian side folds to 1, and the last case turns the sides round
    // to show that neither leaks into the other.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{5, 3, 1, 1}, Case{2, 4, 2, 1}, Case{1, 2, 1, 2}}) {
        calm->alertState = c.villain;
        civilian->alertState = c.civilian;
        EXPECT_EQ(Call(kGetOverallEnemyAlert), c.enemyAlert) << c.villain;
        EXPECT_EQ(Call(kGetOverallCivilianAlert), c.civilianAlert) << c.civilian;
    }
}

// ---------------------------------------------------------------------------------------------
// Attitude, state, properties

TEST_F(ScriptBehaviourTest, AttitudesFollowTheSideRules)
{
    Villain* villain = NPC<Villain>();
    Civilian* civilian = NPC<Civilian>();
    const std::string illegal = "Script Error: Trying to set illegal attitude.";
    struct Case {
        bool onVillain;
        int32_t attitude;
        // The text doubles as the expected outcome: an empty one means that the call returns 1,
        // reports nothing and stores the attitude.
        std::string refusal; // empty: stored
    };
    // Villains refuse 0 and 3, and civilians refuse 2, with a text of their own for each. Values
    // outside the scale, 5 and -1 here, get the general text whichever side the NPC is on.
    const Case cases[] = {
        {true, 0,
         "Script Error: Trying to set attitude of an enemy to 'friendly'. Real bandits are never "
         "friendly!"},
        {true, 1, ""},
        {true, 2, ""},
        {true, 3,
         "Script Error: Trying to set attitude of an enemy to 'nervous'. Real bandits are never "
         "nervous!"},
        {true, 4, ""},
        {true, 5, illegal},
        {false, 0, ""},
        {false, 2,
         "Script Error: Trying to set attitude of a civilist to 'suspicious'. Use 'nervous' "
         "instead."},
        {false, 3, ""},
        {false, 4, ""},
        {false, -1, illegal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.attitude) + (c.onVillain ? " villain" : " civilian"));
        // Villain and Civilian are unrelated pointer types, so both branches have to be cast to
        // the shared NPC base before the conditional can choose between them.
        MWElementActorNPC* npc = c.onVillain ? static_cast<MWElementActorNPC*>(villain)
                                             : static_cast<MWElementActorNPC*>(civilian);
        // Resetting to 1 before each case makes a refused call visible as an unchanged 1, whatever
        // the case before it stored.
        npc->attitude = 1;
        EXPECT_EQ(Call(kSetAttitude, {H(npc), c.attitude}), c.refusal.empty() ? 1 : 0);
        EXPECT_EQ(Said(), c.refusal);
        EXPECT_EQ(npc->attitude, c.refusal.empty() ? c.attitude : 1);
        // The getter passes the stored attitude on without any mapping, unlike the alert getter.
        EXPECT_EQ(Call(kGetAttitude, {H(npc)}), npc->attitude);
    }
}

TEST_F(ScriptBehaviourTest, RequestedStatesAreHandedOverOrRefused)
{
    Villain* villain = NPC<Villain>();
    Civilian* civilian = NPC<Civilian>();
    struct Case {
        int32_t state;
        // Speaks for the civilian alone, as the loop runs on no one else; the villain's differing
        // answers are checked after it.
        bool civilianAccepted;
        std::string refusal; // for whoever refuses
    };
    // States 5, 7, 9 and 10 are refused with texts that do not mention civilians, 3, 6 and 11 with
    // texts that do, and 13 as no known state. The villain's calls below show the difference: it
    // may take 11 but is still refused 5.
    const Case cases[] = {
        {12, true, ""},
        {5, false, "Script Error: Menacing state cannot be set by script. (Menace whom?)"},
        {7, false, "Script Error: Simulating is not implemented."},
        {9, false,
         "Script Error: Surrendering state cannot be set by script. (Surrender for whom?)"},
        {10, false, "Script Error: Attacking state cannot be set by script. (Attack whom?)"},
        {3, false, "Script Error: Seeking not implemented for civilists"},
        {6, false, "Script Error: Looking for help not implemented for civilists"},
        {11, false, "Script Error: Berzerking not implemented for civilists"},
        {13, false, "Script Error: Illegal AI substate"},
        {1, true, ""},
        {4, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The NPC class records the requests it receives, so the list must be emptied for each
        // case; otherwise the request of an accepted state would still be there when a refused one
        // is checked.
        civilian->states.clear();
        EXPECT_EQ(Call(kSetAIState, {H(civilian), c.state}), c.civilianAccepted ? 1 : 0);
        EXPECT_EQ(Said(), c.civilianAccepted ? "" : c.refusal);
        if (!c.civilianAccepted) {
            // A refusal has to come before the request is handed over, not after it.
            EXPECT_TRUE(civilian->states.empty());
        }
    }
    // State 12 resets to the routine with behaviour code 149.
    villain->states.clear();
    EXPECT_EQ(Call(kSetAIState, {H(villain), 12}), 1);
    // Asserted rather than expected, because the next lines index the first entry and an empty
    // list would make that invalid.
    ASSERT_EQ(villain->states.size(), 1u);
    EXPECT_EQ(villain->states[0].state, 2);
    EXPECT_EQ(villain->states[0].behaviourCode, 149);
    // A villain may seek and berserk; 5 stays refused.
    EXPECT_EQ(Call(kSetAIState, {H(villain), 11}), 1);
    EXPECT_EQ(Call(kSetAIState, {H(villain), 5}), 0);
    // The getter reads the NPC's current state, not the recorded requests, so the field is written
    // directly: the last accepted request was 11, yet the answer is 4.
    villain->state = 4;
    EXPECT_EQ(Call(kGetAIState, {H(villain)}), 4);
    villain->state = 0;
    EXPECT_EQ(Call(kGetAIState, {H(villain)}), 0);
}

TEST_F(ScriptBehaviourTest, BehaviourPropertiesAndTheirRefusals)
{
    Villain* villain = NPC<Villain>();
    Civilian* civilian = NPC<Civilian>();
    struct Case {
        int32_t property, value;
        std::string refusal;
    };
    // The limits are tried on both sides where they differ: 101 against 60 for tiredness, 256
    // against 255 for gulps. The refused -1 appears as 4294967295 because the report prints the
    // value as an unsigned 32-bit number.
    const Case villainCases[] = {
        {0, 101, "Script Error: Illegal value 101 for tiredness. (Must be in [0;100])"},
        {0, 60, ""},
        {1, -1, "Script Error: Illegal value 4294967295 for blood alcohol. (Must be in [0;100])"},
        {2, 256, "Script Error: Illegal value 256 for tequila gulps."},
        {2, 255, ""},
        {3, 7, ""},
        {4, 0x12345, ""},
        {5, 3, ""},
        {6, 0, ""},
        {9, 0, "Script Error: Illegal ID 9 for AI property"},
    };
    for (const Case& c : villainCases) {
        SCOPED_TRACE(std::to_string(c.property) + "=" + std::to_string(c.value));
        EXPECT_EQ(Call(kSetAIProperty, {H(villain), c.property, c.value}),
                  c.refusal.empty() ? 1 : 0);
        EXPECT_EQ(Said(), c.refusal);
    }
    // The fields are read after the whole table has run, so each holds what the last accepted case
    // for its property left behind.
    EXPECT_EQ(villain->stress, 60);
    EXPECT_EQ(villain->tequilaGulps, 255);
    // The value 7 was passed, but any such non-zero value is not kept as it is: it turns into 100,
    // and the 0 passed further down turns into 0.
    EXPECT_EQ(villain->sod, 100);
    // A priority keeps its low 16 bits, so 0x12345 becomes 0x2345, and one call writes both the
    // current and the base priority.
    EXPECT_EQ(villain->currentPriority, 0x2345);
    EXPECT_EQ(villain->basePriority, 0x2345);
    // The rider flag is reduced to 0 or 1; the 3 that was passed is stored as 1.
    EXPECT_EQ(villain->riderFlag, 1);
    EXPECT_EQ(Call(kSetAIProperty, {H(villain), 3, 0}), 1);
    EXPECT_EQ(villain->sod, 0);

    // For a civilian the property alone decides: the values here are within the ranges a villain
    // accepts, yet properties 0 to 5 are refused. Property 6 is the one that both sides take.
    const Case civilianCases[] = {
        {0, 10, "Script Error: Trying to set tiredness for civilists."},
        {1, 10, "Script Error: Trying to make a civilist drunken."},
        {2, 10, "Script Error: Trying to make a civilist drunken."},
        {3, 1, "Script Error: Trying to set SOD of a civilist"},
        {4, 1, "Script Error: Trying to set task priority of a civilist"},
        {5, 1, "Script Error: Trying to set rider flag of a civilist"},
        {6, 1, ""},
    };
    for (const Case& c : civilianCases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(Call(kSetAIProperty, {H(civilian), c.property, c.value}),
                  c.refusal.empty() ? 1 : 0);
        EXPECT_EQ(Said(), c.refusal);
    }
}

TEST_F(ScriptBehaviourTest, ViewConesWalkingStylesAndTheBuildingFlag)
{
    Villain* npc = NPC<Villain>();
    EXPECT_EQ(Call(kSetViewCone, {H(npc), 13}), 1);
    // Cone 13 stores the factor 1.3, which gives the next call something to undo.
    EXPECT_FLOAT_EQ(npc->visionFactors[0], 1.3f);
    EXPECT_EQ(Call(kSetViewCone, {H(npc), 14}), 1);
    // Cone 14 brings the factor back to 1.0 and marks the NPC through the flag as well.
    EXPECT_FLOAT_EQ(npc->visionFactors[0], 1.0f);
    EXPECT_EQ(npc->visionFactorFlag, 1);
    EXPECT_EQ(Call(kSetViewCone, {H(npc), 16}), 0);
    EXPECT_EQ(Said(), "Script Error: Illegal ID 16 for viewcone");

    // The first entry spells out std::pair because the list's type is deduced from it; the bare
    // braces after it convert to that type. Styles 0 to 2 store their own number, but 3 stores
    // 0x2000, so the field cannot be read as a style.
    for (auto [style, flags] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 0x2000}}) {
        Call(kSetPathWalkingStyle, {H(npc), style});
        EXPECT_EQ(npc->walkFlags, flags) << style;
    }
    // A style outside 0 to 3 is refused and changes nothing.
    Call(kSetPathWalkingStyle, {H(npc), 4});
    // 0x2000 is left over from style 3, the last one in the loop above, so this check depends on
    // the order of that list.
    EXPECT_EQ(npc->walkFlags, 0x2000);
    EXPECT_FALSE(Said().empty());

    TestElement& object = Other(MWElementKind::kObject);
    Call(kSetCanTakeInBuildingEvenDead, {H(&object)});
    // This report carries no "Script Error: " prefix, unlike the others in this test, and an
    // element of the wrong kind and a zero handle get the same words.
    EXPECT_EQ(Said(), "Trying to give special 'can take in building even dead' authorization to "
                      "non NPC");
    Call(kSetCanTakeInBuildingEvenDead, {0});
    EXPECT_EQ(Said(), "Trying to give special 'can take in building even dead' authorization to "
                      "non NPC");
    Call(kSetCanTakeInBuildingEvenDead, {H(npc)});
    EXPECT_EQ(npc->mayEnterBuildingDead, 1);
}

TEST_F(ScriptBehaviourTest, BattleDecisionsKeepTheirPersistence)
{
    Villain* villain = NPC<Villain>();
    Civilian* civilian = NPC<Civilian>();
    struct Case {
        int32_t decision;
        bool accepted;
        int32_t code;
        uint8_t persistent;
    };
    // Adding 100 to a decision keeps its code but drops the persistence: 4 gives code 5 with 1,
    // and 104 gives code 5 with 0. The code is not the script number, as 0 gives 7 and 7 gives 10.
    // 8 is the first number past the plain range.
    const Case cases[] = {{104, true, 5, 0}, {4, true, 5, 1},  {0, true, 7, 1},
                          {199, true, 0, 0}, {7, true, 10, 1}, {8, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decision);
        // Neither -5 nor 9 is an expected result, so an accepted call that failed to write one of
        // the fields would be noticed.
        villain->pendingCombatDecision = -5;
        villain->pendingDecisionReset = 9;
        Call(kForceBattleDecision, {H(villain), c.decision});
        if (c.accepted) {
            EXPECT_EQ(Said(), "");
            EXPECT_EQ(villain->pendingCombatDecision, c.code);
            EXPECT_EQ(villain->pendingDecisionReset, c.persistent);
        } else {
            EXPECT_EQ(Said(), "Script Error: Illegal identifier 8 for battle decision.");
            EXPECT_EQ(villain->pendingCombatDecision, -5);
        }
    }
    // 4 was accepted for the villain above, so here it can be nothing but the kind of NPC that is
    // refused.
    Call(kForceBattleDecision, {H(civilian), 4});
    EXPECT_EQ(Said(), "Script Error: You tried to force battle decisions of a non-Villain.");
}

// ---------------------------------------------------------------------------------------------
// Armies

TEST_F(ScriptBehaviourTest, ArmiesJoinAndWarSplitsTheVillains)
{
    Villain* soldier = NPC<Villain>();
    // 0 and 3 are the nearest values on either side of the accepted armies 1 and 2.
    for (int32_t army : {0, 3}) {
        Call(kJoinArmy, {H(soldier), army});
        EXPECT_EQ(Said(), "Script Error in method JoinArmy: Integer is " + std::to_string(army) +
                              ", must be between 1 and 2.");
    }
    // Still 0 after two refused calls, so a refusal leaves the army alone.
    EXPECT_EQ(Call(kGetArmy, {H(soldier)}), 0);
    Call(kJoinArmy, {H(soldier), 2});
    EXPECT_EQ(Call(kGetArmy, {H(soldier)}), 2);

    // Both lists are emptied so that the soldier from the first half takes no part in the war.
    ScriptActorTable::Clear();
    engine->npcList.clear();
    std::vector<Villain*> five;
    for (int i = 0; i < 5; ++i) {
        five.push_back(NPC<Villain>());
        five.back()->army = 7;
        // The civilian is created right after the second villain, which gives it index 2 in the
        // script actor table, between the villains. The check at the end finds it by that index.
        if (i == 1) NPC<Civilian>()->army = 7;
    }
    // War is declared on the third villain, who keeps army 7. The two before it in the list go to
    // army 1 and the two after it to army 2. All stand on the same spot, so the order in which
    // they were created is what separates them.
    Call(kDeclareWar, {H(five[2])});
    const int16_t expected[5] = {1, 1, 7, 2, 2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(five[i]->army, expected[i]) << i;
    // The civilian among them keeps its army.
    EXPECT_EQ(static_cast<MWElementActorNPC*>(MWElement::FromHandle(ScriptActorTable::Handles()[2]))
                  ->army,
              7);
}

TEST_F(ScriptBehaviourTest, VisibleAndRecentlySeenSoldiers)
{
    // Measured from this NPC at x 100, the others stand at distances of 300, 30, 10 and 400, in
    // the order they are created. The nearest answers below follow from these numbers.
    Villain* npc = NPC<Villain>(100, 100);
    Villain* far = NPC<Villain>(400, 100);
    Villain* near = NPC<Villain>(130, 100);
    Villain* old = NPC<Villain>(110, 100);
    Villain* fresh = NPC<Villain>(500, 100);

    // With nothing in sight there is no valid index, not even 0, and the report says so instead of
    // naming a range.
    EXPECT_EQ(Call(kGetVisibleSoldier, {H(npc), 0}), 0);
    EXPECT_EQ(Said(), "Script Error in method GetVisibleSoldier: No possible integer value. "
                      "(Empty list?)");
    EXPECT_EQ(Call(kGetNearestVisibleSoldier, {H(npc)}), 0);

    // The watched soldiers in sight are the visible ones.
    npc->watchedSeen = {{far, 300}, {near, 480}};
    EXPECT_EQ(Call(kGetNumberOfVisibleSoldiers, {H(npc)}), 2);
    EXPECT_EQ(Call(kGetVisibleSoldier, {H(npc), 1}), H(near));
    // Two soldiers have indexes 0 and 1, so 2 is already refused.
    EXPECT_EQ(Call(kGetVisibleSoldier, {H(npc), 2}), 0);
    // Near, at 30, wins over far, at 300. Old stands closer still, at 10, but is not in sight and
    // so is not considered.
    EXPECT_EQ(Call(kGetNearestVisibleSoldier, {H(npc)}), H(near));

    // Those out of sight: lost now (tick 500), lost long ago, and the visible one lost too (a
    // forced relation puts a soldier in sight whatever the other list holds).
    npc->watchedUnseen = {{fresh, 500}, {old, 400}, {near, 500}};
    // The second argument is the greatest age allowed. At tick 500 with age 0 the sighting from
    // 500 counts and the one from 400 does not. Near is in both lists but enters once, which makes
    // three: the visible ones first, then fresh.
    Call(kCreateListOfRecentlySeenSoldiers, {H(npc), 0});
    ASSERT_EQ(Call(kGetNumberOfRecentlySeenSoldiers), 3);
    EXPECT_EQ(Call(kGetRecentlySeenSoldier, {0}), H(far));
    EXPECT_EQ(Call(kGetRecentlySeenSoldier, {1}), H(near));
    EXPECT_EQ(Call(kGetRecentlySeenSoldier, {2}), H(fresh));
    EXPECT_EQ(Call(kGetNearestRecentlySeenSoldier), H(near));
    // With 100 ticks the old sighting counts too, and is the nearest.
    Call(kCreateListOfRecentlySeenSoldiers, {H(npc), 100});
    EXPECT_EQ(Call(kGetNumberOfRecentlySeenSoldiers), 4);
    EXPECT_EQ(Call(kGetNearestRecentlySeenSoldier), H(old));
    // Four entries end at index 3, and the report states that range.
    EXPECT_EQ(Call(kGetRecentlySeenSoldier, {4}), 0);
    EXPECT_EQ(Said(), "Script Error in method GetRecentlySeenSoldier: Integer is 4, must be "
                      "between 0 and 3.");
}

TEST_F(ScriptBehaviourTest, TheEndOfTheMissionForgetsTheRecentlySeenList)
{
    Villain* npc = NPC<Villain>();
    // The sighting is dated 0 and the age allowed below is 0 as well, but a soldier in sight is
    // listed whatever its tick.
    npc->watchedSeen = {{NPC<Villain>(200, 100), 0}};
    Call(kCreateListOfRecentlySeenSoldiers, {H(npc), 0});
    ASSERT_EQ(Call(kGetNumberOfRecentlySeenSoldiers), 1);
    // Emptied first, so that the engine finds no NPC in its list while it is being destroyed.
    engine->npcList.clear();
    engine.reset();
    // These calls run while the fixture holds no engine, so the natives must be able to answer 0
    // without one.
    EXPECT_EQ(Call(kGetNumberOfRecentlySeenSoldiers), 0);
    EXPECT_EQ(Call(kGetNearestRecentlySeenSoldier), 0);
    // Gives the fixture an engine again before the test ends.
    engine = std::make_unique<MWEngine>(nullptr, sound.get());
}

// ---------------------------------------------------------------------------------------------
// Noises, posts and the lock

TEST_F(ScriptBehaviourTest, NoisesMapToEventTypes)
{
    // The noises are checked through the event log, so it must be switched on before the first one
    // is emitted.
    engine->eventLogSwitch = 1;
    MWPointScript point;
    point.x = 50;
    point.y = 60;
    // Noise numbers and event types do not differ by a fixed amount: 0 stays 0, 6 becomes 8, and
    // 14 becomes 18.
    for (auto [noise, type] : {std::pair{6, 8u}, {0, 0u}, {14, 18u}, {9, 13u}}) {
        Call(kEmitNoise, {point.GetHandle(), noise});
        // The next line subtracts 1 from an unsigned count, which would wrap round if the log were
        // empty.
        ASSERT_GT(engine->eventLog.GetCount(), 0u);
        const MWBroadcastEvent& logged = *engine->eventLog.GetAt(engine->eventLog.GetCount() - 1);
        EXPECT_EQ(logged.type, type) << noise;
        EXPECT_FLOAT_EQ(logged.place.x, 50.0f);
    }
    // Taken before the two refused calls and compared after them, to show that neither adds an
    // event.
    const uint32_t logged = engine->eventLog.GetCount();
    Call(kEmitNoise, {point.GetHandle(), 15});
    EXPECT_EQ(Said(), "Illegal noise ID 15");
    Call(kEmitNoise, {0, 6});
    EXPECT_EQ(Said(), "Script Error: You tried to emit a noise at an illegal location type");
    EXPECT_EQ(engine->eventLog.GetCount(), logged);
}

TEST_F(ScriptBehaviourTest, PostsNeedAPointAndTheLockNeedsAnNPCOrAnAnimal)
{
    Villain* npc = NPC<Villain>();
    // The zero handle stands for no location, which a post cannot be set at.
    Call(kSetPost, {H(npc), 0, 3});
    EXPECT_EQ(Said(), "Script Error: You tried to set a post at an illegal location type");

    // Unlocking comes first on purpose: a fresh NPC is not locked, and that is reported as an
    // error rather than ignored.
    Call(kUnlockAI, {H(npc)});
    EXPECT_EQ(Said(), "Script Error: You tried to unlock the AI a NPC which is not locked.");
    Call(kLockAI, {H(npc), 1});
    EXPECT_EQ(npc->locked, 1);
    Call(kUnlockAI, {H(npc)});
    EXPECT_EQ(npc->locked, 0);
    // The same unlock call that was refused above now passes silently, because a lock came before
    // it.
    EXPECT_EQ(Said(), "");
    // A playable character and a zero handle are refused in different words, and for the character
    // the text also depends on whether it was to be locked or unlocked.
    TestElement& brannock = Other(MWElementKind::kBrannock);
    Call(kLockAI, {H(&brannock), 1});
    EXPECT_EQ(Said(), "Script Error: You tried to lock the AI of a PC.");
    Call(kUnlockAI, {H(&brannock)});
    EXPECT_EQ(Said(), "Script Error: You tried to unlock the AI of a PC.");
    Call(kLockAI, {0, 1});
    EXPECT_EQ(Said(), "Script Error: You tried to lock the AI of an illegal actor");
}

} // namespace
