// The picture widgets' state machines (button, toggle, radio, picture, multi-picture, label) on
// the recording renderer, as tables of input -> state and events, and the rendered widget's
// set-up and redraw decisions.
#include "VCLIBNG/UI/VCWidgetButton.h"
#include "VCLIBNG/UI/VCWidgetLabel.h"
#include "VCLIBNG/UI/VCWidgetMultiPicture.h"
#include "VCLIBNG/UI/VCWidgetPicture.h"
#include "VCLIBNG/UI/VCWidgetRadioButton.h"
#include "VCLIBNG/UI/VCWidgetToggleButton.h"

#include "support/UI/EventKinds.h"
#include "support/UI/RecordingRenderer.h"
#include "support/UI/WidgetInput.h"

#include <gtest/gtest.h>

namespace {

// The key RunTable feeds on its rows. A widget set up with shortcut 0 is bound to a different
// index, so the key column does not reach it.
constexpr uint16_t kShortcut = 30;
// 20 wide and 10 high, with max outside the hit area: a pointer at x = 30 misses, while (15, 15)
// is well inside.
const VCGeoBoundingBox2D kBox(10.0f, 10.0f, 30.0f, 20.0f);

// One pass of a table: where the pointer is, the flags, the shortcut's key event, and what the
// widget must answer.
struct Pass {
    const char* what;
    float x, y;
    uint16_t flags;
    // 0 is no event, 1 the key going down, 2 a release that counts, and 3 a second release soon
    // after the first, which the widgets are expected to ignore.
    uint32_t key;
    // The state machine's own state after the pass. It is checked apart from the look because
    // several states can share one look: a button's 2 and 3 both show look 3.
    uint32_t state;
    K kinds;
    // What GetVisualState answers, which also depends on enabled, hoverLook and shownWhenIdle;
    // kPictureNone means no picture is shown.
    uint32_t look;
};

// Rows run in order on one widget that keeps its state, so a row's expectation depends on the rows
// above it. Inserting or reordering rows can change later results, and a second table on the same
// widget starts from the state the first one left.
template <typename W>
void RunTable(W& widget, const std::vector<Pass>& passes)
{
    WidgetInput input;
    for (const Pass& pass : passes) {
        input.Key(kShortcut, pass.key);
        const VCUIEvent* chain = widget.ProcessInput(input.At(pass.x, pass.y, pass.flags));
        EXPECT_EQ(ChainKinds(chain), pass.kinds) << pass.what;
        EXPECT_EQ(widget.visualState, pass.state) << pass.what;
        EXPECT_EQ(widget.GetVisualState(), pass.look) << pass.what;
        // A pass without events may return null, and then there is no source to compare; the kinds
        // check above has already covered that case.
        if (chain) {
            EXPECT_EQ(chain->source, &widget) << pass.what;
        }
    }
}

// The box has a width, so Setup keeps it instead of taking the picture's size. The 7 is the
// widget's id and the 3 its picture resource.
template <typename W>
void SetUpWidget(W& widget, uint16_t shortcut = 0)
{
    widget.Setup(u"w", kBox, 7, 3, nullptr);
    widget.shortcutKey = shortcut;
}

// States run 0 idle, 1 hover, 2 activated, 3 held. The first key release comes from state 3 and
// reports kind 1, the second comes from state 0 and reports kind 4, so the idle row between them
// matters.
TEST(VCWidgetButtonTest, PointerAndShortcutTransitions)
{
    VCWidgetButton<RecordingRenderer> button;
    SetUpWidget(button, kShortcut);
    // Makes the click at (10, 10) a miss although that point lies inside kBox, while (15, 15)
    // still hits.
    button.renderer.transparentCorner = 3.0f;
    RunTable(button, {
                         {"off the button", 0, 0, 0, 0, 0, {}, 1},
                         {"hover", 15, 15, 0, 0, 1, {0}, 2},
                         {"click", 15, 15, kClick, 0, 2, {1}, 3},
                         {"hover between the clicks", 15, 15, 0, 0, 1, {0}, 2},
                         {"second click is not an activation again", 15, 15, kClick, 0, 2, {1}, 3},
                         {"held", 15, 15, kHeld, 0, 3, {}, 3},
                         {"right click", 15, 15, kRight, 0, 0, {3}, 1},
                         {"max edge excluded", 30, 15, kClick, 0, 0, {}, 1},
                         {"transparent corner", 10, 10, kClick, 0, 0, {}, 1},
                         {"key down", 0, 0, 0, 1, 3, {}, 3},
                         {"key released", 0, 0, 0, 2, 2, {1}, 3},
                         {"off, key up", 0, 0, 0, 0, 0, {}, 1},
                         {"key released again", 0, 0, 0, 2, 2, {4}, 3},
                         {"second release within the interval is ignored", 0, 0, 0, 3, 0, {}, 1},
                     });
}

// Kind 0 is still reported on pointing, but the state no longer moves to 1: it stays 0 before the
// click and 2 after it. With shownWhenIdle off, state 0 shows no picture.
TEST(VCWidgetButtonTest, WithoutHoverLookPointingKeepsTheState)
{
    VCWidgetButton<RecordingRenderer> button;
    SetUpWidget(button);
    button.hoverLook = 0;
    button.shownWhenIdle = 0;
    RunTable(button, {
                         {"hover", 15, 15, 0, 0, 0, {0}, kPictureNone},
                         {"click", 15, 15, kClick, 0, 2, {1}, 3},
                         {"still pointed at", 15, 15, 0, 0, 2, {0}, 3},
                     });
    // Disabling leaves the state at the 2 reached by the previous table; the look changes to 0 and
    // the click reports nothing.
    button.enabled = 0;
    RunTable(button, {{"disabled", 15, 15, kClick, 0, 2, {}, 0}});
}

// States 5 to 7 belong to the unchecked look or the way to it, 8 to 10 to the checked one. Holding
// the key previews the result of the release: 10 shows look 3 and the release gives 9, 7 shows
// look 1 and the release gives 6. An ignored release returns from 7 to 9, so the preview alone
// must not change the check.
TEST(VCWidgetButtonTest, ToggleShowsTheFlippedLookWhileItsKeyIsHeld)
{
    VCWidgetToggleButton<RecordingRenderer> toggle;
    SetUpWidget(toggle, kShortcut);
    EXPECT_EQ(toggle.visualState, 6u);
    RunTable(toggle, {
                         {"key held on unchecked", 0, 0, 0, 1, 10, {}, 3},
                         {"release flips", 0, 0, 0, 2, 9, {1}, 3},
                         {"key held on checked", 0, 0, 0, 1, 7, {}, 1},
                         {"release flips back", 0, 0, 0, 2, 6, {4}, 1},
                         {"hover unchecked", 15, 15, 0, 0, 5, {0}, 2},
                         {"click checks", 15, 15, kClick, 0, 9, {1}, 3},
                         {"hover checked", 15, 15, 0, 0, 8, {0}, 4},
                         {"double click keeps it", 15, 15, kDouble, 0, 8, {4}, 4},
                         {"right click", 15, 15, kRight, 0, 8, {3}, 4},
                         {"pointer leaves", 0, 0, 0, 0, 9, {}, 3},
                         {"key held again", 0, 0, 0, 1, 7, {}, 1},
                         {"released again soon: ignored, still checked", 0, 0, 0, 3, 9, {}, 3},
                     });
    EXPECT_TRUE(toggle.IsChecked());
    WidgetInput input;
    // A double click on a checked toggle reports kind 4 as unchecking does, so here the event's
    // value, 1, is what tells that it is still checked.
    EXPECT_EQ(toggle.ProcessInput(input.At(15, 15, kDouble))->value, 1u);
    toggle.shownWhenIdle = 0;
    toggle.hoverLook = 0;
    // Unlike the plain button, a toggle without a hover look reports no kind 0 when pointed at.
    // Being checked does not keep it visible once shownWhenIdle is off.
    RunTable(toggle, {{"idle checked, hidden when idle", 0, 0, 0, 0, 9, {}, kPictureNone},
                      {"no hover look", 15, 15, 0, 0, 9, {}, kPictureNone}});
}

using Radio = VCWidgetRadioButton<RecordingRenderer>;

TEST(VCWidgetButtonTest, RadioRingOfThreeKeepsOneChecked)
{
    Radio radios[3];
    for (int i = 0; i < 3; ++i) {
        radios[i].Setup(u"r", VCGeoBoundingBox2D(i * 20.0f, 0, i * 20.0f + 20, 10), 0, 3, nullptr);
        // Closes the ring 0, 1, 2, 0, so a walk from whichever radio is selected reaches the other
        // two.
        radios[i].SetNext(&radios[(i + 1) % 3]);
    }
    WidgetInput input;
    // The boxes stand side by side, 20 wide, so x = i * 20 + 5 falls in radio i alone: 5, 25 or
    // 45. Passing flags 0 turns the click into mere pointing.
    auto click = [&](int i, uint16_t flags = kClick) {
        return ChainKinds(radios[i].ProcessInput(input.At(i * 20.0f + 5, 5, flags)));
    };
    auto checked = [&] {
        return std::vector<bool>{radios[0].IsChecked(), radios[1].IsChecked(),
                                 radios[2].IsChecked()};
    };
    EXPECT_EQ(click(0), K{1});
    EXPECT_EQ(click(1), K{1});
    EXPECT_EQ(click(2), K{1});
    EXPECT_EQ(checked(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(radios[1].visualState, 6u);
    EXPECT_EQ(click(2), K{4}) << "selecting the checked one again";
    EXPECT_EQ(click(2, kDouble), K{4});
    EXPECT_EQ(click(0, kDouble), K{1}) << "a double click selects";
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));
    // A right click clears the check without selecting another, so a ring can end up with none
    // checked. A toggle keeps its check on the same input.
    EXPECT_EQ(click(0, kRight), K{3}) << "a right click unchecks";
    EXPECT_EQ(checked(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(click(1, 0), K{0});
    EXPECT_EQ(radios[1].GetVisualState(), 2u);
    radios[1].hoverLook = 0;
    // Pointing without a hover look reports 14 in place of 0. A disabled radio under the pointer
    // reports 14 too, and nothing once the pointer is elsewhere.
    EXPECT_EQ(click(1, 0), K{14});
    radios[2].enabled = 0;
    EXPECT_EQ(click(2, 0), K{14}) << "pointer on a disabled radio";
    EXPECT_EQ(ChainKinds(radios[2].ProcessInput(input.At(100, 100))), K{});
    EXPECT_EQ(radios[2].GetVisualState(), 0u);
}

// The links run 0, 1, 2 and stop, so a selection unchecks only radios after it in the chain. Two
// can therefore be checked at once, which the ring prevents.
TEST(VCWidgetButtonTest, RadioChainThatEndsInNullIsWalkedToItsEnd)
{
    Radio radios[3];
    for (int i = 0; i < 3; ++i)
        radios[i].Setup(u"r", VCGeoBoundingBox2D(i * 20.0f, 0, i * 20.0f + 20, 10), 0, 3, nullptr);
    radios[0].SetNext(&radios[1]);
    radios[1].SetNext(&radios[2]);
    WidgetInput input;
    radios[0].ProcessInput(input.At(5, 5, kClick));
    radios[2].ProcessInput(input.At(45, 5, kClick));
    // The last radio's walk ends at once; the first one's reaches the others.
    EXPECT_TRUE(radios[0].IsChecked());
    EXPECT_TRUE(radios[2].IsChecked());
    // Radio 0 is already checked, yet selecting it again still walks the chain and clears radio 2.
    radios[0].ProcessInput(input.At(5, 5, kDouble));
    EXPECT_FALSE(radios[2].IsChecked());
    EXPECT_EQ(radios[2].visualState, 6u);
    radios[1].shortcutKey = kShortcut;
    input.Key(kShortcut, 2);
    // The pointer at (100, 100) is off every radio, so the key release alone makes this selection.
    EXPECT_EQ(ChainKinds(radios[1].ProcessInput(input.At(100, 100))), K{1});
    EXPECT_TRUE(radios[1].IsChecked());
    EXPECT_TRUE(radios[0].IsChecked()) << "before it in an open chain, so not reached";
    input.Key(kShortcut, 3);
    radios[0].shortcutKey = kShortcut;
    // Unchecked first so that a release wrongly accepted would show up as a checked radio.
    radios[0].SetChecked(false);
    EXPECT_EQ(ChainKinds(radios[0].ProcessInput(input.At(100, 100))), K{})
        << "a second release soon after the first is ignored";
    EXPECT_FALSE(radios[0].IsChecked());
}

// The same SetResource call must go through the renderer's counted change when it can fade, and
// still leave the new resource id in a renderer that cannot.
TEST(VCWidgetButtonTest, RadioTakesNewPicturesByCrossFadeWhenItsRendererFades)
{
    VCWidgetRadioButton<RecordingFadingRenderer> fading;
    fading.SetResource(9);
    EXPECT_EQ(fading.renderer.changes, 1u);
    EXPECT_EQ(fading.renderer.resourceId, 9u);
    Radio plain;
    plain.SetResource(9);
    EXPECT_EQ(plain.renderer.resourceId, 9u);
}

// These widgets stay in state 0 throughout. A picture's key release reports 4 where its click
// reports 1.
TEST(VCWidgetButtonTest, PicturesActivateOnClicksAndShortcutReleases)
{
    VCWidgetPicture<RecordingRenderer> picture;
    SetUpWidget(picture, kShortcut);
    RunTable(picture, {
                          {"hover", 15, 15, 0, 0, 0, {0}, 0},
                          {"held", 15, 15, kHeld, 0, 0, {}, 0},
                          {"click", 15, 15, kClick, 0, 0, {1}, 0},
                          {"key down off the picture", 0, 0, 0, 1, 0, {}, 0},
                          {"key released", 0, 0, 0, 2, 0, {4}, 0},
                          {"key released again is ignored", 0, 0, 0, 3, 0, {}, 0},
                      });
    VCWidgetMultiPicture<RecordingRenderer> frames;
    SetUpWidget(frames);
    frames.SetPictureIndex(3);
    EXPECT_EQ(frames.GetPictureIndex(), 3u);
    RunTable(frames, {{"shown", 15, 15, kClick, 0, 0, {1}, 3}});
    // Alpha 0 takes away the hit but not the look, which remains the picture index 3.
    frames.renderer.alpha = 0;
    RunTable(frames, {{"faded out cannot be hit", 15, 15, kClick, 0, 0, {}, 3}});
    // A disabled multi-picture shows no picture at all, whereas a disabled button shows look 0.
    frames.enabled = 0;
    EXPECT_EQ(frames.GetVisualState(), kPictureNone);

    VCWidgetLabel<RecordingTextRenderer> label;
    SetUpWidget(label);
    RunTable(label, {{"labels take no input", 15, 15, kClick, 0, 0, {}, 1}});
    label.enabled = 0;
    EXPECT_EQ(label.GetVisualState(), kPictureNone);
}

// The picture is 20 by 10, so the box from (5, 6) grows to (25, 16). Box and text are held by both
// widget and renderer, and Setup, MoveBy and SetText must update the two together.
TEST(VCWidgetButtonTest, SetupTakesThePictureSizeForAZeroWidthBox)
{
    VCWidgetButton<RecordingRenderer> button;
    EXPECT_TRUE(button.Setup(u"go", VCGeoBoundingBox2D(5, 6, 5, 6), 0x11, 4, nullptr));
    EXPECT_EQ(button.box.max, VCGeoPoint2D(25, 16));
    EXPECT_EQ(button.renderer.box.max, VCGeoPoint2D(25, 16));
    EXPECT_EQ(button.renderer.flags, 0x11u);
    EXPECT_EQ(button.renderer.text, u"go");
    EXPECT_EQ(button.id, 0x11u);
    button.MoveBy(VCGeoPoint2D(100, 200));
    EXPECT_EQ(button.box.min, VCGeoPoint2D(105, 206));
    EXPECT_EQ(button.renderer.box.min, VCGeoPoint2D(105, 206));
    button.SetText(u"stop");
    EXPECT_EQ(button.text, u"stop");
    EXPECT_EQ(button.renderer.text, u"stop");
}

TEST(VCWidgetButtonTest, RenderDecidesPerBufferWhatToDraw)
{
    VCWidgetButton<RecordingRenderer> button;
    SetUpWidget(button);
    struct Case {
        const char* what;
        uint32_t state;
        uint32_t slot;
        uint32_t kind;
    };
    // Look 1 has no surface and look 5 lies past the end of the list, which separates an empty
    // picture (2 after something was drawn) from a missing one (3).
    button.renderer.surfaces = {100, 0, 102};
    const Case bitmap[] = {
        {"nothing drawn, nothing to draw", kPictureNone, 0, 0},
        {"vanished", kPictureNone, 77, 2},
        {"missing picture", 5, 0, 3},
        {"same surface", 2, 102, 0},
        {"new surface", 2, 100, 1},
        {"empty picture", 1, 100, 2},
    };
    for (const Case& c : bitmap) {
        // The low bit of the frame counter picks the slot, so frame 1 is compared with
        // lastDrawn[1].
        button.renderer.lastDrawn[1] = c.slot;
        button.renderer.frameCounter = 1;
        EXPECT_EQ(button.Render(c.state), c.kind) << c.what;
    }
    VCWidgetLabel<RecordingTextRenderer> label;
    SetUpWidget(label);
    // State 2 loses its font. A text slot holds the state plus one, leaving 0 for nothing drawn;
    // state 1 therefore matches slot 2 and needs no redraw.
    label.renderer.fonts[2] = false;
    const Case text[] = {
        {"no font drawn, none now", kPictureNone, 0, 0},
        {"font for the state", 1, 0, 1},
        {"look equal to the slot", 1, 2, 0},
        {"no font after a drawn text", 2, 2, 2},
    };
    for (const Case& c : text) {
        label.renderer.lastDrawn[0] = c.slot;
        EXPECT_EQ(label.Render(c.state), c.kind) << c.what;
    }
    // Frame by frame: each buffer is compared with what it showed two frames ago.
    button.renderer.surfaces = {100, 101, 102, 103};
    // Forgets both slots, so the frames below start as if nothing had been drawn.
    button.Invalidate();
    std::vector<uint32_t> kinds;
    for (uint32_t frame = 0; frame < 4; ++frame) {
        VCUIDrawEvent* drawn = button.CollectDrawEvent(frame);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->target, &button);
        EXPECT_EQ(drawn->region.max, kBox.max);
        kinds.push_back(drawn->kind);
        // Draw takes no frame, so it has to follow CollectDrawEvent for that frame. It records
        // surface 101 in the frame's slot: frames 0 and 1 each fill one, and frames 2 and 3 find
        // it there and report 0.
        if (drawn->kind != 0) button.Draw();
    }
    EXPECT_EQ(kinds, (std::vector<uint32_t>{1, 1, 0, 0}));
}

} // namespace
