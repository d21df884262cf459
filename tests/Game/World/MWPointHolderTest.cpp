// The point holder raises its changed byte only for a point that differs from the one it holds.
#include <gtest/gtest.h>

#include "World/MWPointHolder.h"

namespace {

TEST(PointHolderTest, OnlyADifferentPointRaisesTheChangedByte)
{
    struct Step {
        VCGeoPoint2D point;
        uint8_t changed; // after storing it, the byte lowered before each step
    };
    // A new holder holds the origin and has not changed.
    const Step steps[] = {
        {{0.0f, 0.0f}, 0},   {{3.0f, 4.0f}, 1},  {{3.0f, 4.0f}, 0},  {{3.0f, -4.0f}, 1},
        {{-0.0f, -4.0f}, 1}, {{0.0f, -4.0f}, 0}, {{0.5f, -4.0f}, 1},
    };
    MWPointHolder holder;
    EXPECT_EQ(holder.changed, 0);
    for (const Step& step : steps) {
        holder.changed = 0;
        holder.SetPoint(step.point);
        EXPECT_EQ(holder.changed, step.changed) << step.point.x << ", " << step.point.y;
        EXPECT_EQ(holder.GetPoint(), step.point);
    }
}

TEST(PointHolderTest, TheByteStaysRaisedUntilTheReaderLowersIt)
{
    MWPointHolder holder;
    holder.SetPoint(VCGeoPoint2D(10.0f, 20.0f));
    holder.SetPoint(VCGeoPoint2D(10.0f, 20.0f));
    EXPECT_EQ(holder.changed, 1) << "the same point again does not lower it";
    EXPECT_EQ(holder.GetPoint(), VCGeoPoint2D(10.0f, 20.0f));
}

} // namespace
