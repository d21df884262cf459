// What an object does around it: the blast (the humans' blows, Hollis's explosive set off only
// while armed, the NPCs' hearing, the frightened animals calmed, the picture patches under it
// switched) and the animals an explosive or a dynamite frightens, box by box.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Posse/MWHollis.h"
#include "World/MWPatch.h"
#include "World/MWSectorPatch.h"
#include "support/Elements/AnimalTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Elements/SpriteTestSupport.h"

using namespace actortest;

namespace {

// Of the three subtypes used here, 5 and 6 have a box that frightens animals. 7 has none, so it
// serves as the counterexample and as Hollis's snake.
constexpr uint32_t kSubtypeExplosive = 5;
constexpr uint32_t kSubtypeDynamite = 6;
constexpr uint32_t kSubtypeSnake = 7;

class ObjectEffectsTest : public AnimalFixture {
protected:
    // T lets a test ask for a derived type such as the projectile and still get the same set-up.
    // The new object also joins the engine's element list, so a test that only needs it to be
    // there can ignore the returned pointer.
    template <class T = MWElementObject>
    T* Object(uint32_t subtype, float x, float y)
    {
        auto* object = new T;
        object->SetSubtype(subtype);
        object->active = 1;
        spritetest::GiveActionRows(*object->sprite);
        Put(*object, x, y);
        engine->elementList.push_back(object);
        return object;
    }
    // Every step queued for the element since `from` sequences, by command.
    std::vector<int32_t> CommandsFor(const MWElement* element, size_t from = 0)
    {
        // Commands come out in sequence order, then step order. The tests compare the whole
        // vector, so {47} means exactly one step was queued and a second one would fail.
        std::vector<int32_t> commands;
        for (size_t i = from; i < Manager().sequences.size(); ++i)
            for (const auto& step : Manager().sequences[i]->elements)
                if (step->actor == element) commands.push_back(step->command);
        return commands;
    }
};

TEST_F(ObjectEffectsTest, ABlastSetsOffHollissArmedExplosiveAndWakesHisSnake)
{
    auto* hollis = new MWHollis;
    // Hollis stands 400 across and 200 down from the blast, about 447 away, well past the 200 that
    // its blow reaches.
    Put(*hollis, 800, 500);
    engine->elementList.push_back(hollis);
    engine->posseList.AddTail(hollis);
    engine->hollis = hollis;
    MWElementObject* armed = Object(kSubtypeExplosive, 500, 300);
    armed->armed = 1;
    MWElementObject* unarmed = Object(kSubtypeExplosive, 450, 300);
    MWElementObject* snake = Object(kSubtypeSnake, 400, 450);
    // Three different links of Hollis are filled. The explosive without the armed flag is linked
    // too and lies nearer the blast than the armed one, so distance cannot explain why it gets no
    // command.
    hollis->charge = armed;
    hollis->personalObject = snake;
    hollis->throwTemplate = unarmed;
    auto* npc = NewActor<UnfilteredNPC<MWElementActorNPCVillain>>();
    Put(*npc, 400, 350);

    MWElementObject* blast = Object(kSubtypeExplosive, 400, 300);
    blast->Explode();
    // The blast shows from its first frame.
    EXPECT_EQ(blast->animationId, 122u);
    EXPECT_EQ(blast->sprite->currentFrame, 0);
    // 100 away: set off; the unarmed one 50 away stays.
    EXPECT_EQ(CommandsFor(armed), (std::vector<int32_t>{47}));
    EXPECT_TRUE(CommandsFor(unarmed).empty());
    EXPECT_EQ(CommandsFor(snake), (std::vector<int32_t>{47}));
    // The human within 200 takes the blast's blow, falling off from 400 by 80 over 200.
    bool blown = false;
    // The step is searched for because the blast queues others as well, such as command 47 for the
    // armed explosive and the snake. Without the flag, the checks inside the loop would pass
    // unnoticed if no such step existed.
    for (const auto& sequence : Manager().sequences)
        for (const auto& step : sequence->elements)
            if (step->actor == npc && step->command == MWStepCommand::kFallingOffHit) {
                blown = true;
                EXPECT_EQ(step->target, blast);
                EXPECT_EQ(step->valueA, 400);
                EXPECT_EQ(step->valueB, 80);
                EXPECT_EQ(step->valueC, 200);
                EXPECT_EQ(step->valueD, 50);
            }
    EXPECT_TRUE(blown);
    // The NPCs hear a noise of type 5 at the blast.
    ASSERT_GE(engine->eventLog.GetCount(), 1u);
    // The newest event is the last in the log. The assertion before it matters, as an empty log
    // would give the index -1.
    const MWBroadcastEvent& heard =
        *engine->eventLog.GetAt(static_cast<int32_t>(engine->eventLog.GetCount()) - 1);
    EXPECT_EQ(heard.type, 5u);
    EXPECT_EQ(heard.place.GetPoint(), VCGeoPoint2D(400, 300));
    // These links point at objects that the engine's list also holds. They are cleared so that
    // nothing can reach those objects through Hollis during teardown.
    hollis->charge = hollis->personalObject = hollis->throwTemplate = nullptr;
}

// Animals just inside and just outside the box are created in turn. The list must keep the
// creation order of those inside, with the rejected ones leaving no gap.
TEST_F(ObjectEffectsTest, TheExplosivesBoxFrightensTheAnimalsInItInOrder)
{
    // Half sizes 240 across and 240 x 0.57357645 = 137.66 deep round (400, 300).
    MWElementActorAnimal* right = Animal(1, 639, 300);
    Animal(1, 641, 300);
    MWElementActorAnimal* below = Animal(1, 400, 437);
    Animal(1, 400, 438);
    MWElementActorAnimal* left = Animal(1, 161, 300);
    MWElementObject* explosive = Object(kSubtypeExplosive, 400, 300);
    explosive->ScareAnimals();
    // This stops the test on a wrong count, so the GetAt calls below have three entries to read.
    // GetAt returns a pointer to the entry, hence the dereference before comparing animals.
    ASSERT_EQ(explosive->affectedAnimals.GetCount(), 3u);
    EXPECT_EQ(*explosive->affectedAnimals.GetAt(0), right);
    EXPECT_EQ(*explosive->affectedAnimals.GetAt(1), below);
    EXPECT_EQ(*explosive->affectedAnimals.GetAt(2), left);
    for (MWElementActorAnimal* animal : {right, below, left}) {
        EXPECT_EQ(animal->threatPoint, VCGeoPoint2D(400, 300));
        EXPECT_NE(animal->state, AnimalCalm);
    }
    // The blast calms them again and forgets them.
    explosive->Explode();
    // The list is emptied as well as the animals calmed, and calm is checked twice: by the alarm
    // count back at 0 and by the state.
    EXPECT_EQ(explosive->affectedAnimals.GetCount(), 0u);
    for (MWElementActorAnimal* animal : {right, below, left}) {
        EXPECT_EQ(animal->alarmCount, 0);
        EXPECT_EQ(animal->state, AnimalCalm);
    }
}

TEST_F(ObjectEffectsTest, ADynamitesBoxIsHalfAsLargeRoundWhereItLies)
{
    // A dynamite 20 high at (400, 320): its box lies round the screen point (400, 300), half
    // sizes 120 and 68.83.
    MWElementActorAnimal* inside = Animal(2, 519, 368);
    Animal(2, 521, 300);
    Animal(2, 400, 369);
    auto* dynamite = Object<MWElementProjectile>(kSubtypeDynamite, 0, 0);
    // The screen y is the world y less the height, 320 - 20 = 300. A box round (400, 320) would
    // put the animal at (400, 369) only 49 deep and wrongly take it in.
    dynamite->sprite->worldPoint = MWVector3D(400, 320, 20);
    // Only the world point is marked valid, so Update has to work out the other positions from it
    // and not from the (0, 0) given at creation.
    dynamite->sprite->validFlags = MWPositionInterface::kWorldValid;
    dynamite->sprite->Update();
    dynamite->ScareAnimals();
    ASSERT_EQ(dynamite->affectedAnimals.GetCount(), 1u);
    EXPECT_EQ(*dynamite->affectedAnimals.GetAt(0), inside);
    EXPECT_EQ(inside->threatPoint, VCGeoPoint2D(400, 300));
    // Other subtypes frighten nobody.
    MWElementObject* snake = Object(kSubtypeSnake, 519, 368);
    snake->ScareAnimals();
    EXPECT_EQ(snake->affectedAnimals.GetCount(), 0u);
}

TEST_F(ObjectEffectsTest, ABlastSwitchesThePatchesWhosePicturesLieUnderIt)
{
    MWFastFindGrid grid;
    // Integer division gives 15 by 10 cells of 64. x = 400 and x = 420 both fall in column 6,
    // which spans 384 to 447, so sharing a cell is not enough to be switched.
    ASSERT_TRUE(grid.SetSize(1000 / 64, 700 / 64));
    ASSERT_TRUE(grid.SetLayerCount(1));
    struct Case {
        const char* name;
        uint32_t kind;
        uint8_t locked;
        float x;
        bool switched;
    };
    const Case cases[] = {
        {"under the blast", MWPatch::kPictureKind, 0, 400, true},
        {"switched by the posse", MWPatch::kPictureKind | MWPatch::kReactingEdgesBit, 0, 400,
         false},
        {"locked", MWPatch::kPictureKind, 1, 400, false},
        {"beside it in the same cell", MWPatch::kPictureKind, 0, 420, false},
    };
    // The patches are owned here and the sectors hold plain pointers to them, so this vector must
    // live until the blast has been checked.
    std::vector<std::unique_ptr<MWPatch>> patches;
    for (const Case& c : cases) {
        patches.push_back(std::make_unique<MWPatch>());
        patches.back()->locked = c.locked;
        auto* sector = new MWSectorPatch;
        sector->kindBits = c.kind;
        sector->patch = patches.back().get();
        // Each picture is a square of 10 round its centre. At x = 400 it spans 395 to 405 and
        // covers the blast point; at 420 it spans 415 to 425 and misses it.
        PlacementGrid::Shape(sector, c.x - 5, 295, c.x + 5, 305);
        ASSERT_TRUE(grid.RegisterSector(sector, 0, true));
    }
    // The tables are compacted once, after the last sector is registered and before the blast
    // searches the grid.
    ASSERT_TRUE(grid.CompactTables());
    MWElementObject* blast = Object(kSubtypeExplosive, 400, 300);
    blast->grid = &grid;
    blast->Explode();
    // One blast decides all four cases, so a patch that must stay unswitched is tested beside one
    // that is switched.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(patches[i]->applied != 0, cases[i].switched);
    }
    // The grid is local to this test while the object stays in the engine's list, so the link is
    // cleared before it would dangle.
    blast->grid = nullptr;
}

} // namespace
