// Masks: record layouts by flag, the profile test, hiding by an elevated obstacle, the bitmap
// read back through GetMaskByte, and hostile records failing through the reader.
#include <gtest/gtest.h>

#include "LevelWriter/MaskRecord.h"
#include "LevelWriter/SightObstacleRecord.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "World/MWFastFindGrid.h"
#include "World/MWMask.h"
#include "World/MWSightObstacle.h"
#include "support/World/LevelBytesFile.h"

namespace {

// A flat box 100..200 x 100..200 with its top 10 above the ground.
SightObstacleRecord FlatBlock()
{
    SightObstacleRecord r;
    r.SetVertices({{100, 100, 0, 10}, {200, 100, 0, 10}, {200, 200, 0, 10}, {100, 200, 0, 10}});
    r.boxMin[0] = 100;
    r.boxMin[1] = 0;
    r.boxMin[2] = 100;
    r.boxMax[0] = 200;
    r.boxMax[1] = 10;
    r.boxMax[2] = 200;
    return r;
}

// A grid whose layer 0 obstacle build list holds one block, as after the sight hunk.
class MaskGrid : public ::testing::Test {
protected:
    // The grid is deliberately left uncompacted: CompactTables empties the build lists, and a
    // mask's obstacle index is resolved against them while it loads. Index 0 is the block, and
    // index 1 is already out of range.
    void SetUp() override
    {
        ASSERT_TRUE(grid.SetSize(10, 10));
        ASSERT_TRUE(grid.SetLayerCount(1));
        LevelBytes bytes;
        FlatBlock().Write(bytes);
        LevelBytesFile in(bytes.Data());
        auto* block = new MWSightObstacle();
        ASSERT_GT(block->LoadFromLevel(in.file), 0);
        ASSERT_TRUE(grid.RegisterSightObstacle(block, 0, true));
    }

    // Loads a record; answers the reader's result and the bytes the file moved by.
    std::pair<int, uint32_t> Load(MWMask& mask, const std::vector<uint8_t>& bytes)
    {
        LevelBytesFile in(bytes);
        const int result = mask.LoadFromLevel(in.file, grid);
        // The two numbers are returned separately so that a test can tell a wrong length in the
        // result from a file left at the wrong position.
        return {result, in.file.Tell()};
    }

    MWFastFindGrid grid;
};

// A valid record that other tests alter one part at a time. At 16 pixels wide a row holds 2 bytes,
// which matches the two rows encoded here.
MaskRecord ElevatedMask()
{
    MaskRecord r;
    r.flags = MWMask::kFlagPointProfile | MWMask::kFlagElevated;
    // Far up the picture: the profile hides nothing by itself.
    r.pointProfile = {{0, 0}, {300, 0}};
    r.obstacleIndex = 0;
    r.x = 90;
    r.y = 40;
    r.width = 16;
    r.height = 2;
    r.data = MaskRecord::EncodeRows({{0xFF, 0x0F}, {0x00, 0x81}});
    return r;
}

// The obstacle index is stored only when the elevated and point profile bits are both set. 0x11 is
// elevated without a point profile, so it has no index and the mask gets no obstacle.
TEST_F(MaskGrid, RecordLengthFollowsTheFlags)
{
    struct Case {
        uint8_t flags;
        bool hasObstacle;
    };
    const Case cases[] = {{0x11, false}, {0x12, true}, {0x13, true}, {0x04, false}};
    for (const Case& c : cases) {
        MaskRecord r = ElevatedMask();
        r.flags = c.flags;
        r.footProfile = {{0, 10}, {50, 20}, {80, 20}};
        LevelBytes bytes;
        r.Write(bytes);
        // Trailing bytes belong to the next record and must not be read.
        bytes.U8(0xAA).U8(0xBB);
        // Each profile is a 2-byte count and 4 bytes for each point. For flags 0x13 the length is
        // 1 + 14 + 10 + 2 + 10 = 37 plus the bitmap data; for 0x04 it is 11 plus the data.
        const int foot = (c.flags & 0x1) ? 2 + 4 * 3 : 0;
        const int point = (c.flags & 0x2) ? 2 + 4 * 2 : 0;
        const int index = ((c.flags & 0x12) == 0x12) ? 2 : 0;
        const int expected = 1 + foot + point + index + 10 + static_cast<int>(r.data.size());
        MWMask mask;
        const auto [result, moved] = Load(mask, bytes.Data());
        EXPECT_EQ(result, expected) << int(c.flags);
        EXPECT_EQ(moved, static_cast<uint32_t>(expected)) << int(c.flags);
        EXPECT_EQ(mask.obstacle != nullptr, c.hasObstacle) << int(c.flags);
        EXPECT_EQ(mask.footProfile.GetPointCount(), (c.flags & 0x1) ? 3 : 0);
        EXPECT_EQ(mask.box.min, VCGeoPoint2D(90, 40));
        // The maximum is position plus size, 90 + 16 and 40 + 2, with no 1 subtracted.
        EXPECT_EQ(mask.box.max, VCGeoPoint2D(106, 42));
    }
}

// A point is behind when its y is strictly smaller than the profile's y at that x. The x range
// includes its first value, and outside it nothing is behind.
TEST(MWMask, ProfileTest)
{
    // A step at x = 100: the point there uses the segment that ends at the vertex.
    VCGeoPolyLine2DArray profile;
    for (auto [x, y] :
         {std::pair{0.0f, 100.0f}, {100.0f, 100.0f}, {100.0f, 50.0f}, {200.0f, 50.0f}})
        profile.AddPoint(VCGeoPoint2D(x, y));
    struct Case {
        const char* label;
        VCGeoPoint2D point;
        bool behind;
    };
    // At x = 100 the profile drops from 100 to 50. The point (100, 80) is behind only because the
    // segment ending there, at y 100, is used; the following one at y 50 would answer false.
    const Case cases[] = {
        {"at a vertex's x", {100, 80}, true},        {"first x is inside", {0, 99}, true},
        {"below the range", {-0.5f, 0}, false},      {"past the range", {200.5f, 0}, false},
        {"equal y is not behind", {50, 100}, false}, {"under the profile", {150, 60}, false},
        {"last segment", {150, 40}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MWMask::IsBehindProfile(profile, c.point), c.behind) << c.label;

    // One point or none makes no segment, so there is no height to compare with and the answer is
    // false.
    VCGeoPolyLine2DArray single;
    single.AddPoint(VCGeoPoint2D(10, 100));
    EXPECT_FALSE(MWMask::IsBehindProfile(single, VCGeoPoint2D(10, 0)));
    EXPECT_FALSE(MWMask::IsBehindProfile(VCGeoPolyLine2DArray(), VCGeoPoint2D(10, 0)));
}

TEST_F(MaskGrid, ElevatedMaskHidesPointsBelowTheObstacleTop)
{
    LevelBytes bytes;
    ElevatedMask().Write(bytes);
    MWMask mask;
    ASSERT_GT(Load(mask, bytes.Data()).first, 0);
    ASSERT_EQ(mask.obstacle, grid.GetBuildObstacle(0));
    // Points just under the top count as standing on it: 0.05 below is not hidden, 0.2 below is.
    // This keeps rounding from hiding something that stands on the obstacle.
    EXPECT_FALSE(mask.HidesPoint(MWVector3D(150, 150, 10.0f - 0.05f)));
    EXPECT_TRUE(mask.HidesPoint(MWVector3D(150, 150, 10.0f - 0.2f)));
    EXPECT_FALSE(mask.HidesPoint(MWVector3D(250, 150, 0))) << "off the obstacle";
    // The obstacle pointer stays set after the flag is cleared, so this shows that the flag
    // decides whether the obstacle is consulted.
    mask.flags &= ~MWMask::kFlagElevated;
    EXPECT_FALSE(mask.HidesPoint(MWVector3D(150, 150, 0))) << "not elevated";
    // The point profile alone hides what lies above it.
    EXPECT_TRUE(mask.HidesPoint(MWVector3D(150, -5, 0)));
}

TEST_F(MaskGrid, BitmapReadsBackThroughGetMaskByte)
{
    // The rows cover a repeat run, mixed bytes, an empty row, and data bytes of 0x80 and 0x7F that
    // would be misread if taken for control bytes. The widest row is 5 bytes, hence the width of
    // 40.
    const std::vector<std::vector<uint8_t>> rows = {{0xFF, 0xFF, 0xFF, 0xFF, 0x01},
                                                    {0x12, 0x34, 0x56, 0x00, 0x00},
                                                    {},
                                                    {0x80, 0x80, 0x80, 0x7F, 0x7F}};
    MaskRecord r;
    r.width = 40;
    r.height = static_cast<uint16_t>(rows.size());
    r.data = MaskRecord::EncodeRows(rows);
    LevelBytes bytes;
    r.Write(bytes);
    MWMask mask;
    ASSERT_GT(Load(mask, bytes.Data()).first, 0);

    // Decode as the sprite drawing does, one byte at a time.
    int at = 0;
    for (const auto& row : rows) {
        // A row starts with its length, which does not count the length byte itself, hence the
        // extra 1.
        const int rowEnd = at + 1 + mask.GetMaskByte(at);
        ++at;
        std::vector<uint8_t> decoded;
        while (at < rowEnd) {
            const uint8_t control = mask.GetMaskByte(at++);
            // With the top bit set, the low seven bits say how often to repeat the one byte that
            // follows; otherwise they say how many bytes to copy. So 0x82 0xFF gives FF FF, and
            // 0x02 is followed by two bytes of its own.
            if (control & 0x80) {
                decoded.insert(decoded.end(), control & 0x7F, mask.GetMaskByte(at++));
            } else {
                for (int i = 0; i < (control & 0x7F); ++i)
                    decoded.push_back(mask.GetMaskByte(at++));
            }
        }
        EXPECT_EQ(decoded, row);
    }
    // Ending exactly at dataSize shows that no bytes are left over after the last row. Reads
    // outside 0 to dataSize - 1, or from a mask without data, answer 0.
    EXPECT_EQ(at, static_cast<int>(mask.dataSize));
    EXPECT_EQ(mask.GetMaskByte(-1), 0);
    EXPECT_EQ(mask.GetMaskByte(mask.dataSize), 0);
    EXPECT_EQ(MWMask().GetMaskByte(0), 0);
}

TEST_F(MaskGrid, HostileRecordsFailThroughTheReader)
{
    struct Case {
        const char* label;
        uint16_t width;
        uint16_t height;
        std::vector<uint8_t> data;
        uint16_t obstacleIndex;
    };
    // The first row claims 5 bytes where 2 follow. The second holds 2 bytes, but its run needs 3
    // with the control byte. 0x83 repeats to 3 bytes where 16 pixels allow 2. The last case has
    // valid data, so only its index can make it fail.
    const Case cases[] = {
        {"row count past the data", 16, 1, {5, 0x02, 0xFF}, 0},
        {"literal run past its row", 16, 1, {2, 0x02, 0xFF, 0xFF}, 0},
        {"repeat run without its byte", 16, 1, {1, 0x82}, 0},
        {"row decodes past the width", 16, 1, {2, 0x83, 0xFF}, 0},
        {"fewer rows than the height", 16, 3, {2, 0x82, 0xFF}, 0},
        {"obstacle past the sight hunk", 16, 1, {2, 0x82, 0xFF}, 1},
    };
    for (const Case& c : cases) {
        MaskRecord r = ElevatedMask();
        r.width = c.width;
        r.height = c.height;
        r.data = c.data;
        r.obstacleIndex = c.obstacleIndex;
        LevelBytes bytes;
        r.Write(bytes);
        MWMask mask;
        EXPECT_EQ(Load(mask, bytes.Data()).first, MWMask::kLoadFailed) << c.label;
    }

    // A record cut at every byte fails; the whole one loads.
    LevelBytes whole;
    // Both profiles and the obstacle index are present, so the cuts fall inside every optional
    // part as well as the fixed fields and the bitmap.
    MaskRecord full = ElevatedMask();
    full.flags |= MWMask::kFlagFootProfile;
    full.footProfile = {{0, 0}, {10, 10}};
    full.Write(whole);
    // Cut 0 is an empty file. The loop stops one byte short of the full size, the first length
    // that must load.
    for (size_t cut = 0; cut < whole.Size(); ++cut) {
        MWMask mask;
        EXPECT_EQ(Load(mask, whole.Prefix(cut)).first, MWMask::kLoadFailed) << cut;
    }
    MWMask mask;
    EXPECT_EQ(Load(mask, whole.Data()).first, static_cast<int>(whole.Size()));

    // A profile count of 65,535 in a short file is refused before anything is stored.
    MaskRecord huge;
    huge.flags = MWMask::kFlagFootProfile;
    LevelBytes bytes;
    huge.Write(bytes);
    // Byte 0 holds the flags and bytes 1 and 2 the foot profile count. That count would need
    // 65,535 * 4 = 262,140 bytes of points, far more than the file has.
    bytes.bytes[1] = 0xFF;
    bytes.bytes[2] = 0xFF;
    MWMask hugeMask;
    EXPECT_EQ(Load(hugeMask, bytes.Data()).first, MWMask::kLoadFailed);
    EXPECT_EQ(hugeMask.footProfile.GetPointCount(), 0);
}

} // namespace
