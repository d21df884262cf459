// The game's widgets on recording renderers: the menu text button's pointer machine and keyboard
// mix-in, the toggle's and the radio button's clicks, the slider's radio elements, the list's
// keyboard steps with focus, and which menu sound each chain asks for.
#include "UI/MWWidgetInputField.h"
#include "UI/MWWidgetListBox.h"
#include "UI/MWWidgetMenuTextButton.h"
#include "UI/MWWidgetPseudoSlider.h"
#include "UI/MWWidgetRadioButton.h"
#include "UI/MWWidgetRadioButtonEx.h"
#include "UI/MWWidgetToggleButton.h"
#include "support/Sound/SoundStage.h"
#include "support/UI/EventKinds.h"
#include "support/UI/RecordingRenderer.h"
#include "support/UI/WidgetInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Ids of the sounds asked for, in the order they came. It is a global because the observer is a
// plain function with no way to reach a fixture, so every fixture below shares this one log.
std::vector<uint32_t> gSounds;

void RecordSound(uint32_t id) { gSounds.push_back(id); }

// The group sits in the upper 16 bits and the number in the lower 16, so Sound(2, 1) is 2 * 65536
// + 1 = 131073. A number of 65536 or more would spill into the group.
constexpr uint32_t Sound(uint32_t group, uint32_t number) { return (group << 16) + number; }

// Base of the fixtures here. Fixtures with their own SetUp must call the base one first, otherwise
// the log keeps the sounds of an earlier test and nothing new is recorded.
class GameWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gSounds.clear();
        MWWidgetNoisy::SetSoundObserver(&RecordSound);
    }
    // The observer is set through the class, not through one widget, so it would outlive the test
    // if it were not taken back here.
    void TearDown() override { MWWidgetNoisy::SetSoundObserver(nullptr); }

    // One input source per test. The captured widget in its root carries over from pass to pass,
    // and from one local widget to the next within a test.
    WidgetInput input;
};

// --- Menu text button ---

using TextButton = MWWidgetMenuTextButton<RecordingTextRenderer>;

// The button covers x 10 to 110 and y 10 to 30, so the tests use x 50 as a point on it and x 200
// as a point off it, both at y 20.
class MenuTextButtonTest : public GameWidgetTest {
protected:
    void SetUp() override
    {
        GameWidgetTest::SetUp();
        button.Setup(u"Play", VCGeoBoundingBox2D(10, 10, 110, 30), 0, 1, nullptr);
    }
    // Runs one input pass and reduces the returned chain to its kinds, so a test compares the
    // whole chain in order. An empty result means the pass gave no event.
    K At(float x, float y, uint16_t flags = 0)
    {
        return ChainKinds(button.ProcessInput(input.At(x, y, flags)));
    }

    TextButton button;
};

TEST_F(MenuTextButtonTest, DragOffAndBackStillActivatesOnRelease)
{
    // Each step: pointer, flags, expected kinds, state after, font index after, captured after.
    struct Step {
        float x;
        uint16_t flags;
        K kinds;
        uint32_t state;
        uint32_t look;
        bool captured;
    };
    // The steps share one button and each starts from the state the step before left, so their
    // order matters. Dragged off, the pressed button keeps the capture and falls back to look 2,
    // the hover look; back on it, look 3 returns. Only the entry and the release on the button
    // report an event.
    const Step steps[] = {
        {50, 0, {0}, TextButton::kHover, 2, false},
        {50, kHeld, {}, TextButton::kPressedInside, 3, true},
        {200, kHeld, {}, TextButton::kPressedOutside, 2, true},
        {50, kHeld, {}, TextButton::kPressedInside, 3, true},
        {50, kClick, {1}, TextButton::kHover, 2, false},
        {200, 0, {}, TextButton::kIdle, 1, false},
    };
    int i = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(At(s.x, 20, s.flags), s.kinds) << "step " << i;
        EXPECT_EQ(button.visualState, s.state) << "step " << i;
        EXPECT_EQ(button.GetVisualState(), s.look) << "step " << i;
        EXPECT_EQ(input.root.capturedWidget == &button, s.captured) << "step " << i;
        ++i;
    }
    // Six steps but two sounds, one for the kind 0 of the entry and one for the kind 1 of the
    // release. Coming back from pressed to hover reports nothing, so it adds no hover sound.
    EXPECT_EQ(gSounds, (std::vector<uint32_t>{Sound(2, 1), Sound(2, 0)}));
}

TEST_F(MenuTextButtonTest, ReleasedOutsideGoesIdleWithoutActivating)
{
    At(50, 20);
    At(50, 20, kHeld);
    At(200, 20, kHeld);
    // The button is pressed with the pointer off it, so this release ends the press and gives up
    // the capture without reporting an activation.
    EXPECT_EQ(At(200, 20, kClick), K{});
    EXPECT_EQ(button.visualState, TextButton::kIdle);
    EXPECT_EQ(input.root.capturedWidget, nullptr);
    // A pointer that arrives with the button held does not hover it.
    EXPECT_EQ(At(50, 20, kHeld), K{});
    EXPECT_EQ(button.visualState, TextButton::kIdle);
}

TEST_F(MenuTextButtonTest, DoubleClickFrameActivatesOnce)
{
    At(50, 20);
    At(50, 20, kHeld);
    EXPECT_EQ(At(50, 20, kClick | kDouble), K{1});
    EXPECT_EQ(At(50, 20, kDouble), K{}) << "the button is hovered again, not pressed";
    // Presses again, because the double flag needs a press to end: the pass just before showed
    // that it does nothing on a button that is merely hovered.
    At(50, 20, kHeld);
    EXPECT_EQ(At(50, 20, kDouble), K{1}) << "a double click alone releases a press too";
}

TEST_F(MenuTextButtonTest, KeyboardMixInAndDisabledButton)
{
    EXPECT_TRUE(button.IsIdle());
    EXPECT_EQ(button.GetWidget(), &button);
    EXPECT_EQ(ChainKinds(button.SetHighlighted(true)), K{0});
    EXPECT_EQ(button.GetVisualState(), 2u);
    // The group flag changes the look from 2 to 3 but reports no event, unlike the highlight,
    // which answers with the same kind 0 as a pointer entering.
    EXPECT_EQ(button.SetGroupFlag(true), nullptr);
    EXPECT_EQ(button.GetVisualState(), 3u);
    const VCUIEvent* activated = button.Activate();
    ASSERT_NE(activated, nullptr);
    EXPECT_EQ(activated->kind, 1u);
    EXPECT_EQ(activated->source, static_cast<VCWidget*>(&button));
    // Highlighting and activating from the keyboard ask for the same two sounds, in the same
    // order, as hovering and clicking with the pointer.
    EXPECT_EQ(gSounds, (std::vector<uint32_t>{Sound(2, 1), Sound(2, 0)}));
    // Flag and highlight are both dropped before the pointer arrives, so the button is no longer
    // idle afterwards because of the pointer alone.
    button.SetGroupFlag(false);
    EXPECT_EQ(button.SetHighlighted(false), nullptr);
    At(50, 20);
    EXPECT_FALSE(button.IsIdle());

    // Emptied so that the last check sees only what the disabled button does. The pointer is still
    // on the button when it is disabled, yet neither keyboard calls nor pointer passes get an
    // event or a sound out of it.
    gSounds.clear();
    button.SetEnabled(false);
    EXPECT_EQ(button.GetVisualState(), 0u);
    EXPECT_EQ(button.Activate(), nullptr);
    EXPECT_EQ(button.SetHighlighted(true), nullptr);
    EXPECT_EQ(At(50, 20, kHeld), K{});
    EXPECT_EQ(At(50, 20, kClick), K{});
    EXPECT_TRUE(gSounds.empty());
}

TEST_F(MenuTextButtonTest, ItsSoundsPlayThroughTheSoundObject)
{
    SoundStage stage;
    MWSound sound;
    stage.Start(sound);
    // The hover sound gets variant 1 and the click sound variant 2, so the variant of a voice
    // tells which of the two requests started it.
    stage.AddMenuSound(Sound(2, 1), 1);
    stage.AddMenuSound(Sound(2, 0), 2);
    At(50, 20);
    std::vector<SoundStage::Voice> voices = stage.Voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].Variant(), 1);
    At(50, 20, kHeld);
    At(50, 20, kClick);
    voices = stage.Voices();
    std::vector<int> variants;
    for (const SoundStage::Voice& voice : voices) variants.push_back(voice.Variant());
    // Sorted because the check is about which sounds are playing, not about the order in which the
    // stage lists its voices.
    std::sort(variants.begin(), variants.end());
    EXPECT_EQ(variants, (std::vector<int>{1, 2}));
    stage.Silence();
}

// --- Toggle and radio button ---

using Toggle = MWWidgetToggleButton<RecordingRenderer>;
using Radio = MWWidgetRadioButton<RecordingRenderer>;

// Pointer helpers shared by toggles and radio buttons. The widget is a parameter so that tests can
// drive local widgets as well as the fixture's own. The height is fixed at 15, inside the boxes
// from 10 to 20 that both fixtures set up.
template <typename W>
class ToggleTestBase : public GameWidgetTest {
protected:
    K At(W& w, float x, uint16_t flags = 0)
    {
        return ChainKinds(w.ProcessInput(input.At(x, 15, flags)));
    }
    // Pointer on, pressed, then released with the flags; the kinds of the release.
    K Click(W& w, float x, uint16_t release)
    {
        At(w, x);
        At(w, x, kHeld);
        return At(w, x, release);
    }
};

class ToggleTest : public ToggleTestBase<Toggle> {
protected:
    void SetUp() override
    {
        ToggleTestBase::SetUp();
        toggle.Setup(u"", VCGeoBoundingBox2D(10, 10, 30, 20), 0, 1, nullptr);
    }
    Toggle toggle;
};

TEST_F(ToggleTest, ClicksAndDoubleClicksByState)
{
    EXPECT_EQ(toggle.visualState, Toggle::kIdleUnchecked);
    EXPECT_FALSE(toggle.IsChecked());
    struct Case {
        bool startChecked;
        uint16_t release;
        K kinds;
        uint32_t state;
        bool checked;
    };
    // A double release on an unchecked toggle counts as a plain click. On a checked one it reports
    // 4 and then 2 in a single chain and leaves the toggle checked, where a plain click would
    // leave it unchecked.
    const Case cases[] = {
        {false, kClick, {1}, Toggle::kIdleChecked, true},
        {false, kDouble, {1}, Toggle::kIdleChecked, true},
        {true, kClick, {4}, Toggle::kIdleUnchecked, false},
        {true, kDouble, {4, 2}, Toggle::kIdleChecked, true},
    };
    for (const Case& c : cases) {
        Toggle t;
        t.Setup(u"", VCGeoBoundingBox2D(10, 10, 30, 20), 0, 1, nullptr);
        if (c.startChecked) t.SetChecked(true);
        EXPECT_EQ(Click(t, 20, c.release), c.kinds) << c.startChecked << "/" << c.release;
        EXPECT_EQ(t.visualState, c.state);
        EXPECT_EQ(t.IsChecked(), c.checked);
        // Each case has its own toggle but all share the input. A capture left behind would point
        // at a toggle that is destroyed at the end of the round.
        EXPECT_EQ(input.root.capturedWidget, nullptr);
    }
}

TEST_F(ToggleTest, DragOffAndBack)
{
    At(toggle, 20);
    At(toggle, 20, kHeld);
    EXPECT_EQ(toggle.visualState, Toggle::kPressedUnchecked);
    EXPECT_EQ(input.root.capturedWidget, &toggle);
    At(toggle, 100, kHeld);
    // A toggle dragged off shows its ordinary hover state, where the menu text button has a
    // separate pressed-outside state. Coming back with the button still held presses it again all
    // the same.
    EXPECT_EQ(toggle.visualState, Toggle::kHoverUnchecked);
    At(toggle, 20, kHeld);
    EXPECT_EQ(toggle.visualState, Toggle::kPressedUnchecked);
    EXPECT_EQ(At(toggle, 20, kClick), K{1});
    EXPECT_TRUE(toggle.IsChecked());
    // Off and released there: the press ends without a switch.
    At(toggle, 20);
    At(toggle, 20, kHeld);
    At(toggle, 100, kHeld);
    EXPECT_EQ(toggle.visualState, Toggle::kHoverChecked);
    EXPECT_EQ(At(toggle, 100, kClick), K{});
    EXPECT_EQ(toggle.visualState, Toggle::kIdleChecked);
    EXPECT_TRUE(toggle.IsChecked());
    EXPECT_EQ(input.root.capturedWidget, nullptr);
}

TEST_F(ToggleTest, ReleasedOffItselfInTheSameFrameGivesTheCaptureBack)
{
    for (bool checked : {false, true}) {
        Toggle t;
        t.Setup(u"", VCGeoBoundingBox2D(10, 10, 30, 20), 0, 1, nullptr);
        t.SetChecked(checked);
        At(t, 20);
        At(t, 20, kHeld);
        ASSERT_EQ(input.root.capturedWidget, &t);
        // The pointer jumps off and releases in one pass, with no held pass outside in between, so
        // the toggle goes straight from pressed to idle and must give up the capture on the way.
        EXPECT_EQ(At(t, 100, kClick), K{});
        EXPECT_EQ(input.root.capturedWidget, nullptr) << checked;
        EXPECT_EQ(t.visualState, checked ? Toggle::kIdleChecked : Toggle::kIdleUnchecked);
        EXPECT_EQ(t.IsChecked(), checked);
        // The next click on it is its own again.
        EXPECT_EQ(Click(t, 20, kClick), K{checked ? 4u : 1u});
    }
}

TEST_F(ToggleTest, TransparentPixelsAndDisabledToggle)
{
    // The box starts at (10, 10), so the point (11, 11) lies 1 from the corner both ways, within
    // the 3 that count as transparent, while (20, 15) is well clear of it.
    toggle.renderer.transparentCorner = 3.0f;
    EXPECT_EQ(ChainKinds(toggle.ProcessInput(input.At(11, 11))), K{})
        << "a transparent corner is not the toggle";
    EXPECT_EQ(At(toggle, 20), K{0});
    EXPECT_EQ(gSounds, (std::vector<uint32_t>{Sound(2, 1)}));
    Toggle off;
    off.Setup(u"", VCGeoBoundingBox2D(10, 10, 30, 20), 0, 1, nullptr);
    off.SetEnabled(false);
    EXPECT_EQ(At(off, 20), K{});
    EXPECT_EQ(At(off, 20, kHeld), K{});
    EXPECT_EQ(off.visualState, Toggle::kIdleUnchecked);
}

class RadioTest : public ToggleTestBase<Radio> {
protected:
    void SetUp() override
    {
        ToggleTestBase::SetUp();
        for (int i = 0; i < 3; ++i) {
            const float x = 10.0f + 30.0f * static_cast<float>(i);
            radios[i].Setup(u"", VCGeoBoundingBox2D(x, 10, x + 20, 20), 0, 1, nullptr);
            // Links the buttons into the ring 0, 1, 2 and back to 0; the remainder turns the 3
            // after the last one into 0. The pointers refer to the fixture's own array, so they
            // stay valid for the whole test.
            radios[i].SetNext(&radios[(i + 1) % 3]);
        }
    }
    // The buttons are 20 wide and start 30 apart at x 10, so their centres are 20, 50 and 80.
    static float Centre(int i) { return 20.0f + 30.0f * static_cast<float>(i); }
    Radio radios[3];
};

TEST_F(RadioTest, CheckingOneUnchecksTheRing)
{
    EXPECT_EQ(Click(radios[0], Centre(0), kClick), K{1});
    EXPECT_EQ(Click(radios[2], Centre(2), kClick), K{1});
    EXPECT_FALSE(radios[0].IsChecked());
    EXPECT_EQ(radios[0].visualState, Toggle::kIdleUnchecked);
    EXPECT_TRUE(radios[2].IsChecked());
    // A click on the checked one keeps it checked and still reports kind 4.
    EXPECT_EQ(Click(radios[2], Centre(2), kClick), K{4});
    EXPECT_TRUE(radios[2].IsChecked());
    EXPECT_EQ(radios[2].visualState, Toggle::kIdleChecked);
    EXPECT_EQ(Click(radios[1], Centre(1), kClick), K{1});
    EXPECT_FALSE(radios[2].IsChecked());
    EXPECT_FALSE(radios[0].IsChecked());
}

TEST_F(RadioTest, ChainsAndRingsWithoutTheStopEnd)
{
    // A chain that ends in null: unchecked up to its end.
    radios[2].SetNext(nullptr);
    radios[1].SetChecked(true);
    radios[2].SetChecked(true);
    // The walk starts at button 1 and the stop button 0 is never reached, since 2 now leads
    // nowhere. Both buttons on the way are unchecked, the starting one included.
    Radio::UncheckOthers(&radios[1], &radios[0]);
    EXPECT_FALSE(radios[1].IsChecked());
    EXPECT_FALSE(radios[2].IsChecked());
    // A ring that does not hold the stop button ends after one round.
    Radio stranger;
    radios[2].SetNext(&radios[0]);
    radios[0].SetChecked(true);
    // The ring is closed again, but the stop button is not in it. The walk has to notice that it
    // is back at its start, or it would go round forever.
    Radio::UncheckOthers(&radios[0], &stranger);
    EXPECT_FALSE(radios[0].IsChecked());
}

// --- Radio elements and the slider ---

using Element = MWWidgetRadioButtonEx<RecordingRenderer>;
using Slider = MWWidgetPseudoSlider<Element>;

TEST_F(GameWidgetTest, RadioElementLooks)
{
    Element e;
    e.Setup(u"", VCGeoBoundingBox2D(0, 0, 10, 10), 0, 1, nullptr);
    struct Case {
        uint32_t state;
        bool checked;
        bool shownIdle;
        uint32_t look;
    };
    // Being checked adds 3 to the look: 1, 2 and 3 become 4, 5 and 6. States 1 and 2 share a look.
    // With idle display off, an idle unchecked element answers 255, but a checked one still shows
    // look 4.
    const Case cases[] = {
        {0, false, true, 1},    {0, true, true, 4},  {1, false, true, 2}, {1, true, true, 5},
        {2, false, true, 2},    {2, true, true, 5},  {3, false, true, 3}, {3, true, true, 6},
        {0, false, false, 255}, {0, true, false, 4},
    };
    for (const Case& c : cases) {
        // The state is set directly, without input, and one element serves all cases, so each case
        // must set all three values or it would inherit those of the case before.
        e.visualState = c.state;
        e.SetChecked(c.checked);
        e.SetShownWhenIdle(c.shownIdle);
        EXPECT_EQ(e.GetVisualState(), c.look) << c.state << c.checked << c.shownIdle;
    }
    e.SetEnabled(false);
    EXPECT_EQ(e.GetVisualState(), 0u);
}

TEST_F(GameWidgetTest, RadioElementClickChecksItAndUnchecksTheRing)
{
    Element e[3];
    for (int i = 0; i < 3; ++i) {
        const float x = 10.0f * static_cast<float>(i);
        e[i].Setup(u"", VCGeoBoundingBox2D(x, 0, x + 10, 10), 0, 1, nullptr);
        e[i].SetNext(&e[(i + 1) % 3]);
    }
    e[0].SetChecked(true);
    // The pointer arrives with the button already held and presses the element at once, reporting
    // kind 0. The menu text button ignores such a pointer.
    EXPECT_EQ(ChainKinds(e[2].ProcessInput(input.At(25, 5, kHeld))), K{0});
    EXPECT_EQ(e[2].visualState, Element::kPressedInside);
    EXPECT_EQ(input.root.capturedWidget, nullptr) << "elements take no capture";
    EXPECT_EQ(ChainKinds(e[2].ProcessInput(input.At(25, 5, kClick))), K{1});
    EXPECT_TRUE(e[2].IsChecked());
    EXPECT_FALSE(e[0].IsChecked());
    EXPECT_EQ(e[2].visualState, Element::kHover);
    // Pressed, moved off: idle, nothing checked.
    e[1].ProcessInput(input.At(15, 5, kHeld));
    // Having no capture, a pressed element forgets the press as soon as the pointer leaves, even
    // with the button still held. A toggle would wait for the pointer to come back.
    EXPECT_EQ(ChainKinds(e[1].ProcessInput(input.At(50, 5, kHeld))), K{});
    EXPECT_EQ(e[1].visualState, Element::kIdle);
    EXPECT_FALSE(e[1].IsChecked());
    EXPECT_TRUE(gSounds.empty()) << "elements play no sound";
}

TEST_F(GameWidgetTest, SliderClickLeavesExactlyOneElementChecked)
{
    Slider slider;
    ASSERT_TRUE(slider.Create(u"", VCGeoBoundingBox2D(0, 0, 0, 10), 0, 1, nullptr, 5));
    // Elements 20 wide (the recording picture), so the row spans 0 to 100.
    EXPECT_EQ(ChainKinds(slider.ProcessInput(input.At(50, 5))), K{0});
    slider.ProcessInput(input.At(50, 5, kHeld));
    // The held pointer moves from element 2, which spans 40 to 60, to element 3, which spans 60 to
    // 80, and the slider reports kind 13 for it. The release there then gives kind 1.
    EXPECT_EQ(ChainKinds(slider.ProcessInput(input.At(70, 5, kHeld))), K{13});
    EXPECT_EQ(ChainKinds(slider.ProcessInput(input.At(70, 5, kClick))), K{1});
    // Counting shows that the drag left no second element checked. The check after it ties the
    // slider's own index to the checked element, which the count alone would not do.
    int checked = 0;
    for (uint32_t i = 0; i < 5; ++i) checked += slider.GetElement(i)->IsChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(slider.GetElement(slider.GetIndex())->IsChecked());
    EXPECT_EQ(gSounds, (std::vector<uint32_t>{Sound(11, 1), Sound(11, 1), Sound(11, 0)}));
}

// --- List box ---

using List = MWWidgetListBox<RecordingListRenderer, int>;

class GameListTest : public GameWidgetTest {
protected:
    void SetUp() override
    {
        GameWidgetTest::SetUp();
        // Lines 10 high in 80: 8 visible.
        list.Setup(u"list", VCGeoBoundingBox2D(0, 0, 100, 80), 0, 3);
        list.Draw();
        // Twelve rows for eight visible lines, so the first visible line can go no further than 12
        // - 8 = 4.
        for (int i = 0; i < 12; ++i) list.AddItem(u"row", i, 0);
    }
    // One pass with the key down in its first frame (or an auto-repeat step), pointer outside.
    const VCUIEvent* Key(uint16_t key, uint32_t repeat = VCUIKeyboard::kRepeatIdle)
    {
        input.ClearKeys();
        input.Key(key, VCUIKeyboard::kKeyDown, repeat);
        const VCUIEvent* result = list.ProcessInput(input.At(300, 300));
        input.ClearKeys();
        return result;
    }

    List list;
};

TEST_F(GameListTest, FocusSelectsTheFirstVisibleRowOrTheHoveredOne)
{
    EXPECT_EQ(list.hasFocus, 0);
    EXPECT_EQ(list.keyboardEnabled, 1);
    const VCUIEvent* e = list.SetFocus(true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, 12u);
    EXPECT_EQ(e->value, 0u);
    EXPECT_EQ(e->source, static_cast<VCWidget*>(&list));
    EXPECT_EQ(list.hasFocus, 1);
    EXPECT_EQ(list.SetFocus(true), nullptr) << "a selection stays";
    EXPECT_EQ(list.SetFocus(false), nullptr);
    EXPECT_EQ(list.hasFocus, 0);

    List hovered;
    hovered.Setup(u"list", VCGeoBoundingBox2D(0, 0, 100, 80), 0, 3);
    hovered.Draw();
    for (int i = 0; i < 4; ++i) hovered.AddItem(u"row", i, 0);
    hovered.ProcessInput(input.At(50, 35));
    hovered.ProcessInput(input.At(50, 36));
    ASSERT_EQ(hovered.GetHovered(), 3);
    e = hovered.SetFocus(true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value, 3u);
    EXPECT_EQ(gSounds, (std::vector<uint32_t>{Sound(20, 1), Sound(20, 1), Sound(20, 1)}));
}

TEST_F(GameListTest, DownUpAndEnterRowsWithScrolling)
{
    list.SetFocus(true);
    // Down to the last row: the list scrolls once the selection passes the visible lines.
    struct Step {
        uint16_t key;
        uint32_t repeat;
        K kinds;
        uint16_t selected;
        uint16_t first;
    };
    std::vector<Step> steps;
    // Rows 1 to 7 fit without scrolling. From row 8 on the selection stays on the bottom line, so
    // the first line is row - 7: 1 for row 8 and 4 for row 11.
    for (uint16_t row = 1; row < 12; ++row)
        steps.push_back({List::kKeyDown,
                         VCUIKeyboard::kRepeatIdle,
                         {12},
                         row,
                         static_cast<uint16_t>(row < 8 ? 0 : row - 7)});
    // At the last row a repeat step moves nothing but still reports kind 12 with row 11. A key
    // that is merely held between repeat steps reports nothing.
    steps.push_back({List::kKeyDown, VCUIKeyboard::kRepeatStep, {12}, 11, 4});
    steps.push_back({List::kKeyDown, VCUIKeyboard::kRepeatHeld, {}, 11, 4});
    for (uint16_t row = 10;; --row) {
        steps.push_back({List::kKeyUp,
                         VCUIKeyboard::kRepeatStep,
                         {12},
                         row,
                         static_cast<uint16_t>(row < 4 ? row : 4)});
        if (row == 0) break;
    }
    steps.push_back({List::kKeyUp, VCUIKeyboard::kRepeatIdle, {12}, 0, 0});
    steps.push_back({List::kKeyEnter, VCUIKeyboard::kRepeatIdle, {1}, 0, 0});
    int i = 0;
    for (const Step& s : steps) {
        const VCUIEvent* e = Key(s.key, s.repeat);
        EXPECT_EQ(ChainKinds(e), s.kinds) << "step " << i;
        // Only kind 12 is checked for carrying the row. The Enter step answers with kind 1, and
        // its value is left out of the comparison.
        if (e != nullptr && e->kind == 12) {
            EXPECT_EQ(e->value, s.selected) << "step " << i;
        }
        EXPECT_EQ(list.GetSelected(), s.selected) << "step " << i;
        EXPECT_EQ(list.GetFirstLine(), s.first) << "step " << i;
        ++i;
    }
}

TEST_F(GameListTest, KeysNeedFocusAndKeyboardAndJoinThePointerEvents)
{
    EXPECT_EQ(Key(List::kKeyDown), nullptr) << "without focus the keys are not the list's";
    list.SetFocus(true);
    list.keyboardEnabled = 0;
    EXPECT_EQ(Key(List::kKeyDown), nullptr);
    EXPECT_EQ(list.GetSelected(), 0);
    list.keyboardEnabled = 1;
    // The key's event is followed by the pointer's of the same pass.
    gSounds.clear();
    // Feeds the key directly instead of through the helper, which would put the pointer off the
    // list and so leave no pointer event to join.
    input.Key(List::kKeyDown, VCUIKeyboard::kKeyDown);
    EXPECT_EQ(ChainKinds(list.ProcessInput(input.At(50, 5))), (K{12, 0}));
    EXPECT_EQ(gSounds, std::vector<uint32_t>{Sound(20, 1)}) << "one sound for the chain";
}

// --- Sounds by chain ---

TEST_F(GameWidgetTest, TheFirstMappedKindOfAChainPlays)
{
    // Group 20 with pairs of event kind and sound number: kind 11 plays number 1, kind 12 number 2
    // and kind 1 number 0.
    MWWidgetNoisy noisy(20, {{11, 1}, {12, 2}, {1, 0}});
    VCUIEvent third{1, nullptr, 0, nullptr};
    VCUIEvent second{12, nullptr, 0, &third};
    // The chain reads 9, 12, 1 and is built from its end, as each event needs the address of the
    // next. Kind 9 has no sound, so 12 decides, and the 1 behind it stays silent although it is
    // mapped.
    VCUIEvent first{9, nullptr, 0, &second};
    EXPECT_EQ(noisy.PlaySoundFor(&first), Sound(20, 2));
    EXPECT_EQ(noisy.PlaySoundFor(&third), Sound(20, 0));
    VCUIEvent unmapped{9, nullptr, 0, nullptr};
    EXPECT_EQ(noisy.PlaySoundFor(&unmapped), MWWidgetNoisy::kNoSound);
    EXPECT_EQ(noisy.PlaySoundFor(nullptr), MWWidgetNoisy::kNoSound);
    // Number 0 is a real sound, so having none needs its own value, kNoSound. The two calls that
    // returned it added nothing to the log.
    EXPECT_EQ(gSounds, (std::vector<uint32_t>{Sound(20, 2), Sound(20, 0)}));
}

TEST_F(GameWidgetTest, InputFieldHoverPlaysItsGroup)
{
    MWWidgetInputField<RecordingInputFieldRenderer> field;
    field.Setup(u"", VCGeoBoundingBox2D(0, 0, 100, 20), 0, 1, nullptr);
    EXPECT_EQ(ChainKinds(field.ProcessInput(input.At(50, 10))), K{0});
    EXPECT_EQ(gSounds, std::vector<uint32_t>{Sound(42, 1)});
}

} // namespace
