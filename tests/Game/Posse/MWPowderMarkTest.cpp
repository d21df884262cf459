// The gunpowder trails: laying, linking, the fire's run and its phases, the charge, heating,
// stamping, the sound-free burn, and the save block with hostile input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Elements/MWElementObject.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWHollis.h"
#include "Posse/MWPowderMark.h"
#include "Sound/MWSound.h"
#include "support/Elements/AnimalTestSupport.h"
#include "support/Elements/SpriteTestSupport.h"

using namespace actortest;

namespace {

// Both constants are 5 but belong to separate numberings: this one is an object's subtype, the
// next a kind of broadcast.
constexpr uint32_t kSubtypeExplosive = 5;
constexpr uint32_t kBlastNoise = 5;

// The trail under test belongs to the engine. Tests lay dots with Strand, light one, tick the fire
// with UpdateBurning or BurnOut and read the result from States, where 0 is an unburnt dot, 1 to 3
// are the burning phases and 4 is spent.
class PowderTrailTest : public AnimalFixture {
protected:
    MWPowderMark& Marks() { return engine->powderMarks; }
    // A straight strand of visible dots from (x, y) by (dx, dy).
    void Strand(float x, float y, float dx, float dy, int count)
    {
        // At a spacing of 5 neighbouring dots link and carry the fire. The trail of a strand is
        // numbered in the order laid, which the tests rely on when they name dots by index.
        for (int i = 0; i < count; ++i)
            Marks().AddDot(MWVector3D(x + dx * i, y + dy * i, 0), nullptr, 0, true);
    }
    std::vector<uint16_t> States()
    {
        std::vector<uint16_t> out;
        for (uint32_t i = 0; i < Marks().GetDotCount(); ++i)
            out.push_back(Marks().GetDotAt(i)->state);
        return out;
    }
    void BurnOut(int ticks = 200)
    {
        // The tick limit ends the loop even if the fire never goes out, and the caller's checks
        // then fail instead of the test hanging.
        for (int t = 0; t < ticks && Marks().burning == 1; ++t) Marks().UpdateBurning();
    }
    MWElementObject* Charge(float x, float y)
    {
        auto* object = new MWElementObject;
        object->SetSubtype(kSubtypeExplosive);
        // Only an active charge makes a live trail.
        object->active = 1;
        object->id = 900;
        spritetest::GiveActionRows(*object->sprite);
        Put(*object, x, y);
        engine->elementList.push_back(object);
        return object;
    }
    void TearDown() override
    {
        Marks().Clear();
        // Clear drops the dots but keeps the charge, so the pointer is let go separately before
        // the base fixture takes the world down.
        Marks().charge = nullptr;
        AnimalFixture::TearDown();
    }
};

TEST_F(PowderTrailTest, AGapStopsTheFireAndACrossingFeedsBothStrands)
{
    ShellSeedRandom(7);
    Strand(0, 0, 5, 0, 4);
    // The first strand ends at x 15 and this one begins at x 30. That gap of 15 is too wide to
    // link, so the last three dots stay unburnt.
    Strand(30, 0, 5, 0, 3);
    Marks().Ignite(0);
    BurnOut();
    EXPECT_EQ(States(), (std::vector<uint16_t>{4, 4, 4, 4, 0, 0, 0}));
    EXPECT_EQ(Marks().burning, 0);
    Marks().Clear();

    // A horizontal strand, then a vertical one laid across it after a gap.
    Strand(0, 50, 5, 0, 13);
    // The strands meet at (30, 50), the seventh dot of both. Fire from dot 0 reaches the crossing
    // and from there runs both ways along the second strand, whose ends are too far from the first
    // to be lit otherwise.
    Strand(30, 20, 0, 5, 13);
    Marks().Ignite(0);
    BurnOut();
    for (uint16_t state : States()) EXPECT_EQ(state, 4);
    EXPECT_EQ(Marks().ignitionDot, 0);
}

TEST_F(PowderTrailTest, LitInTheMiddleItBurnsBothWaysInPhases)
{
    ShellSeedRandom(3);
    Strand(0, 0, 5, 0, 20);
    Marks().Ignite(10);
    EXPECT_EQ(Marks().GetDotAt(10)->state, 1);
    // The lit dot has phase 1, and a newly reached dot takes the phase after that of the tick
    // before, going round 1, 2, 3. Four ticks therefore give 2, 3, 1, 2 on both sides.
    const uint16_t phases[] = {2, 3, 1, 2};
    for (int t = 0; t < 4; ++t) {
        Marks().UpdateBurning();
        EXPECT_EQ(Marks().GetDotAt(9 - t)->state, phases[t]) << t;
        EXPECT_EQ(Marks().GetDotAt(11 + t)->state, phases[t]) << t;
        // One front runs towards dot 0 and one towards dot 19, and neither splits or dies on a
        // plain strand.
        EXPECT_EQ(Marks().fronts.GetCount(), 2u);
    }
    // The ignition dot follows the lowest index the fire has reached: 10 at first, 6 after four
    // ticks and 0 in the end.
    EXPECT_EQ(Marks().ignitionDot, 6);
    BurnOut();
    EXPECT_EQ(Marks().ignitionDot, 0);
    for (uint16_t state : States()) EXPECT_EQ(state, 4);
}

TEST_F(PowderTrailTest, TheChargeGoesOffOnceAndTheFireBurnsOn)
{
    ShellSeedRandom(5);
    // Dots run from x 0 to x 120, so the charge lies beside dot 10 with more than half of the
    // trail still beyond it.
    MWElementObject* charge = Charge(50, 0);
    Marks().charge = charge;
    EXPECT_FALSE(Marks().HasLiveTrail()) << "no dots";
    Strand(0, 0, 5, 0, 25);
    // A live trail needs both things at once, dots to burn and an active charge. The checks around
    // this one take away each in turn.
    EXPECT_TRUE(Marks().HasLiveTrail());
    charge->active = 0;
    EXPECT_FALSE(Marks().HasLiveTrail()) << "an inactive charge leaves no live trail";
    charge->active = 1;
    Marks().Ignite(0);
    bool goneWhileBurning = false;
    for (int t = 0; t < 40 && Marks().burning == 1; ++t) {
        Marks().UpdateBurning();
        // Once it goes off the charge is forgotten by the trail. The flag limits the check to the
        // first tick on which that is seen, when the fire must still have fronts.
        if (Marks().charge == nullptr && !goneWhileBurning) {
            goneWhileBurning = true;
            EXPECT_GT(Marks().fronts.GetCount(), 0u) << "the fire goes on past the charge";
        }
    }
    EXPECT_TRUE(goneWhileBurning);
    // The fire burns on past the spot, but the blast is announced a single time.
    EXPECT_EQ(Broadcasts(kBlastNoise), 1u);
    EXPECT_EQ(Marks().GetDotAt(24)->state, 4);
    EXPECT_FALSE(Marks().HasLiveTrail());
}

TEST_F(PowderTrailTest, StartDotsAreHiddenAndNeverDrawnFoundOrLit)
{
    ShellSeedRandom(9);
    MWElementObject* charge = Charge(100, 100);
    auto* hollis = new MWHollis;
    Put(*hollis, 200, 100);
    engine->elementList.push_back(hollis);
    Marks().charge = charge;
    Marks().LayStartDots(hollis);
    ASSERT_EQ(Marks().GetDotCount(), 10u);
    for (uint32_t i = 0; i < 10; ++i) {
        const MWPowderDot& dot = *Marks().GetDotAt(i);
        // The dots are laid already spent, and that state alone keeps them from being found, drawn
        // or lit.
        EXPECT_EQ(dot.state, 4);
        // One unit a dot towards Hollis, plus the offset of up to 2.
        EXPECT_GE(dot.worldPosition.x, 100.0f + (i + 1));
        EXPECT_LE(dot.worldPosition.x, 102.0f + (i + 1));
    }
    // A value no search here could return, so it shows that a failed search leaves the caller's
    // index untouched.
    uint32_t found = 77;
    EXPECT_FALSE(Marks().FindDotNear(VCGeoPoint2D(105, 101), found));
    EXPECT_EQ(found, 77u);
    // These become dots 10 to 12. The first is within about 2 of the last hidden dot, near enough
    // to link if hidden dots took part.
    Strand(112, 100, 5, 0, 3);
    // Set to a wrong value first, so that the 12 checked below can only come from Draw.
    Marks().lastDot = 99;
    Marks().Draw(0, 1.0f, VCGeoBoundingBox2D(0, 0, 500, 500));
    EXPECT_EQ(Marks().lastDot, 12) << "the newest live dot, not a hidden one";
    Marks().Ignite(10);
    BurnOut();
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(Marks().GetDotAt(i)->state, 4);
    // The lowest index reached stays at 10, the dot that was lit, because the fire finds nothing
    // to burn below it.
    EXPECT_NE(Marks().ignitionDot, 9) << "hidden dots are never reached";
    EXPECT_EQ(Marks().ignitionDot, 10);

    // Charge and Hollis on one anchor: the ten dots lie on the charge.
    Marks().Clear();
    // With no distance between the two there is no direction to lay the dots in, and dividing by
    // that zero length would give NaN. The dots must fall on the charge with just the offset of up
    // to 2.
    Put(*hollis, 100, 100);
    Marks().LayStartDots(hollis);
    ASSERT_EQ(Marks().GetDotCount(), 10u);
    for (uint32_t i = 0; i < 10; ++i) {
        const MWVector3D& at = Marks().GetDotAt(i)->worldPosition;
        EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y));
        EXPECT_GE(at.x, 100.0f);
        EXPECT_LE(at.x, 102.0f);
    }
}

TEST_F(PowderTrailTest, StampingSpendsTheDotAndTheTwoBeforeItAndStopsTheFire)
{
    struct Case {
        uint32_t index;
        std::vector<uint16_t> states;
    };
    // Dots 0 and 1 have fewer than two before them, so the count back must stop at 0 rather than
    // wrap below it. Index 6 is one past the end and must change nothing, the flag included.
    for (const Case& c : {Case{0, {4, 0, 0, 0, 0, 0}}, Case{1, {4, 4, 0, 0, 0, 0}},
                          Case{5, {0, 0, 0, 4, 4, 4}}, Case{6, {0, 0, 0, 0, 0, 0}}}) {
        SCOPED_TRACE(c.index);
        Marks().Clear();
        // Reset for each case so that the flag read below comes from this stamp and not from an
        // earlier one.
        Marks().stampedOut = 0;
        Strand(0, 0, 5, 0, 6);
        Marks().StampOut(c.index);
        EXPECT_EQ(States(), c.states);
        EXPECT_EQ(Marks().stampedOut, c.index < 6 ? 1 : 0);
    }
    // A front stamped before its tick passes nothing on.
    Marks().Clear();
    Strand(0, 0, 5, 0, 6);
    Marks().Ignite(0);
    EXPECT_EQ(Marks().stampedOut, 0);
    Marks().UpdateBurning();
    // After one tick the front stands on dot 1. Stamping there spends dots 0 and 1, so the next
    // tick finds a dead front, dot 2 is never lit and the burning ends.
    Marks().StampOut(1);
    Marks().UpdateBurning();
    EXPECT_EQ(States(), (std::vector<uint16_t>{4, 4, 0, 0, 0, 0}));
    EXPECT_EQ(Marks().burning, 0);
}

TEST_F(PowderTrailTest, HeatingLightsOnTheTwentySecondHitInARow)
{
    EXPECT_FALSE(Marks().HeatDotAt(VCGeoPoint2D(0, 0))) << "no dots";
    // Laid as not visible, so it is spent from the start: it exists but cannot be heated, and no
    // heated dot is remembered.
    Marks().AddDot(MWVector3D(0, 0, 0), nullptr, 0, false);
    EXPECT_FALSE(Marks().HeatDotAt(Marks().GetDotAt(0)->screenPoint)) << "only spent dots";
    EXPECT_EQ(Marks().heatDot, MWPowderMark::kNone);
    Marks().Clear();
    // The dots are 20 apart so that a hit on one is not taken for the other.
    Strand(0, 0, 20, 0, 2);
    // Heating is aimed at points on the screen, so the tests use the dot's screen point and not
    // its place in the world.
    const VCGeoPoint2D first = Marks().GetDotAt(0)->screenPoint;
    const VCGeoPoint2D second = Marks().GetDotAt(1)->screenPoint;
    // The first hit sets the count to 0 and each further one adds 1, so 21 hits leave 20 and the
    // dot is not yet lit. The misses in between must not disturb that.
    for (int hit = 1; hit <= 21; ++hit) {
        EXPECT_TRUE(Marks().HeatDotAt(first));
        // A miss keeps the run.
        EXPECT_FALSE(Marks().HeatDotAt(VCGeoPoint2D(500, 500)));
    }
    EXPECT_EQ(Marks().GetDotAt(0)->state, 0);
    EXPECT_EQ(Marks().heatCount, 20);
    // Another dot restarts the run.
    EXPECT_TRUE(Marks().HeatDotAt(second));
    EXPECT_EQ(Marks().heatDot, 1);
    EXPECT_EQ(Marks().heatCount, 0);
    // With the hit above these make 22 in a row, which lights the dot. The count goes back to 0
    // afterwards.
    for (int hit = 1; hit <= 21; ++hit) Marks().HeatDotAt(second);
    EXPECT_EQ(Marks().GetDotAt(1)->state, 1);
    EXPECT_EQ(Marks().heatCount, 0);
    EXPECT_EQ(Marks().ignitionDot, 1);
}

TEST_F(PowderTrailTest, QueriesOutOfRangeAnswerNone)
{
    EXPECT_EQ(Marks().GetLastDotPosition(), nullptr);
    EXPECT_EQ(Marks().GetIgnitionDotPosition(), nullptr);
    EXPECT_EQ(Marks().GetDotAt(0), nullptr);
    // With no dots laid, lighting and stamping must be ignored, leaving both flags at 0.
    Marks().Ignite(3);
    Marks().StampOut(3);
    EXPECT_EQ(Marks().burning, 0);
    EXPECT_EQ(Marks().stampedOut, 0);
    Strand(0, 0, 5, 0, 2);
    ASSERT_NE(Marks().GetLastDotPosition(), nullptr);
    // Compares addresses: the result points at the dot's own position and is not a copy.
    EXPECT_EQ(Marks().GetLastDotPosition(), &Marks().GetDotAt(1)->worldPosition);
    EXPECT_EQ(Marks().GetIgnitionDotPosition(), nullptr);
    Marks().Ignite(1);
    EXPECT_EQ(Marks().GetIgnitionDotPosition(), &Marks().GetDotAt(1)->worldPosition);
}

TEST_F(PowderTrailTest, TheBurnIsTheSameWithAndWithoutSound)
{
    MWSound* soundSystem = MWSound::Get();
    ASSERT_NE(soundSystem, nullptr);
    std::vector<std::vector<uint16_t>> runs[2];
    for (int enabled = 0; enabled < 2; ++enabled) {
        soundSystem->soundEnabled = static_cast<uint8_t>(enabled);
        Marks().Clear();
        // Both runs start from the same seed, so sound is the only difference between them.
        ShellSeedRandom(11);
        Strand(0, 0, 5, 0, 12);
        Marks().Ignite(5);
        while (Marks().burning == 1) {
            // Read before the tick, since the sources started in it belong to the fronts that were
            // burning when it began.
            const uint32_t burningFronts = Marks().fronts.GetCount();
            Marks().UpdateBurning();
            runs[enabled].push_back(States());
            // A source a front of the tick; the spare ones are stopped, not dropped.
            if (Marks().burning == 1 && enabled != 0) {
                EXPECT_GE(Marks().fuseSounds.GetCount(), burningFronts);
            }
            if (enabled == 0) {
                EXPECT_EQ(Marks().fuseSounds.GetCount(), 0u);
            }
        }
        // When the fire is out the sources are released, whether or not there was sound.
        EXPECT_EQ(Marks().fuseSounds.GetCount(), 0u);
    }
    // The sound system is shared beyond this test, so it is left silent as the rest expects.
    soundSystem->soundEnabled = 0;
    EXPECT_EQ(runs[0], runs[1]);
}

// ---------------------------------------------------------------------------------------------
// The save block.

class PowderTrailSaveTest : public PowderTrailTest {
protected:
    std::vector<uint8_t> Saved()
    {
        return Save([this](VCFile& file) { return Marks().Serialize(file); });
    }
    bool Loaded(const std::vector<uint8_t>& bytes)
    {
        return Load(bytes, [this](VCFile& file) { return Marks().Serialize(file); });
    }
    static void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
    {
        // Copied as bytes because the offsets, such as 5, are not multiples of 4.
        std::memcpy(bytes.data() + at, &value, 4);
    }
    // Head (9 bytes), then 28 bytes a dot.
    static constexpr size_t kHead = 9;
    static constexpr size_t kDot = 28;
};

TEST_F(PowderTrailSaveTest, AnEmptyListWritesNoDotsAndTheRest)
{
    const std::vector<uint8_t> bytes = Saved();
    // Head, three empty counts, ignition, last dot, stamped, charge, sequence, stamped, marker.
    ASSERT_EQ(bytes.size(), kHead + 4 + 4 + 2 + 2 + 1 + 4 + 4 + 1 + 2);
    // The last four bytes of the head hold the dot count, lowest byte first.
    EXPECT_EQ(bytes[5] | bytes[6] << 8 | bytes[7] << 16 | bytes[8] << 24, 0);
    EXPECT_EQ(bytes[bytes.size() - 2], 0x77);
    EXPECT_TRUE(Loaded(bytes));
}

TEST_F(PowderTrailSaveTest, ABurningTrailReloadsByteForByteAndBurnsOnAsUnsaved)
{
    MWSound* soundSystem = MWSound::Get();
    ASSERT_NE(soundSystem, nullptr);
    soundSystem->soundEnabled = 1;
    ShellSeedRandom(21);
    // Long enough to burn through the 20 ticks: the fuse sources stay registered.
    MWElementObject* charge = Charge(400, 0);
    Marks().charge = charge;
    Strand(0, 0, 5, 0, 40);
    Strand(30, -30, 0, 5, 13);
    // Dot 6 is where the strands cross, at (30, 0), so the fire has fronts in both strands by the
    // time it is saved.
    Marks().Ignite(6);
    Marks().UpdateBurning();
    Marks().UpdateBurning();
    ASSERT_GT(Marks().fronts.GetCount(), 1u);
    ASSERT_GT(Marks().fuseSounds.GetCount(), 0u);
    const std::vector<uint8_t> bytes = Saved();

    // The next 20 ticks as they run unsaved.
    std::vector<std::vector<uint16_t>> unsaved;
    // These ticks move the trail well past the saved state, so the load has to replace a burning
    // trail and not just fill an empty one.
    for (int t = 0; t < 20; ++t) {
        Marks().UpdateBurning();
        unsaved.push_back(States());
    }
    ASSERT_TRUE(Loaded(bytes));
    EXPECT_EQ(Marks().charge, charge);
    EXPECT_EQ(Saved(), bytes);
    for (int t = 0; t < 20; ++t) {
        // The test does not wind the random numbers back for this second run, so the states must
        // not depend on them.
        Marks().UpdateBurning();
        EXPECT_EQ(States(), unsaved[t]) << t;
    }
    // After 22 ticks the fire from dot 6 has reached about dot 28 of 39, so it is still burning
    // and the comparison covered a live fire throughout.
    EXPECT_EQ(Marks().burning, 1);
    soundSystem->soundEnabled = 0;
}

TEST_F(PowderTrailSaveTest, HostileBlocksFailWithoutHarm)
{
    ShellSeedRandom(2);
    Strand(0, 0, 5, 0, 3);
    Marks().Ignite(1);
    Marks().UpdateBurning();
    const std::vector<uint8_t> good = Saved();
    ASSERT_TRUE(Loaded(good));

    // A flipped marker fails the block.
    std::vector<uint8_t> shifted = good;
    shifted.back() ^= 0xFF;
    EXPECT_FALSE(Loaded(shifted));
    // Cut at every byte.
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(Loaded(std::vector<uint8_t>(good.begin(), good.begin() + cut))) << cut;

    // The dot count, the first dot's neighbour count, and its first neighbour index.
    const size_t count = 5;
    // Three dots of 28 bytes after a head of 9 put the neighbour lists at offset 93. The first
    // list opens with its own count, so its first index is at 97.
    const size_t links = kHead + 3 * kDot;
    const size_t firstLink = links + 4;
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // With three dots the valid indices are 0 to 2. A neighbour count of 4 and an index of 3 are
    // the smallest or nearest values to be wrong, and 0xFFFFFFFE is -2 when read as signed.
    for (const Case& c :
         {Case{"huge dot count", count, 0xFFFFFFFFu}, Case{"more neighbours than dots", links, 4},
          Case{"neighbour -2", firstLink, 0xFFFFFFFEu}, Case{"neighbour N", firstLink, 3}}) {
        SCOPED_TRACE(c.what);
        // Each case damages a new copy, so just one field is wrong at a time.
        std::vector<uint8_t> bad = good;
        PutU32(bad, c.at, c.value);
        EXPECT_FALSE(Loaded(bad));
    }
    // After every failure a good block still loads whole.
    ASSERT_TRUE(Loaded(good));
    // Saving again gives the same bytes, so nothing from the failed loads has stayed in the trail.
    EXPECT_EQ(Saved(), good);
}

} // namespace
