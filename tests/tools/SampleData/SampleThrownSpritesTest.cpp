// The members' thrown items as the sample writer draws them: each item's sprite has, in every
// direction, a row with frames for every animation the game plays on it (lying, in flight, its
// effect on landing and its splash in water), its effects play over several pictures within the
// file's frame, and the dynamite's blast, which starts where its flight left off, plays to its
// last frame.
#include "SampleData/SampleThrownSprites.h"
#include "SampleData/SampleCampSprites.h"
#include "SampleData/SampleHumanSprites.h"
#include "SpriteBuilder/SpriteFileWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

using T = SampleThrownSprites;

// The animations the game plays on a thrown item of each object subtype.
struct Played {
    uint32_t subtype;
    std::vector<uint16_t> animations;
    std::vector<uint16_t> effects; // those that show what happened, over several pictures
};
const Played kPlayed[] = {
    {4, {123, 124}, {}},                             // cards: lying, flying
    {6, {123, 120, 121, 122, 140}, {122, 140}},      // dynamite: rising, falling, blast
    {9, {123, 124, 122, 128, 129, 140}, {122, 140}}, // flask: burst, drifting, falling
    {13, {123, 124, 126}, {}},                       // peanuts: opened
    {14, {123, 124, 122, 140}, {122, 140}},          // lumina dose: glow
    {15, {123, 124, 140}, {140}},                    // stone: splash
};

std::vector<const SpriteFileRow*> RowsOf(const SpriteFileProfile& profile, uint16_t animation)
{
    std::vector<const SpriteFileRow*> rows;
    for (const SpriteFileRow& row : profile.rows)
        if (row.animation == animation) rows.push_back(&row);
    return rows;
}

// Where play reports a row's loop point: its frame, or one past any frame.
uint16_t LoopPointFrame(const SpriteFileRow& row)
{
    const size_t n = row.frames.size();
    if (n == 1 && row.frames[0].duration < 2) return 0xFFFF;
    if (row.loopFrame == 0) return row.frames[0].duration != 0 ? 0 : 1;
    if (row.loopFrame + 1u < n) return row.loopFrame;
    if (row.loopFrame > 1 && n >= 2) return static_cast<uint16_t>(n - 2);
    return 0xFFFF;
}

TEST(SampleThrownSpritesTest, EveryAnimationPlayedHasARowWithFramesInEveryDirection)
{
    for (const Played& item : kPlayed) {
        SCOPED_TRACE(item.subtype);
        const SpriteFile file = SampleCampSprites::BuildStockItem(item.subtype);
        ASSERT_EQ(file.profiles.size(), 1u);
        const SpriteFileProfile& profile = file.profiles.front();
        EXPECT_EQ(profile.rows.size(),
                  static_cast<size_t>(profile.firstFactor) * profile.secondFactor);
        for (const uint16_t animation : item.animations) {
            SCOPED_TRACE(animation);
            const std::vector<const SpriteFileRow*> rows = RowsOf(profile, animation);
            ASSERT_EQ(rows.size(), SampleHumanSprites::kDirections);
            for (const SpriteFileRow* row : rows) {
                ASSERT_FALSE(row->frames.empty());
                for (const SpriteFileFrame& frame : row->frames) {
                    ASSERT_LT(frame.picture, file.pictures.size());
                    const SpriteFilePicture& picture = file.pictures[frame.picture];
                    EXPECT_LE(picture.width, file.frameWidth);
                    EXPECT_LE(picture.height, file.frameHeight);
                }
            }
        }
        for (const uint16_t effect : item.effects) {
            SCOPED_TRACE(effect);
            std::set<uint16_t> pictures;
            for (const SpriteFileFrame& frame : RowsOf(profile, effect).front()->frames)
                pictures.insert(frame.picture);
            EXPECT_GE(pictures.size(), 4u);
        }
    }
}

// The blast is started on the row without a new loop point: the one of the flight's row
// stands, and must not cut the blast short.
TEST(SampleThrownSpritesTest, TheBlastAfterTheFlightPlaysToItsEnd)
{
    const SpriteFile file = SampleCampSprites::BuildStockItem(T::kDynamite);
    const SpriteFileProfile& profile = file.profiles.front();
    for (const uint16_t effect : {T::kEffect, T::kSplash})
        for (const uint16_t flight : {T::kRising, T::kFalling}) {
            SCOPED_TRACE(flight);
            const std::vector<const SpriteFileRow*> flying = RowsOf(profile, flight);
            const std::vector<const SpriteFileRow*> ending = RowsOf(profile, effect);
            ASSERT_FALSE(flying.empty() || ending.empty());
            EXPECT_GE(LoopPointFrame(*flying.front()), ending.front()->frames.size());
        }
}

} // namespace
