// Twin buttons: joined twins light up and go idle together, a twin that left is on its own
// again, groups merge whole, and the shared set is freed once whatever order the twins go in.
#include "UI/MWWidgetButtonTwin.h"

#include "support/UI/RecordingRenderer.h"
#include "support/UI/WidgetInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

using Twin = MWWidgetButtonTwin<RecordingRenderer>;

void Place(Twin& twin, float x)
{
    twin.Setup(u"", VCGeoBoundingBox2D(x, 0.0f, x + 20.0f, 10.0f), 0, 1, nullptr);
}

TEST(WidgetButtonTwinTest, JoinedTwinsHoverAndReturnIdleTogether)
{
    Twin left;
    Twin right;
    Place(left, 0.0f);
    Place(right, 100.0f);
    left.JoinTwin(right);
    WidgetInput input;
    const auto pass = [&](float x, uint16_t flags = 0) {
        VCUIEvent* chain = left.ProcessInput(input.At(x, 5.0f, flags));
        right.ProcessInput(input.At(x, 5.0f, flags));
        return chain;
    };
    EXPECT_EQ(left.GetVisualState(), 1u);
    EXPECT_EQ(right.GetVisualState(), 1u);
    ASSERT_NE(pass(5.0f), nullptr);
    EXPECT_EQ(left.GetVisualState(), 2u);
    EXPECT_EQ(right.GetVisualState(), 2u); // its own state stayed idle
    EXPECT_EQ(right.GetState(), uint32_t(Twin::kIdle));
    VCUIEvent* click = pass(5.0f, kClick);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->kind, VCUIEvent::kActivated);
    EXPECT_EQ(right.GetVisualState(), 3u);
    pass(50.0f);
    EXPECT_EQ(left.GetVisualState(), 1u);
    EXPECT_EQ(right.GetVisualState(), 1u);
    // Pointing at the other twin lights up both as well.
    pass(105.0f);
    EXPECT_EQ(left.GetVisualState(), 2u);
    right.SetEnabled(false);
    EXPECT_EQ(right.GetVisualState(), 0u);
    right.SetEnabled(true);
    pass(50.0f);

    // A twin that left goes its own way.
    right.LeaveTwins();
    EXPECT_EQ(right.GetGroup().size(), 1u);
    EXPECT_EQ(left.GetGroup().size(), 1u);
    pass(5.0f);
    EXPECT_EQ(left.GetVisualState(), 2u);
    EXPECT_EQ(right.GetVisualState(), 1u);
    // Alone, it stays in a group of its own.
    right.LeaveTwins();
    EXPECT_EQ(right.GetGroup().size(), 1u);

    // A state shown without input (the beacon's blink) lights the whole group until the next.
    left.JoinTwin(right);
    pass(50.0f);
    left.ShowState(Twin::kHover);
    EXPECT_EQ(left.GetVisualState(), 2u);
    EXPECT_EQ(right.GetVisualState(), 2u);
    pass(50.0f);
    EXPECT_EQ(right.GetVisualState(), 1u);
}

TEST(WidgetButtonTwinTest, GroupsMergeWholeAndTheSetGoesWithTheLastTwin)
{
    // Every order of destruction of four twins in two joined pairs, then merged: under the
    // address sanitizer a set freed twice or never fails the test.
    std::array<int, 4> order = {0, 1, 2, 3};
    do {
        std::array<std::unique_ptr<Twin>, 4> twins;
        for (auto& twin : twins) twin = std::make_unique<Twin>();
        twins[0]->JoinTwin(*twins[1]);
        twins[2]->JoinTwin(*twins[3]);
        twins[1]->JoinTwin(*twins[3]);
        for (auto& twin : twins) ASSERT_EQ(twin->GetGroup().size(), 4u);
        twins[0]->JoinTwin(*twins[2]); // already one group: nothing changes
        EXPECT_EQ(&twins[0]->GetGroup(), &twins[2]->GetGroup());
        size_t left = 4;
        for (int i : order) {
            twins[size_t(i)].reset();
            --left;
            for (auto& twin : twins) {
                if (twin) {
                    EXPECT_EQ(twin->GetGroup().size(), left);
                }
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

} // namespace
