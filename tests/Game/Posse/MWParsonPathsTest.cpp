// Parson: his two flask throws (at a point and along the level vector), his personal object set
// down and taken up again standing and lying, the revive, and his death.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Posse/MWParson.h"
#include "support/Elements/OrderTestSupport.h"

using namespace actortest;

namespace {

using S = MWSequenceElement;

// Each test here drives one Parson through the same path: StepOn builds a step, Start makes it his
// current step and turns it into an order, and Run ticks that order and returns one status
// character a tick. SetUp supplies what the throws and the carried object need: his abilities, a
// flask template and a full second set of animation rows.
class ParsonPathsTest : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        parson = NewOrderedActor<MWParson>();
        // A zero here makes him refuse the steps that hang on that ability, so they are switched
        // on together.
        parson->abilityAvailable.fill(1);
        flaskTemplate = new MWElementObject;
        // His flask: the projectile of the aimed-throw preview.
        flaskTemplate->SetSubtype(9);
        engine->elementList.push_back(flaskTemplate);
        // The template is a plain object, not a projectile, so it sits in the element list without
        // being counted by Flasks.
        parson->throwTemplate = flaskTemplate;
        // His second look (carrying his object) has every animation as well.
        MWSprite& look = *parson->sprite;
        for (uint32_t animation = 0; animation < MWSprite::kAnimationCount; ++animation) {
            // The index is taken before the rows are added, so it names the first of the sixteen
            // rows that follow. Animation n therefore starts 16 * n rows after animation 0, and
            // moving this line below the inner loop would point it one block too far.
            look.alternateFirstRows[animation] = static_cast<uint16_t>(look.alternateRows.Size());
            for (int d = 0; d < 16; ++d) {
                auto row = spritetest::CodeRow({1, 1, 1}, 1);
                for (MWSpriteFrame& frame : row->frames) frame.step = 4;
                look.alternateRows.PushBack(std::move(row));
            }
        }
    }
    S* StepOn(int32_t command, MWElement* target, int32_t priority = 5)
    {
        S* step = OwnedStep(command, parson, priority);
        step->target = target;
        return step;
    }
    // Starts the step's order; its kind.
    int32_t Start(S* step)
    {
        // The step must be current before StartAction, and it stays current while the order runs,
        // because setting the object down reads its point from the current step.
        parson->currentStep = step;
        parson->StartAction(step, MWElementActor::kStepCommand);
        // -1 stands for a step that got no order, so a comparison with the expected kind fails
        // cleanly instead of reading through null.
        return step->GetFirstOrder() != nullptr ? step->GetFirstOrder()->kind : -1;
    }
    std::string Carry(S* step, int ticks = 12)
    {
        Start(step);
        MWOrder* order = step->GetFirstOrder();
        // An ASSERT cannot be used in a function that returns a value, so the null case is
        // reported here and handled again in the return.
        EXPECT_NE(order, nullptr);
        return order != nullptr ? Run(*parson, order, ticks) : std::string();
    }
    // The flasks in the world: projectiles appended after the test's own elements.
    int Flasks() const
    {
        int count = 0;
        // The list keeps flasks from earlier throws, so this is a running total for the test and
        // not the number thrown last.
        for (MWElement* element : engine->elementList)
            if (dynamic_cast<MWElementProjectile*>(element) != nullptr) ++count;
        return count;
    }
    MWElementProjectile* LastFlask() const
    {
        // New elements are appended, so searching from the back finds the latest throw first.
        for (auto it = engine->elementList.rbegin(); it != engine->elementList.rend(); ++it)
            if (auto* flask = dynamic_cast<MWElementProjectile*>(*it)) return flask;
        return nullptr;
    }
    MWParson* parson = nullptr;
    MWElementObject* flaskTemplate = nullptr;
};

TEST_F(ParsonPathsTest, TheAimedThrowSendsAFlaskFromHisEyeTowardsThePoint)
{
    parson->throwCount = 2;
    S* step = StepOn(122, nullptr);
    step->point = VCGeoPoint2D(250, 100);
    step->point3D = MWVector3D{250, 100, 0};
    ASSERT_EQ(Start(step), 49);
    // A final '3' only says that the order has ended. A refused throw ends with it too, so the
    // count and the flask below are what prove the throw.
    EXPECT_EQ(Run(*parson, step->GetFirstOrder()).back(), '3');
    EXPECT_EQ(parson->throwCount, 1);
    ASSERT_EQ(Flasks(), 1);
    MWElementProjectile* flask = LastFlask();
    EXPECT_EQ(flask->active, 1);
    // From his eye, along a flight towards the point.
    MWVector3D eye;
    parson->GetEyePoint(eye);
    EXPECT_EQ(flask->startPoint.x, eye.x);
    EXPECT_EQ(flask->startPoint.z, eye.z);
    ASSERT_FALSE(flask->flightPath.empty());
    // The bounds are uneven on purpose: the flight may end between 230 and 270 along the throw,
    // but must stay within 1 across it.
    EXPECT_NEAR(flask->flightPath.back().point.x, 250.0f, 20.0f);
    EXPECT_NEAR(flask->flightPath.back().point.y, 100.0f, 1.0f);
    EXPECT_EQ(flask->sprite->layer, parson->sprite->layer);

    // With no flask left the throw is refused on its first tick and nothing flies.
    parson->throwCount = 0;
    step = StepOn(122, nullptr);
    step->point3D = MWVector3D{150, 100, 0};
    // The whole string is compared, not just its last character: one tick and no more. The single
    // flask counted next is the one from the first throw.
    EXPECT_EQ(Carry(step), "3");
    EXPECT_EQ(Flasks(), 1);
}

TEST_F(ParsonPathsTest, AShortThrowArcsHigherThanALongOne)
{
    // Squared distance from his eye below 20000 gives the higher apex (60 against 40).
    MWVector3D eye;
    parson->GetEyePoint(eye);
    std::vector<float> tops;
    for (float ahead : {60.0f, 200.0f}) {
        SCOPED_TRACE(ahead);
        parson->throwCount = 3;
        S* step = StepOn(122, nullptr);
        // Measured over the ground alone, 60 ahead squares to 3600 and 200 ahead to 40000, one on
        // either side of the 20000 limit, which lies at about 141.
        step->point3D = MWVector3D{eye.x + ahead, eye.y, 0};
        Carry(step);
        MWElementProjectile* flask = LastFlask();
        ASSERT_NE(flask, nullptr);
        // Starting from the launch height gives a sensible top even if no point of the path rises
        // above it. Both throws leave from the same eye, so the two tops can be compared.
        float top = flask->startPoint.z;
        for (const auto& point : flask->flightPath) top = std::max(top, point.point.z);
        tops.push_back(top);
        EXPECT_NEAR(flask->flightPath.back().point.x, eye.x + ahead, 20.0f);
    }
    // Only the order of the two heights is checked, so the exact apex values may change as long as
    // the short throw stays the higher.
    EXPECT_GT(tops[0], tops[1]);
}

TEST_F(ParsonPathsTest, TheLevelThrowRisesFromHisEyeAlongTheLevelVector)
{
    // The two components differ in size and sign, so a swapped or dropped one would show in the
    // comparison with the flask's vector.
    engine->levelVector = VCGeoVector2D(3.0f, -1.0f);
    const struct {
        float height;
        float cruise;
    } cases[] = {{0.0f, 180.0f}, {200.0f, 250.0f}};
    int flown = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        parson->throwCount = 3;
        parson->sprite->worldPoint.z = c.height;
        S* step = StepOn(123, nullptr);
        step->point = VCGeoPoint2D(300, 100);
        ASSERT_EQ(Start(step), 50);
        EXPECT_EQ(step->GetFirstOrder()->point, VCGeoPoint2D(300, 100));
        Run(*parson, step->GetFirstOrder());
        EXPECT_EQ(parson->throwCount, 2);
        // The flask of the first case is still in the list, so the expected total grows by one a
        // case: 1, then 2.
        ASSERT_EQ(Flasks(), ++flown);
        MWElementProjectile* flask = LastFlask();
        EXPECT_FLOAT_EQ(flask->cruiseHeight, c.cruise);
        EXPECT_EQ(flask->levelVector, engine->levelVector);
    }
}

TEST_F(ParsonPathsTest, HisPersonalObjectIsSetDownAndTakenUpStandingOrLying)
{
    auto* object = new MWElementObject;
    object->SetSubtype(3);
    spritetest::GiveActionRows(*object->sprite);
    engine->elementList.push_back(object);
    parson->personalObject = object;
    // Posture chooses the order: 51 and 52 standing, 245 and 244 lying. The object starts with
    // animation 5, so the last column shows that setting it down standing resets the animation,
    // while lying leaves it alone.
    const struct {
        const char* name;
        int32_t posture;
        int32_t putKind, takeKind;
        uint32_t animationAfterPut;
    } cases[] = {
        {"standing", 0, 51, 52, MWElementObject::kDefaultAnimation},
        {"lying", MWPositionInterface::kPostureLying, 245, 244, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // While he carries it the object is inactive in the world. The flag, the object's state
        // and his second look must agree before the step starts.
        object->active = 0;
        object->SetAnimationId(5);
        parson->holdsPersonalObject = 1;
        // SwitchProfile toggles, so it is called only when he has his own look. By the second case
        // the preceding take has already left him in the carrying look, and an unguarded call
        // would turn it back.
        if (parson->sprite->alternateProfile == 0) parson->sprite->SwitchProfile();
        parson->SetPostureAndState(c.posture, 0);
        // The point is his current step's target point.
        S* step = StepOn(120, nullptr);
        step->point = VCGeoPoint2D(118, 104);
        ASSERT_EQ(Start(step), c.putKind);
        step->GetFirstOrder()->point = VCGeoPoint2D(118, 104);
        EXPECT_EQ(Run(*parson, step->GetFirstOrder()).back(), '3');
        EXPECT_EQ(parson->holdsPersonalObject, 0);
        EXPECT_EQ(object->active, 1);
        EXPECT_EQ(object->sprite->groundPoint, VCGeoPoint2D(118, 104));
        EXPECT_EQ(object->animationId, c.animationAfterPut);
        EXPECT_EQ(parson->sprite->alternateProfile, 0) << "his own look again";
        EXPECT_EQ(parson->sprite->posture, c.posture);

        // The object now lies at (118, 104), close enough to where he stands to be taken up
        // without moving him.
        step = StepOn(121, object);
        ASSERT_EQ(Start(step), c.takeKind);
        EXPECT_EQ(Run(*parson, step->GetFirstOrder()).back(), '3');
        EXPECT_EQ(parson->holdsPersonalObject, 1);
        EXPECT_EQ(object->active, 0);
        EXPECT_EQ(parson->sprite->alternateProfile, 1);
        EXPECT_EQ(parson->sprite->posture, c.posture);
    }
    // Without it in hand there is nothing to set down; out of reach nothing to take up.
    parson->holdsPersonalObject = 0;
    EXPECT_FALSE(parson->CanActOnTarget(StepOn(120, nullptr), true));
    object->active = 1;
    // He stands at x 100, so this puts the object 40 away. The order still starts, then ends on
    // its first tick with nothing taken.
    object->sprite->SetPosition(VCGeoPoint2D(140, 100));
    object->sprite->Update();
    EXPECT_EQ(Carry(StepOn(121, object)), "3");
    EXPECT_EQ(parson->holdsPersonalObject, 0);
}

TEST_F(ParsonPathsTest, TheReviveWakesTheStunnedWithinReach)
{
    // Measured from his place at x 100 the two men are 39 and 40 away, the last distance that
    // works and the first that does not.
    const struct {
        const char* name;
        float x;
        bool woken;
    } cases[] = {{"beside him", 139, true}, {"out of reach", 140, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* man = NewOrderedActor<MWElementActorNPCVillain>();
        man->sprite->SetPosition(VCGeoPoint2D(c.x, 100));
        man->sprite->Update();
        man->stunLevel = 50;
        man->stunned = 1;
        S* step = StepOn(116, man);
        // The order starts for both men, so for the far one the reach is decided while the order
        // runs and not when it is made.
        ASSERT_EQ(Start(step), 80);
        EXPECT_EQ(step->GetFirstOrder()->target, man);
        const std::string statuses = Run(*parson, step->GetFirstOrder());
        EXPECT_EQ(statuses.back(), '3');
        EXPECT_EQ(man->stunned == 0, c.woken) << statuses;
        // He is upright again at the end whether or not the man woke.
        EXPECT_EQ(parson->sprite->posture, 0);
    }
}

TEST_F(ParsonPathsTest, HeDiesIntoTheDeadPosture)
{
    MWOrder death;
    death.kind = 134;
    // Marks the order as one not yet begun, so this call is its first tick and answers that it has
    // started.
    parson->newOrder = 1;
    EXPECT_EQ(parson->ExecuteOrder(&death), MWElementActor::kStatusStarted);
    EXPECT_EQ(parson->sprite->posture, MWPositionInterface::kPostureDead);
    EXPECT_EQ(parson->sprite->currentAnimation, 134);
    // Called without an order his action code picks the kind.
    parson->actionCode = 134;
    // Posture and animation are cleared so that the check below cannot pass on what the first
    // death left behind.
    parson->SetPostureAndState(0, 0);
    parson->sprite->currentAnimation = 0;
    EXPECT_NE(parson->ExecuteOrder(nullptr), MWElementActor::kStatusFailed);
    EXPECT_EQ(parson->sprite->currentAnimation, 134);
}

} // namespace
