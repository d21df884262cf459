// Sprite animation: the step modes on rows of one to five frames, the loop point, the play
// results with substitutes and missing animations, freezing, synchronising and saved states.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AI/MWOrder.h"
#include "Platform/ShellRandom.h"
#include "support/Elements/SpriteTestSupport.h"
#include "support/ReportCollector.h"

using namespace spritetest;

namespace {

// A sprite whose main profile holds the given rows (built in code, no frame cache).
struct CodeSprite {
    MWSprite sprite;
    // Animation a's rows start at firstRow.
    void Add(uint16_t animation, std::unique_ptr<MWSpriteRow> row)
    {
        if (sprite.firstRows[animation] == MWSprite::kNoRow)
            sprite.firstRows[animation] = static_cast<uint16_t>(sprite.rows.Size());
        sprite.rows.PushBack(std::move(row));
    }
};

// "frame.tick" per call, "!" when the call reported the end.
std::string Steps(MWSprite& sprite, int32_t mode, int calls)
{
    std::string out;
    for (int i = 0; i < calls; ++i) {
        const bool ended = sprite.StepAnimation(mode);
        if (!out.empty()) out += ' ';
        out += std::to_string(sprite.currentFrame) + "." + std::to_string(sprite.tick);
        if (ended) out += '!';
    }
    return out;
}

TEST(SpriteAnimationTest, StepModesFromTickFFFF)
{
    struct Case {
        int32_t mode;
        std::initializer_list<uint16_t> durations;
        uint16_t startFrame;
        int calls;
        const char* expected;
    } cases[] = {
        // Frames change every two steps; the end on the last frame once its tick reaches 1.
        {0, {1, 1, 1}, 0, 7, "0.0 0.1 1.0 1.1 2.0 2.1! 0.0"},
        {6, {1, 1, 1}, 0, 7, "0.0 0.1 1.0 1.1 2.0 2.1! 0.0"},
        // A duration of 0 shows for one call; on the last frame it ends at once.
        {0, {0, 2, 0}, 0, 6, "0.0 1.0 1.1 1.2 2.0! 0.0"},
        {0, {0}, 0, 2, "0.0! 0.0!"},
        {1, {1, 1, 1}, 0, 7, "0.0 0.1 1.0 1.1 2.0 2.1 0.0"},
        {2, {5, 5, 5}, 0, 4, "1.0 2.0 0.0! 1.0"},
        {2, {5}, 0, 2, "0.0! 0.0!"},
        // Two frames at a time: five frames never end, four end on frame 2.
        {3, {1, 1, 1, 1, 1}, 0, 7, "0.0 0.1 2.0 2.1 4.0 4.1 0.0"},
        {3, {1, 1, 1, 1}, 0, 5, "0.0 0.1 2.0 2.1! 0.0"},
        {8, {1, 1, 1}, 0, 6, "0.0 0.1 1.0 1.1 2.0 2.0"},
        {9, {1, 1, 1}, 0, 4, "0.0 0.1 1.0 1.0"},
        {9, {1}, 0, 2, "0.65535 0.65535"},
        {10, {1, 1, 1}, 1, 2, "1.65535 1.65535"},
        {11, {1, 1, 1}, 2, 1, "0.65535"},
        {12, {1, 1, 1}, 0, 1, "2.65535"},
        {13, {1, 1, 1}, 0, 8, "0.0 0.1! 2.0 2.1 1.0 1.1 0.0 0.1!"},
        {14, {1, 1, 1}, 1, 2, "1.65535 1.65535"},
        // A frame outside the row (from a save or another row) starts the row again.
        {1, {1, 1, 1}, 7, 1, "0.0"},
        {12, {1, 1, 1}, 9, 1, "2.65535"},
    };
    for (const Case& c : cases) {
        CodeSprite s;
        s.Add(0, CodeRow(c.durations));
        s.sprite.currentFrame = c.startFrame;
        EXPECT_EQ(Steps(s.sprite, c.mode, c.calls), c.expected)
            << "mode " << c.mode << ", " << c.durations.size() << " frames";
    }
}

TEST(SpriteAnimationTest, ModeSevenTurnsAtTheLoopFrame)
{
    CodeSprite s;
    s.Add(0, CodeRow({1, 1, 1}, 1));
    s.sprite.direction = s.sprite.targetDirection = 5;
    EXPECT_EQ(Steps(s.sprite, 7, 3), "0.0 0.1 1.0");
    EXPECT_EQ(Steps(s.sprite, 7, 1), "1.1");
    EXPECT_EQ(s.sprite.direction, 3);
    EXPECT_EQ(s.sprite.targetDirection, 3);
    // Eight turning ticks in all, then on to frame 2, whose tick reaching 1 ends the row.
    EXPECT_EQ(Steps(s.sprite, 7, 7), "1.2 1.3 1.4 1.5 1.6 1.7 1.8");
    EXPECT_EQ(s.sprite.direction, (5 + 16 * 2 - 16) % 16);
    EXPECT_EQ(Steps(s.sprite, 7, 3), "2.0 2.1! 0.0");
}

TEST(SpriteAnimationTest, WaitingModesStartOnALowDraw)
{
    for (int32_t mode : {4, 5}) {
        const int32_t threshold = mode == 4 ? 131 : 327;
        for (uint32_t seed : {1u, 7u, 1234u}) {
            ShellSeedRandom(seed);
            int waits = 0;
            while (ShellRand() >= threshold) ++waits;
            ShellSeedRandom(seed);
            CodeSprite s;
            s.Add(0, CodeRow({1, 1}));
            // The first call leaves tick 0xFFFF for frame 0, tick 0, where the row waits.
            EXPECT_EQ(Steps(s.sprite, mode, 1), "0.0");
            for (int i = 0; i < waits; ++i) ASSERT_EQ(Steps(s.sprite, mode, 1), "0.0") << i;
            EXPECT_EQ(Steps(s.sprite, mode, 3), "0.1 1.0 1.1")
                << "mode " << mode << " seed " << seed;
        }
    }
}

TEST(SpriteAnimationTest, ScaledStepsSaturate)
{
    CodeSprite s;
    s.Add(0, CodeRow({1, 40000}));
    EXPECT_FALSE(s.sprite.StepAnimationScaled(2.0f, 1)); // only modes 0 and 6
    EXPECT_EQ(s.sprite.tick, 0xFFFF);
    // Durations doubled: frame 0 lasts two ticks, frame 1's 80000 saturates at 65535.
    for (int i = 0; i < 3; ++i) s.sprite.StepAnimationScaled(2.0f, 0);
    EXPECT_EQ(s.sprite.currentFrame, 0);
    s.sprite.StepAnimationScaled(2.0f, 0);
    EXPECT_EQ(s.sprite.currentFrame, 1);
    s.sprite.tick = 65534;
    EXPECT_TRUE(s.sprite.StepAnimationScaled(2.0f, 0));
    // A NaN factor gives duration 0: the last frame ends at once.
    EXPECT_TRUE(s.sprite.StepAnimationScaled(std::nanf(""), 6));
}

TEST(SpriteAnimationTest, LoopPointCases)
{
    struct Case {
        std::initializer_list<uint16_t> durations;
        uint16_t loopFrame;
        uint16_t frame;
        uint16_t tick;
    } cases[] = {
        {{1}, 0, 761, 1984},     // one short frame: never reached
        {{3, 1, 1}, 0, 0, 1},    // loop frame 0 with a duration
        {{0, 1, 1}, 0, 1, 0},    // loop frame 0 without one
        {{1, 1, 1, 1}, 1, 1, 0}, // inside the row
        {{1, 7, 1}, 5, 1, 7},    // at or past the last frame: the one before it
        {{1, 1}, 1, 255, 0},     // loop frame 1 of two frames
        {{5}, 3, 255, 0},        // under two frames with loop frame >= 2: never before frame 0
        {{}, 0, 255, 0},         // no frames
    };
    for (const Case& c : cases) {
        CodeSprite s;
        s.Add(4, CodeRow(c.durations, c.loopFrame));
        s.sprite.SetLoopPoint(4);
        EXPECT_EQ(s.sprite.loopFrame, c.frame) << c.durations.size() << " frames, " << c.loopFrame;
        EXPECT_EQ(s.sprite.loopTick, c.tick) << c.durations.size() << " frames, " << c.loopFrame;
    }
}

TEST(SpriteAnimationTest, PlayResultsSubstitutesAndMissingAnimations)
{
    CodeSprite s;
    s.sprite.fileName = "hero.mwf";
    s.Add(2, CodeRow({1, 1, 1}, 1));
    s.Add(2, CodeRow({1, 1, 1}, 1)); // direction 1
    s.Add(6, CodeRow({0, 0}));
    s.Add(9, CodeRow({}));
    MWSprite& sprite = s.sprite;

    // Started, then running, the loop point (1, 0), running, and the end.
    std::string results;
    for (int i = 0; i < 7; ++i)
        results += std::to_string(sprite.PlayAnimation(nullptr, 2, 0, false));
    EXPECT_EQ(results, "1220223");
    EXPECT_EQ(sprite.currentAnimation, 2);

    // Another direction takes the next row of the animation.
    sprite.direction = 1;
    EXPECT_EQ(sprite.PlayAnimation(nullptr, 2, 0, false), 2);
    EXPECT_EQ(sprite.currentRow, 1);

    // A substitute plays in place of the animation; setting it again replaces it.
    sprite.direction = 0;
    sprite.SetAnimationSubstitute(2, 9);
    sprite.SetAnimationSubstitute(2, 6);
    EXPECT_EQ(sprite.substitutedAnimations.GetCount(), 1u);
    EXPECT_EQ(sprite.PlayAnimation(nullptr, 2, 0, false), 1);
    EXPECT_EQ(sprite.currentAnimation, 6);
    EXPECT_EQ(sprite.currentRow, 2);
    sprite.RemoveAnimationSubstitute(2);
    EXPECT_EQ(sprite.substitutes.GetCount(), 0u);

    // Missing: reported with the active file name; nothing changes. Rows past the table, rows
    // without frames and animation numbers past the tables answer 4 as well.
    const uint16_t row = sprite.currentRow;
    {
        ReportCollector reports;
        EXPECT_EQ(sprite.PlayAnimation(nullptr, 3, 0, false), 4);
        EXPECT_EQ(reports.Count("Trying to play non-existing animation 3 of sprite hero.mwf"), 1);
    }
    EXPECT_EQ(sprite.PlayAnimation(nullptr, 9, 0, false), 4);
    EXPECT_EQ(sprite.PlayAnimation(nullptr, 185, 0, false), 4);
    EXPECT_EQ(sprite.PlayAnimation(nullptr, 0xFFFFFFFF, 0, false), 4);
    sprite.direction = 200;
    EXPECT_EQ(sprite.PlayAnimation(nullptr, 6, 0, false), 4);
    EXPECT_EQ(sprite.currentRow, row);
    // The row of animation 6 stays current: its loop frame 0 at tick 0.
    EXPECT_EQ(sprite.AdvanceAnimation(0), 0);
}

TEST(SpriteAnimationTest, ANewOrderRestartsTheAnimation)
{
    CodeSprite s;
    s.Add(2, CodeRow({1, 1, 1}, 1));
    MWSprite& sprite = s.sprite;
    MWOrder first, second;
    first.serial = 40;
    second.serial = 41;
    EXPECT_EQ(sprite.PlayAnimation(&first, 2, 0, true), 1);
    EXPECT_EQ(sprite.lastOrderId, 40);
    EXPECT_EQ(sprite.PlayAnimation(&first, 2, 0, true), 2);
    EXPECT_EQ(sprite.PlayAnimation(&first, 2, 0, true), 2);
    EXPECT_EQ(sprite.currentFrame, 0);
    EXPECT_EQ(sprite.tick, 1);
    // A new order without restart only remembers its id.
    EXPECT_EQ(sprite.PlayAnimation(&second, 2, 0, false), 0);
    EXPECT_EQ(sprite.lastOrderId, 41);
    first.serial = 42;
    EXPECT_EQ(sprite.PlayAnimation(&first, 2, 0, true), 1);
    EXPECT_EQ(sprite.currentFrame, 0);
    EXPECT_EQ(sprite.tick, 0xFFFF);
}

TEST(SpriteAnimationTest, SetAnimationModeSetsFrameAndTickByMode)
{
    struct Case {
        int32_t mode;
        uint16_t frame;
        uint16_t tick;
    } cases[] = {{1, 2, 5},       {6, 1, 0xFFFF}, {10, 0, 0},     {12, 3, 0xFFFF},
                 {13, 3, 0xFFFF}, {0, 0, 0xFFFF}, {7, 0, 0xFFFF}, {14, 2, 5}};
    for (const Case& c : cases) {
        CodeSprite s;
        s.Add(0, CodeRow({1, 1, 1, 1}, 1));
        s.Add(3, CodeRow({1, 1}, 9)); // a loop frame past the row is kept inside it
        s.sprite.currentFrame = 2;
        s.sprite.tick = 5;
        s.sprite.velocity = MWVector3D(1, 2, 3);
        EXPECT_TRUE(s.sprite.SetAnimationMode(0, c.mode));
        EXPECT_EQ(s.sprite.currentFrame, c.frame) << c.mode;
        EXPECT_EQ(s.sprite.tick, c.tick) << c.mode;
        EXPECT_EQ(s.sprite.velocity.x, 0.0f);
        EXPECT_FALSE(s.sprite.SetAnimationMode(0, 10));
        EXPECT_EQ(s.sprite.tick, c.tick);
        EXPECT_TRUE(s.sprite.SetAnimationMode(3, 6));
        EXPECT_EQ(s.sprite.currentFrame, 3); // the current row's last frame
    }
}

// Setting an animation's row starts it in the direction from its first frame; a sprite without
// a row table, an animation without a row (whatever the direction) or past the table changes
// nothing and says so.
TEST(SpriteAnimationTest, SetAnimationRowNeedsARow)
{
    struct Case {
        const char* label;
        bool withoutTable;
        uint32_t animation;
        uint16_t direction;
        bool set;
        uint16_t row;
    } cases[] = {
        {"present, direction 0", false, 3, 0, true, 1},
        {"present, direction 1", false, 3, 1, true, 2},
        {"missing row", false, 5, 0, false, 0},
        {"missing row with a direction", false, 5, 2, false, 0},
        {"past the table", false, MWSprite::kAnimationCount, 0, false, 0},
        {"no row table", true, 3, 1, false, 0},
    };
    for (const Case& c : cases) {
        CodeSprite s;
        s.Add(0, CodeRow({1, 1}));
        s.Add(3, CodeRow({1, 1}));
        s.Add(3, CodeRow({1, 1}));
        if (c.withoutTable) s.sprite.firstRows.clear();
        s.sprite.currentRow = 0;
        s.sprite.currentFrame = 1;
        s.sprite.tick = 7;
        s.sprite.currentAnimation = 0;
        EXPECT_EQ(s.sprite.SetAnimationRow(c.animation, c.direction), c.set) << c.label;
        EXPECT_EQ(s.sprite.currentRow, c.row) << c.label;
        EXPECT_EQ(s.sprite.currentFrame, c.set ? 0 : 1) << c.label;
        EXPECT_EQ(s.sprite.tick, c.set ? 0 : 7) << c.label;
        EXPECT_EQ(s.sprite.currentAnimation, c.set ? 3 : 0) << c.label;
    }
}

TEST(SpriteAnimationTest, FreezeSyncSaveAndRestore)
{
    CodeSprite a, b;
    a.Add(0, CodeRow({1, 1, 1, 1}));
    b.Add(0, CodeRow({1, 1, 1}));
    EXPECT_TRUE(a.sprite.FreezeAnimation(true));
    EXPECT_EQ(a.sprite.currentFrame, 3);
    EXPECT_EQ(a.sprite.tick, 0xFFFF);
    a.sprite.FreezeAnimation(false);
    EXPECT_EQ(a.sprite.currentFrame, 0);

    struct Case {
        uint16_t frame;
        uint16_t tick;
        bool result;
        uint16_t synced;
    } cases[] = {{2, 0, true, 2}, {1, 0, false, 1}, {2, 1, false, 2}, {3, 0, false, 2}};
    for (const Case& c : cases) {
        a.sprite.currentFrame = c.frame;
        a.sprite.tick = c.tick;
        EXPECT_EQ(b.sprite.SyncFrameFrom(a.sprite), c.result) << c.frame;
        EXPECT_EQ(b.sprite.currentFrame, c.synced) << c.frame;
    }

    a.sprite.PlayAnimation(nullptr, 0, 0, false);
    a.sprite.PlayAnimation(nullptr, 0, 0, false);
    a.sprite.SaveAnimationState();
    for (int i = 0; i < 3; ++i) a.sprite.PlayAnimation(nullptr, 0, 0, false);
    a.sprite.currentRow = 7;
    a.sprite.currentAnimation = 9;
    a.sprite.RestoreAnimationState();
    EXPECT_EQ(a.sprite.currentRow, 0);
    EXPECT_EQ(a.sprite.currentFrame, 0);
    EXPECT_EQ(a.sprite.tick, 0);
    EXPECT_EQ(a.sprite.currentAnimation, 0);
}

TEST(SpriteAnimationTest, QueriesAndFrameSounds)
{
    CodeSprite s;
    auto row = CodeRow({1, 1, 1});
    row->frames[0].step = 3;
    row->frames[2].step = 4;
    row->frames[1].eventId = 12;
    row->rowPoint = VCGeoPoint2D(6, 8);
    s.Add(1, std::move(row));
    s.Add(2, CodeRow({}));
    MWSprite& sprite = s.sprite;
    EXPECT_EQ(sprite.GetAnimationDistance(1), 7.0f);
    EXPECT_EQ(sprite.GetAnimationDistance(2), 0.0f);
    EXPECT_EQ(sprite.GetAnimationDistance(77), 0.0f);
    EXPECT_EQ(sprite.rows[1]->stepLength, 0.0f);
    EXPECT_EQ(sprite.GetRowFrameCount(1), 0);
    EXPECT_EQ(sprite.GetFrameDuration(0, 3), 0);
    EXPECT_EQ(sprite.GetLoopFrame(500), 0);
    // The row's hot point from the top-left: a 3-4-5 triangle from the ground point.
    sprite.hotPoint = VCGeoVector2D(3, 4);
    sprite.SetTopLeft(VCGeoPoint2D(10, 10));
    sprite.Update();
    EXPECT_FLOAT_EQ(sprite.DistanceToHotPoint(1), 5.0f);
    VCGeoPoint2D attach;
    sprite.GetAttachPoint(attach);
    EXPECT_EQ(attach.x, 16.0f);
    EXPECT_EQ(attach.y, 18.0f);

    // The event of a frame once, at tick 0; a later tick forgets it.
    sprite.currentFrame = 1;
    sprite.tick = 0;
    EXPECT_EQ(sprite.PollFrameSound(), 12);
    EXPECT_EQ(sprite.PollFrameSound(), 0);
    sprite.tick = 1;
    EXPECT_EQ(sprite.PollFrameSound(), 0);
    sprite.tick = 0;
    EXPECT_EQ(sprite.PollFrameSound(), 12);
}

} // namespace
