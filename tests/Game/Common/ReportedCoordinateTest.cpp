// Coordinates in report texts: whole values in range, saturated beyond it, 0 for not a number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Common/ReportedCoordinate.h"

namespace {

TEST(ReportedCoordinateTest, SaturatesToSixteenBits)
{
    struct Case {
        float value;
        unsigned shown;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.0f, 0},          {120.7f, 120},      {65534.9f, 65534},  {65535.0f, 65535},
        {70000.0f, 65535},  {infinity, 65535},  {-0.5f, 0},         {-40000.0f, 0},
        {-infinity, 0},     {std::nanf(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ReportedCoordinate(c.value), c.shown) << c.value;
}

} // namespace
