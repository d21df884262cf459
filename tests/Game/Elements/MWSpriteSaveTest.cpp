// The sprite's save record: a round trip with substitutes and the alternate profile in use (the
// reader switches to it), the same record at every data version, and broken records that must
// fail cleanly.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/Elements/SpriteTestSupport.h"
#include "support/ReportCollector.h"

using namespace spritetest;

namespace {

// Bytes of the sprite's own fields up to the substitution count.
constexpr uint32_t kFixedBytes = 5 * 2 + 4 + 3 + 4 + 4 + 4 * 2 + 4 + 16;

// Two profiles built in code: animation 1 in the main one, 1 and 2 in the alternate one.
void AddProfiles(MWSprite& sprite)
{
    sprite.rows.PushBack(CodeRow({1, 1}));
    sprite.firstRows[1] = 0;
    sprite.alternateRows.PushBack(CodeRow({2}));
    sprite.alternateRows.PushBack(CodeRow({3, 3, 3}));
    sprite.alternateFirstRows[1] = 0;
    sprite.alternateFirstRows[2] = 1;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SpriteSaveTest : public SpriteFolder {
protected:
    static bool Save(MWSprite& sprite, const std::string& path, uint32_t version = 295)
    {
        VCFile file;
        if (file.Open(path, VCFile::ModeWrite) != VCFileNoError) return false;
        file.version = version;
        const bool ok = sprite.Serialize(file);
        file.Close();
        return ok;
    }
    static bool Restore(MWSprite& sprite, const std::vector<uint8_t>& bytes, uint32_t version = 295)
    {
        LevelBytesFile in(bytes);
        in.file.version = version;
        return sprite.Serialize(in.file);
    }
};

TEST_F(SpriteSaveTest, RoundTripWithSubstitutesAndTheAlternateProfile)
{
    for (uint32_t version :
         {256u, 258u, 259u, 266u, 267u, 271u, 272u, 277u, 278u, 281u, 282u, 295u}) {
        MWSprite saved;
        AddProfiles(saved);
        saved.SwitchProfile();
        saved.currentRow = 1;
        saved.currentFrame = 2;
        saved.tick = 3;
        saved.frameWidth = 40;
        saved.frameHeight = 50;
        saved.currentAnimation = 2;
        saved.rendered = 1;
        saved.masked = 1;
        saved.depth = 123.5f;
        saved.displayLayer = -2;
        saved.loopFrame = 1;
        saved.loopTick = 0;
        saved.jumpTicks = 9;
        saved.lastEvent = 17;
        saved.lastOrderId = 4242;
        saved.bounds = VCGeoBoundingBox2D(1, 2, 30, 40);
        saved.SetAnimationSubstitute(5, 6);
        saved.SetAnimationSubstitute(7, 8);
        saved.SetPosition(VCGeoPoint2D(64, 80));
        saved.Update();
        ASSERT_TRUE(Save(saved, "first.bin", version));
        const std::vector<uint8_t> first = ReadAll("first.bin");

        MWSprite restored;
        AddProfiles(restored);
        restored.SetAnimationSubstitute(1, 2); // replaced by the saved list
        ASSERT_TRUE(Restore(restored, first, version)) << version;
        EXPECT_EQ(restored.alternateProfile, 1);
        // Reading switched the profile: the first-row table is the alternate one.
        EXPECT_EQ(restored.firstRows[2], 1);
        EXPECT_EQ(restored.alternateFirstRows[2], MWSprite::kNoRow);
        EXPECT_EQ(restored.ActiveRows().Size(), 2u);
        EXPECT_EQ(restored.currentAnimation, 2);
        EXPECT_EQ(restored.depth, 123.5f);
        EXPECT_EQ(restored.displayLayer, -2);
        EXPECT_EQ(restored.lastOrderId, 4242);
        EXPECT_EQ(restored.bounds.max.y, 40.0f);
        ASSERT_EQ(restored.substitutedAnimations.GetCount(), 2u);
        EXPECT_EQ(*restored.substitutedAnimations.GetAt(1), 7);
        EXPECT_EQ(*restored.substitutes.GetAt(1), 8);
        EXPECT_EQ(restored.groundPoint.x, 64.0f);

        // Write again: the same bytes.
        ASSERT_TRUE(Save(restored, "second.bin", version));
        EXPECT_EQ(ReadAll("second.bin"), first) << version;
    }
}

TEST_F(SpriteSaveTest, BrokenRecordsFailCleanly)
{
    MWSprite saved;
    saved.SetAnimationSubstitute(5, 6);
    saved.SetAnimationSubstitute(7, 8);
    ASSERT_TRUE(Save(saved, "whole.bin"));
    const std::vector<uint8_t> whole = ReadAll("whole.bin");
    // The sprite's own part: fields, count, two pairs, marker.
    const uint32_t own = kFixedBytes + 4 + 16 + 2;
    ASSERT_GT(whole.size(), own);
    for (uint32_t cut = 0; cut < own; ++cut) {
        MWSprite restored;
        restored.SetAnimationSubstitute(1, 2);
        EXPECT_FALSE(Restore(restored, std::vector<uint8_t>(whole.begin(), whole.begin() + cut)))
            << "cut at " << cut;
        if (cut > kFixedBytes) {
            EXPECT_EQ(restored.substitutedAnimations.GetCount(), restored.substitutes.GetCount());
        }
    }

    // A substitution count past the bytes left: false, both lists empty.
    std::vector<uint8_t> huge = whole;
    huge[kFixedBytes] = 0xFF;
    huge[kFixedBytes + 1] = 0xFF;
    MWSprite restored;
    restored.SetAnimationSubstitute(1, 2);
    EXPECT_FALSE(Restore(restored, huge));
    EXPECT_EQ(restored.substitutedAnimations.GetCount(), 0u);
    EXPECT_EQ(restored.substitutes.GetCount(), 0u);

    // A wrong marker is reported and answers false.
    std::vector<uint8_t> shifted = whole;
    shifted[own - 1] = 0x00;
    ReportCollector reports;
    MWSprite other;
    EXPECT_FALSE(Restore(other, shifted));
    EXPECT_EQ(reports.Count("Read error: File has shifted."), 1);
}

} // namespace
