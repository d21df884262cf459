// Pixel format conversions, checked over every 16-bit value.
#include "support/PictureTestSupport.h"

#include <gtest/gtest.h>

namespace {

// 0, 1, 2 ... wrapping after 65535.
std::vector<uint16_t> AllValues(uint32_t count)
{
    std::vector<uint16_t> out(count);
    for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(i);
    return out;
}

} // namespace

TEST(VCPictureConvert, SixteenBitPairsInPlaceOverEveryValue)
{
    {
        // 256x256 is exactly 65536 pixels, so pixel p holds the value p and the loop below can use
        // its index as the input.
        BuiltPicture picture;
        ASSERT_TRUE(picture.Set16(VCPicture::kFormatRGB565, 256, 256, AllValues(65536)));
        const uint8_t* before = picture.GetPixels();
        ASSERT_TRUE(picture.ConvertTo(VCPicture::kFormatRGB555));
        EXPECT_EQ(picture.GetPixels(), before); // in place
        EXPECT_EQ(picture.GetFormat(), VCPicture::kFormatRGB555);
        EXPECT_EQ(picture.GetPitch(), 512u);
        EXPECT_EQ(picture.GetDataSize(), 131072u);
        const auto out = Pixels16(picture);
        // The shift moves red and green down one place, and the mask removes green's low bit,
        // which would otherwise land on top of blue: 0x07E0 shifts to 0x03F0 and is masked to
        // 0x03E0. Blue stays where it is.
        for (uint32_t p = 0; p < 65536; ++p)
            ASSERT_EQ(out[p], ((p >> 1) & 0x7FE0) | (p & 0x1F)) << "565 value " << p;
    }
    {
        BuiltPicture picture;
        ASSERT_TRUE(picture.Set16(VCPicture::kFormatRGB555, 256, 256, AllValues(65536)));
        ASSERT_TRUE(picture.ConvertTo(VCPicture::kFormatRGB565));
        EXPECT_EQ(picture.GetFormat(), VCPicture::kFormatRGB565);
        const auto out = Pixels16(picture);
        // Bit 15 has no meaning in this format, yet half of the inputs have it set. The shift
        // pushes it out of the 16-bit result, so 0x8000 gives 0 just as 0x0000 does.
        for (uint32_t p = 0; p < 65536; ++p)
            ASSERT_EQ(out[p], static_cast<uint16_t>(((p >> 5) << 6) | (p & 0x1F)))
                << "555 value " << p;
    }
}

TEST(VCPictureConvert, To24BitOverEveryValue)
{
    // Holds the expected value of each channel as a plain function pointer, which lambdas without
    // captures convert to, so that one loop can check both source formats.
    struct Case {
        uint32_t from;
        uint8_t (*red)(uint32_t);
        uint8_t (*green)(uint32_t);
        uint8_t (*blue)(uint32_t);
    };
    // Channels are widened by multiplying, with zeros in the new low bits: five bits reach at most
    // 31 * 8 = 248 and green's six bits 63 * 4 = 252. White therefore becomes 248, 252, 248 and
    // not 255. The 15-bit red is masked because bit 15 may be set in the input.
    const Case cases[] = {
        {VCPicture::kFormatRGB565, [](uint32_t p) { return uint8_t((p >> 11) * 8); },
         [](uint32_t p) { return uint8_t(((p >> 5) & 0x3F) * 4); },
         [](uint32_t p) { return uint8_t((p & 0x1F) * 8); }},
        {VCPicture::kFormatRGB555, [](uint32_t p) { return uint8_t(((p >> 10) & 0x1F) * 8); },
         [](uint32_t p) { return uint8_t(((p >> 5) & 0x1F) * 8); },
         [](uint32_t p) { return uint8_t((p & 0x1F) * 8); }},
    };
    for (const Case& c : cases) {
        // Every 16-bit value, in a picture whose pixel count is no multiple of any vector width.
        const uint32_t count = 263 * 251;
        // 66013 pixels cover all 65536 values, and the last 477 repeat the first ones.
        std::vector<uint16_t> values = AllValues(count);
        BuiltPicture picture;
        ASSERT_TRUE(picture.Set16(c.from, 263, 251, values));
        ASSERT_TRUE(picture.ConvertTo(VCPicture::kFormatRGB24));
        EXPECT_EQ(picture.GetFormat(), VCPicture::kFormatRGB24);
        EXPECT_EQ(picture.GetPitch(), 263u * 3);
        // The size is asserted before the raw pointer is read, as the loop relies on count * 3
        // bytes without row padding.
        ASSERT_EQ(picture.GetDataSize(), count * 3);
        const uint8_t* rgb = picture.GetPixels();
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t p = values[i];
            ASSERT_EQ(rgb[i * 3 + 0], c.red(p)) << "format " << c.from << " value " << p;
            ASSERT_EQ(rgb[i * 3 + 1], c.green(p)) << "format " << c.from << " value " << p;
            ASSERT_EQ(rgb[i * 3 + 2], c.blue(p)) << "format " << c.from << " value " << p;
        }
    }
}

// Tests packing in three ways: values widened and packed again, random bytes against a formula,
// and a few colours worked out by hand.
TEST(VCPictureConvert, From24BitRoundTripsEveryValueAndTruncatesLowBits)
{
    // Expanding then packing again is the identity for every 565 value and every 555 value.
    for (uint32_t format : {VCPicture::kFormatRGB565, VCPicture::kFormatRGB555}) {
        // 555 values keep bit 15 clear; 263 × 251 pixels cover every value with a ragged end.
        std::vector<uint16_t> values = AllValues(263 * 251);
        // Widening drops bit 15, so a value that had it set could never come back the same.
        if (format == VCPicture::kFormatRGB555)
            for (auto& v : values) v &= 0x7FFF;
        BuiltPicture picture;
        ASSERT_TRUE(picture.Set16(format, 263, 251, values));
        ASSERT_TRUE(picture.ConvertTo(VCPicture::kFormatRGB24));
        // Packing undoes the multiplication exactly: a channel of 31 becomes 248, and 248 >> 3 is
        // 31 again.
        ASSERT_TRUE(picture.ConvertTo(format));
        EXPECT_EQ(picture.GetPitch(), 526u);
        EXPECT_EQ(picture.GetDataSize(), 263u * 251 * 2);
        EXPECT_EQ(Pixels16(picture), values) << "format " << format;
    }
    // Arbitrary bytes, every low bit in play, over a ragged pixel count.
    Noise noise(17);
    // Widened values have zeros in their low bits, so the round trip above can't show what happens
    // to bits that are set there; these bytes can.
    std::vector<uint8_t> bytes(101 * 37 * 3);
    for (auto& b : bytes) b = static_cast<uint8_t>(noise.Next());
    for (uint32_t format : {VCPicture::kFormatRGB565, VCPicture::kFormatRGB555}) {
        BuiltPicture picture;
        ASSERT_TRUE(picture.SetBytes(VCPicture::kFormatRGB24, 101, 37, bytes));
        ASSERT_TRUE(picture.ConvertTo(format));
        const std::vector<uint16_t> out = Pixels16(picture);
        for (size_t i = 0; i < out.size(); ++i) {
            const uint32_t r = bytes[i * 3], g = bytes[i * 3 + 1], b = bytes[i * 3 + 2];
            // Both forms cut to the top bits and put them in place. For 15 bits the mask and shift
            // do it in one go: a red of 0xFF is masked to 0xF8 and shifted to 0x7C00, and a green
            // of 0xFF becomes 0x03E0.
            const uint32_t want = format == VCPicture::kFormatRGB565
                                      ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                                      : ((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3);
            ASSERT_EQ(out[i], want) << "pixel " << i << " to " << format;
        }
    }
    // Low bits of each 8-bit channel are dropped, never rounded.
    struct Case {
        uint8_t r, g, b;
        uint16_t as565, as555;
    };
    // The rows sit on either side of the cut. Red 0x07 is the largest value that still gives 0,
    // and 0x08 the first that gives 1. Green's step is 4 in 16 bits but 8 in 15 bits, so a green
    // of 0x07 gives 0x0020 in one and nothing in the other.
    const Case cases[] = {
        {0xFF, 0xFF, 0xFF, 0xFFFF, 0x7FFF}, {0x07, 0x03, 0x07, 0x0000, 0x0000},
        {0x08, 0x04, 0x08, 0x0821, 0x0401}, {0xFF, 0x00, 0x00, 0xF800, 0x7C00},
        {0x00, 0xFF, 0x00, 0x07E0, 0x03E0}, {0x00, 0x00, 0xFF, 0x001F, 0x001F},
        {0x00, 0x07, 0x00, 0x0020, 0x0000},
    };
    for (const Case& c : cases) {
        for (uint32_t format : {VCPicture::kFormatRGB565, VCPicture::kFormatRGB555}) {
            BuiltPicture picture;
            ASSERT_TRUE(picture.SetBytes(VCPicture::kFormatRGB24, 1, 1, {c.r, c.g, c.b}));
            ASSERT_TRUE(picture.ConvertTo(format));
            EXPECT_EQ(Pixels16(picture)[0], format == VCPicture::kFormatRGB565 ? c.as565 : c.as555)
                << int(c.r) << "," << int(c.g) << "," << int(c.b) << " to " << format;
        }
    }
}

TEST(VCPictureConvert, GreenLowBitIsLostThroughFifteenBits)
{
    // White goes 0xFFFF to 0x7FFF to 0xFFDF. Only bit 5, the lowest of green, is lost, so the trip
    // through 15 bits isn't reversible for pictures that use it.
    BuiltPicture picture;
    ASSERT_TRUE(picture.Set16(VCPicture::kFormatRGB565, 1, 1, {0xFFFF}));
    ASSERT_TRUE(picture.ConvertTo(VCPicture::kFormatRGB555));
    ASSERT_TRUE(picture.ConvertTo(VCPicture::kFormatRGB565));
    EXPECT_EQ(Pixels16(picture)[0], 0xFFDF);
}

TEST(VCPictureConvert, UnsupportedPairsChangeNothing)
{
    struct Case {
        uint32_t from, to;
    };
    // Converting a format to itself also answers false, so callers can't read false as meaning
    // that the picture isn't in the wanted format. The other rows have a format on one side that
    // ConvertTo doesn't handle.
    const Case cases[] = {
        {VCPicture::kFormatRGB565, VCPicture::kFormatRGB565},
        {VCPicture::kFormatRGB555, VCPicture::kFormatRGB555},
        {VCPicture::kFormatRGB24, VCPicture::kFormatRGB24},
        {VCPicture::kFormatRGB565, VCPicture::kFormatPalette8},
        {VCPicture::kFormatRGB565, VCPicture::kFormat32},
        {VCPicture::kFormatRGB565, VCPicture::kFormatNone},
        {VCPicture::kFormatPalette8, VCPicture::kFormatRGB565},
        {VCPicture::kFormat32, VCPicture::kFormatRGB24},
        {VCPicture::kFormatRGB24, VCPicture::kFormat1Bit},
    };
    for (const Case& c : cases) {
        BuiltPicture picture;
        // The buffer follows the source format, so every row builds a valid 4x3 picture and the
        // refusal can come only from the pair of formats.
        const uint32_t bytesPerPixel = VCPicture::BitsPerPixel(c.from) / 8;
        std::vector<uint8_t> bytes(4 * 3 * bytesPerPixel);
        // Steps of 7 don't repeat within 256 bytes, so moved or swapped bytes would show in the
        // comparison as well as changed ones.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        ASSERT_TRUE(picture.SetBytes(c.from, 4, 3, bytes));
        // After the refusal the format, pitch and pixels are all checked, since a conversion that
        // gave up halfway could leave them disagreeing.
        EXPECT_FALSE(picture.ConvertTo(c.to)) << c.from << " to " << c.to;
        EXPECT_EQ(picture.GetFormat(), c.from);
        EXPECT_EQ(picture.GetPitch(), 4 * bytesPerPixel);
        EXPECT_EQ(PixelBytes(picture), bytes);
    }
    // A picture without pixels refuses even a target format that is supported, and it keeps its
    // empty format.
    VCPicture empty;
    EXPECT_FALSE(empty.ConvertTo(VCPicture::kFormatRGB24));
    EXPECT_EQ(empty.GetFormat(), VCPicture::kFormatNone);
}
