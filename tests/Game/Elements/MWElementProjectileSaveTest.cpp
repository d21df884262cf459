// The projectile's save record: what each version carries, the round trip of a flight, and
// hostile records (counts past the bytes, floats that are not numbers, a shifted marker, a
// thrown weapon whose target is gone).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementProjectile.h"
#include "support/AI/SequenceTestSupport.h"

namespace {

using seqtest::SequenceFixture;

// Runs the projectile's Serialize in both directions, into a byte record and back into another
// projectile. Records are made from one known flight, then loaded whole, under an older version
// number, or after single bytes have been changed. The target travels as an id that is looked up
// again on loading, so the victim has to be in the engine's element list with id 60 before a load
// can restore the pointer.
class ProjectileSaveTest : public SequenceFixture {
protected:
    // Gives the fields under test values that can be told apart, so a load that skips a field or
    // swaps two of them shows up. The two floor points and two path points set the record sizes
    // and offsets that the other tests count on.
    MWElementProjectile* Flying()
    {
        auto* p = new MWElementProjectile;
        p->id = 70;
        p->SetSubtype(8);
        engine->elementList.push_back(p);
        p->cruiseHeight = 180.5f;
        p->floorPoints.push_back({MWVector3D(1, 2, 3), nullptr});
        p->floorPoints.push_back({MWVector3D(4, 5, 6), nullptr});
        p->splash = 1;
        p->stepTicks = 3;
        p->fuse = 40;
        p->targetLocation.x = 12.5f;
        p->targetLocation.y = -7.0f;
        p->targetLocation.layer = 2;
        p->levelVector = VCGeoVector2D(-2, 1);
        p->wobble = VCGeoVector2D(0, 2.5f);
        p->highlight = 1;
        p->direction = 11;
        p->startPoint = MWVector3D(10, 20, 30);
        p->target = victim;
        p->flightPath.push_back(MWFlightPathPoint(MWVector3D(11, 21, 31), 4));
        p->flightPath.push_back(MWFlightPathPoint(MWVector3D(12, 22, 0), 2));
        return p;
    }
    // A projectile to load into; its subtype is the object record's, set here as it would be.
    MWElementProjectile* Fresh()
    {
        auto* p = new MWElementProjectile;
        p->SetSubtype(8);
        p->id = 71;
        engine->elementList.push_back(p);
        return p;
    }
    void SetUp() override
    {
        SequenceFixture::SetUp();
        victim = new MWElementActorNPCVillain;
        victim->id = 60;
        engine->elementList.push_back(victim);
    }
    // Offsets in a current record whose floor list is empty.
    static constexpr size_t kStartOffset = 48;
    // The path count takes 4 bytes and each path point 14: two bytes of ticks, then three floats.
    // With two points the marker therefore starts at 64 + 4 + 28 = 96. Changing the layout of any
    // field before the path moves this offset and the start point's.
    static constexpr size_t kPathCountOffset = 64;

    MWElement* victim = nullptr;
};

TEST_F(ProjectileSaveTest, AFlightComesBackWhole)
{
    MWElementProjectile* saved = Flying();
    const auto bytes = Save([&](VCFile& f) { return saved->Serialize(f); });
    MWElementProjectile* loaded = Fresh();
    // A leftover point in the receiving projectile. The size of 2 expected below holds only if
    // loading replaces the path; appending would give 3.
    loaded->flightPath.push_back(MWFlightPathPoint(MWVector3D(9, 9, 9), 9));
    ASSERT_TRUE(Load(bytes, [&](VCFile& f) { return loaded->Serialize(f); }));
    EXPECT_FLOAT_EQ(loaded->cruiseHeight, 180.5f);
    ASSERT_EQ(loaded->floorPoints.size(), 2u);
    EXPECT_FLOAT_EQ(loaded->floorPoints[1].point.z, 6.0f);
    EXPECT_EQ(loaded->splash, 1);
    EXPECT_EQ(loaded->stepTicks, 3);
    EXPECT_EQ(loaded->fuse, 40);
    EXPECT_FLOAT_EQ(loaded->targetLocation.x, 12.5f);
    EXPECT_EQ(loaded->targetLocation.layer, 2);
    EXPECT_FLOAT_EQ(loaded->levelVector.x, -2.0f);
    EXPECT_FLOAT_EQ(loaded->wobble.y, 2.5f);
    EXPECT_EQ(loaded->highlight, 1);
    EXPECT_EQ(loaded->direction, 11);
    EXPECT_FLOAT_EQ(loaded->startPoint.y, 20.0f);
    EXPECT_EQ(loaded->target, victim);
    ASSERT_EQ(loaded->flightPath.size(), 2u);
    EXPECT_EQ(loaded->flightPath[0].ticks, 4);
    EXPECT_FLOAT_EQ(loaded->flightPath[1].point.y, 22.0f);
    EXPECT_EQ(loaded->active, 1);
}

// The same flight is written under three version numbers and only the sizes are compared at first.
// Version 290 lacks the 4-byte cruise height that 293 has, and 288 also lacks the floor list,
// which is a 2-byte count plus two entries of 14 bytes.
TEST_F(ProjectileSaveTest, OlderSavesLackTheCruiseHeightAndTheFloorPoints)
{
    MWElementProjectile* saved = Flying();
    const auto at293 = Save([&](VCFile& f) { return saved->Serialize(f); }, 293);
    const auto at290 = Save([&](VCFile& f) { return saved->Serialize(f); }, 290);
    const auto at288 = Save([&](VCFile& f) { return saved->Serialize(f); }, 288);
    EXPECT_EQ(at293.size() - at290.size(), 4u);
    EXPECT_EQ(at290.size() - at288.size(), 2u + 2 * 14);
    for (uint32_t version : {290u, 288u}) {
        SCOPED_TRACE(version);
        MWElementProjectile* loaded = Fresh();
        // A value no record holds. It must survive the load, since neither version carries a
        // cruise height and an absent field leaves the member as it was.
        loaded->cruiseHeight = 7.0f;
        ASSERT_TRUE(Load(version == 290 ? at290 : at288,
                         [&](VCFile& f) { return loaded->Serialize(f); }, version));
        EXPECT_FLOAT_EQ(loaded->cruiseHeight, 7.0f);
        EXPECT_EQ(loaded->floorPoints.size(), version == 290 ? 2u : 0u);
        EXPECT_EQ(loaded->flightPath.size(), 2u);
        EXPECT_EQ(loaded->target, victim);
    }
}

// The floor list stops where its 16-bit count does, and a longer one set by hand saves as many
// entries as its count says, so the record after it stays in place.
TEST_F(ProjectileSaveTest, TheFloorCountMatchesTheFloorPointsSaved)
{
    MWElementProjectile* saved = Flying();
    saved->floorPoints.clear();
    const auto empty = Save([&](VCFile& f) { return saved->Serialize(f); });
    const size_t cap = MWElementProjectile::kMaxFloorPoints;
    // Runs cap + 1 times, so the last call meets a full list and must be dropped without removing
    // an older point.
    for (size_t i = 0; i <= cap; ++i)
        saved->RecordFloorPoint(MWVector3D(static_cast<float>(i), 0, 0), nullptr);
    ASSERT_EQ(saved->floorPoints.size(), cap);
    // Goes round RecordFloorPoint and its limit, leaving cap + 1 entries in the list. The record
    // may still hold only cap of them, or the count and the entries would disagree and everything
    // behind them would be read from the wrong place.
    saved->floorPoints.push_back({MWVector3D(-1, -1, -1), nullptr});
    const auto bytes = Save([&](VCFile& f) { return saved->Serialize(f); });
    ASSERT_EQ(bytes.size(), empty.size() + cap * 14);
    uint16_t count = 0;
    // The count follows the 4-byte cruise height, hence offset 4.
    std::memcpy(&count, bytes.data() + 4, sizeof count);
    EXPECT_EQ(count, cap);
    MWElementProjectile* loaded = Fresh();
    ASSERT_TRUE(Load(bytes, [&](VCFile& f) { return loaded->Serialize(f); }));
    ASSERT_EQ(loaded->floorPoints.size(), cap);
    // The last entry loaded is the one recorded with x = cap - 1. The point at -1 that was pushed
    // by hand lies past the count and is not saved.
    EXPECT_FLOAT_EQ(loaded->floorPoints.back().point.x, static_cast<float>(cap - 1));
    EXPECT_EQ(loaded->fuse, 40);
    ASSERT_EQ(loaded->flightPath.size(), 2u);
    EXPECT_FLOAT_EQ(loaded->flightPath[1].point.y, 22.0f);
    EXPECT_EQ(loaded->target, victim);
}

TEST_F(ProjectileSaveTest, HostileRecordsFailCleanly)
{
    MWElementProjectile* saved = Flying();
    saved->floorPoints.clear();
    const auto good = Save([&](VCFile& f) { return saved->Serialize(f); });
    // Each call copies the good record before overwriting bytes in it, so every case has exactly
    // one defect and the cases don't affect each other.
    const auto patch = [&](size_t offset, const void* value, size_t size) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + offset, value, size);
        return bytes;
    };
    const uint32_t huge = 0xFFFFFFFFu;
    const uint16_t manyFloors = 0xFFFF;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinite = std::numeric_limits<float>::infinity();
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
    };
    // Ends 10 bytes after the start of the path count: the count of 2 is complete, but only 6 of
    // the first point's 14 bytes are there.
    std::vector<uint8_t> cut(good.begin(), good.begin() + kPathCountOffset + 10);
    std::vector<uint8_t> shifted = good;
    // The marker right after the two path points.
    shifted[kPathCountOffset + 4 + 2 * 14] ^= 0xFF;
    // The inner offsets pick one component of a vector. Start offset + 4 is the start point's y,
    // and path count + 4 + 2 + 8 skips the count, the first point's ticks and its x and y to reach
    // z.
    const Case cases[] = {
        {"path count past the bytes", patch(kPathCountOffset, &huge, 4)},
        {"floor count past the bytes", patch(4, &manyFloors, 2)},
        {"cruise height not a number", patch(0, &nan, 4)},
        {"start point infinite", patch(kStartOffset + 4, &infinite, 4)},
        {"path point not a number", patch(kPathCountOffset + 4 + 2 + 8, &nan, 4)},
        {"cut short", cut},
        {"shifted marker", shifted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MWElementProjectile* loaded = Fresh();
        EXPECT_FALSE(Load(c.bytes, [&](VCFile& f) { return loaded->Serialize(f); }));
        // A refused record must not leave a path longer than the two points it really holds,
        // whatever its count claims.
        EXPECT_LE(loaded->flightPath.size(), 2u);
    }
}

// The same projectile is saved in flight and again with its fuse at 0, and both records are loaded
// when no element answers to the saved target id. The fuse in the record decides the outcome: a
// flying weapon becomes inactive, a lying one stays active.
TEST_F(ProjectileSaveTest, AThrownWeaponWhoseTargetIsGoneDropsOut)
{
    MWElementProjectile* saved = Flying();
    const auto inFlight = Save([&](VCFile& f) { return saved->Serialize(f); });
    saved->fuse = 0;
    const auto landed = Save([&](VCFile& f) { return saved->Serialize(f); });
    // The victim stays alive and in the list, but the records name id 60, so the lookup finds
    // nothing. The id has to change after both saves, or they would carry the new one.
    victim->id = 61;
    MWElementProjectile* flying = Fresh();
    ASSERT_TRUE(Load(inFlight, [&](VCFile& f) { return flying->Serialize(f); }));
    EXPECT_EQ(flying->target, nullptr);
    EXPECT_EQ(flying->active, 0);
    // One that lies on the ground stays where it fell.
    MWElementProjectile* lying = Fresh();
    ASSERT_TRUE(Load(landed, [&](VCFile& f) { return lying->Serialize(f); }));
    EXPECT_EQ(lying->active, 1);
}

} // namespace
