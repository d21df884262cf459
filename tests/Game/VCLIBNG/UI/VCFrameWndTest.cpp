// The frame window over recording-renderer buttons: creation and shown gates, the window event
// and its widgets' chains, hidden widgets, removal, and widget boxes made screen boxes.
#include "VCLIBNG/UI/VCFrameWnd.h"
#include "VCLIBNG/UI/VCWidgetButton.h"

#include "support/UI/EventKinds.h"
#include "support/UI/RecordingRenderer.h"
#include "support/UI/WidgetInput.h"

#include <gtest/gtest.h>

namespace {

using Button = VCWidgetButton<RecordingRenderer>;

// A window at (100, 100)-(300, 200) with five buttons 20 x 10 in a row at its top left.
class FrameWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.Create(u"Main Window", VCGeoBoundingBox2D(100, 100, 300, 200), 3, 0, nullptr);
        // The boxes are given from the window's corner, and AddWidget makes them screen boxes:
        // button 1 goes from (20, 0) to (120, 100).
        for (int i = 0; i < 5; ++i) {
            buttons[i].Setup(u"b", VCGeoBoundingBox2D(i * 20.0f, 0, i * 20.0f + 20, 10), i, 3,
                             nullptr);
            window.AddWidget(&buttons[i]);
        }
    }
    // Reduces one input pass to the kinds in its event chain, in order; an empty list means no
    // event.
    K Pass(float x, float y, uint16_t flags = 0)
    {
        return ChainKinds(window.ProcessInput(input.At(x, y, flags)));
    }
    std::vector<VCWidget*> Order() const { return window.GetWidgets(); }

    VCFrameWnd window;
    Button buttons[5];
    WidgetInput input;
};

TEST_F(FrameWndTest, AWindowThatIsNotCreatedStaysSilentEvenWhenShown)
{
    // Never created, yet shown from the start, which separates the two gates: input and draw
    // events need both, Draw needs only the second.
    VCFrameWnd bare;
    Button button;
    button.Setup(u"b", VCGeoBoundingBox2D(0, 0, 20, 10), 0, 3, nullptr);
    bare.AddWidget(&button);
    EXPECT_TRUE(bare.IsShown());
    EXPECT_EQ(ChainKinds(bare.ProcessInput(input.At(5, 5, kClick))), K{});
    EXPECT_EQ(bare.CollectDrawEvents(0), nullptr);
    bare.Draw();
    EXPECT_EQ(button.renderer.draws.size(), 1u) << "drawing checks only shown";
}

TEST_F(FrameWndTest, TheWindowEventLeadsItsWidgetsEventsInWidgetOrder)
{
    EXPECT_EQ(buttons[1].box.min, VCGeoPoint2D(120, 100)) << "moved by the window's corner";
    const VCUIEvent* chain = window.ProcessInput(input.At(125, 105));
    // The window's own kind, 8, comes first, then the hover of button 1, which covers 120 to 140
    // across.
    EXPECT_EQ(ChainKinds(chain), (K{8, 0}));
    EXPECT_EQ(chain->source, &window);
    EXPECT_EQ(chain->next->source, &buttons[1]);
    EXPECT_EQ(Pass(300, 200), K{8}) << "the window's edges are inside";
    EXPECT_EQ(Pass(301, 200), K{});
    // A button that keeps its place outside the window still gets the input.
    window.SetBox(VCGeoBoundingBox2D(0, 0, 10, 10));
    EXPECT_EQ(window.GetBox().max, VCGeoPoint2D(10, 10));
    EXPECT_EQ(Pass(125, 105, kClick), K{1});
    window.SetShown(false);
    EXPECT_EQ(Pass(125, 105, kClick), K{});
    EXPECT_EQ(window.CollectDrawEvents(0), nullptr);
}

TEST_F(FrameWndTest, HiddenWidgetsGetNoInputAndDrawNothing)
{
    // A second call finds the widget already hidden and returns false, as does one for a widget
    // that was never added.
    EXPECT_TRUE(window.HideWidget(&buttons[1]));
    EXPECT_FALSE(window.HideWidget(&buttons[1])) << "hidden twice";
    Button stranger;
    EXPECT_FALSE(window.HideWidget(&stranger));
    EXPECT_EQ(Pass(125, 105, kClick), K{8});
    int drawn = 0;
    for (VCUIDrawEvent* e = window.CollectDrawEvents(0); e; e = e->next) {
        EXPECT_NE(e->target, &buttons[1]);
        ++drawn;
    }
    EXPECT_EQ(drawn, 4);
    window.Draw();
    // Neither Draw nor Invalidate reaches the hidden button. A shown one is drawn once and then
    // forgets which surface it drew last.
    window.Invalidate();
    EXPECT_TRUE(buttons[1].renderer.draws.empty());
    EXPECT_EQ(buttons[0].renderer.draws.size(), 1u);
    EXPECT_EQ(buttons[0].renderer.lastDrawn[0], kNoSurface);
    EXPECT_TRUE(window.ShowWidget(&buttons[1]));
    EXPECT_FALSE(window.ShowWidget(&buttons[1]));
    // Showing the button again brings back its click event behind the window's.
    EXPECT_EQ(Pass(125, 105, kClick), (K{8, 1}));
}

TEST_F(FrameWndTest, RemovingFromTheMiddleMovesTheLastIntoItsPlace)
{
    // The last widget fills the gap instead of the rest moving up: 0 1 2 3 4 becomes 0 1 4 3. The
    // order of input and drawing changes with it.
    EXPECT_TRUE(window.RemoveWidget(&buttons[2]));
    EXPECT_EQ(Order(),
              (std::vector<VCWidget*>{&buttons[0], &buttons[1], &buttons[4], &buttons[3]}));
    EXPECT_FALSE(window.RemoveWidget(&buttons[2]));
    // Puts button 3 on the hidden list, so the call with null can be seen to empty only the list
    // of shown widgets.
    window.HideWidget(&buttons[3]);
    EXPECT_TRUE(window.RemoveWidget(nullptr));
    EXPECT_TRUE(Order().empty());
    // Button 0 is no longer in the window, so there is nothing to hide.
    EXPECT_FALSE(window.HideWidget(&buttons[0]));
    EXPECT_TRUE(window.ShowWidget(&buttons[3])) << "the hidden list is not touched";
}

TEST_F(FrameWndTest, DrawTargetReachesEveryWidgetAndDrawEventsChainInOrder)
{
    // One call on the window passes the surface on to its five buttons.
    window.SetDrawTarget(7);
    for (Button& button : buttons) EXPECT_EQ(button.renderer.target, 7u);
    std::vector<VCWidget*> targets;
    for (VCUIDrawEvent* e = window.CollectDrawEvents(0); e; e = e->next)
        targets.push_back(e->target);
    EXPECT_EQ(targets, Order());
    // Twice in a row, the chain is rebuilt rather than extended.
    int count = 0;
    // The records are used again on each call. Links left from the first round would make the
    // count differ from 5 or the walk never end.
    for (VCUIDrawEvent* e = window.CollectDrawEvents(1); e; e = e->next) ++count;
    EXPECT_EQ(count, 5);
}

TEST(VCFrameWndChainTest, AppendingARecordAlreadyInTheChainLeavesItAsItIs)
{
    VCUIEvent a, b, c;
    // The chain starts as a, b; c then goes behind b, and the head is what comes back.
    a.next = &b;
    EXPECT_EQ(VCFrameWnd::AppendChain(&a, &c), &a);
    EXPECT_EQ(b.next, &c);
    // Linking b in behind c would close a ring and make a walk along the chain endless, so the
    // call changes nothing.
    EXPECT_EQ(VCFrameWnd::AppendChain(&a, &b), &a);
    EXPECT_EQ(c.next, nullptr);
    // Without a head the record becomes the chain, and without a record the head comes back as it
    // was.
    EXPECT_EQ(VCFrameWnd::AppendChain(nullptr, &c), &c);
    EXPECT_EQ(VCFrameWnd::AppendChain(&c, nullptr), &c);
}

} // namespace
