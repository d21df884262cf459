// Targa pictures: the 16-bit bottom-up screenshot, the reader's depths and its failures.
#include "support/PictureTestSupport.h"

#include "VCLIBNG/Picture/VCPictureTarga.h"

#include <gtest/gtest.h>

namespace {

class VCPictureTargaFile : public PictureFolder {};

// Builds the 18-byte header by hand: type 2 for uncompressed colour, then zeros for the colour map
// fields and the origin. Width lands at offset 12, height at 14 and depth at 16, low byte first.
std::vector<uint8_t> TargaHeader(uint8_t idLength, uint8_t colourMapType, uint16_t width,
                                 uint16_t height, uint8_t depth)
{
    std::vector<uint8_t> out = {idLength, colourMapType, 2};
    PutU16(out, 0);
    PutU16(out, 0);
    out.push_back(0);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, width);
    PutU16(out, height);
    out.push_back(depth);
    // The descriptor leaves bit 5 clear, which in Targa means that the bottom row comes first.
    out.push_back(1);
    return out;
}

// Low byte first, without a bounds check, so the file's size has to be checked beforehand.
uint16_t U16At(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint16_t(bytes[at] | bytes[at + 1] << 8);
}

} // namespace

TEST_F(VCPictureTargaFile, ScreenshotIsSixteenBitBottomRowFirst)
{
    const uint16_t width = 1920, height = 1080;
    std::vector<uint16_t> screen(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            screen[size_t(y) * width + x] = uint16_t((y * 7 + x * 3) ^ (y << 5));
    screen[size_t(height - 1) * width] = 0xFFFF; // white, first pixel of the bottom row
    Built<VCPictureTarga> picture;
    ASSERT_TRUE(picture.Set16(VCPicture::kFormatRGB565, width, height, screen));
    ASSERT_TRUE(picture.Save("screen000.tga"));
    EXPECT_EQ(picture.GetFormat(), VCPicture::kFormatRGB555); // converted in place

    const std::vector<uint8_t> file = GetFile("screen000.tga");
    // 18 + 1920 * 1080 * 2 = 4147218 bytes, so rows carry no padding and nothing follows the
    // pixels.
    ASSERT_EQ(file.size(), 18u + size_t(width) * height * 2);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 18),
              TargaHeader(0, 0, width, height, 16));
    EXPECT_EQ(U16At(file, 18), 0x7FFF);
    // Every 97th row and 13th column is enough of a sample; the size check above covers the rest
    // of the layout.
    for (uint32_t row = 0; row < height; row += 97)
        for (uint32_t x = 0; x < width; x += 13) {
            // Stored row 0 is screen row 1079, the bottom one.
            const uint32_t p = screen[size_t(height - 1 - row) * width + x];
            // From 565 to 555: the shift moves red and green down a bit, the mask drops the lowest
            // green bit, and blue stays. 0x07E0 becomes 0x03E0.
            ASSERT_EQ(U16At(file, 18 + (size_t(row) * width + x) * 2),
                      ((p >> 1) & 0x7FE0) | (p & 0x1F))
                << "stored row " << row << " x " << x;
        }

    // Reading turns it the right way up again, as 15-bit pixels.
    VCPictureTarga back;
    ASSERT_TRUE(back.Load("screen000.tga"));
    EXPECT_EQ(back.GetFormat(), VCPicture::kFormatRGB555);
    EXPECT_EQ(back.GetPitch(), width * 2u);
    // Compared with the saved picture, which Save turned into 555, and not with `screen`, whose
    // green still has six bits.
    EXPECT_EQ(Pixels16(back), Pixels16(picture));
    const VCPictureInfo info = back.ReadHeader("screen000.tga");
    EXPECT_EQ(info.width, width);
    EXPECT_EQ(info.height, height);
    EXPECT_EQ(info.bitsPerPixel, 16);
    EXPECT_EQ(info.imageSize, uint32_t(width) * height * 2);
}

TEST_F(VCPictureTargaFile, DepthsAsTheReaderTakesThem)
{
    // 24-bit pictures are written bottom row first and read back as stored.
    Built<VCPictureTarga> rgb;
    ASSERT_TRUE(
        rgb.SetBytes(VCPicture::kFormatRGB24, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ASSERT_TRUE(rgb.Save("rgb.tga"));
    const std::vector<uint8_t> file = GetFile("rgb.tga");
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 18), TargaHeader(0, 0, 2, 2, 24));
    // Only the rows change places; the three bytes of each pixel keep their order.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 18, file.end()),
              (std::vector<uint8_t>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
    VCPictureTarga back;
    ASSERT_TRUE(back.Load("rgb.tga"));
    EXPECT_EQ(back.GetFormat(), VCPicture::kFormatRGB24);
    EXPECT_EQ(back.GetPitch(), 6u);
    // Unlike a 16-bit picture, a 24-bit one is not turned on reading, so the rows come back in
    // file order.
    EXPECT_EQ(PixelBytes(back), (std::vector<uint8_t>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));

    // Made by hand because the writer refuses 8-bit pictures. The reader takes each byte as a
    // palette index and leaves the rows as stored.
    std::vector<uint8_t> grey = TargaHeader(0, 0, 3, 2, 8);
    for (uint8_t v : {10, 20, 30, 40, 50, 60}) grey.push_back(v);
    PutFile("grey.tga", grey);
    ASSERT_TRUE(back.Load("grey.tga"));
    EXPECT_EQ(back.GetFormat(), VCPicture::kFormatPalette8);
    EXPECT_EQ(back.GetPitch(), 3u);
    EXPECT_EQ(PixelBytes(back), (std::vector<uint8_t>{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(back.ReadHeader("grey.tga").imageSize, 6u);
    const VCPictureInfo none = back.ReadHeader("missing.tga");
    EXPECT_EQ(none.width + none.height + none.bitsPerPixel + none.imageSize, 0u);

    // Formats without a Targa layout are refused and nothing is written.
    Built<VCPictureTarga> palette;
    ASSERT_TRUE(palette.SetBytes(VCPicture::kFormatPalette8, 2, 1, {1, 2}));
    EXPECT_FALSE(palette.Save("palette.tga"));
    EXPECT_TRUE(GetFile("palette.tga").empty());
    VCPictureTarga empty;
    EXPECT_FALSE(empty.Save("empty.tga"));
    EXPECT_FALSE(empty.Load("missing.tga"));
}

TEST_F(VCPictureTargaFile, UnsupportedAndShortFilesFail)
{
    // 18 + 24 = 42 bytes, so the longest cut, 41, lacks a single byte. The whole file is loaded at
    // the end to show that the cut is what fails.
    std::vector<uint8_t> valid = TargaHeader(0, 0, 4, 3, 16);
    valid.resize(18 + 4 * 3 * 2, 0x77);
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    for (uint8_t depth : {0, 1, 15, 32, 255}) {
        std::vector<uint8_t> bytes = TargaHeader(0, 0, 4, 3, depth);
        // Four bytes per pixel are enough for any depth up to 32, so those cases fail on the depth
        // and not for want of data.
        bytes.resize(18 + 4 * 3 * 4, 0x11);
        cases.push_back({"unsupported depth", bytes});
    }
    // Cut inside the header at field boundaries, and inside the pixel rows.
    for (size_t keep : {0, 1, 3, 7, 12, 16, 17, 18, 19, 25, 41})
        cases.push_back({"short file", {valid.begin(), valid.begin() + keep}});
    {
        // Claims 60000 * 60000 * 3 = 10800000000 bytes, more than 32 bits can hold, with 64
        // present.
        std::vector<uint8_t> bytes = TargaHeader(0, 0, 60000, 60000, 24);
        bytes.resize(18 + 64, 0);
        cases.push_back({"huge claim, small body", bytes});
        bytes = TargaHeader(5, 0, 4, 3, 16);
        // Room for the five id bytes and all the pixels: the file is complete, and the id field
        // itself is what the reader refuses. The colour map case below is built the same way.
        bytes.resize(18 + 5 + 24, 0);
        cases.push_back({"id field", bytes});
        bytes = TargaHeader(0, 1, 4, 3, 16);
        bytes.resize(18 + 24, 0);
        cases.push_back({"colour map", bytes});
    }
    for (const Case& c : cases) {
        PutFile("bad.tga", c.bytes);
        VCPictureTarga picture;
        EXPECT_FALSE(picture.Load("bad.tga")) << c.label << " (" << c.bytes.size() << " bytes)";
        EXPECT_FALSE(picture.HasPixels()) << c.label;
        EXPECT_EQ(picture.GetPixels(), nullptr) << c.label;
    }
    PutFile("good.tga", valid);
    VCPictureTarga picture;
    EXPECT_TRUE(picture.Load("good.tga"));
}
