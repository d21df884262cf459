// Opal's mirror shone on a person (order 242): the person she aims at is dazzled when it watches
// her and she sees its body; shone at a point, the people whose eyes the point lights are.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWOpal.h"
#include "support/Elements/OrderTestSupport.h"
#include "support/Elements/RecordingNPC.h"

using namespace actortest;

namespace {

using S = MWSequenceElement;

class OpalDazzleTest : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        ASSERT_TRUE(engine->grid.SetSize(25, 22));
        ASSERT_TRUE(engine->grid.SetLayerCount(1));
        opal = NewOrderedActor<MWOpal>();
        opal->abilityAvailable.fill(1);
        opal->grid = &engine->grid;
        opal->SetPostureAndState(0, MWOpal::kMirrorState);
    }
    void TearDown() override
    {
        opal->grid = nullptr;
        OrderFixture::TearDown();
    }
    // A person at the point, facing Opal (at (100, 100)) or away from her, its gaze along.
    MWElementActorNPCVillain* PersonAt(float x, float y, bool watching)
    {
        auto* person = NewOrderedActor<UnfilteredNPC<MWElementActorNPCVillain>>();
        person->sprite->SetPosition(VCGeoPoint2D(x, y));
        person->sprite->Update();
        const VCGeoVector2D towards(100 - x, 100 - y);
        uint16_t best = 0;
        float bestDot = -1e9f;
        for (uint16_t d = 0; d < 16; ++d) {
            person->sprite->direction = person->sprite->targetDirection = d;
            const float dot = person->GetFacingVector().Dot(towards);
            if ((watching ? dot : -dot) > bestDot) {
                bestDot = watching ? dot : -dot;
                best = d;
            }
        }
        person->sprite->direction = person->sprite->targetDirection = best;
        person->vision.gaze = person->GetFacingVector();
        person->vision.reAim = 0;
        return person;
    }
    // The shine step on the target or at the point, run for a few ticks.
    std::string Shine(MWElement* target, const VCGeoPoint2D& point)
    {
        S* step = OwnedStep(MWStepCommand::kOpalShineMirror, opal, 5);
        step->target = target;
        step->point = point;
        step->valueA = 5;
        step->valueB = -1;
        opal->currentStep = step;
        opal->StartAction(step, MWElementActor::kStepCommand);
        EXPECT_NE(step->GetFirstOrder(), nullptr);
        if (step->GetFirstOrder() == nullptr) return {};
        EXPECT_EQ(step->GetFirstOrder()->kind, 242);
        return Run(*opal, step->GetFirstOrder(), 12);
    }
    static bool Dazzled(const MWElementActorNPC& npc) { return npc.attentionDiverted != 0; }
    MWOpal* opal = nullptr;
};

TEST_F(OpalDazzleTest, ThePersonSheShinesOnIsDazzledWhenItWatchesHer)
{
    const struct {
        const char* name;
        bool watching;
        bool dazzled;
    } cases[] = {{"watching her", true, true}, {"looking away", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* person = PersonAt(300, 100, c.watching);
        // Someone beside it, watching her too, but not where the light falls.
        auto* beside = PersonAt(300, 400, true);
        const std::string statuses = Shine(person, VCGeoPoint2D(0, 0));
        EXPECT_EQ(statuses, "22223") << "shining until the countdown runs out";
        EXPECT_EQ(Dazzled(*person), c.dazzled);
        EXPECT_FALSE(Dazzled(*beside));
        // She turned to the person.
        EXPECT_EQ(opal->sprite->targetDirection, VCGeoVector2D(200, 0).GetDirection16(1.0f) & 15);
        person->active = 0;
        beside->active = 0;
    }
}

TEST_F(OpalDazzleTest, AnObjectIsNotDazzledAndAPointDazzlesTheEyesItLights)
{
    // An object as the target: nothing happens to the person behind it.
    auto* person = PersonAt(300, 100, true);
    auto* crate = new MWElementObject;
    crate->sprite->SetPosition(VCGeoPoint2D(300, 100));
    crate->sprite->Update();
    engine->elementList.push_back(crate);
    Shine(crate, VCGeoPoint2D(0, 0));
    EXPECT_FALSE(Dazzled(*person));

    // Without a target the light falls on the point: the eyes seen there are dazzled.
    MWVector3D eye;
    person->GetEyePoint(eye);
    const VCGeoPoint2D lit(eye.x, eye.y - eye.z);
    Shine(nullptr, lit);
    EXPECT_TRUE(Dazzled(*person));
}

} // namespace
