// Test support for the geometry hunk readers: a grid of the usual 1000 x 700 level, hunk
// payloads written by our level writer and read from a file of the test's own, and the motion
// hunk most tests start from.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "AI/MWParkingAttendant.h"
#include "AI/MWPathFinder.h"
#include "Common/MWRecordReader.h"
#include "Elements/MWElementActor.h"
#include "LevelWriter/GeometryHunkWriter.h"
#include "LevelWriter/PathGraphWriter.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"
#include "support/World/LevelBytesFile.h"

namespace geometrytest {

inline LevelPolygon Square(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Three layers: layer 0 an area (id 0, with one segment) and a blocking triangle (id 1),
// layer 1 an area (id 2), layer 2 a lift (id 3).
inline LevelBytes StandardMotion()
{
    using W = GeometryHunkWriter;
    W::MotionLayer ground{{{Square(0, 0, 400, 400), {{{0, 0}, {400, 0}}}}},
                          {{{450, 0}, {500, 0}, {500, 50}}}};
    W::MotionLayer upper{{{Square(100, 100, 300, 160), {}}}, {}};
    W::MotionLayer top{{{Square(500, 100, 560, 160), {}}}, {}};
    return W::Motion({ground, upper, top});
}
// The same motion areas followed by an empty path graph: a MOVE hunk of a level that loads.
inline LevelBytes LoadableMotion()
{
    LevelBytes motion = StandardMotion();
    PathGraph().Write(motion);
    return motion;
}
inline constexpr uint16_t kGroundArea = 0;
inline constexpr uint16_t kBlocking = 1;
inline constexpr uint16_t kUpperArea = 2;
inline constexpr uint16_t kLift = 3;

class GeometryGridTest : public ::testing::Test {
protected:
    using Reader = uint32_t (MWFastFindGrid::*)(VCFile&);

    void SetUp() override
    {
        MWSector::ResetIdCounter();
        ASSERT_TRUE(grid.SetSize(1000 / 64, 700 / 64));
        grid.SetWorldLists(nullptr, &actors);
    }
    void TearDown() override
    {
        for (MWElementActor* actor : actors) delete actor;
    }

    // The payload alone in a file; `tail` bytes of another hunk may follow it, which no read
    // may reach.
    uint32_t Read(Reader reader, const LevelBytes& payload, const std::vector<uint8_t>& tail = {})
    {
        std::vector<uint8_t> bytes = payload.Data();
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        LevelBytesFile in(bytes);
        EXPECT_TRUE(in.opened);
        const MWRecordReader::Limit limit(static_cast<uint32_t>(payload.Size()));
        const uint32_t consumed = (grid.*reader)(in.file);
        EXPECT_LE(in.file.Tell(), payload.Size());
        return consumed;
    }
    uint32_t ReadMotion(const LevelBytes& payload)
    {
        LevelBytesFile in(payload.Data());
        EXPECT_TRUE(in.opened);
        return grid.LoadMotionHunk(in.file, &finder);
    }
    void ReadStandardMotion()
    {
        const LevelBytes motion = StandardMotion();
        ASSERT_EQ(ReadMotion(motion), motion.Size());
    }

    MWFastFindGrid grid;
    MWPathFinder finder;
    MWParkingAttendant parkings;
    std::vector<MWElementActor*> actors;
};

} // namespace geometrytest
