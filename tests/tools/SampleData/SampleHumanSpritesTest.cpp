// The sample people's pictures: the planted foot stays put while the body moves on by the
// frame's step, every figure lies whole inside its frame with its feet at the ground point,
// each direction has a picture of its own, and the two people wear different clothes.
#include "SampleData/SampleHumanSprites.h"

#include "SpriteBuilder/SpritePictureEncoder.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using H = SampleHumanSprites;

const SampleHumanAnimation& Animation(uint16_t id)
{
    for (const SampleHumanAnimation& a : H::Animations())
        if (a.id == id) return a;
    ADD_FAILURE() << "no animation " << id;
    return H::Animations().front();
}

struct Extent {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool touchesEdge = false;
};

Extent Measure(const SampleCanvas& c)
{
    Extent e;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            if (c.At(x, y) == SpritePictureEncoder::kColourKey) continue;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.top = std::min(e.top, y);
            e.bottom = std::max(e.bottom, y);
            if (x == 0 || y == 0 || x == c.Width() - 1 || y == c.Height() - 1) e.touchesEdge = true;
        }
    return e;
}

// While a limb carries the body (on the ground in two frames running), it moves back by
// exactly the frame's step: the drawn stride matches the ground covered, so feet never slide.
TEST(SampleHumanSpritesTest, PlantedLimbMovesBackByTheStep)
{
    for (uint16_t id : {H::kWalk, H::kRun, H::kCrawl}) {
        const SampleHumanAnimation& a = Animation(id);
        SCOPED_TRACE(id);
        ASSERT_GT(a.step, 0);
        for (int side = 0; side < 2; ++side) {
            int plantedPairs = 0;
            for (uint16_t f = 0; f < a.frames; ++f) {
                const SampleHumanContacts now = H::Contacts(a, f);
                const SampleHumanContacts next =
                    H::Contacts(a, static_cast<uint16_t>((f + 1) % a.frames));
                if (now.lift[side] != 0.0f || next.lift[side] != 0.0f) continue;
                ++plantedPairs;
                EXPECT_NEAR(now.forward[side] - next.forward[side], a.step, 1e-4f)
                    << "side " << side << " frame " << f;
            }
            // Each limb carries the body for about half the cycle.
            EXPECT_GE(plantedPairs, a.frames / 2 - 1) << side;
        }
        // The two sides take turns: never both in the air.
        for (uint16_t f = 0; f < a.frames; ++f) {
            const SampleHumanContacts c = H::Contacts(a, f);
            EXPECT_TRUE(c.lift[0] == 0.0f || c.lift[1] == 0.0f) << f;
        }
    }
    // Standing still, nothing moves and nothing steps.
    for (uint16_t id : {H::kStand, H::kCrouch, H::kLieDown, H::kLying, H::kGetUp})
        EXPECT_EQ(Animation(id).step, 0) << id;
}

// Every picture of both people: whole inside the frame; upright ones stand on the ground point
// (their lowest pixel just below it, the point's column inside the figure) and are tall, lying
// ones are low and lie round the ground point.
TEST(SampleHumanSpritesTest, FiguresFitTheirFramesAndStandOnTheGroundPoint)
{
    for (const SampleHumanLook* look : {&H::Member(), &H::SecondMember(), &H::Townsman()})
        for (const SampleHumanAnimation& a : H::Animations())
            for (uint16_t d = 0; d < H::kDirections; ++d)
                for (uint16_t f = 0; f < a.frames; ++f) {
                    SCOPED_TRACE(::testing::Message() << look->name << " animation " << a.id
                                                      << " direction " << d << " frame " << f);
                    const SampleCanvas c = H::Frame(*look, a, d, f);
                    ASSERT_EQ(c.Width(), H::kFrameWidth);
                    ASSERT_EQ(c.Height(), H::kFrameHeight);
                    const Extent e = Measure(c);
                    ASSERT_GE(e.right, 0);
                    EXPECT_FALSE(e.touchesEdge);
                    const bool upright = a.id == H::kStand || a.id == H::kWalk || a.id == H::kRun ||
                                         a.id == H::kCrouch;
                    if (upright) {
                        EXPECT_GE(e.bottom, H::kHotY - 2);
                        // A foot stepping towards the viewer reaches lowest: a stride and a boot.
                        EXPECT_LE(e.bottom, H::kHotY + 16);
                        EXPECT_LE(e.left, H::kHotX);
                        EXPECT_GE(e.right, H::kHotX);
                        EXPECT_GE(e.bottom - e.top, a.id == H::kCrouch ? 30 : 44);
                    }
                    if (a.id == H::kLying || a.id == H::kCrawl) {
                        EXPECT_LE(e.top, H::kHotY);
                        EXPECT_GE(e.bottom, H::kHotY);
                        EXPECT_LE(e.left, H::kHotX);
                        EXPECT_GE(e.right, H::kHotX);
                        // Seen from the side a lying body is long and low.
                        if (d == 4 || d == 12) {
                            EXPECT_LT(e.bottom - e.top, 20);
                        }
                    }
                }
}

TEST(SampleHumanSpritesTest, EveryDirectionHasItsOwnPictureAndThePeopleDiffer)
{
    for (const SampleHumanAnimation& a : H::Animations()) {
        SCOPED_TRACE(a.id);
        std::set<std::vector<uint16_t>> seen;
        for (uint16_t d = 0; d < H::kDirections; ++d)
            seen.insert(H::Frame(H::Member(), a, d, 0).Pixels());
        // Facing straight up or down, a symmetric pose may look the same as its mirror twin at
        // most: no two directions share a picture.
        EXPECT_EQ(seen.size(), H::kDirections);
    }
    const SampleHumanAnimation& walk = Animation(H::kWalk);
    const SampleCanvas member = H::Frame(H::Member(), walk, 6, 2);
    const SampleCanvas townsman = H::Frame(H::Townsman(), walk, 6, 2);
    int memberShirt = 0, townsmanShirt = 0;
    for (uint16_t p : member.Pixels()) memberShirt += p == H::Member().shirt;
    for (uint16_t p : townsman.Pixels()) townsmanShirt += p == H::Townsman().shirt;
    EXPECT_GT(memberShirt, 40);
    EXPECT_GT(townsmanShirt, 40);
    EXPECT_NE(H::Member().shirt, H::Townsman().shirt);
    EXPECT_NE(H::Member().hat, H::Townsman().hat);
    // The two members tell apart by their shirts, each from the townsman's too.
    EXPECT_NE(H::SecondMember().shirt, H::Member().shirt);
    EXPECT_NE(H::SecondMember().shirt, H::Townsman().shirt);
    // The same shape in other clothes.
    int shapeDifferences = 0;
    for (size_t i = 0; i < member.Pixels().size(); ++i)
        shapeDifferences += (member.Pixels()[i] == SpritePictureEncoder::kColourKey) !=
                            (townsman.Pixels()[i] == SpritePictureEncoder::kColourKey);
    EXPECT_EQ(shapeDifferences, 0);
}

// A body off its feet in every direction: whole inside its frame; down on the ground it lies low
// round the ground point, well under a standing figure's height and not one in another
// direction or on its head (the fault: a body lying towards the viewer drawn as tall as a man);
// carried, it lies across the picture at a man's shoulders, clear of his legs, and the carrier's
// head shows above it.
TEST(SampleHumanSpritesTest, BodiesOffTheirFeetLieLowOrAcrossTheShoulders)
{
    for (const SampleHumanBody body :
         {SampleHumanBody::kFallingBack, SampleHumanBody::kFallingForward, SampleHumanBody::kOnBack,
          SampleHumanBody::kFaceDown, SampleHumanBody::kCarried})
        for (uint16_t d = 0; d < H::kDirections; ++d) {
            SCOPED_TRACE(::testing::Message() << "body " << int(body) << " direction " << d);
            const SampleCanvas c = H::BodyFrame(H::Member(), body, d, 1.0f);
            ASSERT_EQ(c.Width(), H::kFrameWidth);
            ASSERT_EQ(c.Height(), H::kFrameHeight);
            const Extent e = Measure(c);
            ASSERT_GE(e.right, 0);
            EXPECT_FALSE(e.touchesEdge);
            const Extent standing = Measure(H::Frame(H::Member(), Animation(H::kStand), d, 0));
            const int height = e.bottom - e.top, width = e.right - e.left;
            if (body == SampleHumanBody::kCarried) {
                EXPECT_GT(width, 2 * height);
                EXPECT_LE(e.bottom, H::kHotY - 16);
                // The carrier's head shows above the body on his shoulders in every step.
                const SampleHumanAnimation& walk = Animation(H::kWalk);
                for (uint16_t f = 0; f < walk.frames; ++f) {
                    const Extent carrier = Measure(H::CarryingFrame(H::Member(), d, f));
                    EXPECT_LE(carrier.top + 6, e.top) << f;
                    EXPECT_GE(carrier.bottom, H::kHotY - 2) << f;
                }
                continue;
            }
            EXPECT_LE(height, 2 * (standing.bottom - standing.top) / 3);
            EXPECT_LE(e.top, H::kHotY);
            EXPECT_GE(e.bottom, H::kHotY - 4);
            EXPECT_LE(e.left, H::kHotX);
            EXPECT_GE(e.right, H::kHotX);
            // Half way down it is still off the ground.
            if (body == SampleHumanBody::kFallingBack || body == SampleHumanBody::kFallingForward) {
                const Extent half = Measure(H::BodyFrame(H::Member(), body, d, 0.34f));
                EXPECT_LT(half.top, e.top);
            }
        }
}

// Held at gunpoint, the hands go up above the hat in every direction, inside the frame, and at
// the start they are where the standing figure has them: the raised picture rises well above
// the standing one, and the one half up does not yet.
TEST(SampleHumanSpritesTest, RaisedHandsShowAboveTheHatInEveryDirection)
{
    for (uint16_t d = 0; d < H::kDirections; ++d) {
        SCOPED_TRACE(::testing::Message() << "direction " << d);
        const Extent standing = Measure(H::Frame(H::Member(), Animation(H::kStand), d, 0));
        const Extent up = Measure(H::HandsUpFrame(H::Member(), d, 1.0f));
        EXPECT_FALSE(up.touchesEdge);
        EXPECT_LE(up.top + 3, standing.top);
        EXPECT_GE(up.right - up.left, standing.right - standing.left);
        EXPECT_GE(Measure(H::HandsUpFrame(H::Member(), d, 0.34f)).top, standing.top - 1);
        EXPECT_EQ(H::HandsUpFrame(H::Member(), d, 0.0f).Pixels(),
                  H::Frame(H::Member(), Animation(H::kStand), d, 0).Pixels());
    }
}

// The file holds one profile named after the person: a row per animation and direction, the
// animations in order with their directions 0 to 15, every picture the size of the frame.
TEST(SampleHumanSpritesTest, FileHoldsARowPerAnimationAndDirection)
{
    const SpriteFile file = H::Build(H::Townsman());
    EXPECT_EQ(file.frameWidth, H::kFrameWidth);
    EXPECT_EQ(file.frameHeight, H::kFrameHeight);
    ASSERT_EQ(file.profiles.size(), 1u);
    const SpriteFileProfile& profile = file.profiles[0];
    EXPECT_EQ(profile.name, H::Townsman().name);
    EXPECT_EQ(profile.hotX, H::kHotX);
    EXPECT_EQ(profile.hotY, H::kHotY);
    ASSERT_EQ(size_t(profile.firstFactor * profile.secondFactor), profile.rows.size());
    size_t row = 0, pictures = 0;
    for (const SampleHumanAnimation& a : H::Animations())
        for (uint16_t d = 0; d < H::kDirections; ++d, ++row) {
            EXPECT_EQ(profile.rows[row].animation, a.id);
            EXPECT_EQ(profile.rows[row].frames.size(), a.frames);
            for (const SpriteFileFrame& frame : profile.rows[row].frames)
                EXPECT_EQ(frame.picture, pictures++);
        }
    ASSERT_EQ(file.pictures.size(), pictures);
    for (const SpriteFilePicture& picture : file.pictures) {
        EXPECT_EQ(picture.width, H::kFrameWidth);
        EXPECT_EQ(picture.height, H::kFrameHeight);
    }
}

} // namespace
