// The horse's save record: a round trip, the fields older saves lack, and hostile input.
#include <gtest/gtest.h>

#include <vector>

#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWParson.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/ReportCollector.h"

using namespace actortest;

namespace {

// The horse's own part: 21 bytes of flags and the home place, the input byte, the reserved
// rider, the cooldown, the home area, four references and the marker.
constexpr size_t kHorseBytes = 48;
// 21 bytes, the input byte, 4 for the reserved rider and 4 for cooldown and home area make 30;
// four references of 4 bytes lead to 46, and the two marker bytes end the part at 48.
constexpr size_t kMarkerAt = 46;
// The first of the four references.
constexpr size_t kRiderReferenceAt = 30;

class HorseSaveTest : public ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        parson = NewActor<MWParson>();
        // References are saved as ids, so the three elements need different ones to be told apart
        // after loading.
        parson->id = 50;
        saddle = new MWElementObject;
        saddle->id = 51;
        engine->elementList.push_back(saddle);
        user = NewActor<MWParson>();
        user->id = 52;
    }
    // The values differ from those of a new horse, so a field that is skipped in the record shows
    // up. Input is set to 0 because a new horse has 1.
    MWElementActorHorse* Filled()
    {
        auto* horse = NewActor<MWElementActorHorse>();
        horse->id = 40;
        horse->parked = 1;
        horse->ownWill = 1;
        horse->forbidden = 1;
        horse->hasHome = 1;
        horse->stray = 1;
        horse->homeParkingPlace.x = 120.5f;
        horse->homeParkingPlace.y = -7.0f;
        horse->homeParkingPlace.layer = 1;
        horse->takesUserInput = 0;
        horse->reservedRider = user;
        horse->shyCooldown = 77;
        horse->rider = parson;
        horse->saddleElement = saddle;
        horse->npcClaimant = parson;
        horse->reservedUser = user;
        return horse;
    }
    std::vector<uint8_t> SaveHorse(MWElementActorHorse& horse, uint32_t version)
    {
        return Save([&](VCFile& file) { return horse.Serialize(file); }, version);
    }
    // Loads into a new horse, which is handed out even when loading fails. The version must be the
    // one the bytes were saved with, since it decides which fields are read.
    bool LoadHorse(const std::vector<uint8_t>& bytes, MWElementActorHorse*& into,
                   uint32_t version = seqtest::kCurrentVersion)
    {
        into = NewActor<MWElementActorHorse>();
        into->id = 40;
        const bool loaded =
            Load(bytes, [&](VCFile& file) { return into->Serialize(file); }, version);
        // After reading, the references are still ids waiting to be resolved. A failed load drops
        // them, or the next FixUpPointers would work on the references of a broken record.
        if (loaded)
            Manager().FixUpPointers();
        else
            Manager().ClearPendingRefs();
        return loaded;
    }

    MWParson* parson = nullptr;
    MWElementObject* saddle = nullptr;
    MWParson* user = nullptr;
    ReportCollector reports;
};

TEST_F(HorseSaveTest, EveryFieldComesBack)
{
    MWElementActorHorse* horse = Filled();
    const std::vector<uint8_t> bytes = SaveHorse(*horse, seqtest::kCurrentVersion);
    MWElementActorHorse* loaded = nullptr;
    ASSERT_TRUE(LoadHorse(bytes, loaded));
    EXPECT_EQ(loaded->parked, 1);
    EXPECT_EQ(loaded->ownWill, 1);
    EXPECT_EQ(loaded->forbidden, 1);
    EXPECT_EQ(loaded->hasHome, 1);
    EXPECT_EQ(loaded->stray, 1);
    // Both numbers are exact in a float, so they can be compared without a tolerance.
    EXPECT_EQ(loaded->homeParkingPlace.GetPoint(), VCGeoPoint2D(120.5f, -7.0f));
    EXPECT_EQ(loaded->homeParkingPlace.layer, 1);
    EXPECT_EQ(loaded->homeParkingPlace.area, nullptr);
    EXPECT_EQ(loaded->takesUserInput, 0);
    EXPECT_EQ(loaded->reservedRider, user);
    EXPECT_EQ(loaded->shyCooldown, 77);
    EXPECT_EQ(loaded->rider, parson);
    EXPECT_EQ(loaded->saddleElement, saddle);
    EXPECT_EQ(loaded->npcClaimant, parson);
    EXPECT_EQ(loaded->reservedUser, user);
    // The horse's own part ends with its marker.
    ASSERT_GT(bytes.size(), kHorseBytes);
    // The marker is two bytes, the low one first.
    EXPECT_EQ(bytes[kMarkerAt] | bytes[kMarkerAt + 1] << 8, 0x7777);
}

TEST_F(HorseSaveTest, OlderSavesLackTheInputByteOrTheReservedRider)
{
    struct Case {
        uint32_t version;
        // The input byte is there up to 255, missing from 256 to 286 and back from 287; the
        // reserved rider counts from 270. The versions stand on both sides of each change.
        bool inputByte, riderReference;
    };
    const Case cases[] = {
        {255, true, false}, {256, false, false}, {269, false, false},
        {270, false, true}, {286, false, true},  {287, true, true},
    };
    MWElementActorHorse* horse = Filled();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::vector<uint8_t> bytes = SaveHorse(*horse, c.version);
        // Old saves hold 4 bytes where the reserved rider's reference is: the marker only
        // moves with the input byte.
        const size_t marker = kMarkerAt - (c.inputByte ? 0 : 1);
        // Without the input byte the marker starts at 45 instead of 46.
        ASSERT_GT(bytes.size(), marker + 1);
        EXPECT_EQ(bytes[marker] | bytes[marker + 1] << 8, 0x7777);
        MWElementActorHorse* loaded = nullptr;
        ASSERT_TRUE(LoadHorse(bytes, loaded, c.version));
        // The saved horse has 0, so a 1 shows that a record without the byte leaves input switched
        // on.
        EXPECT_EQ(loaded->takesUserInput, c.inputByte ? 0 : 1);
        EXPECT_EQ(loaded->reservedRider, c.riderReference ? user : nullptr);
        EXPECT_EQ(loaded->shyCooldown, 77);
        EXPECT_EQ(loaded->reservedUser, user);
    }
}

TEST_F(HorseSaveTest, HostileRecordsFailCleanly)
{
    const std::vector<uint8_t> bytes = SaveHorse(*Filled(), seqtest::kCurrentVersion);
    // Cuts the record after 0 to 47 bytes, so the end of the data falls once into each byte of the
    // horse's part, the marker included.
    for (size_t length = 0; length < kHorseBytes; ++length) {
        SCOPED_TRACE(length);
        MWElementActorHorse* loaded = nullptr;
        EXPECT_FALSE(LoadHorse({bytes.begin(), bytes.begin() + static_cast<long>(length)}, loaded));
    }
    MWElementActorHorse* loaded = nullptr;
    std::vector<uint8_t> shifted = bytes;
    // Flips the low marker byte from 0x77 to 0x88; the fields before it stay readable.
    shifted[kMarkerAt] ^= 0xFF;
    EXPECT_FALSE(LoadHorse(shifted, loaded));
    EXPECT_GE(reports.Count("Read error: File has shifted."), 1);

    // The rider's reference naming the saddle: no human rides a saddle.
    std::vector<uint8_t> wrong = bytes;
    // Turns the parson's id 50 into the saddle's 51. The id exists, so the load has to fail on the
    // kind of element found, not on a missing one.
    wrong[kRiderReferenceAt] = 51;
    reports.Clear();
    EXPECT_FALSE(LoadHorse(wrong, loaded));
    EXPECT_EQ(reports.Count("Serialize failed reason is"), 1);
}

} // namespace
