// The masked parts of mobile elements on the shared GL window, from effect records of our level
// writer and sprite files of our sprite builder: the speed factor, a stopped owner, when they
// are drawn, their hit test and their save.
#include "Elements/MWElementFXMasked.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "support/Elements/EffectTestSupport.h"
#include "support/ReportCollector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace effecttest;

// "wheel": a red picture, then a blue one, four ticks each; top-left at the record's x and y.
SpriteFile PartSprites()
{
    SpriteFile file;
    file.frameWidth = 6;
    file.frameHeight = 4;
    file.pictures = {SolidSpritePicture(6, 4, kRed), SolidSpritePicture(6, 4, kBlue)};
    SpriteFileProfile wheel;
    wheel.name = "wheel";
    SpriteFileRow row;
    row.frames = {{0, 4, 0, 0, 0, 0}, {1, 4, 0, 0, 0, 0}};
    wheel.rows = {row};
    file.profiles = {wheel};
    return file;
}

class MaskedTest : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        ASSERT_TRUE(WriteSpriteFile(PartSprites()).WriteFile("data/animations/parts.mwf"));
    }
    static EffectRecord Wheel()
    {
        EffectRecord record = Record(100, 50, 0, "wheel");
        record.spriteFile = "parts";
        return record;
    }
    MWElementFXMasked* LoadPart()
    {
        MWElementFXMasked* part = LoadElement<MWElementFXMasked>(Wheel().Write());
        EXPECT_NE(part, nullptr);
        return part;
    }
    // The frames shown after each of n ticks.
    template <typename Element>
    static std::vector<int> Frames(Element& element, int ticks)
    {
        std::vector<int> frames;
        for (int i = 0; i < ticks; ++i) {
            EXPECT_TRUE(element.Update());
            frames.push_back(element.sprite->currentFrame);
        }
        return frames;
    }
    int DrawnAfterDrawing(MWElementFXMasked& part)
    {
        ClearView();
        part.Draw(static_cast<int32_t>(view), 1.0f, {96, 40, 160, 88}, 0, 0);
        return DrawnPixels();
    }
};

// The factor multiplies the frame durations: 1.0 plays as a plain effect does, 0.5 twice as
// fast, 2.0 half as fast.
TEST_F(MaskedTest, SpeedFactorScalesTheFrameDurations)
{
    MWElementFX* plain = LoadElement<MWElementFX>(Wheel().Write());
    ASSERT_NE(plain, nullptr);
    const std::vector<int> asPlain = Frames(*plain, 12);
    EXPECT_EQ(asPlain, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0}));
    const struct {
        float factor;
        std::vector<int> frames;
    } cases[] = {
        {1.0f, asPlain},
        {0.5f, {0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1}},
        {2.0f, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        MWElementFXMasked* part = LoadPart();
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->kind, MWElementKind::kMaskedEffect);
        part->speedFactor = c.factor;
        EXPECT_EQ(Frames(*part, 12), c.frames);
    }
}

TEST_F(MaskedTest, StoppedOwnerKeepsTheFrame)
{
    MWElementMobile mobile;
    MWElementFXMasked* part = LoadPart();
    ASSERT_NE(part, nullptr);
    part->owner = &mobile;
    part->speedFactor = 0.5f;
    Frames(*part, 4);
    ASSERT_EQ(part->sprite->currentFrame, 1);
    const uint16_t tick = part->sprite->tick;
    mobile.stopped = 1;
    EXPECT_EQ(Frames(*part, 5), (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(part->sprite->tick, tick);
    mobile.stopped = 0;
    EXPECT_EQ(Frames(*part, 3), (std::vector<int>{1, 1, 0}));
}

TEST_F(MaskedTest, DrawnOnlyWhilePartAndOwnerAreActive)
{
    MWElementMobile mobile;
    const struct {
        const char* name;
        uint8_t active;
        bool withOwner;
        uint8_t ownerActive;
        bool drawn;
    } cases[] = {
        {"shown", 1, true, 1, true},
        {"no owner yet", 1, false, 0, true},
        {"inactive part", 0, true, 1, false},
        {"inactive owner", 1, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MWElementFXMasked* part = LoadPart();
        ASSERT_NE(part, nullptr);
        part->active = c.active;
        part->owner = c.withOwner ? &mobile : nullptr;
        mobile.active = c.ownerActive;
        part->Update();
        EXPECT_EQ(DrawnAfterDrawing(*part), c.drawn ? 24 : 0);
        if (c.drawn) {
            EXPECT_EQ(Read(view)[size_t(10) * kViewWidth + 4], kRed);
        }
    }
    // Never painted into the background.
    EXPECT_TRUE(BackgroundUntouched());
}

TEST_F(MaskedTest, HitTestAsksTheVisiblePixels)
{
    MWElementFXMasked* part = LoadPart();
    ASSERT_NE(part, nullptr);
    part->Update();
    ASSERT_EQ(DrawnAfterDrawing(*part), 24);
    EXPECT_TRUE(part->HitTest(VCGeoPoint2D(100, 50)));
    EXPECT_TRUE(part->HitTest(VCGeoPoint2D(105, 53)));
    EXPECT_FALSE(part->HitTest(VCGeoPoint2D(106, 53)));
    EXPECT_FALSE(part->HitTest(VCGeoPoint2D(99, 50)));
    // Without a picture surface nothing is hit.
    MWElementFXMasked bare;
    EXPECT_FALSE(bare.HitTest(VCGeoPoint2D(0, 0)));
}

// The speed factor, then the element's record: none of the effect's fields or its marker.
TEST_F(MaskedTest, SaveHoldsTheFactorAndTheElementRecord)
{
    const auto save = [](MWElement& element) {
        VCFile file;
        EXPECT_EQ(file.Open("save.bin", VCFile::ModeWrite), VCFileNoError);
        file.version = 0x127;
        EXPECT_TRUE(element.Serialize(file));
        file.Close();
        return LevelBytes::ReadFile("save.bin");
    };
    const auto restore = [](MWElement& element, const std::vector<uint8_t>& bytes) {
        EXPECT_TRUE(LevelBytes::WriteFile("restore.bin", bytes));
        VCFile file;
        EXPECT_EQ(file.Open("restore.bin", VCFile::ModeRead), VCFileNoError);
        file.version = 0x127;
        return element.Serialize(file);
    };
    MWElementFXMasked* part = LoadPart();
    MWElementFX* plain = LoadElement<MWElementFX>(Wheel().Write());
    ASSERT_NE(plain, nullptr);
    part->speedFactor = 0.25f;
    const std::vector<uint8_t> bytes = save(*part);
    // Patch reference, two flags and the marker (6 bytes) give way to the factor (4).
    EXPECT_EQ(bytes.size() + 2, save(*plain).size());
    float factor = 0.0f;
    std::memcpy(&factor, bytes.data(), 4);
    EXPECT_EQ(factor, 0.25f);
    part->speedFactor = 1.0f;
    ASSERT_TRUE(restore(*part, bytes));
    EXPECT_EQ(part->speedFactor, 0.25f);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        ReportCollector reports;
        ASSERT_FALSE(restore(*part, {bytes.begin(), bytes.begin() + cut})) << "cut at " << cut;
    }
}

} // namespace
