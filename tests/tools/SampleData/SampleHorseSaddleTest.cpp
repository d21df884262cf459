// The camp horse's saddle as the sample writer draws it, placed as the game places it: at the
// horse's ground point, by the saddle file's hot point and the frame's offset, showing its row
// for the horse's animation at the horse's frame. In every direction and every frame of every
// animation of the horse it lies on the horse's back (every pixel of it over the horse's body,
// clear of the legs and of the ground), and a rider on the horse sits on it. Where it stands at
// the camp's start, the standing horse, whichever way it faces, covers no pixel of the road's
// fences on the camp's picture.
#include "SampleData/SampleCampBackground.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleCampSprites.h"
#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleHumanSprites.h"
#include "SampleData/SampleLayout.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "SpriteBuilder/SpritePictureEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using S = SampleCampSprites;

// A frame of a sprite file placed round the ground point: its visible pixels, in level units
// from the ground point.
struct Placed {
    struct Pixel {
        int x, y;
    };
    std::vector<Pixel> pixels;
    int top = 1 << 20, bottom = -(1 << 20), left = 1 << 20, right = -(1 << 20);

    bool Covers(int x, int y) const
    {
        return std::any_of(pixels.begin(), pixels.end(),
                           [x, y](const Pixel& p) { return p.x == x && p.y == y; });
    }
};

uint16_t U16(const std::vector<uint8_t>& data, size_t at)
{
    return static_cast<uint16_t>(data[at] | data[at + 1] << 8);
}

// The row of an animation facing a direction (the file keeps each animation's rows in
// direction order), or null.
const SpriteFileRow* RowOf(const SpriteFile& file, uint16_t animation, uint16_t direction)
{
    uint16_t seen = 0;
    for (const SpriteFileRow& row : file.profiles.front().rows)
        if (row.animation == animation && seen++ == direction) return &row;
    return nullptr;
}

// The frame's picture read back from its line coding and placed by the profile's hot point and
// the frame's offset.
Placed Place(const SpriteFile& file, const SpriteFileFrame& frame)
{
    const SpriteFileProfile& profile = file.profiles.front();
    const SpriteFilePicture& picture = file.pictures.at(frame.picture);
    Placed placed;
    size_t at = 0;
    for (int line = 0; line < picture.height; ++line) {
        const uint16_t first = U16(picture.data, at);
        const uint16_t last = U16(picture.data, at + 2);
        at += 4;
        if (first == SpritePictureEncoder::kEmptyColumn) continue;
        for (int column = first; column <= last; ++column, at += 2) {
            if (U16(picture.data, at) == SpritePictureEncoder::kColourKey) continue;
            const int x = column - profile.hotX + frame.offsetX;
            const int y = line - profile.hotY + frame.offsetY;
            placed.pixels.push_back({x, y});
            placed.top = std::min(placed.top, y);
            placed.bottom = std::max(placed.bottom, y);
            placed.left = std::min(placed.left, x);
            placed.right = std::max(placed.right, x);
        }
    }
    return placed;
}

// The legs reach this high above the ground; the back stands above them.
constexpr int kLegHeight = 8;

TEST(SampleHorseSaddleTest, TheSaddleLiesOnTheHorsesBackInEveryDirectionAndPose)
{
    const SpriteFile horse = S::BuildHorse();
    const SpriteFile saddle = S::BuildStockItem(SampleCampLevel::kSaddleSubtype);
    for (const SampleHorseAnimation& animation : S::HorseAnimations())
        for (uint16_t direction = 0; direction < SampleHumanSprites::kDirections; ++direction) {
            SCOPED_TRACE(::testing::Message()
                         << "horse animation " << animation.id << " direction " << direction);
            const SpriteFileRow* horseRow = RowOf(horse, animation.id, direction);
            const SpriteFileRow* saddleRow =
                RowOf(saddle, S::SaddleAnimationOf(animation.id), direction);
            ASSERT_NE(horseRow, nullptr);
            ASSERT_NE(saddleRow, nullptr) << "no row of the saddle for it";
            // It shows the horse's frame: as many frames, each as long.
            ASSERT_EQ(saddleRow->frames.size(), horseRow->frames.size());
            for (size_t f = 0; f < horseRow->frames.size(); ++f) {
                SCOPED_TRACE(::testing::Message() << "frame " << f);
                EXPECT_EQ(saddleRow->frames[f].duration, horseRow->frames[f].duration);
                const Placed body = Place(horse, horseRow->frames[f]);
                const Placed seat = Place(saddle, saddleRow->frames[f]);
                ASSERT_GE(seat.pixels.size(), 40u);
                size_t off = 0;
                for (const Placed::Pixel& p : seat.pixels)
                    if (!body.Covers(p.x, p.y)) ++off;
                EXPECT_EQ(off, 0u) << "pixels beside the horse, lowest at " << seat.bottom;
                // Up on the back, not between the legs at the ground point.
                EXPECT_LT(seat.bottom, -kLegHeight);
                EXPECT_GE(seat.left, body.left);
                EXPECT_LE(seat.right, body.right);
            }
        }
}

TEST(SampleHorseSaddleTest, ARiderSitsOnTheSaddle)
{
    const SpriteFile horse = S::BuildHorse();
    const SpriteFile saddle = S::BuildStockItem(SampleCampLevel::kSaddleSubtype);
    const SpriteFile rider = S::BuildPerson(S::KnifeThrower());
    // The horse's animation and the rider's on it: standing, walking, galloping.
    const struct {
        uint16_t horse, rider;
    } gaits[] = {{0, S::kRiding}, {3, S::kRidingWalk}, {5, S::kRidingGallop}};
    for (const auto& gait : gaits)
        for (uint16_t direction = 0; direction < SampleHumanSprites::kDirections; ++direction) {
            SCOPED_TRACE(::testing::Message()
                         << "horse animation " << gait.horse << " direction " << direction);
            const SpriteFileRow* saddleRow =
                RowOf(saddle, S::SaddleAnimationOf(gait.horse), direction);
            const SpriteFileRow* riderRow = RowOf(rider, gait.rider, direction);
            ASSERT_NE(saddleRow, nullptr);
            ASSERT_NE(riderRow, nullptr);
            const Placed seat = Place(saddle, saddleRow->frames.front());
            const Placed seated = Place(rider, riderRow->frames.front());
            ASSERT_FALSE(seated.pixels.empty());
            // His lowest point rests on the saddle, within its height and its width.
            EXPECT_GE(seated.bottom, seat.top);
            EXPECT_LE(seated.bottom, seat.bottom);
            EXPECT_LT(seated.left, seat.right);
            EXPECT_GT(seated.right, seat.left);
        }
}

// The horse stands in front of the road's lower fence, not on it: at its starting ground point,
// no pixel of its standing figure in any direction lies on a post or a rail of the road's
// fences as the camp's picture draws them.
TEST(SampleHorseSaddleTest, TheHorseStandsClearOfTheRoadsFences)
{
    using L = SampleLayout;
    const SampleCanvas picture = SampleCampBackground::Paint();
    // The fence's own colour, read off the first post of the lower road fence.
    const SampleFenceRun& lower = L::kFences[3];
    const uint16_t fence = picture.At(lower.x0 + 2, lower.y0 - 10);
    ASSERT_EQ(picture.At(lower.x0 + 2, lower.y0 - 20), fence);
    // Between the road's fences runs the road, clear of any fence colour: the colour picks out
    // the fences alone.
    ASSERT_NE(picture.At(lower.x0 + 2, L::kRoad.y0 + 20), fence);
    const SpriteFile horse = S::BuildHorse();
    const LevelPoint at = SampleCampLevel::kHorse;
    for (uint16_t direction = 0; direction < SampleHumanSprites::kDirections; ++direction) {
        SCOPED_TRACE(::testing::Message() << "direction " << direction);
        const SpriteFileRow* row = RowOf(horse, 0, direction);
        ASSERT_NE(row, nullptr);
        const Placed body = Place(horse, row->frames.front());
        ASSERT_FALSE(body.pixels.empty());
        size_t onFence = 0;
        std::string first;
        for (const Placed::Pixel& p : body.pixels) {
            const int x = at.x + p.x, y = at.y + p.y;
            if (x < 0 || y < 0 || x >= L::kWidth || y >= L::kHeight) continue;
            if (picture.At(x, y) != fence) continue;
            if (onFence++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
        EXPECT_EQ(onFence, 0u) << "pixels on the fence, the first at " << first << "; the figure "
                               << at.y + body.top << " to " << at.y + body.bottom;
    }
}

} // namespace
