// The animal's records: the level record written by our level writer, and the save record with
// its boxes and baits, against bad subtypes, bait counts, markers and every cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Elements/MWElementActorHorse.h"
#include "LevelWriter/AnimalRecord.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "support/Elements/AnimalTestSupport.h"
#include "support/World/LevelBytesFile.h"

using namespace actortest;

namespace {

// Where fields lie in the save record.
constexpr size_t kSubtypeAt = 19;
// The count takes four bytes, so the first bait follows at 83 + 4 = 87. Each bait takes four more,
// which puts the marker at 95 when there are two. A change to the fields before the count moves
// all three offsets.
constexpr size_t kBaitCountAt = 83;
constexpr size_t kFirstBaitAt = 87;

// Writes the low byte first, so 0x10000 becomes 00 00 01 00. The caller must leave room for four
// bytes at the offset.
void Patch32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

class AnimalSaveTest : public AnimalFixture {
protected:
    // A subtype-7 animal in the middle of things, with two baits of the world.
    MWElementActorAnimal* Saved()
    {
        MWElementActorAnimal* animal = Animal(7, 420, 310);
        animal->id = 7;
        // The ids let the loader find the same two actors in the world again, since the record has
        // only four bytes for each bait.
        for (uint32_t id : {31u, 32u}) {
            auto* bait = NewActor();
            bait->id = id;
            animal->baitList.AddTail(bait);
        }
        animal->threatPoint = VCGeoPoint2D(12.5f, -3);
        animal->behaviourCountdown = 3;
        animal->countdownState = AnimalAlarmed;
        animal->fleeDistance = 400;
        animal->alarmCount = 2;
        animal->fleeing = 1;
        animal->state = AnimalFleeing;
        animal->animalNumber = 9;
        animal->wanderDelay = 4;
        animal->extraSpread = 6;
        animal->nearBox = VCGeoBoundingBox2D(-1, -2, 3, 4);
        animal->posseNear = 1;
        animal->scriptLock = 1;
        return animal;
    }
    std::vector<uint8_t> Bytes(MWElementActorAnimal& animal)
    {
        // Serialize serves both directions; the file it is given decides whether it writes or
        // reads.
        return Save([&](VCFile& file) { return animal.Serialize(file); });
    }
    bool Read(const std::vector<uint8_t>& bytes, MWElementActorAnimal& into)
    {
        return Load(bytes, [&](VCFile& file) { return into.Serialize(file); });
    }
};

TEST_F(AnimalSaveTest, ASaveWithBaitsRoundTrips)
{
    MWElementActorAnimal* saved = Saved();
    const std::vector<uint8_t> bytes = Bytes(*saved);
    // Proves the offset of the count before the tests below patch that place.
    ASSERT_EQ(bytes[kBaitCountAt], 2);
    MWElementActorAnimal* loaded = Animal(7);
    // An entry from before the load: if it were kept, the list would hold three baits, not two.
    loaded->baitList.AddTail(loaded);
    ASSERT_TRUE(Read(bytes, *loaded));
    EXPECT_EQ(loaded->threatPoint, saved->threatPoint);
    EXPECT_EQ(loaded->behaviourCountdown, 3);
    EXPECT_EQ(loaded->countdownState, AnimalAlarmed);
    EXPECT_EQ(loaded->fleeDistance, 400);
    EXPECT_EQ(loaded->alarmCount, 2);
    EXPECT_EQ(loaded->fleeing, 1);
    EXPECT_EQ(loaded->state, AnimalFleeing);
    EXPECT_EQ(loaded->animalNumber, 9);
    EXPECT_EQ(loaded->wanderDelay, 4);
    EXPECT_EQ(loaded->extraSpread, 6);
    EXPECT_EQ(loaded->roamBox.min, saved->roamBox.min);
    EXPECT_TRUE(loaded->roamBox.IsValid());
    EXPECT_EQ(loaded->nearBox.max, VCGeoPoint2D(3, 4));
    EXPECT_TRUE(loaded->nearBox.IsValid());
    // Fenwu's animal has no wide box, and a loaded one has none either.
    EXPECT_FALSE(loaded->wideBox.IsValid());
    EXPECT_EQ(loaded->posseNear, 1);
    EXPECT_EQ(loaded->scriptLock, 1);
    // The list is emptied before it is refilled.
    ASSERT_EQ(loaded->baitList.GetCount(), 2u);
    // These compare pointers, so the loaded list must refer to the very actors of the world and
    // not to copies, and in the saved order.
    EXPECT_EQ(*loaded->baitList.GetAt(0), *saved->baitList.GetAt(0));
    EXPECT_EQ(*loaded->baitList.GetAt(1), *saved->baitList.GetAt(1));
    // Written again, the animal's own part is the same bytes.
    const size_t own = kFirstBaitAt + 2 * 4 + 2;
    const std::vector<uint8_t> again = Bytes(*loaded);
    // Without this check a shorter second record would send the iterators below past its end.
    ASSERT_GE(again.size(), own);
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.begin() + own),
              std::vector<uint8_t>(bytes.begin(), bytes.begin() + own));
}

TEST_F(AnimalSaveTest, ASubtypeAboveSevenFailsTheRecord)
{
    const std::vector<uint8_t> good = Bytes(*Saved());
    // 256 and 0x10000 have a low byte of zero and would pass a check made on a narrowed value; the
    // last two are negative when read as signed.
    const uint32_t subtypes[] = {8, 9, 10, 15, 16, 255, 256, 0x10000u, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t subtype : subtypes) {
        std::vector<uint8_t> bytes = good;
        Patch32(bytes, kSubtypeAt, subtype);
        MWElementActorAnimal* loaded = Animal(1);
        EXPECT_FALSE(Read(bytes, *loaded)) << subtype;
        // The bad value must not reach the animal, which keeps the subtype it was built with.
        EXPECT_EQ(loaded->subtype, 1u);
    }
    std::vector<uint8_t> seven = good;
    // The highest subtype allowed, patched in the same way, shows that the failures above come
    // from the value and not from the patching.
    Patch32(seven, kSubtypeAt, 7);
    EXPECT_TRUE(Read(seven, *Animal(1)));
}

TEST_F(AnimalSaveTest, BaitCountsBeyondTheBytesLeftFail)
{
    const std::vector<uint8_t> good = Bytes(*Saved());
    // 0x40000000 baits of four bytes make 2^32, which is 0 in 32 bits, so a size check by
    // multiplication would let it through. The last count would fit if each bait took one byte,
    // but not four.
    for (uint32_t count : {0xFFFFFFFFu, 0x40000000u, static_cast<uint32_t>(good.size())}) {
        std::vector<uint8_t> bytes = good;
        Patch32(bytes, kBaitCountAt, count);
        EXPECT_FALSE(Read(bytes, *Animal(7))) << count;
    }
}

TEST_F(AnimalSaveTest, AWrongMarkerAnswersFalse)
{
    std::vector<uint8_t> bytes = Bytes(*Saved());
    const size_t marker = kFirstBaitAt + 2 * 4;
    // Confirms the offset, so that the next line spoils the marker and not some other field.
    ASSERT_EQ(bytes[marker], 0x77);
    bytes[marker] = 0x76;
    EXPECT_FALSE(Read(bytes, *Animal(7)));
}

TEST_F(AnimalSaveTest, EveryCutFailsCleanly)
{
    const std::vector<uint8_t> good = Bytes(*Saved());
    // Starts at an empty file and stops one byte short of the whole. Each cut is read into a new
    // animal, so nothing carries over from the one before.
    for (size_t size = 0; size < good.size(); ++size) {
        const std::vector<uint8_t> cut(good.begin(),
                                       good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(Read(cut, *Animal(7))) << size;
    }
}

SpriteFile AnimalSprites()
{
    // The least a sprite needs here: one picture, and one profile with a single row of one frame.
    // The profile name has to match the one the level record asks for.
    SpriteFile file;
    file.frameWidth = 10;
    file.frameHeight = 6;
    file.pictures = {SolidSpritePicture(10, 6, 0x1234)};
    SpriteFileProfile profile;
    profile.name = "deer";
    SpriteFileRow row;
    row.animation = 0;
    row.frames = {{0, 1, 0, 0, 0, 0}};
    profile.rows.push_back(row);
    file.profiles = {profile};
    return file;
}

// The level record of an animal on the deer's sprite file, which it writes.
AnimalRecord DeerRecord()
{
    std::filesystem::create_directories("data/characters");
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(WriteSpriteFile(AnimalSprites()).WriteFile("data/characters/deer.mwf"));
    AnimalRecord record;
    // The record names the file without folder or ending; the sprite is written to
    // data/characters/deer.mwf above.
    record.sprite.fileName = "deer";
    record.sprite.profileName = "deer";
    record.sprite.standingBox = {0, 0, 8, 6};
    record.sprite.lyingBox = {0, 0, 8, 6};
    record.sprite.left = 300;
    record.sprite.top = 200;
    record.trailer = 0xBEEF;
    return record;
}

TEST_F(AnimalSaveTest, TheLevelRecordSkipsTheNameAndSetsTheRoamBox)
{
    AnimalRecord record = DeerRecord();
    // Longer than 255, so the length does not fit in one byte.
    record.name = std::string(300, 'd');
    for (uint32_t subtype : {4u, 1u}) {
        SCOPED_TRACE(subtype);
        auto* animal = new MWElementActorAnimal(subtype);
        engine->elementList.push_back(animal);
        const LevelBytes bytes = record.Write();
        {
            LevelBytesFile in(bytes.Data());
            // The answer is the number of bytes the record takes, name and trailer included; 0
            // stands for failure.
            ASSERT_EQ(animal->LoadFromLevel(in.file), record.Size());
        }
        const VCGeoPoint2D centre = animal->roamBox.GetCenter();
        EXPECT_NEAR(centre.x, animal->sprite->groundPoint.x, 0.01f);
        EXPECT_NEAR(centre.y, animal->sprite->groundPoint.y, 0.01f);
        // Subtype 4 roams a square of 50; subtype 1 anywhere.
        const float side = animal->roamBox.max.x - animal->roamBox.min.x;
        EXPECT_EQ(side, subtype == 4 ? 50.0f : 65432.0f);
        // A record cut anywhere in its name or trailer reads nothing.
        for (size_t cut : {bytes.Size() - 1, bytes.Size() - 3, bytes.Size() - 150}) {
            MWElementActorAnimal short_(subtype);
            LevelBytesFile in(bytes.Prefix(cut));
            EXPECT_EQ(short_.LoadFromLevel(in.file), 0u) << cut;
        }
    }
}

// A horse's level record is the animal's: its sprite part, a skipped name and two more bytes,
// and the answer counts them all.
TEST_F(AnimalSaveTest, AHorsesLevelRecordCountsItsNameAndTrailer)
{
    AnimalRecord record = DeerRecord();
    // No name, a short one, and one whose length needs more than a byte.
    for (const size_t nameLength : {size_t{0}, size_t{7}, size_t{300}}) {
        SCOPED_TRACE(nameLength);
        record.name = std::string(nameLength, 'h');
        const LevelBytes bytes = record.Write();
        auto* horse = new MWElementActorHorse;
        engine->elementList.push_back(horse);
        {
            LevelBytesFile in(bytes.Data());
            EXPECT_EQ(horse->LoadFromLevel(in.file), bytes.Size());
            // The answer and the position in the file must agree, or the next record of a level
            // would be read from the wrong place.
            EXPECT_EQ(in.file.Tell(), bytes.Size());
        }
        const VCGeoPoint2D centre = horse->roamBox.GetCenter();
        EXPECT_NEAR(centre.x, horse->sprite->groundPoint.x, 0.01f);
        EXPECT_NEAR(centre.y, horse->sprite->groundPoint.y, 0.01f);
        // The first cut halves the trailer; the second stops just before the name, which for an
        // empty name takes away the trailer alone.
        for (size_t cut : {bytes.Size() - 1, bytes.Size() - 2 - nameLength}) {
            auto* shorter = new MWElementActorHorse;
            engine->elementList.push_back(shorter);
            LevelBytesFile in(bytes.Prefix(cut));
            EXPECT_EQ(shorter->LoadFromLevel(in.file), 0u) << cut;
        }
    }
}

} // namespace
