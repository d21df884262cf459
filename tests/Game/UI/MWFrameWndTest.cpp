// Keyboard navigation of the menu window, driven through a real UI root with a test clock: the
// highlight over the buttons (wrapping, skipping disabled ones, auto-repeat), the focus over the
// lists, Enter pressed then released, and the pointer taking both away.
#include "UI/MWFrameWnd.h"
#include "UI/MWWidgetFocusable.h"
#include "UI/MWWidgetGroupable.h"
#include "UI/MWWidgetMenuTextButton.h"
#include "VCLIBNG/UI/VCUI.h"
#include "VCLIBNG/UI/VCWidgetButton.h"
#include "VCLIBNG/UI/VCWidgetListBox.h"

#include "support/UI/EventKinds.h"
#include "support/UI/RecordingRenderer.h"
#include "support/UI/WidgetInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Indexes into the fixture's keys array, where 1 means held down.
constexpr uint16_t kEscape = 1;
constexpr uint16_t kEnter = 28;
constexpr uint16_t kUp = 200;
constexpr uint16_t kLeft = 203;
constexpr uint16_t kRight = 205;
constexpr uint16_t kDown = 208;

// Runs on from test to test without a reset, so the tests rely on time differences alone.
uint32_t gNow = 1000;
uint32_t TestClock() { return gNow; }

// A menu button: highlighted by the keyboard, activated by Enter.
class NavButton : public VCWidgetButton<RecordingRenderer>, public MWWidgetGroupable {
public:
    VCUIEvent* Activate() override { return enabled ? Report(VCUIEvent::kActivated) : nullptr; }
    VCWidget* GetWidget() override { return this; }
    // The window asks this before it moves the highlight: a button held by the mouse is not idle
    // and blocks the arrows.
    bool IsIdle() override { return visualState == kIdle; }
    VCUIEvent* SetHighlighted(bool on) override
    {
        // The flag is stored for a disabled button too, but the hover event is sent only for an
        // enabled one.
        highlighted = on ? 1 : 0;
        return on && enabled ? Report(VCUIEvent::kHover) : nullptr;
    }
    VCUIEvent* SetGroupFlag(bool on) override
    {
        pressedLook = on ? 1 : 0;
        return nullptr;
    }
};

// A list that selects its first visible line when it gains the focus without a selection.
class NavList : public VCWidgetListBox<RecordingListRenderer, int>, public MWWidgetFocusable {
public:
    VCWidget* GetWidget() override { return this; }
    VCUIEvent* SetFocus(bool on) override
    {
        hasFocus = on ? 1 : 0;
        // Losing the focus, having a selection already and being empty all end here without an
        // event. A list therefore reports a selection on its first focus and stays quiet on later
        // ones.
        if (!on || GetSelected() != kNoItem || GetCount() == 0) return nullptr;
        SelectNext();
        // The event is a member because its address is returned and read after this call. Clearing
        // it first removes what an earlier focus left in it, such as its link into the old chain.
        focusEvent = VCUIEvent{};
        focusEvent.kind = VCUIEvent::kSelectionChanged;
        focusEvent.source = this;
        focusEvent.value = GetSelected();
        return &focusEvent;
    }
};

// A page with four buttons (the third disabled) and two lists in a window of 640 x 480, driven
// through its root; the pointer rests on an empty part of the window unless a test moves it.
class MWFrameWndTest : public ::testing::Test {
protected:
    // True makes Left and Right walk the buttons and Up and Down the lists; with false, Up and
    // Down walk the buttons.
    void Build(bool horizontal)
    {
        window = std::make_unique<MWFrameWnd>(horizontal);
        window->Create(u"Main Window", VCGeoBoundingBox2D(0, 0, 640, 480), 0, 0, nullptr);
        for (int i = 0; i < 4; ++i) {
            buttons[i].Setup(u"b", ButtonBox(i), i, 3, nullptr);
            // The order of adding gives the index that Highlighted() answers, and the same holds
            // for the lists and Focused().
            window->AddGroupable(&buttons[i]);
        }
        buttons[2].enabled = 0;
        for (int i = 0; i < 2; ++i) {
            lists[i].Setup(u"l", VCGeoBoundingBox2D(i * 300.0f, 0, i * 300.0f + 200, 80), 0, 3);
            for (int item = 0; item < 5; ++item) lists[i].AddItem(u"i", item, 0);
            window->AddFocusable(&lists[i]);
        }
        ui.keyboard.SetClock(&TestClock);
        ui.AddWindow(window.get());
        ui.ProcessInput(record, keys, true);
        ui.SetPointerPoint(VCGeoPoint2D(600, 300));
    }
    // The same column of buttons made of the game's menu text buttons, which report the pointer
    // once when it enters them.
    void BuildMenuButtons()
    {
        window = std::make_unique<MWFrameWnd>(false);
        window->Create(u"Main Window", VCGeoBoundingBox2D(0, 0, 640, 480), 0, 0, nullptr);
        for (int i = 0; i < 4; ++i) {
            menuButtons[i].Setup(u"b", ButtonBox(i), i, 3, nullptr);
            window->AddGroupable(&menuButtons[i]);
        }
        menuButtons[2].SetEnabled(false);
        ui.keyboard.SetClock(&TestClock);
        ui.AddWindow(window.get());
        ui.ProcessInput(record, keys, true);
        ui.SetPointerPoint(VCGeoPoint2D(600, 300));
    }
    // Button i covers x from 100 * i to 100 * i + 80 and y from 400 to 420. The point (150, 410)
    // is thus on the second button, (250, 410) on the third and (310, 410) on the fourth.
    static VCGeoBoundingBox2D ButtonBox(int i)
    {
        return VCGeoBoundingBox2D(i * 100.0f, 400, i * 100.0f + 80, 420);
    }
    // Moves the clock first, then runs one input pass and returns the event kinds in chain order.
    // In these tests a chain starts with kind 8, followed by 0 for hover, 1 for activated or 12
    // for a changed selection.
    K Pass(uint32_t ms = 10)
    {
        gNow += ms;
        return ChainKinds(ui.ProcessInput(record, keys, false));
    }
    // A key tapped: down for one pass, up for two (the release, then the pass after it).
    K Tap(uint16_t key)
    {
        keys[key] = 1;
        // The answer holds the press pass alone. Events of the two passes after the release are
        // dropped, so an activation by Enter would not show up here.
        K kinds = Pass(600);
        keys[key] = 0;
        Pass();
        Pass();
        return kinds;
    }
    size_t Highlighted() const { return window->GetHighlighted(); }
    size_t Focused() const { return window->GetFocused(); }

    VCUI ui;
    std::unique_ptr<MWFrameWnd> window;
    NavButton buttons[4];
    MWWidgetMenuTextButton<RecordingTextRenderer> menuButtons[4];
    NavList lists[2];
    VCMouseInput record;
    // Stays as a test leaves it, so a key set to 1 is held through the following passes until it
    // is cleared.
    uint8_t keys[256] = {};
};

TEST_F(MWFrameWndTest, RightWrapsAndSkipsDisabledButtons)
{
    Build(true);
    EXPECT_EQ(window->nextButtonCode, 3u);
    EXPECT_EQ(window->previousListCode, 2u);
    EXPECT_EQ(Tap(kRight), (K{8, 0}));
    EXPECT_EQ(Highlighted(), 0u);
    EXPECT_EQ(buttons[0].highlighted, 1);
    Tap(kRight);
    EXPECT_EQ(Highlighted(), 1u);
    Tap(kRight);
    EXPECT_EQ(Highlighted(), 3u) << "the disabled third button is skipped";
    EXPECT_EQ(buttons[1].highlighted, 0);
    Tap(kRight);
    EXPECT_EQ(Highlighted(), 0u) << "wraps after the last";
    Tap(kLeft);
    EXPECT_EQ(Highlighted(), 3u) << "back from the first to the last";
    Tap(kLeft);
    EXPECT_EQ(Highlighted(), 1u);
    // The highlight is on button 1 at this moment. The search for another enabled button finds
    // none, and the old highlight must go as well.
    for (NavButton& button : buttons) button.enabled = 0;
    Tap(kLeft);
    EXPECT_EQ(Highlighted(), MWFrameWnd::kNone) << "nothing enabled, nothing highlighted";
}

TEST_F(MWFrameWndTest, DownWaitsForAFocusedListAndUpFocusesTheLast)
{
    Build(true);
    Tap(kRight);
    // With no list focused, Down does nothing and leaves the highlight on the button; Up is the
    // way into the lists and enters at the last one.
    EXPECT_EQ(Tap(kDown), K{8});
    EXPECT_EQ(Focused(), MWFrameWnd::kNone);
    EXPECT_EQ(Highlighted(), 0u);
    // The 12 comes from the list, which had no selection and picks its first item on gaining the
    // focus.
    EXPECT_EQ(Tap(kUp), (K{8, 12}));
    EXPECT_EQ(Focused(), 1u);
    EXPECT_EQ(Highlighted(), MWFrameWnd::kNone) << "the focus takes the highlight away";
    EXPECT_EQ(lists[1].GetSelected(), 0);
    Tap(kRight);
    EXPECT_EQ(Highlighted(), MWFrameWnd::kNone) << "buttons wait while a list has the focus";
    Tap(kUp);
    EXPECT_EQ(Focused(), 0u);
    EXPECT_EQ(lists[1].hasFocus, 0);
    Tap(kUp);
    EXPECT_EQ(Focused(), 0u) << "the first list keeps it";
    // The first Down moves the focus from list 0 to list 1, the second moves it off the end. Lists
    // do not wrap as buttons do.
    Tap(kDown);
    Tap(kDown);
    EXPECT_EQ(Focused(), MWFrameWnd::kNone) << "after the last list the focus goes";
    EXPECT_EQ(lists[1].hasFocus, 0);
}

TEST_F(MWFrameWndTest, HeldDownStepsAfter400ThenEvery50Milliseconds)
{
    Build(false);
    keys[kDown] = 1;
    struct Step {
        uint32_t ms;
        size_t highlighted;
    };
    // Time since the press: at 400 ms nothing moves, at 401 the highlight goes to 1. The next step
    // needs more than 50 ms from that pass: 440 is too early, 452 moves to 3 past the disabled
    // button, 502 is exactly 50 later and stays, 503 wraps to 0. The wait restarts at the pass
    // that stepped, not on a fixed grid.
    const Step steps[] = {
        {600, 0}, {100, 0}, {300, 0}, {1, 1}, {1, 1}, {38, 1}, {12, 3}, {50, 3}, {1, 0},
    };
    for (const Step& step : steps) {
        Pass(step.ms);
        EXPECT_EQ(Highlighted(), step.highlighted) << "after " << gNow;
    }
}

TEST_F(MWFrameWndTest, EnterShowsThePressedLookAndActivatesOnTheUpdateAfterTheRelease)
{
    Build(false);
    Tap(kDown);
    keys[kEnter] = 1;
    EXPECT_EQ(Pass(600), K{8});
    EXPECT_EQ(buttons[0].pressedLook, 1);
    EXPECT_EQ(Pass(600), K{8}) << "held Enter does not repeat";
    keys[kEnter] = 0;
    EXPECT_EQ(Pass(), K{8}) << "the release itself";
    EXPECT_EQ(buttons[0].pressedLook, 1);
    // Called directly instead of through Pass, because the test needs the events themselves to see
    // which button sent the activation.
    const VCUIEvent* chain = ui.ProcessInput(record, keys, false);
    EXPECT_EQ(ChainKinds(chain), (K{8, 1}));
    EXPECT_EQ(chain->next->source, static_cast<VCWidget*>(&buttons[0]));
    EXPECT_EQ(buttons[0].pressedLook, 0);
    // Activation takes the pressed look and the highlight away, so the next pass has nothing left
    // to activate.
    EXPECT_EQ(buttons[0].highlighted, 0);
    EXPECT_EQ(Highlighted(), MWFrameWnd::kNone);
    EXPECT_EQ(Pass(), K{8});
}

TEST_F(MWFrameWndTest, APointerOnAButtonBlocksTheArrows)
{
    Build(false);
    // Held on the second button: no event, but the button is not idle.
    ui.SetPointerPoint(VCGeoPoint2D(150, 410));
    record.left = 1;
    EXPECT_EQ(Pass(), K{8});
    keys[kDown] = 1;
    EXPECT_EQ(Pass(600), K{8});
    EXPECT_EQ(Highlighted(), MWFrameWnd::kNone);
    // The mouse button is released and the pointer moved away before the next pass, so the pointer
    // no longer blocks the arrows and the flag alone explains the missing highlight.
    window->navigationEnabled = 0;
    record.left = 0;
    ui.SetPointerPoint(VCGeoPoint2D(600, 300));
    keys[kDown] = 0;
    Pass();
    Tap(kDown);
    EXPECT_EQ(Highlighted(), MWFrameWnd::kNone) << "navigation switched off";
}

TEST_F(MWFrameWndTest, EnterTakesTheButtonThePointerRestsOn)
{
    BuildMenuButtons();
    ui.SetPointerPoint(VCGeoPoint2D(150, 410));
    EXPECT_EQ(Pass(), (K{8, 0})) << "the pointer enters the second button";
    // The button reported the pointer once, on entering, and sends no further event; the arrows
    // have to look at its state instead.
    EXPECT_EQ(Tap(kDown), K{8}) << "the arrows wait while the pointer rests on a button";
    EXPECT_EQ(Highlighted(), MWFrameWnd::kNone);
    keys[kEnter] = 1;
    EXPECT_EQ(Pass(600), K{8});
    // Enter works on the button under the pointer without a keyboard highlight. State 3 is the
    // pressed look, and it falls back to 2, pointed at, after the activation.
    EXPECT_EQ(menuButtons[1].GetVisualState(), 3u) << "the pressed look while Enter is held";
    keys[kEnter] = 0;
    Pass();
    const VCUIEvent* chain = ui.ProcessInput(record, keys, false);
    ASSERT_EQ(ChainKinds(chain), (K{8, 1}));
    EXPECT_EQ(chain->next->source, static_cast<VCWidget*>(&menuButtons[1]));
    EXPECT_EQ(menuButtons[1].pressedLook, 0);
    EXPECT_EQ(menuButtons[1].GetVisualState(), 2u) << "pointed at again";
    EXPECT_EQ(Highlighted(), MWFrameWnd::kNone);
    // Enter pressed and released again: the pass after the release activates it again.
    const auto enterAgain = [&] {
        keys[kEnter] = 1;
        K kinds = Pass(600);
        keys[kEnter] = 0;
        // Adds the release pass and the one after it to the kinds of the press pass. The braces
        // run the two passes in order, and the count finds an activation in whichever of the three
        // it falls.
        for (const K& more : {Pass(), Pass()}) kinds.insert(kinds.end(), more.begin(), more.end());
        return std::count(kinds.begin(), kinds.end(), VCUIEvent::kActivated);
    };
    EXPECT_EQ(enterAgain(), 1);

    // Held down by the mouse, or disabled, the button under the pointer ignores Enter.
    record.left = 1;
    Pass();
    EXPECT_EQ(enterAgain(), 0) << "held down by the mouse";
    record.left = 0;
    Pass();
    ui.SetPointerPoint(VCGeoPoint2D(250, 410));
    Pass();
    EXPECT_EQ(enterAgain(), 0) << "the third button is disabled";
}

TEST_F(MWFrameWndTest, EscapeActivatesTheBackButtonOnce)
{
    BuildMenuButtons();
    EXPECT_EQ(Tap(kEscape), K{8}) << "no back button, nothing";
    window->escapeButton = &menuButtons[3];
    Tap(kDown);
    EXPECT_EQ(Highlighted(), 0u);
    keys[kEscape] = 1;
    // Escape activates in the very pass that sees it pressed, while Enter waits until the pass
    // after its release.
    const VCUIEvent* chain = ui.ProcessInput(record, keys, false);
    ASSERT_EQ(ChainKinds(chain), (K{8, 1}));
    EXPECT_EQ(chain->next->source, static_cast<VCWidget*>(&menuButtons[3]));
    EXPECT_EQ(Highlighted(), MWFrameWnd::kNone) << "the keyboard's highlight goes";
    // The key is still down from the pass above, so one press gives one activation however long it
    // lasts.
    EXPECT_EQ(Pass(600), K{8}) << "held Escape does not repeat";
    keys[kEscape] = 0;
    Pass();
    // While the pointer rests on a button Escape still goes back.
    ui.SetPointerPoint(VCGeoPoint2D(150, 410));
    EXPECT_EQ(Pass(), (K{8, 0}));
    EXPECT_EQ(Tap(kEscape), (K{8, 1}));
    window->navigationEnabled = 0;
    EXPECT_EQ(Tap(kEscape), K{8}) << "not while a key is being captured";
    window->navigationEnabled = 1;
    window->RemoveAllButtons();
    // The window must drop this pointer along with its buttons, or Escape would activate one that
    // is no longer part of it.
    EXPECT_EQ(window->escapeButton, nullptr);
}

TEST_F(MWFrameWndTest, AClickElsewhereClearsHighlightAndFocus)
{
    Build(true);
    Tap(kUp);
    ASSERT_EQ(Focused(), 1u);
    // Pointing into the focused list keeps the focus.
    ui.SetPointerPoint(VCGeoPoint2D(350, 10));
    EXPECT_EQ(Pass(), (K{8, 0}));
    EXPECT_EQ(Focused(), 1u);
    ui.SetPointerPoint(VCGeoPoint2D(600, 300));
    Pass();
    Tap(kUp);
    ASSERT_EQ(Focused(), 0u);
    ui.SetPointerPoint(VCGeoPoint2D(350, 10));
    EXPECT_EQ(Pass(), (K{8, 0}));
    // The focus is cleared, not moved to the list under the pointer.
    EXPECT_EQ(Focused(), MWFrameWnd::kNone) << "the other list took the pointer";
    EXPECT_EQ(lists[0].hasFocus, 0);
    ui.SetPointerPoint(VCGeoPoint2D(600, 300));
    Pass();
    Tap(kRight);
    ASSERT_EQ(Highlighted(), 0u);
    ui.SetPointerPoint(VCGeoPoint2D(310, 410));
    record.left = 1;
    // Press and release both happen on the fourth button, which makes a click. Its activation also
    // clears the highlight the keyboard had put on the first.
    Pass();
    record.left = 0;
    EXPECT_EQ(Pass(), (K{8, 1}));
    EXPECT_EQ(Highlighted(), MWFrameWnd::kNone);
    EXPECT_EQ(buttons[0].highlighted, 0);
}

TEST_F(MWFrameWndTest, AfterRemovingAllButtonsDownHighlightsTheFirstNewOne)
{
    Build(false);
    Tap(kDown);
    Tap(kDown);
    ASSERT_EQ(Highlighted(), 1u);
    window->RemoveAllButtons();
    EXPECT_EQ(Highlighted(), MWFrameWnd::kNone);
    // Empty although Build added two lists besides the buttons.
    EXPECT_TRUE(window->GetWidgets().empty());
    Tap(kDown);
    EXPECT_EQ(Highlighted(), MWFrameWnd::kNone) << "no buttons, no navigation";
    NavButton fresh[2];
    for (int i = 0; i < 2; ++i) {
        fresh[i].Setup(u"n", ButtonBox(i), i, 3, nullptr);
        window->AddGroupable(&fresh[i]);
    }
    Tap(kDown);
    // Navigation starts afresh at index 0; the earlier highlight on 1 must not carry over to the
    // new buttons.
    EXPECT_EQ(Highlighted(), 0u);
    EXPECT_EQ(fresh[0].highlighted, 1);
}

} // namespace
