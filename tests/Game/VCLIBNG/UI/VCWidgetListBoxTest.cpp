// The list box on the recording list renderer (lines 10 pixels high in a box 100 x 80, so 8
// visible lines, and a scroll-bar column 10 wide on the right): hover, selection, the wheel, the
// bar's clicks, the thumb drag, item removal and the per-buffer draw decisions.
#include "VCLIBNG/UI/VCWidgetListBox.h"

#include "support/UI/EventKinds.h"
#include "support/UI/RecordingRenderer.h"
#include "support/UI/WidgetInput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using List = VCWidgetListBox<RecordingListRenderer, int>;

class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.Setup(u"list", VCGeoBoundingBox2D(0, 0, 100, 80), 0, 3);
        // The scroll bar exists once drawn.
        list.Draw();
    }
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i) list.AddItem(u"item " + Text(i), i * 10, 0);
    }
    static std::u16string Text(int i)
    {
        std::u16string text;
        for (char c : std::to_string(i)) text.push_back(static_cast<char16_t>(c));
        return text;
    }
    const VCUIEvent* Pass(float x, float y, uint16_t flags = 0, int16_t wheel = 0)
    {
        return list.ProcessInput(input.At(x, y, flags, wheel));
    }
    K PassKinds(float x, float y, uint16_t flags = 0, int16_t wheel = 0)
    {
        return ChainKinds(Pass(x, y, flags, wheel));
    }

    List list;
    WidgetInput input;
};

TEST_F(ListBoxTest, TheWheelScrollsUntilTheLastItemIsVisible)
{
    Fill(20);
    EXPECT_EQ(PassKinds(50, 5), K{0});
    EXPECT_EQ(list.visualState, List::kOnItems);
    int steps = 0;
    for (int i = 0; i < 13; ++i)
        if (const VCUIEvent* e = Pass(50, 5, 0, -1)) {
            EXPECT_EQ(e->kind, 9u);
            EXPECT_EQ(e->value, 0u);
            ++steps;
        }
    EXPECT_EQ(steps, 12);
    EXPECT_EQ(list.GetFirstLine(), 12);
    EXPECT_EQ(PassKinds(50, 5, 0, 1), K{10});
    EXPECT_EQ(list.GetFirstLine(), 11);
}

TEST_F(ListBoxTest, HoverSelectAndActivate)
{
    Fill(5);
    EXPECT_EQ(PassKinds(50, 25), K{0});
    const VCUIEvent* e = Pass(50, 25);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, 11u);
    EXPECT_EQ(e->value, 2u);
    EXPECT_EQ(PassKinds(50, 25), K{}) << "the pointer has not moved";
    EXPECT_EQ(PassKinds(50, 35, kHeld), K{11});
    EXPECT_EQ(list.visualState, List::kHeld);
    EXPECT_EQ(input.root.capturedWidget, &list);
    e = Pass(50, 35, kClick);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, 12u);
    EXPECT_EQ(e->value, 3u);
    EXPECT_EQ(list.GetSelected(), 3);
    EXPECT_EQ(input.root.capturedWidget, nullptr);
    EXPECT_EQ(list.visualState, List::kOnItems);
    EXPECT_EQ(PassKinds(50, 35, kDouble), K{1});
    e = Pass(50, 35, kRight);
    EXPECT_EQ(e->kind, 12u);
    EXPECT_EQ(e->value, 0xFFFFu);
    EXPECT_EQ(list.GetSelected(), kNoItem);
    // The pointer leaves: the hover goes with event 11 (none).
    e = Pass(150, 35);
    EXPECT_EQ(e->kind, 11u);
    EXPECT_EQ(e->value, 0xFFFFu);
    EXPECT_EQ(list.visualState, List::kIdle);
}

// The wheel moves the lines under a resting pointer: the hover stays with its item until the
// pointer moves, and then takes the item under it.
TEST_F(ListBoxTest, AfterTheWheelTheHoverWaitsForThePointer)
{
    Fill(20);
    EXPECT_EQ(PassKinds(50, 25), K{0});
    EXPECT_EQ(PassKinds(50, 25), K{11});
    ASSERT_EQ(list.GetHovered(), 2);
    EXPECT_EQ(PassKinds(50, 25, 0, -1), K{9});
    EXPECT_EQ(list.GetFirstLine(), 1);
    EXPECT_EQ(PassKinds(50, 25), K{}) << "the pointer rests";
    EXPECT_EQ(list.GetHovered(), 2);
    const VCUIEvent* e = Pass(50, 26);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, 11u);
    EXPECT_EQ(e->value, 3u) << "the item now under the pointer";
}

TEST_F(ListBoxTest, LinesAreHitBelowTheFirstVisibleLineOnly)
{
    Fill(20);
    for (int i = 0; i < 4; ++i) Pass(50, 5, 0, -1);
    ASSERT_EQ(list.GetFirstLine(), 3);
    EXPECT_EQ(list.HitTestItem(VCGeoPoint2D(50, 0)), 3);
    EXPECT_EQ(list.HitTestItem(VCGeoPoint2D(50, 10)), 3) << "an edge belongs to the upper line";
    EXPECT_EQ(list.HitTestItem(VCGeoPoint2D(50, 79)), 10);
    EXPECT_EQ(list.HitTestItem(VCGeoPoint2D(95, 5)), kNoItem) << "the scroll-bar column";
    EXPECT_EQ(list.HitTestItem(VCGeoPoint2D(50, -5)), kNoItem);
}

TEST_F(ListBoxTest, TheBarScrollsByClicksAndTheThumbByDrags)
{
    Fill(20);
    // Thumb: 8 of 20 lines, so rows 1 to 32.2 of the track at the top.
    EXPECT_EQ(PassKinds(95, 60), K{0});
    EXPECT_EQ(list.visualState, List::kOnScrollBar);
    EXPECT_EQ(PassKinds(95, 60, kClick), K{9}) << "below the thumb";
    EXPECT_EQ(list.GetFirstLine(), 1);
    EXPECT_EQ(PassKinds(95, 2, kClick), K{10}) << "above the thumb";
    EXPECT_EQ(PassKinds(95, 2, kClick), K{}) << "on the thumb";
    EXPECT_EQ(PassKinds(95, 10, kHeld), K{});
    EXPECT_EQ(list.visualState, List::kDraggingThumb);
    EXPECT_EQ(input.root.capturedWidget, &list);
    // One item's share of the track is (80 - 2) / 20 = 3 pixels: every record that moved the
    // pointer further than that from the last step moves one line, however far it went.
    std::vector<uint32_t> values;
    for (float y : {12.0f, 14.0f, 30.0f, 50.0f, 52.0f, 90.0f}) {
        const VCUIEvent* e = Pass(95, y, kHeld);
        values.push_back(e ? e->kind * 100 + e->value : 0);
    }
    EXPECT_EQ(values, (std::vector<uint32_t>{0, 901, 902, 903, 0, 904}));
    const VCUIEvent* up = Pass(95, 10, kHeld);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->kind, 10u);
    EXPECT_EQ(up->value, 3u);
    EXPECT_EQ(PassKinds(50, 10), K{});
    EXPECT_EQ(list.visualState, List::kOnItems);
    EXPECT_EQ(input.root.capturedWidget, nullptr);
}

TEST_F(ListBoxTest, AnEmptyListNeitherDragsNorSelects)
{
    Pass(95, 5);
    Pass(95, 5, kHeld);
    ASSERT_EQ(list.visualState, List::kDraggingThumb);
    EXPECT_EQ(PassKinds(95, 60, kHeld), K{});
    EXPECT_EQ(list.GetFirstLine(), 0);
    list.SelectNext();
    list.SelectPrevious();
    EXPECT_EQ(list.GetSelected(), kNoItem);
    EXPECT_FALSE(list.RemoveItem(0));
    list.Draw();
    EXPECT_TRUE(list.renderer.lineTexts.empty());
}

TEST_F(ListBoxTest, RemovingTheSelectedRowClearsTheSelection)
{
    Fill(10);
    // The first pass only enters the list; the wheel scrolls from the second on.
    for (int i = 0; i < 4; ++i) Pass(50, 5, 0, -1);
    list.SelectNext();
    ASSERT_EQ(list.GetSelected(), 2);
    list.CollectDrawEvent(0);
    list.CollectDrawEvent(1);
    EXPECT_TRUE(list.RemoveItem(2));
    EXPECT_EQ(list.GetCount(), 9);
    EXPECT_EQ(list.GetSelected(), kNoItem);
    EXPECT_EQ(*list.GetValue(2), 30);
    EXPECT_EQ(list.GetFirstLine(), 1) << "fewer lines left than fit";
    EXPECT_EQ(list.CollectDrawEvent(2)->kind, 3u);
    EXPECT_EQ(list.CollectDrawEvent(3)->kind, 3u);
    EXPECT_EQ(list.CollectDrawEvent(4), nullptr);
    EXPECT_TRUE(list.RemoveItemByValue(90));
    EXPECT_FALSE(list.RemoveItemByValue(90));
    // A selection behind the removed item keeps its number while it still names an item.
    list.SelectNext();
    list.SelectNext();
    const uint16_t selected = list.GetSelected();
    list.RemoveItem(0);
    EXPECT_EQ(list.GetSelected(), selected);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetFirstLine(), 0);
    EXPECT_EQ(list.GetSelected(), kNoItem);
}

TEST_F(ListBoxTest, KeyboardStepsKeepTheSelectionVisible)
{
    Fill(10);
    list.SelectNext();
    EXPECT_EQ(list.GetSelected(), 0);
    for (int i = 0; i < 8; ++i) list.SelectNext();
    EXPECT_EQ(list.GetSelected(), 8);
    EXPECT_EQ(list.GetFirstLine(), 1);
    list.SelectNext();
    list.SelectNext();
    EXPECT_EQ(list.GetSelected(), 9);
    EXPECT_EQ(list.GetFirstLine(), 2);
    for (int i = 0; i < 9; ++i) list.SelectPrevious();
    EXPECT_EQ(list.GetSelected(), 0);
    EXPECT_EQ(list.GetFirstLine(), 0);
}

TEST_F(ListBoxTest, DrawsVisibleLinesWithTheLookFlagsAndOnlyWhenSomethingChanged)
{
    Fill(12);
    list.AddItem(u"indented", 0, 0x1000);
    list.SelectNext();
    Pass(50, 5);
    Pass(50, 15);
    ASSERT_EQ(list.GetHovered(), 1);
    list.Draw();
    EXPECT_EQ(list.renderer.lineTexts.size(), 8u);
    EXPECT_EQ(list.renderer.lineFlags[0], kItemSelectedLook);
    EXPECT_EQ(list.renderer.lineFlags[1], kItemHoveredLook);
    EXPECT_EQ(list.renderer.lineFlags[2], 0u);
    std::vector<int> kinds;
    auto frame = [&](uint32_t counter) {
        const VCUIDrawEvent* drawn = list.CollectDrawEvent(counter);
        kinds.push_back(drawn ? static_cast<int>(drawn->kind) : -1);
    };
    for (uint32_t counter = 0; counter < 3; ++counter) frame(counter);
    Pass(50, 25);
    frame(3);
    frame(4);
    frame(5);
    list.Invalidate();
    frame(6);
    EXPECT_EQ(kinds, (std::vector<int>{3, 3, -1, 3, 3, -1, 3}));
}

} // namespace
