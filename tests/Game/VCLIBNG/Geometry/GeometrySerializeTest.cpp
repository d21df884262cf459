// Serialising points, boxes and 3D vectors through the file object: exact byte layout, round
// trips, truncated files and files that were never opened.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"

#include "support/ScratchFolder.h"

namespace {

// Each test writes into a fresh lower-case folder of its own, read back through the empty prefix.
class GeometrySerialize : public ScratchFolder {
protected:
    // The search paths are set through free functions and so outlive a test object. They are
    // emptied first, so entries left by an earlier test cannot decide which geo.bin or cut.bin a
    // read finds.
    void SetUp() override
    {
        ClearSearchPaths();
        AddSearchPath("");
        ScratchFolder::SetUp();
    }
    // Clears the paths again so the empty prefix does not carry over into tests outside this
    // fixture.
    void TearDown() override
    {
        ClearSearchPaths();
        ScratchFolder::TearDown();
    }

    static std::vector<uint8_t> ReadBytes(const char* name)
    {
        // A file that cannot be opened gives an empty vector rather than an error, because the
        // iterator over a failed stream is at its end from the start. A comparison of two results
        // therefore means something only if one of them is known to hold bytes.
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteBytes(const char* name, const std::vector<uint8_t>& bytes)
    {
        // Opening in this mode truncates, so a second call with the same name replaces the
        // content. The stream is flushed and closed when it goes out of scope, so the file is
        // complete once the helper returns.
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // The little-endian bytes of floats, one after another.
    static std::vector<uint8_t> FloatBytes(std::initializer_list<float> values)
    {
        std::vector<uint8_t> bytes;
        for (float v : values) {
            uint32_t bits;
            // Copying the bits avoids reading a float through an integer pointer, which the
            // language does not allow.
            std::memcpy(&bits, &v, 4);
            // Shifting takes the lowest byte first whatever the host's byte order. For 1.5f the
            // bits are 0x3FC00000, giving 00 00 C0 3F.
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        }
        return bytes;
    }
};

} // namespace

TEST_F(GeometrySerialize, WritesTheFieldsInOrderAndReadsThemBack)
{
    VCGeoPoint2D point(1.5f, -2.25f);
    // All four corner values differ, so swapped fields would show up in the byte comparison.
    VCGeoBoundingBox2D box(-1.0f, 2.0f, 3.5f, 1e20f);
    MWVector3D vector(0.1f, -7.0f, 65536.5f);
    {
        VCFile out;
        ASSERT_EQ(out.Open("geo.bin", VCFile::ModeWrite), 0);
        EXPECT_TRUE(point.Serialize(out));
        EXPECT_TRUE(box.Serialize(out));
        EXPECT_TRUE(vector.Serialize(out));
        // Closed before ReadBytes opens the same file through a stream of its own.
        out.Close();
    }
    // Nine floats make 36 bytes: two for the point, four for the box with min before max, three
    // for the vector. The box's valid flag is not stored, and there is no header or padding.
    EXPECT_EQ(ReadBytes("geo.bin"),
              FloatBytes({1.5f, -2.25f, -1.0f, 2.0f, 3.5f, 1e20f, 0.1f, -7.0f, 65536.5f}));

    VCGeoPoint2D readPoint;
    VCGeoBoundingBox2D readBox; // empty: loading keeps the flag it had
    MWVector3D readVector;
    VCFile in;
    ASSERT_EQ(in.Open("geo.bin", VCFile::ModeRead), 0);
    EXPECT_TRUE(readPoint.Serialize(in));
    EXPECT_TRUE(readBox.Serialize(in));
    EXPECT_TRUE(readVector.Serialize(in));
    EXPECT_EQ(readPoint, point);
    // The corners are compared one by one because the two boxes differ in their flag.
    EXPECT_EQ(readBox.min, box.min);
    EXPECT_EQ(readBox.max, box.max);
    // The corners are loaded, yet the box still counts as empty. Code that loads into a default
    // box cannot take a successful Serialize as a sign that the box is valid.
    EXPECT_FALSE(readBox.IsValid());
    EXPECT_EQ(readVector.x, vector.x);
    EXPECT_EQ(readVector.y, vector.y);
    EXPECT_EQ(readVector.z, vector.z);
    in.Close();

    // Writing the loaded values again gives the same bytes.
    {
        // There is no explicit Close here; the end of the scope destroys the file object, and the
        // bytes have to be on disk by then.
        VCFile again;
        ASSERT_EQ(again.Open("again.bin", VCFile::ModeWrite), 0);
        EXPECT_TRUE(readPoint.Serialize(again));
        // The box is still flagged empty, and its corners are written all the same.
        EXPECT_TRUE(readBox.Serialize(again));
        EXPECT_TRUE(readVector.Serialize(again));
    }
    EXPECT_EQ(ReadBytes("again.bin"), ReadBytes("geo.bin"));
}

TEST_F(GeometrySerialize, FailsOnAFileNeverOpened)
{
    VCGeoPoint2D point(1.0f, 2.0f);
    VCGeoBoundingBox2D box(1.0f, 2.0f, 3.0f, 4.0f);
    MWVector3D vector(1.0f, 2.0f, 3.0f);
    VCFile never;
    EXPECT_FALSE(point.Serialize(never));
    EXPECT_FALSE(box.Serialize(never));
    // The transfer's real result, not an unconditional success.
    EXPECT_FALSE(vector.Serialize(never));
    // The reason for the failure can still be read after three refused transfers.
    EXPECT_EQ(never.GetLastError(), VCFileNotOpened);
    EXPECT_EQ(never.GetErrorText(), "no file actually opened");
    // Nothing was changed.
    EXPECT_EQ(point, VCGeoPoint2D(1.0f, 2.0f));
    EXPECT_EQ(box.max, VCGeoPoint2D(3.0f, 4.0f));
    EXPECT_EQ(vector.z, 3.0f);

    VCFile missing;
    // Open reports success as 0 and failure as another value, the reverse of the bool that
    // Serialize returns.
    EXPECT_NE(missing.Open("absent.bin", VCFile::ModeRead), 0);
    EXPECT_FALSE(point.Serialize(missing));
    EXPECT_FALSE(vector.Serialize(missing));
}

TEST_F(GeometrySerialize, TruncatedFilesFailAtTheMissingField)
{
    // Field i holds 10 * (i + 1), so the check below can work out each expected value from the
    // index.
    const std::vector<uint8_t> full = FloatBytes({10.0f, 20.0f, 30.0f, 40.0f});
    // Cut at every field boundary and inside a field.
    for (size_t length : {size_t(0), size_t(2), size_t(4), size_t(8), size_t(11), size_t(12)}) {
        WriteBytes(
            "cut.bin",
            std::vector<uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length)));
        // Integer division counts the complete floats: a length of 11 gives 2, with three stray
        // bytes left over.
        const size_t whole = length / 4;

        // The value -1 does not occur in the file, so a field that still holds it was not
        // overwritten.
        VCGeoBoundingBox2D box(-1.0f, -1.0f, -1.0f, -1.0f);
        VCFile boxFile;
        ASSERT_EQ(boxFile.Open("cut.bin", VCFile::ModeRead), 0);
        // Even the longest cut, 12 bytes, lacks max.y, so the box fails at every length.
        EXPECT_FALSE(box.Serialize(boxFile)) << length;
        EXPECT_EQ(boxFile.GetLastError(), VCFileReadError) << length;
        // The fields before the cut were read; the first failing one stopped the routine.
        const float read[4] = {box.min.x, box.min.y, box.max.x, box.max.y};
        // With 11 bytes, min.x and min.y become 10 and 20, while max.x has three of its four bytes
        // and must stay -1. A partial read must not leave half a value behind.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(read[i], i < whole ? 10.0f * static_cast<float>(i + 1) : -1.0f)
                << length << " field " << i;
        boxFile.Close();

        VCFile pointFile;
        ASSERT_EQ(pointFile.Open("cut.bin", VCFile::ModeRead), 0);
        VCGeoPoint2D point;
        // A point needs 8 bytes. The file is opened afresh for each type, so reading starts at
        // byte 0 again.
        EXPECT_EQ(point.Serialize(pointFile), length >= 8) << length;
        pointFile.Close();

        VCFile vectorFile;
        ASSERT_EQ(vectorFile.Open("cut.bin", VCFile::ModeRead), 0);
        MWVector3D vector;
        // A vector needs 12 bytes, so only the last length succeeds.
        EXPECT_EQ(vector.Serialize(vectorFile), length >= 12) << length;
        vectorFile.Close();
    }
}
