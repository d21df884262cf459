// The human's step start: requirements, the posture and state checks, priorities, hits with
// their health, damage number, reactions and witnesses, blasts, shooting and the other steps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWFirearm.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Posse/BlowRecorder.h"

using namespace actortest;

namespace {

using Human = MWElementActorHuman;

// Records the codes StartAction is given, then starts as a human does.
class ProbeHuman : public Human {
public:
    // The code is noted before the human's own start runs, so starts made from inside it appear in
    // calling order. The requirement checks below reach StartAction this way: a rider who has to
    // dismount, for example, shows up as code 52.
    void StartAction(S* step, int32_t code) override
    {
        starts.push_back(code);
        Human::StartAction(step, code);
    }
    std::vector<int32_t> starts;
};

// NPC stand-ins whose sight the test sets and whose blows and events are recorded.
template <class Base>
class SightedNPC : public UnfilteredNPC<Base> {
public:
    // The answer ignores the element and any geometry. An NPC is blind until its test sets sees,
    // so a witness is chosen by hand and not by where it stands.
    bool CanSeeElement(MWElement*) override { return sees; }
    // The blow is recorded and goes no further: the base method is not called. A test can
    // therefore check strength and source without the consequences a real blow would have for the
    // NPC.
    void ReceiveBlow(int32_t strength, MWElement* source, int32_t flag) override
    {
        blows.push_back({strength, source, flag});
    }
    bool sees = false;
    std::vector<possetest::ReceivedBlow> blows;
};
using Civilian = SightedNPC<MWElementActorNPCCivilian>;
using Villain = SightedNPC<MWElementActorNPCVillain>;
using RecordingParson = possetest::BlowRecorder<MWParson>;

// Reduces the orders of a step to their kinds in sequence, so a table row can state kinds, number
// and order in one vector.
std::vector<int32_t> Kinds(const S& step)
{
    std::vector<int32_t> kinds;
    for (const auto& order : step.orders) kinds.push_back(order->kind);
    return kinds;
}

// Shared ground for the start tests. A test builds a step, starts it and compares the step's
// orders and state, the human's fields, the event log and the numbers on screen. Log and icons are
// filled by the engine and add up, so a loop that compares them has to empty them for each row.
class HumanStartTest : public ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        // Broadcasts() counts entries of the event log, which relies on the log being switched on
        // before a step is started.
        engine->eventLogSwitch = 1;
    }
    void TearDown() override
    {
        // Some tests point mainMobile at bigGun, a member of this fixture. Cleared first, the
        // engine holds no pointer to it during the base teardown and after the fixture is gone.
        engine->mainMobile = nullptr;
        ActorFixture::TearDown();
    }
    // A step of the human with the damage and attacker of a hit.
    S* HitStep(int32_t command, Human* human, uint16_t damage, MWElement* attacker)
    {
        // Posture and state at acceptance are copied from the human as it is now. A test has to
        // set posture and actorState before calling this, or overwrite the accepted values
        // afterwards when the two are meant to differ. The damage travels in valueA, unsigned, and
        // target is the attacker, which may be null.
        S* step = OwnedStep(command, human);
        step->valueA = damage;
        step->target = attacker;
        step->point = VCGeoPoint2D(140, 100);
        step->acceptPosture = human->sprite->posture;
        step->acceptState = human->actorState;
        return step;
    }
    // The count covers the whole log since it was last emptied, not just the latest step.
    uint32_t Broadcasts() const { return engine->eventLog.GetCount(); }
    // The numbers expected on screen: a number 0 is never shown.
    static std::vector<uint16_t> Nonzero(std::vector<uint16_t> values)
    {
        // Rows may list 0 to document a hit of 0 that still causes a reaction. Dropping it here
        // keeps such a row comparable with what Shown() finds.
        std::erase(values, uint16_t{0});
        return values;
    }
    // Of the engine's icons only kind 3 carries a damage number, held in its subtype. Other icons
    // a start may add are passed over.
    std::vector<uint16_t> Shown() const
    {
        std::vector<uint16_t> values;
        for (const auto& added : engine->titBits.icons)
            if (added.kind == 3) values.push_back(added.subtype);
        return values;
    }
    // Only its address is used: a non-null mainMobile tells the human that the big mounted gun
    // exists.
    MWElementMobile bigGun;
};

// ---------------------------------------------------------------------------------------------
// Requirements

TEST_F(HumanStartTest, RequirementCodesByCommand)
{
    // The expected codes are bit sets read by the two checks tested below. Hits such as 45 ask for
    // 0x4319, which holds 0x008, 0x100 and 0x200: the victim may stay mounted, in a passage or in
    // posture 5. Command 50 asks for 0x4059, which holds 0x008 and 0x040, so it can be done from
    // the saddle and at the machine gun.
    struct Case {
        int32_t command;
        int32_t posture;
        uint32_t state, postureCode, stance;
    };
    const Case cases[] = {
        {44, 0, 0x2001, 0x4001, 0},
        {51, 0, 0x2001, 0x4001, 0},
        {56, 0, 0x2001, 0x4001, 0},
        {66, 0, 0x2001, 0x4001, 0},
        {67, 0, 0x2001, 0x4001, 0},
        {68, 0, 0x2001, 0x4001, 0},
        {128, 0, 0x2001, 0x4001, 0},
        {169, 0, 0x2001, 0x4001, 0},
        {45, 0, 0, 0x4319, 0},
        {46, 0, 0, 0x4319, 0},
        {47, 0, 0, 0x4319, 0},
        {48, 0, 0, 0x4319, 0},
        {49, 0, 0, 0x4319, 0},
        {53, 0, 0, 0x4319, 0},
        {54, 0, 0, 0x4319, 0},
        {59, 0, 0, 0x4319, 0},
        {60, 0, 0, 0x4319, 0},
        {69, 0, 0, 0x4319, 0},
        {170, 0, 0, 0x4319, 0},
        {50, 0, 0, 0x4059, 0x8080},
        {52, 0, 0x2001, 0, 0},
        {55, 0, 0, 0, 0},
        {57, 0, 0, 0, 0},
        {62, 0, 0, 0, 0},
        {64, 0, 0, 0, 0},
        {65, 0, 0, 0, 0},
        {61, 0, 0x2001, 0x4041, 0},
        {63, 0, 0x2001, 0x4001, 0},
        {63, 5, 0x2001, 0, 0},
        {75, 0, 0, 0, 0x8200},
        // Not the human's: the actor's codes.
        {23, 0, 0x2001, 0x4113, 0},
        {27, 0, 0, 0x4100, 0},
    };
    Human* human = NewActor<Human>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The posture matters for command 63: standing it asks for 0x4001, in posture 5 for
        // nothing. Since one human serves all rows, the posture has to be set again in each.
        human->sprite->posture = c.posture;
        S* step = OwnedStep(c.command, human);
        // Starting from 0, a code the method leaves untouched reads as no requirement, which is
        // what the zero columns expect.
        uint32_t state = 0, posture = 0, stance = 0;
        human->GetOrderRequirements(step, state, posture, stance);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(posture, c.postureCode);
        EXPECT_EQ(stance, c.stance);
    }
}

TEST_F(HumanStartTest, PostureCheckWithAndWithoutEachBit)
{
    // Bit 0x001 asks for a free standing person; the others are exceptions to it. 0x002 allows
    // carrying, 0x008 riding, 0x040 the machine gun, 0x100 passage 4 and 0x200 posture 5, while
    // 0x400 picks order 269 over 43 for putting the load down. Without 0x001 the check passes and
    // adds nothing.
    struct Case {
        const char* name;
        int32_t posture;
        uint32_t code;
        bool answer;
        std::vector<int32_t> orders;
        bool cleared; // posture at acceptance := 0
    };
    const Case cases[] = {
        {"riding, needed: dismount first", 1, 0x001, true, {20}, true},
        {"riding, may stay mounted", 1, 0x009, true, {}, false},
        {"riding, not needed", 1, 0x000, true, {}, false},
        {"passage 4, needed", 4, 0x001, false, {}, false},
        {"passage 4, allowed in passage", 4, 0x101, true, {}, false},
        {"passage 9, not needed", 9, 0x000, true, {}, false},
        {"passage 9, needed", 9, 0x001, false, {}, false},
        {"posture 5, needed: leave it", 5, 0x001, true, {85}, true},
        {"posture 5, may stay", 5, 0x201, true, {}, false},
        {"carrying, needed: put down", 11, 0x001, true, {43}, true},
        {"carrying, needed: put down dead", 11, 0x401, true, {269}, true},
        {"carrying, may keep carrying", 11, 0x003, true, {}, false},
        {"machine gun, needed: leave it", 13, 0x001, true, {90}, true},
        {"machine gun, may stay", 13, 0x041, true, {}, false},
        {"standing", 0, 0x001, true, {}, false},
        {"posture 10", 10, 0x001, true, {}, false},
        {"lying", 2, 0x001, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* human = NewActor<ProbeHuman>();
        auto* horse = NewActor();
        horse->kind = MWElementKind::kHorse;
        // The horse is given in every row, though only posture 1 makes use of it: the dismount
        // order needs it as its target.
        human->horse = horse;
        human->sprite->posture = c.posture;
        S* step = OwnedStep(MWStepCommand::kShoot, human);
        step->acceptPosture = c.posture;
        // False means that the posture cannot be resolved, as in a passage or lying. True may also
        // mean that an order was put into the step to resolve it first, so the answer has to be
        // read together with the orders.
        EXPECT_EQ(human->CheckPostureRequirement(c.code, step), c.answer);
        EXPECT_EQ(Kinds(*step), c.orders);
        // After the leading order the person will be standing, so the accepted posture becomes 0.
        // Left at the old value, the step would go on as if the person were still riding, carrying
        // or at the gun.
        EXPECT_EQ(step->acceptPosture, c.cleared ? 0 : c.posture);
        for (const auto& order : step->orders)
            if (order->kind != 20 && order->kind != 90) {
                EXPECT_EQ(order->flagC, 0);
            }
        // Dismounting is not built by the check itself. It goes through StartAction with the code
        // of another command, 52, on the same step, and that start adds order 20. Leaving the
        // machine gun works alike through code 62 and order 90.
        if (c.posture == 1 && c.cleared) {
            EXPECT_EQ(human->starts, std::vector<int32_t>{52});
            EXPECT_EQ(step->orders[0]->target, horse);
        }
        if (c.posture == 13 && c.cleared) {
            EXPECT_EQ(human->starts, std::vector<int32_t>{62});
        }
    }
}

TEST_F(HumanStartTest, StateCheckInStatesThreeAndFour)
{
    // In state 3 the hands are up, in state 4 the weapon stance is taken. Bit 0x001 asks for
    // leaving them and 0x002 allows keeping the stance. A stance change (58) and a lying person
    // are not made to leave it first. States 1 and 5 go to the actor's own check, which accepts
    // the one and refuses the other.
    struct Case {
        const char* name;
        int32_t state;
        int32_t posture;
        int32_t command;
        uint32_t code;
        bool answer;
        std::vector<int32_t> starts;
    };
    const Case cases[] = {
        {"hands up, needed: lower them", 3, 0, 23, 0x001, true, {57}},
        {"hands up, not needed", 3, 0, 23, 0x000, true, {}},
        {"weapon stance, needed: leave it", 4, 0, 23, 0x001, true, {75}},
        {"weapon stance, stance change", 4, 0, 58, 0x001, true, {}},
        {"weapon stance, not needed", 4, 0, 23, 0x000, true, {}},
        {"weapon stance, may keep it", 4, 0, 23, 0x003, true, {}},
        {"weapon stance, lying", 4, 2, 23, 0x001, true, {}},
        {"state 1: the actor's", 1, 0, 23, 0x001, true, {}},
        {"state 5: the actor's", 5, 0, 23, 0x001, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* human = NewActor<ProbeHuman>();
        human->actorState = c.state;
        human->sprite->posture = c.posture;
        S* step = OwnedStep(c.command, human);
        step->acceptState = c.state;
        EXPECT_EQ(human->CheckStateRequirement(c.code, step), c.answer);
        EXPECT_EQ(human->starts, c.starts);
        // The accepted state turns 0 exactly when a start was made, because the person will then
        // be back in the plain state. In the other rows it has to stay as it was.
        EXPECT_EQ(step->acceptState, c.starts.empty() ? c.state : 0);
        // Lowering the hands puts order 23 into the step. Leaving the weapon stance is seen
        // through its start code 75 alone, so there is no order to compare in that row.
        if (c.starts == std::vector<int32_t>{57}) {
            ASSERT_EQ(Kinds(*step), std::vector<int32_t>{23});
            EXPECT_EQ(step->orders[0]->flagC, 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Priority

TEST_F(HumanStartTest, PriorityByCommand)
{
    // A hit counts as lethal from damage equal to health: 49 on 50 gives 3, 50 on 50 gives 2.
    // Survived shots give 5 instead of 3. The damage is compared unsigned, so a blow of 32768
    // kills at health 32767. For a shot, 64870 is a marker and not an amount, and it stays
    // survivable even at health 1.
    struct Case {
        const char* name;
        int32_t command;
        int16_t health;
        uint16_t damage;
        bool setting;
        bool characterAttacker;
        int32_t priority;
        uint32_t lines;
    };
    const Case cases[] = {
        {"strike", 44, 50, 0, false, false, 8, 0},
        {"shoot", 50, 50, 0, false, false, 8, 0},
        {"55", 55, 50, 0, false, false, 8, 0},
        {"58", 58, 50, 0, false, false, 8, 0},
        {"61", 61, 50, 0, false, false, 8, 0},
        {"68", 68, 50, 0, false, false, 8, 0},
        {"75", 75, 50, 0, false, false, 8, 0},
        {"128", 128, 50, 0, false, false, 8, 0},
        {"169", 169, 50, 0, false, false, 8, 0},
        {"blow survived", 45, 50, 49, false, false, 3, 0},
        {"blow lethal", 45, 50, 50, false, false, 2, 0},
        {"blow 46 lethal", 46, 50, 60, false, false, 2, 0},
        {"bump survived", 48, 50, 10, false, false, 3, 0},
        {"blast lethal", 69, 50, 200, false, false, 2, 0},
        {"blow of 32768 is lethal", 45, 32767, 32768, false, false, 2, 0},
        {"shot survived", 47, 50, 10, false, true, 5, 0},
        {"shot lethal, character attacker", 47, 50, 50, false, true, 2, 1},
        {"shot lethal, other attacker", 49, 50, 50, false, false, 2, 0},
        {"shot lethal, setting flag", 49, 50, 50, true, true, 5, 0},
        {"shot of the blow marker", 47, 1, 64870, false, true, 5, 0},
        {"horses", 51, 50, 0, false, false, 0, 0},
        {"horses 54", 54, 50, 0, false, false, 0, 0},
        {"death", 59, 50, 0, false, false, 2, 0},
        {"stun blow", 60, 50, 0, false, false, 3, 0},
        {"warning", 170, 50, 0, false, false, 4, 0},
        {"the actor's", 23, 50, 0, false, false, 8, 0},
        {"the actor's 41", 41, 50, 0, false, false, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A character and not a plain human, because healthRegeneration, the setting flag of the
        // table, is only found there. With it set, a shot of 50 on 50 is not lethal: the class
        // stays 5 and the attacker says nothing.
        auto* victim = NewActor<MWParson>();
        victim->health = c.health;
        victim->healthRegeneration = c.setting ? 1 : 0;
        MWElementActorHuman* attacker =
            c.characterAttacker ? static_cast<Human*>(NewActor<MWBrannock>()) : NewActor<Villain>();
        S* step = HitStep(c.command, victim, c.damage, attacker);
        step->count = 6;
        EXPECT_EQ(victim->OrderPriority(step), c.priority);
        if (c.characterAttacker) {
            auto* pc = static_cast<MWElementActorPC*>(attacker);
            EXPECT_EQ(pc->voiceLineCount, c.lines);
            if (c.lines != 0) {
                EXPECT_EQ(pc->lastVoiceLine, 3);
            }
        }
    }
    // A class already given is kept.
    auto* human = NewActor<Human>();
    // The third argument gives the step its class beforehand. OrderPriority then hands back 7 and
    // does not work one out from the command and the damage.
    S* step = OwnedStep(MWStepCommand::kHit, human, 7);
    EXPECT_EQ(human->OrderPriority(step), 7);
}

// ---------------------------------------------------------------------------------------------
// Hits

TEST_F(HumanStartTest, BlowsAndShotHitsOnAFixture)
{
    enum Victim {
        kNPC,
        kCharacter
    };
    // A row is one hit. Reading the orders: 32 is the reaction to a blow, 30 a stunned character,
    // 25 and 26 a shot while standing and lying, 91 a shot at the gun, 33 dying, and 226 and 227 a
    // hit survived and not survived in a passage. The column shown is what should appear on
    // screen.
    struct Case {
        const char* name;
        int32_t command;
        Victim victim;
        int32_t posture;       // current
        // The two postures differ in a few rows to show which one counts. Command 45 goes by the
        // current one: 0 now and 2 at acceptance gives the standing reaction 32. Commands 46 and
        // 49 go by acceptance: 46 with 4 now and 0 then gives 32 and not 226, and 49 with 0 now
        // and 2 then gives the lying reaction 26.
        int32_t acceptPosture; // at acceptance
        int16_t health;
        uint16_t damage;
        bool attacker;
        // Goes into flagA of the step. It leaves a trace only when the blow kills by command 45 or
        // 48; the lethal 46 is marked too and still leaves killedByMarkedHit at 0.
        uint8_t mark;
        bool setting;
        int16_t healthAfter;
        std::vector<uint16_t> shown;
        std::vector<int32_t> orders;
        uint32_t broadcasts;
        uint32_t blows; // ReceiveBlow calls
        int32_t blowStrength;
        uint8_t killedByMark;
        uint32_t npcEvents; // event 32
    };
    // The number shown is capped by the health left: 30 on 25 takes and shows 25. With the setting
    // flag the health stays and the full 30 is shown. For shot 47, the marker 64870 takes and
    // shows 1, while 32768 and 65535 take nothing but are shown in full. Blow 45 knows no marker
    // and treats 64870 as an amount that kills.
    const Case cases[] = {
        {"45: 10 on 25", 45, kNPC, 0, 0, 25, 10, true, 0, false, 15, {10}, {32}, 1, 1, 10, 0, 0},
        {"45: 30 on 25", 45, kNPC, 0, 0, 25, 30, true, 0, false, 0, {25}, {33}, 1, 0, 0, 0, 0},
        {"45: marked lethal", 45, kNPC, 0, 0, 25, 30, true, 1, false, 0, {25}, {33}, 1, 0, 0, 1, 0},
        {"45: marked survived",
         45,
         kNPC,
         0,
         0,
         25,
         3,
         true,
         1,
         false,
         22,
         {3},
         {32},
         1,
         1,
         3,
         0,
         0},
        {"45: current posture decides",
         45,
         kNPC,
         0,
         2,
         25,
         10,
         true,
         0,
         false,
         15,
         {10},
         {32},
         1,
         1,
         10,
         0,
         0},
        {"45: 0 and no attacker",
         45,
         kNPC,
         0,
         0,
         25,
         0,
         false,
         0,
         false,
         25,
         {},
         {},
         0,
         0,
         0,
         0,
         0},
        {"45: 0 with an attacker",
         45,
         kNPC,
         0,
         0,
         25,
         0,
         true,
         0,
         false,
         25,
         {0},
         {32},
         1,
         1,
         0,
         0,
         0},
        {"45: lying, dead", 45, kNPC, 2, 2, 25, 30, true, 0, false, 0, {25}, {}, 0, 0, 0, 0, 0},
        {"45: lying, alive", 45, kNPC, 2, 2, 25, 5, true, 0, false, 20, {5}, {}, 0, 1, 5, 0, 0},
        {"45: passage, alive",
         45,
         kNPC,
         4,
         4,
         25,
         5,
         true,
         0,
         false,
         20,
         {5},
         {226},
         0,
         1,
         5,
         0,
         0},
        {"45: passage, dead",
         45,
         kNPC,
         4,
         4,
         25,
         25,
         true,
         0,
         false,
         0,
         {25},
         {227},
         0,
         0,
         0,
         0,
         0},
        {"45: posture 6 nothing",
         45,
         kNPC,
         6,
         6,
         25,
         5,
         true,
         0,
         false,
         20,
         {5},
         {},
         0,
         0,
         0,
         0,
         0},
        {"45: setting flag",
         45,
         kCharacter,
         0,
         0,
         25,
         30,
         true,
         0,
         true,
         25,
         {30},
         {32},
         1,
         1,
         30,
         0,
         0},
        {"45: blow marker is a plain damage",
         45,
         kNPC,
         0,
         0,
         25,
         64870,
         true,
         0,
         false,
         0,
         {25},
         {33},
         1,
         0,
         0,
         0,
         0},
        {"48: no broadcast",
         48,
         kNPC,
         0,
         0,
         25,
         10,
         true,
         0,
         false,
         15,
         {10},
         {32},
         0,
         1,
         10,
         0,
         0},
        {"48: marked lethal", 48, kNPC, 0, 0, 25, 30, true, 1, false, 0, {25}, {33}, 0, 0, 0, 1, 0},
        {"46: by acceptance, NPC",
         46,
         kNPC,
         4,
         0,
         25,
         10,
         true,
         0,
         false,
         15,
         {10},
         {32},
         1,
         1,
         10,
         0,
         0},
        {"46: character is stunned",
         46,
         kCharacter,
         0,
         0,
         25,
         10,
         true,
         0,
         false,
         15,
         {10},
         {30},
         1,
         1,
         10,
         0,
         0},
        {"46: lying shares the reaction",
         46,
         kNPC,
         2,
         2,
         25,
         10,
         true,
         0,
         false,
         15,
         {10},
         {32},
         1,
         1,
         10,
         0,
         0},
        {"46: lethal", 46, kNPC, 0, 0, 25, 30, true, 1, false, 0, {25}, {33}, 1, 0, 0, 0, 0},
        {"46: 0 does nothing", 46, kNPC, 0, 0, 25, 0, true, 0, false, 25, {}, {}, 0, 0, 0, 0, 0},
        {"47: 10 on 25", 47, kNPC, 0, 0, 25, 10, true, 0, false, 15, {10}, {25}, 1, 0, 0, 0, 1},
        {"47: lethal", 47, kNPC, 0, 0, 25, 30, true, 0, false, 0, {25}, {33}, 1, 0, 0, 0, 0},
        {"47: 0 still reacts", 47, kNPC, 0, 0, 25, 0, true, 0, false, 25, {0}, {25}, 1, 0, 0, 0, 1},
        {"47: no attacker, no event",
         47,
         kNPC,
         0,
         0,
         25,
         5,
         false,
         0,
         false,
         20,
         {5},
         {25},
         1,
         0,
         0,
         0,
         0},
        {"47: blow marker",
         47,
         kNPC,
         0,
         0,
         25,
         64870,
         true,
         0,
         false,
         24,
         {1},
         {25},
         1,
         0,
         0,
         0,
         1},
        {"47: 32768 does nothing",
         47,
         kNPC,
         0,
         0,
         25,
         32768,
         true,
         0,
         false,
         25,
         {32768},
         {25},
         1,
         0,
         0,
         0,
         1},
        {"47: 65535 does nothing",
         47,
         kNPC,
         0,
         0,
         25,
         65535,
         true,
         0,
         false,
         25,
         {65535},
         {25},
         1,
         0,
         0,
         0,
         1},
        {"47: setting flag",
         47,
         kCharacter,
         0,
         0,
         25,
         30,
         true,
         0,
         true,
         25,
         {30},
         {25},
         1,
         0,
         0,
         0,
         0},
        {"47: setting flag, marker",
         47,
         kCharacter,
         0,
         0,
         25,
         64870,
         true,
         0,
         true,
         25,
         {1},
         {25},
         1,
         0,
         0,
         0,
         0},
        {"47: at the gun", 47, kNPC, 13, 13, 25, 5, true, 0, false, 20, {5}, {91}, 1, 0, 0, 0, 1},
        {"49: lying", 49, kNPC, 2, 2, 25, 5, true, 0, false, 20, {5}, {26}, 1, 0, 0, 0, 1},
        {"49: lying, dead", 49, kNPC, 5, 5, 25, 25, true, 0, false, 0, {25}, {33}, 0, 0, 0, 0, 0},
        {"49: passage, alive",
         49,
         kNPC,
         9,
         9,
         25,
         5,
         true,
         0,
         false,
         20,
         {5},
         {226},
         0,
         1,
         5,
         0,
         0},
        {"49: passage, dead",
         49,
         kNPC,
         4,
         4,
         25,
         30,
         true,
         0,
         false,
         0,
         {25},
         {227},
         0,
         0,
         0,
         0,
         0},
        {"49: posture 1 nothing",
         49,
         kNPC,
         1,
         1,
         25,
         5,
         true,
         0,
         false,
         20,
         {5},
         {},
         0,
         0,
         0,
         0,
         0},
        {"49: by acceptance", 49, kNPC, 0, 2, 25, 5, true, 0, false, 20, {5}, {26}, 1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists live in the engine and outlast a row, so the counts below would otherwise
        // include the hits of earlier rows.
        engine->eventLog.RemoveAll();
        engine->titBits.icons.clear();
        Human* victim = c.victim == kNPC ? static_cast<Human*>(NewActor<Villain>())
                                         : static_cast<Human*>(NewActor<RecordingParson>());
        // Made even in rows without an attacker, where the step gets null. The comparisons below
        // then still have an address that no blow or event may carry.
        auto* attacker = NewActor<Villain>();
        victim->health = c.health;
        victim->sprite->posture = c.posture;
        // The flag exists on characters only. The cast gives null for the villain, so an NPC row
        // could not set it.
        if (auto* pc = dynamic_cast<MWElementActorPC*>(victim)) pc->healthRegeneration = c.setting;
        S* step = HitStep(c.command, victim, c.damage, c.attacker ? attacker : nullptr);
        // Overrides what HitStep copied from the sprite. This has to come after HitStep and before
        // the start, which reads the value.
        step->acceptPosture = c.acceptPosture;
        step->flagA = c.mark;
        victim->StartAction(step, Human::kStepCommand);

        EXPECT_EQ(victim->health, c.healthAfter);
        EXPECT_EQ(Shown(), Nonzero(c.shown));
        EXPECT_EQ(Kinds(*step), c.orders);
        EXPECT_EQ(Broadcasts(), c.broadcasts);
        EXPECT_EQ(victim->killedByMarkedHit, c.killedByMark);
        if (auto* npc = dynamic_cast<Villain*>(victim)) {
            ASSERT_EQ(npc->blows.size(), c.blows);
            if (c.blows != 0) {
                // The strength passed on is the damage of the step. A lethal hit passes no blow
                // on, so these rows have no entry to look at.
                EXPECT_EQ(npc->blows[0].strength, c.blowStrength);
                EXPECT_EQ(npc->blows[0].source, attacker);
            }
            // The NPC records whatever reaches it, so only events are counted that have code 32,
            // the attacker as element and source kind 3. They come from a survived shot with a
            // known attacker; a blow, a hit in a passage and a shot with no attacker send none.
            uint32_t attacked = 0;
            for (const auto& event : npc->receivedEvents)
                if (event.code == 32 && event.element == attacker && event.sourceKind == 3)
                    ++attacked;
            EXPECT_EQ(attacked, c.npcEvents);
            // The blow marker makes a living NPC look where the shot came from.
            const bool looks = c.damage == 64870 && c.command == 47 && c.healthAfter > 0;
            EXPECT_EQ(npc->lookPoints.size(), looks ? 1u : 0u);
        } else {
            // The cast is certain: a victim that is no villain was made as RecordingParson above.
            // For a character only the number of blows is compared, not their strength.
            auto* pc = static_cast<RecordingParson*>(victim);
            ASSERT_EQ(pc->receivedBlows.size(), c.blows);
        }
    }
}

TEST_F(HumanStartTest, DyingAndReactingOrdersFaceTheAttacker)
{
    // The attacker stands due "south" of the victim: both the dying and the hit reaction turn.
    for (const uint16_t damage : {30, 5}) {
        // Against a health of 25, damage 30 kills and damage 5 does not, so the two passes cover
        // the dying order and the reaction.
        SCOPED_TRACE(damage);
        auto* victim = NewActor<Villain>();
        auto* attacker = NewActor<Villain>();
        attacker->sprite->SetPosition(VCGeoPoint2D(100, 160));
        attacker->sprite->Update();
        victim->health = 25;
        victim->sprite->targetDirection = 0;
        // TurnTowards supplies the expected direction, so the test holds no direction number of
        // its own. The victim is then turned 5 of the 16 directions away, where the mask 15 wraps
        // the sum, and only a turn made by the start can bring it back.
        victim->TurnTowards(attacker, VCGeoPoint2D());
        const uint16_t towards = victim->sprite->targetDirection;
        victim->sprite->targetDirection = static_cast<uint16_t>((towards + 5) & 15);
        S* step = HitStep(MWStepCommand::kHit, victim, damage, attacker);
        victim->StartAction(step, Human::kStepCommand);
        EXPECT_EQ(victim->sprite->targetDirection, towards);
        ASSERT_EQ(step->GetOrderCount(), 1u);
        EXPECT_EQ(step->orders[0]->flagC, 0);
    }
}

TEST_F(HumanStartTest, LyingVictimOfALethalBlowDiesWhereItLies)
{
    // Damage equal to health is lethal. State and posture are set before HitStep, since the step
    // copies both as its accepted values.
    auto* victim = NewActor<Villain>();
    victim->sprite->posture = 2;
    victim->sprite->direction = 3;
    victim->health = 10;
    victim->actorState = 6;
    S* step = HitStep(MWStepCommand::kHit, victim, 10, NewActor<Villain>());
    victim->StartAction(step, Human::kStepCommand);
    // No dying order is played for someone already on the ground. The start itself sets the dead
    // posture and clears the state, so the change is there as soon as it returns, and the step
    // stays without orders.
    EXPECT_EQ(victim->sprite->posture, MWPositionInterface::kPostureDead);
    EXPECT_EQ(victim->actorState, 0);
    // Half a turn on 16 directions: (3 + 8) & 15 = 11.
    EXPECT_EQ(victim->sprite->direction, 11);
    EXPECT_EQ(step->GetOrderCount(), 0u);
}

TEST_F(HumanStartTest, BlowsMakeBrannockAndOpalSpeak)
{
    struct Case {
        const char* name;
        int32_t command;
        bool opal;
        uint32_t lines;
    };
    const Case cases[] = {
        {"Brannock's blow", 45, false, 1},         {"Brannock's bump", 48, false, 1},
        {"Brannock's 46 is silent", 46, false, 0}, {"Opal's 46", 46, true, 1},
        {"Opal's 45 is silent", 45, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWElementActorPC* attacker =
            c.opal ? static_cast<MWElementActorPC*>(NewActor<MWOpal>()) : NewActor<MWBrannock>();
        auto* victim = NewActor<Villain>();
        // With 50 health the 5 damage is survived, so the voice lines belong to a plain hit and
        // not to a kill.
        victim->health = 50;
        S* step = HitStep(c.command, victim, 5, attacker);
        victim->StartAction(step, Human::kStepCommand);
        EXPECT_EQ(attacker->voiceLineCount, c.lines);
        if (c.lines != 0) {
            EXPECT_EQ(attacker->lastVoiceLine, 10);
        }
    }
}

TEST_F(HumanStartTest, BigMountedGunDropsTheShotReactionAtTheGun)
{
    struct Case {
        const char* name;
        bool olmedo;
        bool gunExists;
        std::vector<int32_t> orders;
        bool released;
    };
    // At the gun, posture 13, a shot normally gives order 91. Olmedo gets the ordinary shot
    // reaction 25 instead. Once the big mounted gun exists neither of them reacts, whoever was
    // hit.
    const Case cases[] = {
        {"no big gun", false, false, {91}, false},
        {"Olmedo, no big gun", true, false, {25}, false},
        {"big gun", false, true, {}, true},
        {"Olmedo, big gun", true, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->mainMobile = c.gunExists ? &bigGun : nullptr;
        Human* victim = c.olmedo ? static_cast<Human*>(NewActor<MWOlmedo>())
                                 : static_cast<Human*>(NewActor<Villain>());
        victim->health = 50;
        victim->sprite->posture = 13;
        S* step = HitStep(MWStepCommand::kHitWithoutBlow, victim, 5, NewActor<Villain>());
        victim->StartAction(step, Human::kStepCommand);
        EXPECT_EQ(Kinds(*step), c.orders);
        // Without an order there is nothing whose end could finish the step, so the start marks it
        // done itself. The damage is taken before that: 50 - 5 = 45 holds in the dropped rows too.
        EXPECT_EQ(step->state == S::kDone, c.released);
        EXPECT_EQ(victim->health, 45);
    }
}

TEST_F(HumanStartTest, ShotHitTurnsTowardsTheShot)
{
    auto* victim = NewActor<Villain>();
    victim->health = 50;
    // No attacker and no damage: the only thing left to turn towards is the point of the step, and
    // a shot of 0 still reacts. The expected direction is again taken from TurnTowards and then
    // spoilt, this time by 7 of 16.
    S* step = HitStep(MWStepCommand::kHitWithoutBlow, victim, 0, nullptr);
    step->point = VCGeoPoint2D(100, 40);
    victim->TurnTowards(nullptr, step->point);
    const uint16_t towards = victim->sprite->targetDirection;
    victim->sprite->targetDirection = static_cast<uint16_t>((towards + 7) & 15);
    victim->StartAction(step, Human::kStepCommand);
    EXPECT_EQ(victim->sprite->targetDirection, towards);
    ASSERT_EQ(Kinds(*step), std::vector<int32_t>{25});
    // The reaction gets the point of the hit as well, so it can be used after the start.
    EXPECT_EQ(step->orders[0]->point, step->point);
}

TEST_F(HumanStartTest, WitnessesOfAnAttackOnACivilian)
{
    auto* brannock = NewActor<MWBrannock>();
    auto* victim = NewActor<Civilian>();
    auto* seeing = NewActor<Civilian>();
    auto* blind = NewActor<Civilian>();
    auto* villain = NewActor<Villain>();
    // The villain and the victim can see as well. This shows that sight alone does not make a
    // witness: the villain sees the attack and gets no event, whereas the victim counts as a
    // witness of its own attack.
    seeing->sees = true;
    villain->sees = true;
    victim->sees = true;
    victim->health = 50;
    S* step = HitStep(MWStepCommand::kHit, victim, 5, brannock);
    victim->StartAction(step, Human::kStepCommand);

    for (Civilian* civilian : {victim, seeing}) {
        EXPECT_EQ(civilian->attitude, 4);
        // Fatal, because the lines below read the first entry of the list.
        ASSERT_FALSE(civilian->receivedEvents.empty());
        EXPECT_EQ(civilian->receivedEvents[0].code, 47);
        EXPECT_EQ(civilian->receivedEvents[0].element, brannock);
        EXPECT_EQ(civilian->receivedEvents[0].sourceKind, 3);
    }
    // Attitude 2 is what a new civilian has, so the blind one was left alone, while the victim and
    // the seeing one went to 4 and received event 47 with the attacker as element.
    EXPECT_EQ(blind->attitude, 2) << "as a civilian is made";
    EXPECT_TRUE(blind->receivedEvents.empty());
    EXPECT_EQ(villain->attitude, 4) << "as a villain is made";
    EXPECT_TRUE(villain->receivedEvents.empty());

    // An NPC attacker alerts no witness; a villain victim still turns hostile, a character not.
    auto* other = NewActor<Civilian>();
    other->sees = true;
    // Called directly, without a hit around it. The attacker is an NPC this time, so even a seeing
    // civilian hears nothing although the victim is a civilian too.
    Human::AlertWitnessesOfAttack(villain, victim);
    EXPECT_TRUE(other->receivedEvents.empty());
    auto* target = NewActor<Villain>();
    // Here the attacker is a character but the victim a villain: the witnesses still stay out of
    // it, since only an attack on a civilian concerns them.
    Human::AlertWitnessesOfAttack(brannock, target);
    EXPECT_EQ(target->attitude, 4);
    EXPECT_TRUE(other->receivedEvents.empty());
    // A null victim has to be accepted. There is nothing to compare afterwards; returning normally
    // is the whole expectation.
    Human::AlertWitnessesOfAttack(villain, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Blasts

TEST_F(HumanStartTest, Blast)
{
    // p1 is the full damage, p2 the full push, p3 the radius and p4 the distance from the centre.
    // Damage and push both shrink by 1 - p4 / p3. Half way, 100 of 200, leaves 50 of 100 damage
    // and a push of 25 of 50, directed from the centre to the person, here +x.
    struct Case {
        const char* name;
        uint16_t p1, p2, p3, p4;
        VCGeoPoint2D centre;
        int32_t acceptPosture;
        int16_t healthAfter;
        uint16_t shown;
        std::vector<int32_t> orders;
        VCGeoVector2D push;
        bool turned;
    };
    // The person stands at (100, 100).
    const Case cases[] = {
        {"200 of 200: nothing", 100, 50, 200, 200, {60, 100}, 0, 200, 0, {222}, {0, 0}, true},
        {"half way", 100, 50, 200, 100, {60, 100}, 0, 150, 50, {222}, {25, 0}, true},
        {"radius 0", 100, 50, 0, 0, {60, 100}, 0, 200, 0, {222}, {0, 0}, true},
        {"beyond the radius", 100, 50, 100, 250, {60, 100}, 0, 200, 0, {222}, {0, 0}, true},
        {"at the centre", 300, 50, 100, 0, {100, 100}, 2, 0, 200, {223}, {0, 0}, false},
        {"lethal, thrown dead", 300, 40, 100, 50, {100, 60}, 14, 0, 150, {223}, {0, 20}, true},
        {"passage", 100, 50, 200, 100, {60, 100}, 4, 150, 50, {226}, {0, 0}, false},
        {"passage, dead", 400, 50, 200, 0, {60, 100}, 4, 0, 200, {227}, {0, 0}, false},
        {"riding: nothing", 100, 50, 200, 100, {60, 100}, 1, 150, 50, {}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->titBits.icons.clear();
        auto* victim = NewActor<Villain>();
        victim->health = 200;
        // Full damage 300 at 50 of radius 100 makes 150, exactly this health, so the row tests the
        // lethal edge. Its push is 40 * 0.5 = 20, straight away from a centre lying 40 above the
        // person.
        if (std::string(c.name) == "lethal, thrown dead") victim->health = 150;
        // Both directions start at the same value, so the rows that must not turn can be told by
        // either of them having changed.
        victim->sprite->direction = 5;
        victim->sprite->targetDirection = 5;
        S* step = OwnedStep(MWStepCommand::kFallingOffHit, victim);
        step->valueA = c.p1;
        step->valueB = c.p2;
        step->valueC = c.p3;
        step->valueD = c.p4;
        step->point = c.centre;
        step->acceptPosture = c.acceptPosture;
        victim->StartAction(step, Human::kStepCommand);
        EXPECT_EQ(victim->health, c.healthAfter);
        EXPECT_EQ(Shown(), Nonzero({c.shown}));
        EXPECT_EQ(Kinds(*step), c.orders);
        // The riding row takes its damage but gets no order, so it has no push to look at.
        if (!step->orders.empty()) {
            const VCGeoVector2D& push = step->orders[0]->direction;
            // Two rows could divide by zero: radius 0 has no share to compute, and at the centre
            // the vector to the person has no length. Both must end in a push of zero, not in an
            // infinity or NaN, which a plain comparison would report less clearly.
            EXPECT_TRUE(std::isfinite(push.x) && std::isfinite(push.y));
            EXPECT_NEAR(push.x, c.push.x, 1e-4f);
            EXPECT_NEAR(push.y, c.push.y, 1e-4f);
        }
        if (c.turned) {
            // Faces the centre.
            victim->TurnTowards(nullptr, c.centre);
            // TurnTowards only provides the expected value here. The blast turns the person at
            // once, so it is the sprite's current direction that has to match and not merely the
            // one it is turning to.
            const uint16_t facing = victim->sprite->targetDirection;
            EXPECT_EQ(victim->sprite->direction, facing);
        } else {
            EXPECT_EQ(victim->sprite->direction, 5);
            EXPECT_EQ(victim->sprite->targetDirection, 5);
        }
        // Being thrown counts as a blow even when the damage has shrunk to 0. The dead receive
        // none, and neither does the rider, who gets no order.
        const size_t living = c.healthAfter > 0 && !step->orders.empty() ? 1 : 0;
        EXPECT_EQ(victim->blows.size(), living);
    }
}

// ---------------------------------------------------------------------------------------------
// Shooting

TEST_F(HumanStartTest, ShootByPosture)
{
    struct Case {
        const char* name;
        bool npc;
        int32_t posture;
        bool gunExists;
        int32_t kind;
    };
    // Lying gives order 8, and posture 10 does so for an NPC, while a character in posture 10
    // shoots as if standing, with 28. At the gun the order is 69, or 153 once the big mounted gun
    // exists. A rider gets 17.
    const Case cases[] = {
        {"standing", true, 0, false, 28},        {"lying", true, 2, false, 8},
        {"posture 10, NPC", true, 10, false, 8}, {"posture 10, character", false, 10, false, 28},
        {"machine gun", true, 13, false, 69},    {"big mounted gun", false, 13, true, 153},
        {"riding", false, 1, false, 17},         {"posture 7", false, 7, false, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->mainMobile = c.gunExists ? &bigGun : nullptr;
        Human* shooter = c.npc ? static_cast<Human*>(NewActor<Villain>())
                               : static_cast<Human*>(NewActor<MWBrannock>());
        shooter->sprite->posture = c.posture;
        ProbeActor* horse = NewActor();
        horse->kind = MWElementKind::kHorse;
        // The horse is busy with a running step of class 8 in every row. It is cancelled only when
        // the shooter is really riding, so having a horse assigned is not enough to disturb it.
        S* horseStep = RunningStep(*horse, 8, 3);
        shooter->horse = horse;
        auto* target = NewActor<Villain>();
        S* step = OwnedStep(MWStepCommand::kShoot, shooter);
        step->target = target;
        shooter->StartAction(step, Human::kStepCommand);
        ASSERT_EQ(Kinds(*step), std::vector<int32_t>{c.kind});
        EXPECT_EQ(step->orders[0]->target, target);
        // Riding, the horse's own steps give way first.
        EXPECT_EQ(horseStep->state == S::kCancelled, c.posture == 1);
    }
}

TEST_F(HumanStartTest, ShootAtAPointPicksTheWorldPoint)
{
    // The spread factor alone separates the two firearms. A scattering one aims at a spot 16 above
    // the ground and a straight one at the ground itself.
    MWFirearm scattering;
    scattering.spreadFactor = 3;
    MWFirearm straight;
    for (MWFirearm* firearm : {&straight, &scattering}) {
        const bool scatters = firearm == &scattering;
        SCOPED_TRACE(scatters);
        auto* shooter = NewActor<Villain>();
        shooter->weapon = firearm;
        S* step = OwnedStep(MWStepCommand::kShoot, shooter);
        step->point = VCGeoPoint2D(300, 200);
        shooter->StartAction(step, Human::kStepCommand);
        ASSERT_EQ(step->GetOrderCount(), 1u);
        const MWOrder& order = *step->orders[0];
        EXPECT_EQ(order.target, nullptr);
        // No surface in this world: the ground under the (lowered) screen point, raised again.
        EXPECT_FLOAT_EQ(order.position.x, 300.0f);
        // Raising the aim must not move it on screen, where height is subtracted from y. The
        // ground point is therefore taken 16 lower, at 200 + 16 = 216, and lifted by 16: 216 - 16
        // is 200 again.
        EXPECT_FLOAT_EQ(order.position.y, scatters ? 216.0f : 200.0f);
        EXPECT_FLOAT_EQ(order.position.z, scatters ? 16.0f : 0.0f);
        EXPECT_EQ(order.point, VCGeoPoint2D(300, scatters ? 216.0f : 200.0f));
        // The lowered point goes into the order only. The step keeps the point it was given, so a
        // second start would not lower it again.
        EXPECT_EQ(step->point, VCGeoPoint2D(300, 200));
    }
}

// ---------------------------------------------------------------------------------------------
// The other steps

TEST_F(HumanStartTest, OtherCommandsBecomeTheirOrders)
{
    struct Case {
        const char* name;
        int32_t command;
        int32_t posture;
        // True starts the step by its own command. False passes the command number as the code, as
        // the requirement checks do when they start something inside another step. In that case 63
        // and 64 must not finish the step, because it still belongs to the other command.
        bool ownCommand;
        std::vector<int32_t> orders;
        // Compared only if there is an order; in rows without one the value has no meaning.
        int32_t byte; // second mode byte of the first order
        bool withPoint;
        int32_t state; // the step's state afterwards
    };
    constexpr int32_t kP = S::kPending;
    // A step that finds its goal reached is done at once: 63 when already in posture 5, 64 and 65
    // when already standing. An empty list does not always mean this: 55 and 75 add no order
    // either, and their steps stay pending.
    const Case cases[] = {
        {"mount", 51, 0, true, {15}, 0, true, kP},
        {"thrown off", 53, 1, true, {21}, 1, true, kP},
        {"falls off", 54, 1, true, {114}, 1, true, kP},
        {"nothing", 55, 0, true, {}, 1, false, kP},
        {"hands up", 56, 0, true, {22}, 0, false, kP},
        {"hands down", 57, 0, true, {23}, 0, false, kP},
        {"leave the gun", 62, 13, true, {90}, 1, false, kP},
        {"63 standing", 63, 0, true, {83}, 0, false, kP},
        {"63 in posture 5", 63, 5, true, {}, 1, false, S::kDone},
        {"63 in posture 5, started by code", 63, 5, false, {}, 1, false, kP},
        {"64 in posture 5", 64, 5, true, {85}, 0, false, kP},
        {"64 standing", 64, 0, true, {}, 1, false, S::kDone},
        {"64 standing, started by code", 64, 0, false, {}, 1, false, kP},
        {"get up, lying", 65, 2, true, {34}, 0, false, kP},
        {"get up, posture 5", 65, 5, true, {34}, 0, false, kP},
        {"get up, standing", 65, 0, true, {}, 1, false, S::kDone},
        {"66", 66, 0, true, {87}, 0, false, kP},
        {"128", 128, 0, true, {82}, 0, false, kP},
        {"warning standing", 170, 0, true, {243}, 0, false, kP},
        {"warning lying", 170, 2, true, {243}, 0, false, kP},
        {"the actor's: 75", 75, 0, true, {}, 1, false, kP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* human = NewActor<Villain>();
        human->sprite->posture = c.posture;
        // Set beforehand so that getting up can be seen to clear it. The rows for other commands
        // do not look at it.
        human->nearMarker = 1;
        S* step = OwnedStep(c.command, human);
        step->point = VCGeoPoint2D(120, 130);
        human->StartAction(step, c.ownCommand ? Human::kStepCommand : c.command);
        EXPECT_EQ(Kinds(*step), c.orders);
        EXPECT_EQ(step->state, c.state);
        if (!step->orders.empty()) {
            EXPECT_EQ(step->orders[0]->flagC, c.byte);
            if (c.withPoint) {
                EXPECT_EQ(step->orders[0]->point, step->point);
            }
        }
        if (c.command == 65) {
            // The marker falls only if there really is a getting up. Standing already, no order is
            // made and the marker stays at 1.
            EXPECT_EQ(human->nearMarker, c.orders.empty() ? 1 : 0);
        }
        if (c.command == 170) {
            // Standing and lying give the same warning order 243. The difference is kept in flagA
            // of the step, 1 for the lying person.
            EXPECT_EQ(step->flagA, c.posture == 2 ? 1 : 0);
        }
    }
}

TEST_F(HumanStartTest, StrikesAndTargetedOrders)
{
    // The posture of the target decides, not that of the striker. Postures 2 and 5 call for the
    // low strike 112. Posture 7 is struck with the standing order 36, although its sight points
    // are as low as those of posture 5.
    for (const int32_t targetPosture : {0, 2, 5, 7}) {
        SCOPED_TRACE(targetPosture);
        auto* human = NewActor<Villain>();
        auto* target = NewActor<Villain>();
        target->sprite->posture = targetPosture;
        S* step = OwnedStep(MWStepCommand::kCloseCombatStrike, human);
        step->target = target;
        human->StartAction(step, Human::kStepCommand);
        const bool low = targetPosture == 2 || targetPosture == 5;
        ASSERT_EQ(Kinds(*step), std::vector<int32_t>{low ? 112 : 36});
        EXPECT_EQ(step->orders[0]->target, target);
        EXPECT_EQ(step->orders[0]->flagC, 0);
    }
    auto* human = NewActor<Villain>();
    auto* target = NewActor<Villain>();
    S* step = OwnedStep(MWStepCommand::kActOnTarget, human);
    step->target = target;
    human->StartAction(step, Human::kStepCommand);
    ASSERT_EQ(Kinds(*step), std::vector<int32_t>{233});
    EXPECT_EQ(step->orders[0]->target, target);
    EXPECT_EQ(step->orders[0]->flagC, 0);
}

TEST_F(HumanStartTest, Horses)
{
    // Mounting without leave to use horses is cancelled.
    auto* walker = NewActor<Villain>();
    // Not being allowed ends in kCancelled, whereas the dismount below, which merely has nothing
    // to do, ends in kDone. Whoever waits for the step can tell a refusal from a success.
    walker->mayUseHorses = 0;
    S* mount = OwnedStep(MWStepCommand::kMount, walker);
    walker->StartAction(mount, Human::kStepCommand);
    EXPECT_EQ(mount->state, S::kCancelled);
    EXPECT_EQ(mount->GetOrderCount(), 0u);

    // Dismounting without a horse is released.
    S* dismount = OwnedStep(MWStepCommand::kDismount, walker);
    walker->StartAction(dismount, Human::kStepCommand);
    EXPECT_EQ(dismount->state, S::kDone);

    // With a horse: the horse's steps of class 8 and above are cancelled, the rider gets down.
    auto* rider = NewActor<Villain>();
    ProbeActor* horse = NewActor();
    horse->kind = MWElementKind::kHorse;
    S* horseStep = RunningStep(*horse, 8, 3);
    // The rider's posture is not set to riding: for this start, having a horse is what matters,
    // and the same horse becomes the target of the order.
    rider->horse = horse;
    S* down = OwnedStep(MWStepCommand::kDismount, rider);
    rider->StartAction(down, Human::kStepCommand);
    EXPECT_EQ(horseStep->state, S::kCancelled);
    ASSERT_EQ(Kinds(*down), std::vector<int32_t>{20});
    EXPECT_EQ(down->orders[0]->target, horse);
}

TEST_F(HumanStartTest, DeathOnTheSpot)
{
    for (const int32_t posture : {0, 4, 9, 2}) {
        SCOPED_TRACE(posture);
        auto* human = NewActor<Villain>();
        human->sprite->posture = posture;
        human->sprite->direction = 14;
        human->sprite->targetDirection = 14;
        // The step carries no damage. The health of 80 goes to 0 because the command says so,
        // already at the start and not when the order ends.
        human->health = 80;
        S* step = OwnedStep(MWStepCommand::kDeathOnTheSpot, human);
        human->StartAction(step, Human::kStepCommand);
        const bool passage = posture == 4 || posture == 9;
        ASSERT_EQ(Kinds(*step), std::vector<int32_t>{passage ? 227 : 201});
        EXPECT_EQ(step->orders[0]->flagC, passage ? 1 : 0);
        // In a passage the person keeps its direction, 14, and dies by order 227 as a lethal hit
        // there does. Elsewhere, lying included, order 201 is used and the target direction goes
        // from 14 to 2.
        EXPECT_EQ(human->sprite->targetDirection, passage ? 14 : 2);
        EXPECT_EQ(human->health, 0);
    }
}

TEST_F(HumanStartTest, StunBlowByPostureAtAcceptance)
{
    // The posture goes into the accepted value only; the sprite keeps the one it was made with.
    // The outcome therefore shows that acceptance decides here. Standing and similar postures give
    // order 30, lying ones stun without an order, a passage gives 226, and 1, 6 and 14 have no
    // effect.
    struct Case {
        int32_t posture;
        std::vector<int32_t> orders;
        bool lyingStunned;
        bool stuns;
    };
    const Case cases[] = {
        {0, {30}, false, true},  {7, {30}, false, true},  {8, {30}, false, true},
        {10, {30}, false, true}, {11, {30}, false, true}, {12, {30}, false, true},
        {13, {30}, false, true}, {2, {}, true, true},     {5, {}, true, true},
        {4, {226}, false, true}, {9, {226}, false, true}, {1, {}, false, false},
        {6, {}, false, false},   {14, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posture);
        auto* human = NewActor<Villain>();
        human->health = 40;
        S* step = OwnedStep(MWStepCommand::kChangeHealth, human);
        // The strength of the stun travels in count, not in valueA where hits carry their damage.
        step->count = 25;
        step->acceptPosture = c.posture;
        human->StartAction(step, Human::kStepCommand);
        EXPECT_EQ(Kinds(*step), c.orders);
        for (const auto& order : step->orders) EXPECT_EQ(order->flagC, 0);
        // A person on the ground gets no order. It is put straight into action 271, so the stun
        // shows on the human and not in the step.
        EXPECT_EQ(human->actionCode == 271, c.lyingStunned);
        // The villain's ReceiveBlow only records, so the level of 25 has to come from the start
        // itself.
        EXPECT_EQ(human->stunLevel, c.stuns ? 25 : 0);
        // A stun blow never touches the health.
        EXPECT_EQ(human->health, 40);
    }
}

TEST_F(HumanStartTest, TakingTheMachineGun)
{
    auto* character = NewActor<MWOlmedo>();
    auto* gun = NewActor();
    gun->sprite->SetPosition(VCGeoPoint2D(220, 180));
    gun->sprite->Update();
    S* step = OwnedStep(MWStepCommand::kTakeMachineGun, character);
    step->target = gun;
    character->StartAction(step, Human::kStepCommand);
    // Taking the gun happens at the start, not when order 68 ends. The character keeps the gun,
    // the gun is no longer active as an element, and the character is moved to the gun's place.
    EXPECT_EQ(character->gun, gun);
    EXPECT_EQ(gun->active, 0);
    EXPECT_EQ(character->sprite->groundPoint, VCGeoPoint2D(220, 180));
    // The move has to bring the drawing depth along. Left at the old position's value, it would
    // not fit the new world point.
    EXPECT_FLOAT_EQ(character->sprite->depth, character->sprite->worldPoint.y);
    ASSERT_EQ(Kinds(*step), std::vector<int32_t>{68});
    EXPECT_EQ(step->orders[0]->flagC, 0);

    // Without a gun to take the step is released.
    auto* npc = NewActor<Villain>();
    // No target is set on this step, so there is no gun. It ends as done and not as cancelled, and
    // the NPC's own gun pointer stays null.
    S* empty = OwnedStep(MWStepCommand::kTakeMachineGun, npc);
    npc->StartAction(empty, Human::kStepCommand);
    EXPECT_EQ(empty->state, S::kDone);
    EXPECT_EQ(npc->gun, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Through acceptance: the requirements run first.

TEST_F(HumanStartTest, AcceptedStrikeOnAMountedRiderDismountsFirst)
{
    auto* rider = NewActor<Villain>();
    ProbeActor* horse = NewActor();
    horse->kind = MWElementKind::kHorse;
    rider->horse = horse;
    // Set before the acceptance, which is when the posture requirement is checked. The strike, 44
    // in the tables above, asks for 0x4001: bit 0x001 without the 0x008 that would let the rider
    // stay mounted.
    rider->sprite->posture = 1;
    auto* target = NewActor<Villain>();
    S* step = OwnedStep(MWStepCommand::kCloseCombatStrike, rider);
    step->target = target;
    ASSERT_TRUE(rider->AcceptSequence(step));
    EXPECT_EQ(step->priority, 8);
    // The order of the two matters. The check runs before the strike is started, so the dismount
    // 20 stands in front of the strike 36 in the same step. The accepted posture is 0 by then, and
    // the strike is built for a standing person.
    EXPECT_EQ(Kinds(*step), (std::vector<int32_t>{20, 36}));
    EXPECT_EQ(step->acceptPosture, 0);
}

} // namespace
