// The input queue fed with synthetic SDL events, and the key table.
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "Platform/FramePresentation.h"
#include "Platform/Shell.h"
#include "VCLIBNG/Input/VCInput.h"
#include "support/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Each test gets a new fixture, so its queue, mouse record and key array start fresh. Globals such
// as gWheelByMotion, gWheelTotal and Edition are not part of it, and a test that changes one in a
// way others would notice has to put it back.
class VCThreadedInputTest : public ::testing::Test {
protected:
    // Pops every record, as a consumer does once per frame.
    int PopAll()
    {
        int popped = 0;
        while (input.GetEventCount() > 0) {
            EXPECT_TRUE(input.PopEvent(mouse, keys.data()));
            ++popped;
        }
        // One more pop on the empty queue must report false. It also moves the take count on, so a
        // test that counts takes must allow for one more than the number returned here.
        EXPECT_FALSE(input.PopEvent(mouse, keys.data()));
        return popped;
    }

    VCThreadedInput input;
    // Both outlive the single pop: PopEvent writes a record over what earlier ones left, so a key
    // stays 1 until its key-up is popped, and the last motion survives a wheel record.
    VCMouseInput mouse;
    std::array<uint8_t, kKeyDownArraySize> keys{};
};

// kKeyIndexScancodes is subscripted by key index and holds scancodes; ScancodeToKeyIndex goes the
// other way. An empty entry holds 0, and a scancode without an entry gives index 0, so 0 doubles
// as "no key".
TEST_F(VCThreadedInputTest, ScancodesMapToKeyIndexes)
{
    struct Case {
        const char* name;
        uint32_t scancode;
        uint8_t index;
    };
    const Case cases[] = {
        {"escape", SDL_SCANCODE_ESCAPE, 1},
        {"return", SDL_SCANCODE_RETURN, 28},
        {"F1", SDL_SCANCODE_F1, 59},
        {"F11", SDL_SCANCODE_F11, 87},
        {"F12 sits at 99, not 88", SDL_SCANCODE_F12, 99},
        {"print screen has no index", SDL_SCANCODE_PRINTSCREEN, 0},
        {"system request takes 183", SDL_SCANCODE_SYSREQ, 183},
        {"keypad decimal takes 83", SDL_SCANCODE_KP_DECIMAL, 83},
        {"keypad period has no index", SDL_SCANCODE_KP_PERIOD, 0},
        {"stop", SDL_SCANCODE_STOP, 164},
        {"web", SDL_SCANCODE_WWW, 178},
        {"right alt", SDL_SCANCODE_RALT, 184},
        {"scancode 0: index 0 holds 0", 0, 0},
        {"beyond every entry", 999, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ScancodeToKeyIndex(c.scancode), c.index) << c.name;
    EXPECT_EQ(kKeyIndexScancodes[88], 0u);
    // Counts the entries in use, so that one added to or lost from the table shows up even if no
    // row above names it.
    int filled = 0;
    for (uint32_t scancode : kKeyIndexScancodes) filled += scancode != 0;
    EXPECT_EQ(filled, 119);
}

TEST_F(VCThreadedInputTest, KeysQueueTheirIndexAndKeyCode)
{
    // Four pushes make three records: print screen maps to index 0 and is not queued, while the
    // repeat of A gets a record of its own.
    input.PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_F12, SDLK_F12));
    input.PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN));
    input.PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a));
    input.PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a)); // a held key repeats
    ASSERT_EQ(input.GetEventCount(), 3u) << "print screen is dropped";

    ASSERT_TRUE(input.PopEvent(mouse, keys.data()));
    EXPECT_EQ(keys[99], 1);
    // Pushed after F12's press was popped, so the queue now holds A, A's repeat and this release,
    // the three records PopAll reports.
    input.PushSdlEvent(Key(SDL_KEYUP, SDL_SCANCODE_F12, SDLK_F12));
    EXPECT_EQ(PopAll(), 3);
    EXPECT_EQ(keys[99], 0);
    EXPECT_EQ(keys[30], 1) << "A is still down";
    EXPECT_EQ(input.GetOwnMouse().left, 0) << "keys leave the input's own state alone";
}

// A key is held from its key-down's push to its key-up's, whether the records were popped or
// dropped; every pop and every emptying of the queue moves the take count on.
TEST_F(VCThreadedInputTest, HeldKeysFollowTheTakenRecordsAndTakesAreCounted)
{
    // A key index, not an SDL scancode: IsKeyHeld and the key arrays both go by the index.
    constexpr uint8_t kEscape = 1;
    EXPECT_FALSE(input.IsKeyHeld(kEscape));
    // Running expectation: each step below raises it by the number of takes that step should
    // cause, so a new step in between must adjust it too.
    uint32_t takes = input.GetTakeCount();
    input.PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    EXPECT_FALSE(input.IsKeyHeld(kEscape)) << "a press still queued is nobody's yet";
    EXPECT_EQ(input.GetTakeCount(), takes) << "a push takes nothing";
    // Emptying the queue must still apply the key records it throws away. Otherwise a key whose
    // press was dropped would read as up while the user holds it down.
    input.ClearEvents();
    EXPECT_TRUE(input.IsKeyHeld(kEscape)) << "a dropped press leaves the key down";
    EXPECT_EQ(input.GetTakeCount(), ++takes);
    input.PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE)); // its repeat
    EXPECT_EQ(PopAll(), 1);
    EXPECT_TRUE(input.IsKeyHeld(kEscape));
    EXPECT_EQ(input.GetTakeCount(), takes += 2) << "the pop, and the one that found nothing";
    input.PushSdlEvent(Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
    input.PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE)); // a fresh press behind the release
    EXPECT_TRUE(input.IsKeyHeld(kEscape)) << "released only once the key-up is taken";
    VCMouseInput mouse;
    std::array<uint8_t, kKeyDownArraySize> keys{};
    // Takes only the key-up and leaves the fresh press queued, so the key reads as released
    // although it is already down again.
    ASSERT_TRUE(input.PopEvent(mouse, keys.data()));
    EXPECT_FALSE(input.IsKeyHeld(kEscape));
    EXPECT_EQ(input.GetEventCount(), 1u);
    // Only the change from off to on empties the queue. The two takes expected below are the pop
    // above and this emptying, so switching off counts as none.
    input.SetInputActive(0);
    input.SetInputActive(1);
    EXPECT_EQ(input.GetEventCount(), 0u);
    EXPECT_EQ(input.GetTakeCount(), takes + 2) << "switching input on empties the queue";
    EXPECT_TRUE(input.IsKeyHeld(kEscape)) << "the fresh press went with the queue";
}

// A consumer that takes input after another (a menu page, the mission) sees a key held over from
// there as up until its key-up is taken, its repeats included; a key it saw go down itself, and a
// press queued after the held one's release, are its own.
TEST_F(VCThreadedInputTest, AKeyHeldOverFromAnotherConsumerReadsUpUntilItsRelease)
{
    // Key indexes again, used as subscripts into the arrays below.
    constexpr uint8_t kEscape = 1, kUp = 200;
    VCMouseInput mouse;
    // One key array for each consumer, so a press taken by one never shows in the other's. The
    // held-over keys belong with mine and have to be passed along with it on every call, since
    // they carry what is being held back from one pop to the next.
    std::array<uint8_t, kKeyDownArraySize> other{}, mine{};
    VCHeldOverKeys held;
    // Before this consumer's first pass another took Escape's press; it took Up's itself.
    input.PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    // A plain PopEvent plays the other consumer: Escape's press goes into its array and the input
    // now counts the key as held.
    ASSERT_TRUE(input.PopEvent(mouse, other.data()));
    input.PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_UP));
    input.PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE)); // Escape's repeat
    // Escape is held but was never seen by mine, so it is held back; Up's press is popped by this
    // very call and has to come through. The keys held over must therefore be told apart from the
    // one this call takes.
    ASSERT_TRUE(input.PopEventHoldingOver(mouse, mine.data(), held));
    EXPECT_EQ(mine[kUp], 1) << "a press taken by this consumer is its own";
    EXPECT_EQ(mine[kEscape], 0);
    ASSERT_TRUE(input.PopEventHoldingOver(mouse, mine.data(), held));
    EXPECT_EQ(mine[kEscape], 0) << "the held key's repeat is no press of this consumer's";
    // Another takes input in between: Up, already down here, is not held back.
    input.ClearEvents();
    input.PushSdlEvent(Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
    input.PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE)); // a fresh press
    // Takes the key-up, which ends the holding back of Escape without itself being a press. Only
    // the next pop, with the press queued behind it, may set the entry to 1.
    ASSERT_TRUE(input.PopEventHoldingOver(mouse, mine.data(), held));
    EXPECT_EQ(mine[kUp], 1);
    EXPECT_EQ(mine[kEscape], 0);
    ASSERT_TRUE(input.PopEventHoldingOver(mouse, mine.data(), held));
    EXPECT_EQ(mine[kEscape], 1) << "a press after the held key's release is fresh";
    // A pop that finds nothing must leave the keys as they are, so Escape stays down.
    EXPECT_FALSE(input.PopEventHoldingOver(mouse, mine.data(), held));
    EXPECT_EQ(mine[kEscape], 1);
}

// Each button record replaces the whole button state. Left then right gives left 1, then left 0
// and right 1; the release of right leaves all three at 0.
TEST_F(VCThreadedInputTest, OnlyThePressedButtonStaysAndAnyReleaseClearsAll)
{
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        // The order is left, right, middle, while SDL numbers the buttons 1 left, 2 middle, 3
        // right; mind this when adding rows.
        uint8_t left, right, middle;
    };
    const Case cases[] = {
        {"left down", {Button(SDL_MOUSEBUTTONDOWN, 1)}, 1, 0, 0},
        {"left then right down",
         {Button(SDL_MOUSEBUTTONDOWN, 1), Button(SDL_MOUSEBUTTONDOWN, 3)},
         0,
         1,
         0},
        {"left, right down, right up",
         {Button(SDL_MOUSEBUTTONDOWN, 1), Button(SDL_MOUSEBUTTONDOWN, 3),
          Button(SDL_MOUSEBUTTONUP, 3)},
         0,
         0,
         0},
        {"middle down", {Button(SDL_MOUSEBUTTONDOWN, 2)}, 0, 0, 1},
        {"an unknown button down clears all",
         {Button(SDL_MOUSEBUTTONDOWN, 1), Button(SDL_MOUSEBUTTONDOWN, 4)},
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the popped copy needs a reset, as PopAll has already emptied the queue for the next
        // case.
        mouse = VCMouseInput{};
        for (const SDL_Event& e : c.events) input.PushSdlEvent(e);
        PopAll();
        EXPECT_EQ(mouse.left, c.left);
        EXPECT_EQ(mouse.right, c.right);
        EXPECT_EQ(mouse.middle, c.middle);
    }
}

// The cursor moves when a motion is pushed, the mouse record changes when it is popped. The cursor
// thus reaches (10 + 3, 20 - 4) = (13, 16), but the record ends with the last motion alone, (3,
// -4). Code that pops several records at once and needs the whole movement has to add them up or
// read the cursor.
TEST_F(VCThreadedInputTest, TwoMotionsPopTheLastButMoveTheCursorByBoth)
{
    input.SetCursorBounds(VCGeoBoundingBox2D(0, 0, 800, 600));
    input.PushSdlEvent(Motion(10, 20));
    input.PushSdlEvent(Motion(3, -4));
    EXPECT_EQ(input.GetCursorPoint(), VCGeoPoint2D(13, 16));
    EXPECT_EQ(input.GetOwnMouse().dx, 0) << "the own record's motion is cleared after moving";
    EXPECT_EQ(PopAll(), 2);
    EXPECT_EQ(mouse.dx, 3);
    EXPECT_EQ(mouse.dy, -4);

    // Only the vertical part, -2, reaches the wheel field; the horizontal 1 does not show.
    input.PushSdlEvent(Wheel(1, -2));
    PopAll();
    EXPECT_EQ(mouse.wheel, -2);
    EXPECT_EQ(mouse.dx, 3) << "a wheel record leaves the motion";
}

TEST_F(VCThreadedInputTest, TheCursorStaysInsideItsBounds)
{
    struct Case {
        int32_t dx, dy;
        VCGeoPoint2D expected;
    };
    // The rows build on each other, so their order matters: the cursor goes from (0, 0) to (799,
    // 599), back to (0, 0), on to (400, 300), and then 400 + 400 = 800 is cut to 799 and 300 + 300
    // = 600 to 599.
    const Case cases[] = {
        {900, 700, {799, 599}}, // at or above the maximum: the maximum minus 1
        {-2000, -2000, {0, 0}},
        {400, 300, {400, 300}},
        {400, 300, {799, 599}},
    };
    input.SetCursorBounds(VCGeoBoundingBox2D(0, 0, 800, 600));
    for (const Case& c : cases) {
        input.PushSdlEvent(Motion(c.dx, c.dy));
        EXPECT_EQ(input.GetCursorPoint(), c.expected) << c.dx << ", " << c.dy;
    }
    input.SetCursorBounds(VCGeoBoundingBox2D(100, 100, 200, 150));
    EXPECT_EQ(input.GetCursorPoint(), VCGeoPoint2D(199, 149)) << "new bounds clamp at once";
}

// Being inactive stops the cursor, not the queue. Motion pushed meanwhile is not made up for
// later: the first (50, 50) is dropped on switching on, and only the second one moves the cursor.
TEST_F(VCThreadedInputTest, InactiveInputQueuesButDoesNotMoveAndSwitchingOnEmptiesTheQueue)
{
    input.SetCursorBounds(VCGeoBoundingBox2D(0, 0, 800, 600));
    input.SetInputActive(0);
    input.PushSdlEvent(Motion(50, 50));
    input.PushSdlEvent(Button(SDL_MOUSEBUTTONDOWN, 1));
    EXPECT_EQ(input.GetEventCount(), 2u);
    EXPECT_EQ(input.GetCursorPoint(), VCGeoPoint2D(0, 0));
    input.SetInputActive(0);
    EXPECT_EQ(input.GetEventCount(), 2u) << "staying off keeps the queue";
    input.SetInputActive(1);
    EXPECT_EQ(input.GetEventCount(), 0u);
    input.PushSdlEvent(Motion(50, 50));
    input.SetInputActive(1);
    EXPECT_EQ(input.GetEventCount(), 1u) << "staying on keeps the queue";
    EXPECT_EQ(input.GetCursorPoint(), VCGeoPoint2D(50, 50));
    EXPECT_TRUE(input.ClearEvents());
    EXPECT_EQ(input.GetEventCount(), 0u);
}

TEST_F(VCThreadedInputTest, WheelByMotionFeedsTheWheelTotal)
{
    struct Case {
        std::vector<SDL_Event> events;
        int32_t step;
        int16_t totalAfter;
    };
    // Each motion adds x - y to the total, and a step needs more than 20 either way. Motion(15,
    // -10) gives 25, a step up that sets the total back to 0; Motion(15, -5) gives exactly 20,
    // which is no step and stays. The two motions of the fourth row add up to 10 + 11 = 21.
    const Case cases[] = {
        {{Motion(15, -10)}, VCThreadedInput::WheelStepUp, 0},
        {{Motion(15, -5)}, VCThreadedInput::WheelStepNone, 20}, // exactly 20 is no step
        {{Motion(-10, 11)}, VCThreadedInput::WheelStepDown, 0},
        {{Motion(10, 0), Motion(0, -11)}, VCThreadedInput::WheelStepUp, 0},
        {{Motion(-20, 0)}, VCThreadedInput::WheelStepNone, -20},
    };
    input.SetCursorBounds(VCGeoBoundingBox2D(0, 0, 800, 600));
    // A global switch that redirects motion from the cursor to the wheel total; it has to be 0
    // again at the end, since other tests expect motion to move the cursor.
    gWheelByMotion = 1;
    for (const Case& c : cases) {
        gWheelTotal = 0;
        for (const SDL_Event& e : c.events) input.PushSdlEvent(e);
        EXPECT_EQ(input.TakeWheelStep(), c.step);
        EXPECT_EQ(gWheelTotal, c.totalAfter);
    }
    EXPECT_EQ(input.GetCursorPoint(), VCGeoPoint2D(0, 0)) << "motion fed the wheel, not the cursor";

    // Popping with wheel-by-motion keeps motion and wheel as they were; the button rule applies.
    mouse = VCMouseInput{};
    // A value none of the events below would produce, so that finding it unchanged proves the pop
    // did not write the motion.
    mouse.dx = 7;
    input.PushSdlEvent(Motion(3, 3));
    input.PushSdlEvent(Wheel(0, 5));
    input.PushSdlEvent(Button(SDL_MOUSEBUTTONDOWN, 3));
    PopAll();
    EXPECT_EQ(mouse.dx, 7);
    EXPECT_EQ(mouse.wheel, 0);
    EXPECT_EQ(mouse.right, 1);

    // The total saturates instead of turning round.
    gWheelTotal = 0;
    // Each push is worth 20000 + 20000 = 40000, already more than a 16-bit total can hold;
    // wrapping round would give a negative total and a step down.
    for (int n = 0; n < 10; ++n) input.PushSdlEvent(Motion(20000, -20000));
    EXPECT_EQ(gWheelTotal, INT16_MAX);
    EXPECT_EQ(input.TakeWheelStep(), VCThreadedInput::WheelStepUp);
    // Extreme relative motion: x - y does not fit 32 bits, and must not overflow on the way.
    const struct {
        int32_t x, y;
        int16_t total;
    } extremes[] = {{INT32_MAX, INT32_MIN, INT16_MAX},
                    {INT32_MIN, INT32_MAX, INT16_MIN},
                    {INT32_MIN, INT32_MIN, 0}};
    // The difference has to be formed from the full values before it is limited. INT32_MAX -
    // INT32_MIN is 4294967295, which ends at INT16_MAX; cutting both to 16 bits first would give
    // -1 - 0 = -1 instead.
    for (const auto& e : extremes) {
        gWheelTotal = 0;
        input.PushSdlEvent(Motion(e.x, e.y));
        EXPECT_EQ(gWheelTotal, e.total) << e.x << ", " << e.y;
    }
    gWheelByMotion = 0;
}

TEST_F(VCThreadedInputTest, OtherEventsAreIgnoredAndMotionIsTruncatedTo16Bits)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    input.PushSdlEvent(quit);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    input.PushSdlEvent(text);
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    input.PushSdlEvent(window);
    EXPECT_EQ(input.GetEventCount(), 0u);

    // Switched off so that the motion is only queued. The record keeps the low 16 bits: 0x12345
    // becomes 0x2345, or 9029, and its negative becomes -9029.
    input.SetInputActive(0);
    input.PushSdlEvent(Motion(0x12345, -0x12345));
    ASSERT_TRUE(input.PopEvent(mouse, keys.data()));
    EXPECT_EQ(mouse.dx, static_cast<int16_t>(0x2345));
    EXPECT_EQ(mouse.dy, static_cast<int16_t>(-0x12345));
}

// The command line's typed characters: kept only while text input is on, ASCII only (a character
// beyond it drops all its bytes), Backspace and Enter as 8 and 13, oldest first, at most the
// limit; each switch drops what was kept. Keys still queue their records.
TEST_F(VCThreadedInputTest, TypedCharactersAreKeptOnlyWhileTextInputIsOn)
{
    // Takes characters until 0, which means that none is left.
    const auto takeAll = [this] {
        std::string taken;
        for (char c = input.TakeTypedCharacter(); c != 0; c = input.TakeTypedCharacter())
            taken += c;
        return taken;
    };
    input.PushSdlEvent(TextInput("off"));
    EXPECT_EQ(takeAll(), "");

    input.SetTextInput(true);
    input.PushSdlEvent(TextInput("Ab 1"));
    // The first two bytes are one UTF-8 character beyond ASCII. Both must go, while the tilde
    // right after them stays.
    input.PushSdlEvent(TextInput("\xC3\xA9~"));
    input.PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE));
    input.PushSdlEvent(Key(SDL_KEYUP, SDL_SCANCODE_BACKSPACE));
    input.PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN));
    input.PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER));
    input.PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_F1));
    EXPECT_EQ(takeAll(), "Ab 1~\b\r\r");
    // The five key events, F1 included, each queue a record; typed text queues none. Characters
    // and records are separate, so taking one kind leaves the other.
    EXPECT_EQ(input.GetEventCount(), 5u);

    // Offers 300 characters, far more than are kept. The limit caps what is stored, and the
    // surplus is dropped.
    for (int i = 0; i < 100; ++i) input.PushSdlEvent(TextInput("xyz"));
    EXPECT_EQ(takeAll().size(), VCThreadedInput::kTypedLimit);

    input.PushSdlEvent(TextInput("left"));
    // Switching off discards "left", and the text pushed afterwards is not accepted, so a single
    // take is enough to show that nothing remains.
    input.SetTextInput(false);
    input.PushSdlEvent(TextInput("off"));
    EXPECT_EQ(input.TakeTypedCharacter(), 0);
}

TEST_F(VCThreadedInputTest, StartAndStopAttachNoThread)
{
    EXPECT_FALSE(input.IsStarted());
    EXPECT_TRUE(input.Start());
    EXPECT_TRUE(input.IsStarted());
    // The stop request is a global flag that Start clears and Stop raises; it stays at 1 after
    // this test.
    EXPECT_EQ(gInputStopRequested, 0);
    EXPECT_TRUE(input.Stop());
    EXPECT_EQ(gInputStopRequested, 1);
    EXPECT_FALSE(input.HasThread());
}

TEST(VCInputShellTest, TheShellsEventFilterFeedsTheQueueWhileAnEditionRuns)
{
    // Held by pointer so that the object can be destroyed before the test ends. ShellEventFilter
    // is given only the event and has to find the living input object by itself.
    auto input = std::make_unique<VCThreadedInput>();
    SDL_Event moved{};
    moved.type = SDL_WINDOWEVENT;
    moved.window.event = SDL_WINDOWEVENT_MOVED;
    struct Case {
        int32_t edition;
        SDL_Event event;
        uint32_t queued;
    };
    const Case cases[] = {
        {0, Motion(5, 5), 0}, // the boot menu keeps its own cursor
        {1, Motion(5, 5), 1},
        {2, Key(SDL_KEYDOWN, SDL_SCANCODE_F12, SDLK_F12), 1},
        {1, Key(SDL_KEYDOWN, SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN), 0},
        {1, moved, 0}, // window events stay with the shell
    };
    // Edition is global, so its value is kept here and put back on the last line for the tests
    // that follow.
    const int32_t edition = Edition;
    for (const Case& c : cases) {
        Edition = c.edition;
        // Drops the previous case's record, so each count stands for one event.
        input->ClearEvents();
        ShellEventFilter(c.event);
        EXPECT_EQ(input->GetEventCount(), c.queued)
            << "edition " << c.edition << ", type " << c.event.type;
    }
    input.reset();
    Edition = 1;
    ShellEventFilter(Motion(1, 1)); // no input object: the event goes nowhere
    Edition = edition;
}

TEST(VCInputKeyCodeTest, KeyIndexesGiveCharacterCodes)
{
    // The key map comes with the video subsystem; the dummy driver needs no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The driver variable is set first because SDL reads it while the subsystem starts. Without
    // the subsystem the rows below mean nothing, hence ASSERT; no matching quit is needed if the
    // start itself failed.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    struct Case {
        const char* name;
        uint32_t index;
        bool ok;
        uint16_t code;
    };
    const Case cases[] = {
        {"escape", 1, true, 27},
        {"return", 28, true, 13},
        {"A", 30, true, 'a'},
        {"space", 57, true, ' '},
        {"F1 has no character", 59, false, 0},
        {"empty entry", 88, false, 0},
        {"index 0", 0, false, 0},
        {"past the table", 255, false, 0},
    };
    for (const Case& c : cases) {
        // A marker that no row expects as a code. Where there is no character, the function has to
        // return false and leave the caller's variable alone, so the marker must still be there.
        uint16_t code = 0xBEEF;
        EXPECT_EQ(KeyIndexToKeyCode(c.index, code), c.ok) << c.name;
        EXPECT_EQ(code, c.ok ? c.code : 0xBEEF) << c.name;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
