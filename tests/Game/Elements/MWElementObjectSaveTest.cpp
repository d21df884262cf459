// The object's save record: every field and link, three frightened animals back in order, and
// the hostile records (wrong marker, huge animal count, a float that is not a number, a subtype
// past 23, a frightened element that is no animal, every cut). Also the obstacle that hides an
// object and the point walkers steer round.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementObject.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSightObstacle.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/ReportCollector.h"
#include "support/TestElement.h"
#include "support/World/GridTestSupport.h"

using namespace actortest;

namespace {

// Where fields lie in the save record of an object with three frightened animals.
constexpr size_t kChainKeyAt = 4;
constexpr size_t kSubtypeAt = 28;
constexpr size_t kAnimalCountAt = 32;
// Each animal reference takes four bytes, so three of them fill 36 to 47. The offsets of the point
// and the marker lie behind the list and hold only for a count of three; one more animal would
// move both by 4.
constexpr size_t kFirstAnimalAt = 36;
constexpr size_t kPointAt = 64;
constexpr size_t kMarkerAt = 72;

// Writes the value low byte first, so 24 becomes 24, 0, 0, 0. There is no bounds check: four bytes
// must exist from the given offset.
void Patch32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Copies the float's bit pattern. A cast would convert the value instead, and converting a NaN or
// infinity to an integer is undefined.
uint32_t Bits(float value)
{
    uint32_t raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    return raw;
}

// Saved and loaded objects share one engine, so a restored link can be compared with the original
// by pointer.
class ObjectSaveTest : public ActorFixture {
protected:
    // The id is set by hand because a saved reference names an element by its id. The element must
    // also be in the engine's list.
    MWElementObject* NewObject(uint32_t id)
    {
        auto* object = new MWElementObject;
        object->id = id;
        engine->elementList.push_back(object);
        return object;
    }
    MWElementActorAnimal* NewAnimal(uint32_t id)
    {
        auto* animal = new MWElementActorAnimal(1);
        animal->id = id;
        engine->elementList.push_back(animal);
        return animal;
    }
    // A snake that has frightened three animals, with every field and link set.
    MWElementObject* Saved()
    {
        // Nearly every field gets its own value, so two fields swapped between writing and reading
        // would show up. The floats used are exact in binary, which lets the tests compare them
        // with plain equality.
        MWElementObject* object = NewObject(20);
        object->SetSubtype(7);
        object->loosened = 1;
        object->spareByte = 2;
        object->armed = 1;
        object->coveringNoise = 1;
        object->chainKey = 12.5f;
        object->ownerIndex = 4;
        object->spareHalfWord = 5;
        object->spareCounter = 6;
        object->biteCooldown = 33;
        object->watchCountdown = 44;
        object->quantity = 3;
        object->spareWord = 0x12345678;
        object->SetAnimationId(125);
        // The ids are deliberately unsorted: a list rebuilt in id order would come back as 31, 32,
        // 33 and fail.
        for (uint32_t id : {33u, 31u, 32u}) object->affectedAnimals.AddTail(NewAnimal(id));
        object->appearanceSource = NewObject(40);
        object->user = NewActor();
        object->user->id = 41;
        object->previousUser = NewActor();
        object->previousUser->id = 42;
        object->victim = NewActor();
        object->victim->id = 43;
        object->repulsivePoint->x = 7.5f;
        object->repulsivePoint->y = -2.25f;
        return object;
    }
    std::vector<uint8_t> Bytes(MWElementObject& object)
    {
        // Saving and loading both go through the same Serialize method; the file it is handed
        // decides the direction.
        return Save([&](VCFile& file) { return object.Serialize(file); });
    }
    bool Read(const std::vector<uint8_t>& bytes, MWElementObject& into)
    {
        return Load(bytes, [&](VCFile& file) { return into.Serialize(file); });
    }
};

TEST_F(ObjectSaveTest, AnObjectWithThreeFrightenedAnimalsRoundTrips)
{
    MWElementObject* saved = Saved();
    const std::vector<uint8_t> bytes = Bytes(*saved);
    // These three checks tie the offset constants to the real layout. If the record changes, they
    // fail here, before the hostile cases patch the wrong bytes.
    ASSERT_EQ(bytes[kAnimalCountAt], 3);
    ASSERT_EQ(bytes[kMarkerAt], 0x77);
    ASSERT_EQ(bytes[kMarkerAt + 1], 0x77);
    MWElementObject* loaded = NewObject(20);
    // This animal is not in the record. A load that appended without clearing would end with four
    // entries.
    loaded->affectedAnimals.AddTail(NewAnimal(50));
    ASSERT_TRUE(Read(bytes, *loaded));
    EXPECT_EQ(loaded->loosened, 1);
    EXPECT_EQ(loaded->spareByte, 2);
    EXPECT_EQ(loaded->armed, 1);
    EXPECT_EQ(loaded->coveringNoise, 1);
    EXPECT_EQ(loaded->chainKey, 12.5f);
    EXPECT_EQ(loaded->ownerIndex, 4);
    EXPECT_EQ(loaded->spareHalfWord, 5);
    EXPECT_EQ(loaded->spareCounter, 6);
    EXPECT_EQ(loaded->biteCooldown, 33);
    EXPECT_EQ(loaded->watchCountdown, 44);
    EXPECT_EQ(loaded->quantity, 3);
    EXPECT_EQ(loaded->spareWord, 0x12345678u);
    EXPECT_EQ(loaded->animationId, 125u);
    EXPECT_EQ(loaded->subtype, 7u);
    // Emptied first, then refilled in the saved order.
    ASSERT_EQ(loaded->affectedAnimals.GetCount(), 3u);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(*loaded->affectedAnimals.GetAt(i), *saved->affectedAnimals.GetAt(i)) << i;
    EXPECT_EQ(loaded->appearanceSource, saved->appearanceSource);
    EXPECT_EQ(loaded->user, saved->user);
    EXPECT_EQ(loaded->previousUser, saved->previousUser);
    EXPECT_EQ(loaded->victim, saved->victim);
    EXPECT_EQ(loaded->repulsivePoint->x, 7.5f);
    EXPECT_EQ(loaded->repulsivePoint->y, -2.25f);
    // Written again, it is the same bytes.
    EXPECT_EQ(Bytes(*loaded), bytes);
}

TEST_F(ObjectSaveTest, HostileRecordsAnswerFalseAndSaySo)
{
    const std::vector<uint8_t> good = Bytes(*Saved());
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        const char* report;
    };
    // NaN and infinity are tried in different fields, yet both must be refused with the same
    // report.
    const uint32_t nan = Bits(std::numeric_limits<float>::quiet_NaN());
    const uint32_t infinite = Bits(std::numeric_limits<float>::infinity());
    // A count equal to the record's length cannot fit either: at four bytes per animal it would
    // need four times the whole record. Unlike the huge count, it is small enough that the
    // multiplication does not overflow 32 bits.
    const Case cases[] = {
        {"shifted", kMarkerAt, 0x7677, "File has shifted"},
        {"huge animal count", kAnimalCountAt, 0xFFFFFFFFu, "cannot fit"},
        {"animal count past the end", kAnimalCountAt, static_cast<uint32_t>(good.size()),
         "cannot fit"},
        {"chain key not a number", kChainKeyAt, nan, "not a number"},
        {"point infinite", kPointAt, infinite, "not a number"},
        {"subtype 24", kSubtypeAt, 24, "out of range"},
        // The second animal's reference names the object itself.
        {"no animal", kFirstAnimalAt + 4, 20, "no animal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy of the good record, so only one thing is wrong at a
        // time.
        std::vector<uint8_t> bytes = good;
        if (c.at == kMarkerAt) {
            // The marker is checked as two bytes, and changing one is enough to break it. Patch32
            // would overwrite four.
            bytes[kMarkerAt] = 0x76;
        } else {
            Patch32(bytes, c.at, c.value);
        }
        // A new collector per case keeps earlier reports out of the count, which must be exactly
        // one.
        ReportCollector reports;
        MWElementObject* loaded = NewObject(20);
        EXPECT_FALSE(Read(bytes, *loaded));
        EXPECT_EQ(reports.Count(c.report), 1) << reports.Texts();
    }
    // Subtype 23 is the last.
    std::vector<uint8_t> last = good;
    Patch32(last, kSubtypeAt, 23);
    EXPECT_TRUE(Read(last, *NewObject(20)));
}

TEST_F(ObjectSaveTest, EveryCutFailsCleanly)
{
    const std::vector<uint8_t> good = Bytes(*Saved());
    // Lengths run from empty to one byte short. The full length is left out because that record
    // loads.
    for (size_t size = 0; size < good.size(); ++size) {
        const std::vector<uint8_t> cut(good.begin(),
                                       good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(Read(cut, *NewObject(20))) << size;
    }
}

// ---------------------------------------------------------------------------------------------
// The obstacle that hides an object, and the point walkers steer round.

class ObjectMaskTest : public LevelGrid {
protected:
    // The base grid comes first, then the engine with masks switched on, since a flag of 0 makes
    // each lookup answer that there is no mask.
    void SetUp() override
    {
        LevelGrid::SetUp();
        engine = std::make_unique<MWEngine>(nullptr, nullptr);
        engine->maskFlag = 1;
    }
    void TearDown() override
    {
        // Taken down in reverse order: the object points into the grid and goes first, then the
        // engine, then the grid's own fixture.
        object.reset();
        engine.reset();
        LevelGrid::TearDown();
    }
    // Each call replaces the previous object, so a reference from an earlier call is dead after
    // the next one.
    MWElementObject& At(uint32_t subtype, uint32_t animation, float x, float y, float z)
    {
        object = std::make_unique<MWElementObject>();
        object->SetSubtype(subtype);
        object->SetAnimationId(animation);
        object->grid = &grid;
        // The height is added to y so that the picture stays at (x, y) whatever the height: y =
        // 150 and z = 20 give world y 170, drawn at 170 - 20 = 150.
        PlaceAtWorldPoint(*object, x, y + z, z);
        return *object;
    }
    std::unique_ptr<MWEngine> engine;
    std::unique_ptr<MWElementObject> object;
};

TEST_F(ObjectMaskTest, TheFirstObstacleAboveTheObjectHidesIt)
{
    // A block 20 high over (100, 100)-(200, 200).
    MWSightObstacle* block = ReadObstacle(BlockRecord(100, 100, 200, 200, 20));
    ASSERT_TRUE(grid.RegisterSightObstacle(block, 0, true));
    ASSERT_TRUE(grid.CompactTables());
    const auto id = static_cast<int32_t>(block->number);
    struct Case {
        const char* name;
        uint32_t subtype, animation;
        float x, z;
        int32_t mask;
    };
    // The top counts as inside: 20 is hidden and 21 is not. For the saddle in animation 0, 6 + 15
    // = 21 clears the block, while in animation 7 its plain 6 stays below the top.
    const Case cases[] = {
        {"inside, on the ground", 1, 123, 150, 0, id},
        {"inside, at the top", 1, 123, 150, 20, id},
        {"inside, above the top", 1, 123, 150, 21, MWElement::kNoMaskSector},
        {"beside it", 1, 123, 250, 0, MWElement::kNoMaskSector},
        // A saddle on its horse is tested 15 higher; on the ground it is not.
        {"saddle on its horse", 11, 0, 150, 6, MWElement::kNoMaskSector},
        {"saddle on the ground", 11, 7, 150, 6, id},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWElementObject& o = At(c.subtype, c.animation, c.x, 150, c.z);
        // Refresh works the mask out anew and the getter then returns the kept answer, so the two
        // must agree.
        EXPECT_EQ(o.RefreshMaskSector(), c.mask);
        EXPECT_EQ(o.GetMaskSector(), c.mask);
    }
    // The answer is kept until the object moves; without masks there is none.
    MWElementObject& o = At(1, 123, 150, 150, 0);
    ASSERT_EQ(o.GetMaskSector(), id);
    // Disabling the block changes the true answer without moving the object, which shows that the
    // getter really uses the kept value. The move by 1 below then forces a new search, which no
    // longer finds the block.
    block->enabled = 0;
    EXPECT_EQ(o.GetMaskSector(), id);
    PlaceAtWorldPoint(o, 151, 150, 0);
    EXPECT_EQ(o.GetMaskSector(), MWElement::kNoMaskSector);
    // The block is enabled again so that only the cleared flag can explain the missing mask.
    block->enabled = 1;
    engine->maskFlag = 0;
    EXPECT_EQ(o.RefreshMaskSector(), MWElement::kNoMaskSector);
}

TEST_F(ObjectMaskTest, WalkersSteerRoundSolidObjectsOnly)
{
    struct Case {
        uint32_t subtype, animation;
        bool repels;
    };
    // Subtypes 11 and 12 depend on the animation: 11 repels in 7 and 1 but not in 0, and 12 in 1
    // but not in 0. The 7 in 7 case shows that animation 7 alone does not make an object solid.
    const Case cases[] = {{3, 123, true},  {5, 123, true},  {16, 123, true}, {23, 123, true},
                          {1, 123, false}, {7, 7, false},   {11, 7, true},   {11, 1, true},
                          {11, 0, false},  {12, 1, true},   {12, 0, false},  {15, 123, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.subtype << " in " << c.animation);
        MWElementObject& o = At(c.subtype, c.animation, 300, 250, 0);
        // The lists are new for each case, so the count covers this object alone.
        CursorList<MWRepulsivePoint*> points;
        CursorList<MWRepulsiveLine*> lines;
        o.AddRepulsivePoints(points, lines, nullptr);
        ASSERT_EQ(points.GetCount(), c.repels ? 1u : 0u);
        EXPECT_EQ(lines.GetCount(), 0u);
        // With no point added there is no entry 0 to read below.
        if (!c.repels) continue;
        const MWRepulsivePoint* point = *points.GetAt(0);
        EXPECT_EQ(point->x, 300.0f);
        EXPECT_EQ(point->y, 250.0f);
        EXPECT_EQ(point->innerRadius, 3.0f);
    }
}

} // namespace
