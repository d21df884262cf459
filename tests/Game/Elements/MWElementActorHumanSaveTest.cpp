// The human's save record: its layout by version, links by id and sector index, the marker, every
// cut of a record, links to the wrong kind of element and a hostile fade.
#include <gtest/gtest.h>

#include <cstring>

#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWBrannock.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSectorBuilding.h"
#include "support/Elements/ActorTestSupport.h"

using namespace actortest;

namespace {

using Human = MWElementActorHuman;

// The human's own bytes before its links: 28 with the stun recovery, 26 without.
constexpr size_t kFieldBytes = 28;
// Three four-byte ids in the order holder, gun, horse, so they start at bytes 28, 32 and 36 of a
// record with the stun recovery.
constexpr size_t kLinkBytes = 12;
constexpr size_t kPointBytes = 8;
constexpr size_t kSectorBytes = 2;

// Each test gets a fresh fixture, so changes to these elements never leak between tests. The sizes
// above add up to a marker offset of 28 + 12 + 8 + 2 = 50, or 48 when the stun recovery is absent.
class HumanSaveTest : public ActorFixture {
protected:
    void SetUp() override
    {
        // Must run first, because the lines below use the engine and the actor helpers of the base
        // fixture.
        ActorFixture::SetUp();
        human = NewActor<Human>();
        holder = NewActor<MWBrannock>();
        horse = NewActor<MWElementActorHorse>();
        gun = new MWElementObject;
        gun->SetSubtype(12);
        // The gun is built by hand, so it is also listed by hand, among the elements the engine
        // knows.
        engine->elementList.push_back(gun);
        building = new MWSectorBuilding;
        auto& sectors = engine->grid.GetSectorTable();
        // Taken before the push, so the id equals the index the building is about to get: with 5
        // sectors present it becomes 5 and lands in slot 5.
        building->id = static_cast<uint16_t>(sectors.size());
        sectors.push_back(building);
    }
    // A human with every saved field set apart from its constructed value.
    void Fill(Human& h)
    {
        h.stunRecovery = 9;
        h.mayUseHorses = 0;
        h.sectorHandled = 1;
        h.stunned = 1;
        // A negative value shows up any loss of sign on the way through the file.
        h.health = -12;
        h.stunLevel = 123;
        h.roundsLoaded = 7;
        h.burstCount = 3;
        h.killedByMarkedHit = 1;
        h.fadeTicksLeft = 11;
        h.fadeTicks = 40;
        h.fadePercent = 77;
        h.fadeFalling = 0;
        h.fadeSeconds = 2.0f;
        h.holder = holder;
        h.gun = gun;
        h.horse = horse;
        // Written through the existing pointer, so the human must already have its point. Both
        // numbers are exact in binary floating point.
        h.repulsivePoint->x = 31.5f;
        h.repulsivePoint->y = -8.25f;
        h.enteredSector = building;
    }
    // Reads low byte first and checks no bounds, so callers need at + 1 to lie inside the record.
    static uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t at)
    {
        return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    }
    std::vector<uint8_t> SaveOf(Human& h, uint32_t version)
    {
        return Save([&](VCFile& f) { return h.Serialize(f); }, version);
    }
    // The version must match the one used for saving. A record of 258 read as 259 would take its
    // first two bytes as the stun recovery and shift everything after them.
    bool LoadInto(Human& h, const std::vector<uint8_t>& bytes, uint32_t version)
    {
        return Load(
            bytes, [&](VCFile& f) { return h.Serialize(f); }, version);
    }
    // The bytes the actor's part writes after the marker, at the version.
    size_t BaseBytes(uint32_t version)
    {
        Human* plain = NewActor<Human>();
        // The qualified call skips the human's override, so only the base part is written and
        // measured. The size tests thus need no fixed number for it.
        const std::vector<uint8_t> bytes =
            Save([&](VCFile& f) { return plain->MWElementActor::Serialize(f); }, version);
        return bytes.size();
    }

    Human* human = nullptr;
    MWBrannock* holder = nullptr;
    MWElementActorHorse* horse = nullptr;
    MWElementObject* gun = nullptr;
    MWSectorBuilding* building = nullptr;
};

// Saves a filled human and loads it into a new one, on both sides of the step from 258 to 259
// where the stun recovery enters the record.
TEST_F(HumanSaveTest, RoundTripByVersion)
{
    struct Case {
        uint32_t version;
        bool recovery;
    };
    const Case cases[] = {{295, true}, {259, true}, {258, false}, {257, false}, {256, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Fill(*human);
        const std::vector<uint8_t> bytes = SaveOf(*human, c.version);
        const size_t own = kFieldBytes - (c.recovery ? 0 : 2);
        const size_t marker = own + kLinkBytes + kPointBytes + kSectorBytes;
        // Asserted rather than expected, since the reads below index into the record and need its
        // full length.
        ASSERT_EQ(bytes.size(), marker + 2 + BaseBytes(c.version));
        EXPECT_EQ(WordAt(bytes, marker), 0x7777);
        if (c.recovery) {
            EXPECT_EQ(WordAt(bytes, 0), 9);
        }
        // health right after three bytes.
        EXPECT_EQ(static_cast<int16_t>(WordAt(bytes, (c.recovery ? 2 : 0) + 3)), -12);

        Human* loaded = NewActor<Human>();
        loaded->id = human->id;
        ASSERT_TRUE(LoadInto(*loaded, bytes, c.version));
        EXPECT_EQ(loaded->stunRecovery, c.recovery ? 9 : 4)
            << "older saves keep the constructed one";
        EXPECT_EQ(loaded->mayUseHorses, 0);
        EXPECT_EQ(loaded->sectorHandled, 1);
        EXPECT_EQ(loaded->stunned, 1);
        EXPECT_EQ(loaded->health, -12);
        EXPECT_EQ(loaded->stunLevel, 123);
        EXPECT_EQ(loaded->roundsLoaded, 7);
        EXPECT_EQ(loaded->burstCount, 3);
        EXPECT_EQ(loaded->killedByMarkedHit, 1);
        EXPECT_EQ(loaded->fadeTicksLeft, 11);
        EXPECT_EQ(loaded->fadeTicks, 40);
        EXPECT_EQ(loaded->fadePercent, 77);
        EXPECT_EQ(loaded->fadeFalling, 0);
        EXPECT_FLOAT_EQ(loaded->fadeSeconds, 2.0f);
        // The links are compared as pointers: loading must find the very elements that are alive,
        // not make copies.
        EXPECT_EQ(loaded->holder, holder);
        EXPECT_EQ(loaded->gun, gun);
        EXPECT_EQ(loaded->horse, horse);
        EXPECT_FLOAT_EQ(loaded->repulsivePoint->x, 31.5f);
        EXPECT_FLOAT_EQ(loaded->repulsivePoint->y, -8.25f);
        EXPECT_EQ(loaded->enteredSector, building);
    }
}

TEST_F(HumanSaveTest, NoLinksReadBackAsNone)
{
    const std::vector<uint8_t> bytes = SaveOf(*human, 295);
    Human* loaded = NewActor<Human>();
    loaded->id = human->id;
    // Filling the target first gives it links to lose. Without this, a load that skipped empty
    // links would pass too.
    Fill(*loaded);
    ASSERT_TRUE(LoadInto(*loaded, bytes, 295));
    EXPECT_EQ(loaded->holder, nullptr);
    EXPECT_EQ(loaded->gun, nullptr);
    EXPECT_EQ(loaded->horse, nullptr);
    EXPECT_EQ(loaded->enteredSector, nullptr);
    // The constructed health from the saved human replaces the -12 that Fill put in the target.
    EXPECT_EQ(loaded->health, 666);
}

TEST_F(HumanSaveTest, ShiftedMarkerFails)
{
    std::vector<uint8_t> bytes = SaveOf(*human, 295);
    const size_t marker = kFieldBytes + kLinkBytes + kPointBytes + kSectorBytes;
    ASSERT_EQ(WordAt(bytes, marker), 0x7777);
    // Flips one bit, turning 0x7777 into 0x7776. The length stays right, so only a check of the
    // marker's value can refuse the record.
    bytes[marker] ^= 0x01;
    Human* loaded = NewActor<Human>();
    loaded->id = human->id;
    EXPECT_FALSE(LoadInto(*loaded, bytes, 295));
}

TEST_F(HumanSaveTest, EveryCutFails)
{
    Fill(*human);
    const std::vector<uint8_t> bytes = SaveOf(*human, 295);
    // Runs from the empty record up to one byte short of the whole; the full length is left out
    // because it must load.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        Human* loaded = NewActor<Human>();
        loaded->id = human->id;
        EXPECT_FALSE(
            LoadInto(*loaded, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), 295));
    }
}

TEST_F(HumanSaveTest, LinksToTheWrongKindFail)
{
    const char* names[] = {"holder naming the gun", "gun naming the horse",
                           "horse naming Brannock"};
    for (size_t link = 0; link < 3; ++link) {
        SCOPED_TRACE(names[link]);
        std::vector<uint8_t> bytes = SaveOf(*human, 295);
        MWElement* wrong[] = {gun, horse, holder};
        const uint32_t id = wrong[link]->id;
        // The saved human has no links, so this overwrites a single one with the id of a live
        // element of another class. Link 1 goes to byte 28 + 4 = 32, the gun's place.
        std::memcpy(&bytes[kFieldBytes + 4 * link], &id, sizeof id);
        Human* loaded = NewActor<Human>();
        loaded->id = human->id;
        EXPECT_FALSE(LoadInto(*loaded, bytes, 295));
        // A refused load must not leave a pointer of the wrong class behind in any of the three
        // links.
        EXPECT_EQ(loaded->holder, nullptr);
        EXPECT_EQ(loaded->gun, nullptr);
        EXPECT_EQ(loaded->horse, nullptr);
    }
}

TEST_F(HumanSaveTest, UnknownSectorFails)
{
    std::vector<uint8_t> bytes = SaveOf(*human, 295);
    const size_t sector = kFieldBytes + kLinkBytes + kPointBytes;
    // Low byte first this makes index 0x0FF0, or 4080, which the test expects to lie beyond the
    // sector table.
    bytes[sector] = 0xF0;
    bytes[sector + 1] = 0x0F;
    Human* loaded = NewActor<Human>();
    loaded->id = human->id;
    EXPECT_FALSE(LoadInto(*loaded, bytes, 295));
}

TEST_F(HumanSaveTest, HostileFadeIsClampedOnLoad)
{
    struct Case {
        const char* name;
        int32_t left, ticks;
        int32_t leftAfter, ticksAfter;
    };
    // Expected rule: a negative count or length becomes 0, then the length is raised to at least
    // the count. So 9 of 2 loads as 9 of 9, and -5 of 20 as 0 of 20.
    const Case cases[] = {
        {"length 0", 6, 0, 6, 6},          {"length below the count", 9, 2, 9, 9},
        {"negative count", -5, 20, 0, 20}, {"both negative", -5, -9, 0, 0},
        {"sound", 3, 20, 3, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        human->fadeTicksLeft = c.left;
        human->fadeTicks = c.ticks;
        const std::vector<uint8_t> bytes = SaveOf(*human, 295);
        Human* loaded = NewActor<Human>();
        loaded->id = human->id;
        ASSERT_TRUE(LoadInto(*loaded, bytes, 295));
        EXPECT_EQ(loaded->fadeTicksLeft, c.leftAfter);
        EXPECT_EQ(loaded->fadeTicks, c.ticksAfter);
        int32_t updates = 0;
        // The limit of 100 keeps a count that steps past zero from looping forever; the largest
        // count here is 9.
        while (loaded->fadeTicksLeft != 0 && updates < 100) {
            loaded->UpdateFade();
            ++updates;
        }
        EXPECT_EQ(loaded->fadeTicksLeft, 0);
    }
}

} // namespace
