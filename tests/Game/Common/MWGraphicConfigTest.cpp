// Graphic settings: the crossed option bytes, the three accepted resolutions, the menu offset
// and a record that stops at a failing byte.
#include "Common/MWGraphicConfig.h"

#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/RecordBytes.h"
#include "support/ReportCollector.h"
#include "support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Writes and reads the graphic settings record through real files and compares both the raw bytes
// and the loaded fields. A record is four option bytes followed by width and height as floats,
// with the last two option bytes swapped against the field numbers. Loading maps a resolution
// outside the accepted three to 1024 by 768 and recomputes the menu offset from the result. A
// missing option byte makes the load fail, while a missing resolution does not.
class GraphicConfigTest : public WorkingFolder {
protected:
};

// The four bytes go out exactly as given, so callers must pass them in stored order: fields 0, 1,
// 3, 2.
Bytes Record(const uint8_t (&stored)[4], float width, float height)
{
    Bytes b;
    b.Raw(stored, 4).Raw(&width, 4).Raw(&height, 4);
    return b;
}

TEST_F(GraphicConfigTest, DefaultsAndMenuOffset)
{
    MWGraphicConfig config;
    EXPECT_EQ(config.optionByte0, 1);
    EXPECT_EQ(config.optionByte1, 1);
    EXPECT_EQ(config.optionByte2, 0);
    EXPECT_EQ(config.optionByte3, 1);
    EXPECT_EQ(config.resolution, VCGeoPoint2D(1024.0f, 768.0f));
    // The offset centres a 640 by 480 area: (1024 - 640) / 2 = 192 and (768 - 480) / 2 = 144. At
    // 640 by 480 nothing is left over, hence 0, 0 below.
    EXPECT_EQ(config.menuOffset, VCGeoPoint2D(192.0f, 144.0f));
    config.SetResolution(VCGeoVector2D(640.0f, 480.0f));
    EXPECT_EQ(config.menuOffset, VCGeoPoint2D(0.0f, 0.0f));
}

TEST_F(GraphicConfigTest, WritesOptionBytesCrossed)
{
    MWGraphicConfig config;
    config.optionByte0 = 1;
    config.optionByte1 = 0;
    config.optionByte2 = 1;
    config.optionByte3 = 0;
    {
        VCFile file;
        ASSERT_EQ(file.Open("out.bin", VCFile::ModeWrite), 0);
        EXPECT_TRUE(config.Serialize(file));
    }
    std::ifstream in("out.bin", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes, Record({1, 0, 0, 1}, 1024.0f, 768.0f).data);
}

TEST_F(GraphicConfigTest, ReadsOnlyTheThreeResolutions)
{
    // 800 by 600 misses on both sides, 1024 by 600 on the height alone, and NaN compares equal to
    // nothing; all three fall back to 1024 by 768.
    struct Case {
        float width, height;
        VCGeoPoint2D resolution, offset;
    } cases[] = {
        {1024, 768, {1024, 768}, {192, 144}},
        {1024, 576, {1024, 576}, {192, 48}},
        {1024, 640, {1024, 640}, {192, 80}},
        {800, 600, {1024, 768}, {192, 144}},
        {1024, 600, {1024, 768}, {192, 144}},
        {std::numeric_limits<float>::quiet_NaN(), 768, {1024, 768}, {192, 144}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Record({0, 1, 0, 1}, c.width, c.height).WriteTo("in.bin");
        VCFile file;
        ASSERT_EQ(file.Open("in.bin", VCFile::ModeRead), 0);
        MWGraphicConfig config;
        // Starts from a size that no case expects, so a load that left the resolution or offset
        // untouched would fail here, even in the fallback cases.
        config.SetResolution(VCGeoVector2D(1.0f, 1.0f));
        EXPECT_TRUE(config.Serialize(file));
        EXPECT_EQ(config.resolution, c.resolution);
        EXPECT_EQ(config.menuOffset, c.offset);
        // Stored order 0, 1, 3, 2.
        EXPECT_EQ(config.optionByte0, 0);
        EXPECT_EQ(config.optionByte1, 1);
        EXPECT_EQ(config.optionByte3, 0);
        EXPECT_EQ(config.optionByte2, 1);
    }
}

TEST_F(GraphicConfigTest, ShortRecordStopsAtTheFailingByte)
{
    Bytes two;
    two.Raw("\x00\x00", 2);
    two.WriteTo("short.bin");
    ReportCollector reports;
    VCFile file;
    ASSERT_EQ(file.Open("short.bin", VCFile::ModeRead), 0);
    MWGraphicConfig config;
    EXPECT_FALSE(config.Serialize(file));
    EXPECT_EQ(config.optionByte0, 0);
    EXPECT_EQ(config.optionByte1, 0);
    // The third stored byte belongs to field 3, so with two bytes in the file this is the first
    // field to keep its default.
    EXPECT_EQ(config.optionByte3, 1);
    EXPECT_EQ(config.optionByte2, 0);
    EXPECT_EQ(reports.Count("Serialize failed reason is"), 1);

    // Option bytes whole but no resolution: the default stands.
    Bytes four;
    // Six bytes hold the four options and only half of the width float, yet the load returns true.
    four.Raw("\x01\x01\x01\x01\x00\x00", 6);
    four.WriteTo("noresolution.bin");
    VCFile second;
    ASSERT_EQ(second.Open("noresolution.bin", VCFile::ModeRead), 0);
    EXPECT_TRUE(config.Serialize(second));
    EXPECT_EQ(config.resolution, VCGeoPoint2D(1024.0f, 768.0f));
}

} // namespace
