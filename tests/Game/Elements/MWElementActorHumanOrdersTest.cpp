// The orders of people: every kind through its start, action frame and end (posture, state and
// the next idle action), shooting on foot, from the saddle and at the guns, horses, falls, the
// big gun's release, trail marks and the fade.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AI/MWStepCommands.h"
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWConnection.h"
#include "World/MWSectorLift.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/SpriteTestSupport.h"

using namespace actortest;

namespace {

// Every animation a person's orders play: 16 rows of three frames of one tick each, loop frame
// 1, so that a play starts (1), reaches the action frame (0), runs (2) and ends (3).
void GiveRows(MWSprite& sprite)
{
    for (uint32_t animation = 0; animation < MWSprite::kAnimationCount; ++animation) {
        sprite.firstRows[animation] = static_cast<uint16_t>(sprite.rows.size());
        for (int d = 0; d < 16; ++d) {
            auto row = spritetest::CodeRow({1, 1, 1}, 1);
            for (MWSpriteFrame& frame : row->frames) frame.step = 4;
            sprite.rows.push_back(std::move(row));
        }
    }
    sprite.avoidanceEnabled = 0;
}

// What a person said and shot at, for each family.
struct Record {
    std::vector<MWElement*> shotAt;
    std::vector<uint16_t> phrases;
    std::vector<uint16_t> lines;
};

class Person : public MWElementActorHuman {
public:
    bool ShootAt(MWElement* target, MWFirearm*, bool) override
    {
        said.shotAt.push_back(target);
        return true;
    }
    void SayPhrase(uint16_t code, uint32_t) override { said.phrases.push_back(code); }
    void SayVoiceLine(uint16_t type, uint32_t, uint8_t) override { said.lines.push_back(type); }
    Record said;
};

class Villain : public MWElementActorNPC {
public:
    Villain() { kind = MWElementKind::kVillain; }
    bool ShootAt(MWElement* target, MWFirearm*, bool) override
    {
        said.shotAt.push_back(target);
        return true;
    }
    void SayPhrase(uint16_t code, uint32_t) override { said.phrases.push_back(code); }
    Record said;
};

class Character : public MWElementActorPC {
public:
    Character() : MWElementActorPC(MWElementKind::kHollis) {}
    bool ShootAt(MWElement* target, MWFirearm*, bool) override
    {
        said.shotAt.push_back(target);
        return true;
    }
    Record said;
};

class HumanOrdersTest : public ActorFixture {
protected:
    template <class T = Person>
    T* NewPerson()
    {
        T* person = NewActor<T>();
        GiveRows(*person->sprite);
        person->sprite->direction = person->sprite->targetDirection = 4;
        return person;
    }
    // Runs the order from its first tick until it ends (3 or 4) or for `ticks` ticks; the
    // statuses as digits.
    // The posture and state after the first tick are kept.
    std::string Run(MWElementActorHuman& person, MWOrder* order, int ticks = 12)
    {
        std::string statuses;
        person.newOrder = 1;
        for (int i = 0; i < ticks; ++i) {
            const int32_t status = person.ExecuteOrder(order);
            person.newOrder = 0;
            if (i == 0) {
                firstPosture = person.sprite->posture;
                firstState = person.actorState;
            }
            statuses += static_cast<char>('0' + status);
            if (status == 3 || status == 4) break;
        }
        return statuses;
    }
    int32_t firstPosture = -1;
    int32_t firstState = -1;
    // An order of the kind held by a running step of the person.
    MWOrder* StepOrder(MWElementActorHuman& person, int32_t kind, int32_t command = 99)
    {
        MWSequenceElement* step = RunningStep(person, 5, kind);
        step->command = command;
        return step->GetFirstOrder();
    }
    size_t Broadcasts(uint8_t type) const
    {
        size_t count = 0;
        for (uint32_t i = 0; i < engine->eventLog.GetCount(); ++i)
            if (engine->eventLog.GetAt(static_cast<int32_t>(i))->type == type) ++count;
        return count;
    }
};

// ---------------------------------------------------------------------------------------------
// The table's kinds through start and end.

TEST_F(HumanOrdersTest, KindsSetPostureStateAndNextAction)
{
    struct Case {
        int32_t kind;
        int32_t startPosture;
        const char* statuses;
        int32_t postureAtStart;
        int32_t stateAtStart;
        int32_t postureAtEnd;
        int32_t stateAtEnd;
        int32_t actionAtEnd;
    };
    // A play: started, two ticks, the action frame, two ticks, ended; a held one runs on.
    const char* const once = "1220223";
    const char* const held = "122222222222";
    const Case cases[] = {
        {16, 1, held, 1, 0, 1, 0, 0},     {22, 0, once, 0, 3, 0, 3, 24},
        {23, 0, once, 0, 0, 0, 0, 0},     {25, 0, once, 0, 0, 0, 0, 0},
        {26, 0, once, 2, 0, 2, 0, 0},     {27, 0, once, 0, 4, 0, 4, 28},
        {29, 0, once, 0, 0, 0, 0, 0},     {30, 0, once, 2, 0, 2, 0, 271},
        {31, 0, once, 2, 0, 2, 0, 0},     {32, 0, once, 8, 0, 2, 0, 211},
        {33, 0, once, 14, 0, 14, 0, 210}, {34, 2, once, 0, 0, 0, 0, 0},
        {83, 0, once, 5, 0, 5, 0, 84},    {85, 5, once, 0, 0, 0, 0, 0},
        {139, 2, held, 2, 6, 2, 6, 0},    {201, 0, once, 14, 0, 14, 0, 210},
        {266, 2, once, 2, 0, 2, 0, 211},  {271, 0, held, 2, 0, 2, 0, 0},
        {272, 0, once, 0, 0, 2, 0, 211},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Person* person = NewPerson();
        person->sprite->posture = c.startPosture;
        MWOrder order;
        order.kind = c.kind;
        EXPECT_EQ(Run(*person, &order), c.statuses);
        EXPECT_EQ(firstPosture, c.postureAtStart);
        EXPECT_EQ(firstState, c.stateAtStart);
        EXPECT_EQ(person->sprite->posture, c.postureAtEnd);
        EXPECT_EQ(person->actorState, c.stateAtEnd);
        EXPECT_EQ(person->actionCode, c.actionAtEnd);
    }
}

} // namespace
