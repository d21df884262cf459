// The UI keyboard under a fake clock: key events, auto-repeat steps and second releases.
#include "VCLIBNG/UI/VCUIKeyboard.h"
#include "VCLIBNG/UI/VCUI.h"
#include "support/UI/FakeClock.h"
#include "support/UI/ScriptedInput.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t kKey = 30;

class VCUIKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeClock::Set(10000);
        keyboard.SetClock(&FakeClock::Read);
        EXPECT_FALSE(keyboard.Update(keys.data()));
    }
    // One update at the given time with the key down or up.
    void At(uint32_t ms, bool down)
    {
        FakeClock::Set(ms);
        keys[kKey] = down ? 1 : 0;
        EXPECT_TRUE(keyboard.Update(keys.data()));
    }

    VCUIKeyboard keyboard{500};
    std::array<uint8_t, 256> keys{};
};

TEST_F(VCUIKeyboardTest, AHeldKeyStepsAfterMoreThan400ThenMoreThan50Ms)
{
    struct Step {
        uint32_t ms;
        bool down;
        uint32_t event, repeat;
    };
    const Step steps[] = {
        {10000, true, VCUIKeyboard::kKeyDown, VCUIKeyboard::kRepeatIdle}, // fires at once
        {10100, true, VCUIKeyboard::kKeyDown, VCUIKeyboard::kRepeatHeld},
        {10400, true, VCUIKeyboard::kKeyDown, VCUIKeyboard::kRepeatHeld}, // 400 is not more
        {10401, true, VCUIKeyboard::kKeyDown, VCUIKeyboard::kRepeatStep},
        {10420, true, VCUIKeyboard::kKeyDown, VCUIKeyboard::kRepeatWaiting},
        {10451, true, VCUIKeyboard::kKeyDown, VCUIKeyboard::kRepeatWaiting}, // 50 is not more
        {10452, true, VCUIKeyboard::kKeyDown, VCUIKeyboard::kRepeatStep},
        {10460, true, VCUIKeyboard::kKeyDown, VCUIKeyboard::kRepeatWaiting},
        {10503, true, VCUIKeyboard::kKeyDown, VCUIKeyboard::kRepeatStep},
        {10600, false, VCUIKeyboard::kKeyReleased, VCUIKeyboard::kRepeatStep},
        {10700, false, VCUIKeyboard::kKeyNone, VCUIKeyboard::kRepeatIdle},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ms);
        At(step.ms, step.down);
        EXPECT_EQ(keyboard.GetKeyState(kKey), step.event);
        EXPECT_EQ(keyboard.repeatState[kKey], step.repeat);
    }
}

TEST_F(VCUIKeyboardTest, ASecondReleaseWithinTheIntervalIsEventThree)
{
    // Gap between the two releases, and the second release's event.
    struct Case {
        uint32_t gap, second;
    };
    uint32_t start = 0;
    for (const Case& c :
         {Case{499, VCUIKeyboard::kKeyReleasedAgain}, Case{500, VCUIKeyboard::kKeyReleasedAgain},
          Case{501, VCUIKeyboard::kKeyReleased}}) {
        SCOPED_TRACE(c.gap);
        start += 100000;
        At(start, true);
        At(start + 50, false);
        EXPECT_EQ(keyboard.GetKeyState(kKey), VCUIKeyboard::kKeyReleased);
        At(start + 60, false);
        EXPECT_EQ(keyboard.GetKeyState(kKey), VCUIKeyboard::kKeyNone);
        At(start + 100, true);
        At(start + 50 + c.gap, false);
        EXPECT_EQ(keyboard.GetKeyState(kKey), c.second);
        At(start + 60 + c.gap, false);
        EXPECT_EQ(keyboard.GetKeyState(kKey), VCUIKeyboard::kKeyNone);
        // Three quick releases: the third is measured from the last release that gave event 2.
        At(start + 70 + c.gap, true);
        At(start + 80 + c.gap, false);
        EXPECT_EQ(keyboard.GetKeyState(kKey), c.second == VCUIKeyboard::kKeyReleased
                                                  ? VCUIKeyboard::kKeyReleasedAgain
                                                  : VCUIKeyboard::kKeyReleased);
        At(start + 10 * c.gap, false);
    }
}

TEST_F(VCUIKeyboardTest, ChangesShowForOneUpdateAndTheFirstSnapshotFiresNothing)
{
    // A key already down at the first update is taken as it is: no press when it stays down.
    VCUIKeyboard late(500);
    late.SetClock(&FakeClock::Read);
    keys[kKey] = 1;
    EXPECT_FALSE(late.Update(keys.data()));
    EXPECT_TRUE(late.Update(keys.data()));
    EXPECT_EQ(late.GetKeyState(kKey), VCUIKeyboard::kKeyNone);
    EXPECT_EQ(late.repeatState[kKey], VCUIKeyboard::kRepeatHeld);
    keys[kKey] = 0;

    // Press, hold, release, rest: the event differs from the one before exactly when it moved.
    std::vector<bool> changed;
    std::vector<uint8_t> anything;
    for (const bool down : {true, true, false, false, false}) {
        At(11000, down);
        changed.push_back(keyboard.HasKeyStateChanged(kKey));
        anything.push_back(keyboard.changed);
    }
    EXPECT_EQ(changed, (std::vector<bool>{true, false, true, true, false}));
    EXPECT_EQ(anything, (std::vector<uint8_t>{1, 0, 1, 1, 0}));
    // Key indices outside the table read as nothing.
    EXPECT_EQ(keyboard.GetKeyState(256), VCUIKeyboard::kKeyNone);
    EXPECT_FALSE(keyboard.HasKeyStateChanged(0xFFFF));
    // No key array counts as every key up.
    At(12000, true);
    EXPECT_TRUE(keyboard.Update(nullptr));
    EXPECT_EQ(keyboard.GetKeyState(kKey), VCUIKeyboard::kKeyReleased);
}

TEST_F(VCUIKeyboardTest, ClearForgetsTheLastRelease)
{
    At(30000, true);
    At(30050, false);
    At(30100, true);
    keyboard.Clear();
    EXPECT_EQ(keyboard.changed, 1);
    At(30150, false);
    // Without the clear this release, 100 ms after the last, would be a second one.
    EXPECT_EQ(keyboard.GetKeyState(kKey), VCUIKeyboard::kKeyReleased);
    // A held key steps again counted from the clear: its step time went to 0.
    At(30200, true);
    keyboard.Clear();
    At(30210, true);
    EXPECT_EQ(keyboard.repeatState[kKey], VCUIKeyboard::kRepeatHeld);
    At(30220, true);
    EXPECT_EQ(keyboard.repeatState[kKey], VCUIKeyboard::kRepeatStep);
}

// A clock that starts near zero (a game's own clock, or the wall clock's low 32 bits just after
// they wrap): a key's first release, and the first after a clear, is a plain release.
TEST_F(VCUIKeyboardTest, TheFirstReleaseIsPlainSoonAfterTheClocksZero)
{
    At(100, true);
    At(150, false);
    EXPECT_EQ(keyboard.GetKeyState(kKey), VCUIKeyboard::kKeyReleased);
    At(200, true);
    At(250, false);
    EXPECT_EQ(keyboard.GetKeyState(kKey), VCUIKeyboard::kKeyReleasedAgain);
    keyboard.Clear();
    At(300, true);
    At(350, false);
    EXPECT_EQ(keyboard.GetKeyState(kKey), VCUIKeyboard::kKeyReleased);
}

TEST(VCUIKeyboardFeedTest, KeysFromTheInputQueueReachTheRootsKeyboard)
{
    VCUI ui;
    FakeClock::Set(50000);
    ui.keyboard.SetClock(&FakeClock::Read);
    ScriptedInput feed(ui);
    feed.Prime();
    // A is key index 30.
    feed.Press(SDL_SCANCODE_A);
    feed.Pass();
    EXPECT_EQ(ui.keyboard.GetKeyState(30), VCUIKeyboard::kKeyDown);
    FakeClock::Advance(401);
    feed.Pass();
    FakeClock::Advance(1);
    feed.Pass();
    EXPECT_EQ(ui.keyboard.repeatState[30], VCUIKeyboard::kRepeatStep);
    feed.Release(SDL_SCANCODE_A).Press(SDL_SCANCODE_A).Release(SDL_SCANCODE_A);
    feed.Pass();
    EXPECT_EQ(ui.keyboard.GetKeyState(30), VCUIKeyboard::kKeyReleased);
    feed.Pass();
    EXPECT_EQ(ui.keyboard.GetKeyState(30), VCUIKeyboard::kKeyDown);
    FakeClock::Advance(20);
    feed.Pass();
    EXPECT_EQ(ui.keyboard.GetKeyState(30), VCUIKeyboard::kKeyReleasedAgain);
}

} // namespace
