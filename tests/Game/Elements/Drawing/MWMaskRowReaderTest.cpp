// The mask bit-row reader: literal and repeated runs, rows reached by their lengths, and data
// that ends or runs past its row. Masks are built in code with our level writer's row coder.
#include "Elements/MWMaskRowReader.h"
#include "LevelWriter/MaskRecord.h"
#include "World/MWMask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// A mask over the box with exactly these data bytes (no spare byte, so ASan sees overruns).
std::unique_ptr<MWMask> MakeMask(float x, float y, float width, float height,
                                 const std::vector<uint8_t>& data)
{
    auto mask = std::make_unique<MWMask>();
    mask->box = VCGeoBoundingBox2D(x, y, x + width, y + height);
    mask->dataSize = static_cast<uint16_t>(data.size());
    if (!data.empty()) {
        mask->data = std::make_unique<uint8_t[]>(data.size());
        std::memcpy(mask->data.get(), data.data(), data.size());
    }
    return mask;
}

std::vector<uint8_t> Row(MWMaskRowReader& reader, uint32_t row, uint32_t first, uint32_t count)
{
    std::vector<uint8_t> out(count, 0xEE);
    if (!reader.SeekRow(row)) return {};
    reader.ReadRowBytes(first, count, out.data());
    return out;
}

TEST(MWMaskRowReaderTest, DecodesLiteralAndRepeatedRuns)
{
    const std::vector<std::vector<uint8_t>> rows = {
        {0x80, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F},
        {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},
        {0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78},
    };
    const std::vector<uint8_t> data = MaskRecord::EncodeRows(rows);
    // Seven bytes (56 pixels) a row.
    const std::unique_ptr<MWMask> mask = MakeMask(100, 50, 56, 3, data);
    MWMaskRowReader reader(*mask);
    EXPECT_EQ(reader.GetCoveredWidth(), 56);
    EXPECT_EQ(Row(reader, 0, 0, 7), rows[0]);
    EXPECT_EQ(Row(reader, 1, 2, 3), (std::vector<uint8_t>{0xAA, 0xAA, 0xAA}));
    // Skipping into the middle of a repeat and a literal; past the row's bytes reads 0.
    EXPECT_EQ(Row(reader, 2, 2, 7), (std::vector<uint8_t>{0x00, 0x12, 0x34, 0x56, 0x78, 0, 0}));
    // Rows only go forward, and never below the box.
    EXPECT_TRUE(Row(reader, 1, 0, 1).empty());
    EXPECT_TRUE(Row(reader, 3, 0, 1).empty());
}

TEST(MWMaskRowReaderTest, ARowCoversWholeBytesOfTheBoxWidth)
{
    const std::vector<uint8_t> data = MaskRecord::EncodeRows({{0xFF, 0xFF}});
    const struct {
        float width;
        int32_t covered;
    } cases[] = {{16, 16}, {15, 8}, {7, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const std::unique_ptr<MWMask> mask = MakeMask(0, 0, c.width, 1, data);
        MWMaskRowReader reader(*mask);
        EXPECT_EQ(reader.GetCoveredWidth(), c.covered);
        std::vector<uint8_t> bytes = Row(reader, 0, 0, 2);
        if (bytes.empty()) continue;
        for (size_t i = 0; i < 2; ++i) EXPECT_EQ(bytes[i], i * 8 < size_t(c.covered) ? 0xFF : 0);
    }
}

TEST(MWMaskRowReaderTest, StaysInsideRowsAndData)
{
    const struct {
        const char* name;
        std::vector<uint8_t> data;
        uint32_t row;
        std::vector<uint8_t> want; // empty: the row is not reached
    } cases[] = {
        // Length 3 but a literal of 5: the row ends after its third byte.
        {"literal past the row", {3, 5, 0x11, 0x22, 4, 9, 9}, 0, {0x11, 0x22, 0, 0}},
        // A repeat whose byte lies past the row.
        {"repeat byte past the row", {1, 0x84, 0x77, 1, 0x81, 0x10}, 0, {0, 0, 0, 0}},
        {"row length past the data", {9, 2, 0x33, 0x44}, 0, {0x33, 0x44, 0, 0}},
        {"next row past the data", {9, 2, 0x33, 0x44}, 1, {}},
        {"literal past the data", {4, 4, 0x55}, 0, {0x55, 0, 0, 0}},
        {"no data", {}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<MWMask> mask = MakeMask(0, 0, 32, 4, c.data);
        MWMaskRowReader reader(*mask);
        EXPECT_EQ(Row(reader, c.row, 0, 4), c.want);
    }
}

TEST(MWMaskRowReaderTest, HostileMasksNeverReadOutside)
{
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> data(random() % 40);
        for (uint8_t& b : data) b = static_cast<uint8_t>(random());
        const std::unique_ptr<MWMask> mask =
            MakeMask(float(random() % 50) - 20.0f, float(random() % 50) - 20.0f,
                     float(random() % 300), float(random() % 40), data);
        MWMaskRowReader reader(*mask);
        std::vector<uint8_t> out(64);
        for (uint32_t row = 0; row < 40; ++row) {
            if (!reader.SeekRow(row)) break;
            reader.ReadRowBytes(random() % 8, 1 + random() % 40, out.data());
        }
    }
    // Corners far outside any integer range stay defined.
    const std::unique_ptr<MWMask> huge = MakeMask(-1e30f, 0, 2e30f, 1e30f, {1, 1, 0xFF});
    MWMaskRowReader reader(*huge);
    EXPECT_TRUE(reader.SeekRow(0));
}

} // namespace
