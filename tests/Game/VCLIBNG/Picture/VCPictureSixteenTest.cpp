// The 16-bit picture record through files: reading, writing, round trips and hostile records.
#include "support/PictureTestSupport.h"
#include "support/ReportCollector.h"

#include "support/PictureArchiveSupport.h"

#include <gtest/gtest.h>

namespace {

// Gives these tests a suite name of their own on top of the shared folder fixture.
class VCPictureSixteenFile : public PictureFolder {};

std::vector<uint8_t> PixelBytesOf(const std::vector<uint16_t>& pixels)
{
    std::vector<uint8_t> out(pixels.size() * 2);
    std::memcpy(out.data(), pixels.data(), out.size());
    return out;
}

// Puts a little-endian field together byte by byte, so the result doesn't depend on the machine.
// Each byte is widened before its shift, which keeps the shift by 24 out of the sign bit. There is
// no bounds check: the caller must know that `at + 3` lies within the bytes.
uint32_t FieldU32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

} // namespace

TEST_F(VCPictureSixteenFile, ReadsAPlainRecord)
{
    // The arguments are width, height, compression, stored size and body. Body bytes 1F 00 make
    // 0x001F and E0 07 make 0x07E0, as pixels are stored low byte first.
    PutFile("plain.pic", SixteenRecord(2, 1, 0, 4, {0x1F, 0x00, 0xE0, 0x07}));
    VCPictureSixteen picture;
    ASSERT_TRUE(picture.Load("plain.pic"));
    EXPECT_EQ(picture.GetFormat(), VCPicture::kFormatRGB565);
    EXPECT_EQ(picture.GetWidth(), 2);
    EXPECT_EQ(picture.GetHeight(), 1);
    // Rows are packed without padding: two pixels of two bytes give a pitch of 4, and with one row
    // that is also the data size and the stored size.
    EXPECT_EQ(picture.GetPitch(), 4u);
    EXPECT_EQ(picture.GetDataSize(), 4u);
    EXPECT_EQ(picture.GetStoredSize(), 4u);
    EXPECT_EQ(Pixels16(picture), (std::vector<uint16_t>{0x001F, 0x07E0}));

    const VCPictureInfo info = picture.ReadHeader("plain.pic");
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(info.height, 1);
    EXPECT_EQ(info.bitsPerPixel, 16);
    EXPECT_EQ(info.imageSize, 4u);
    EXPECT_EQ(picture.GetInfo().imageSize, 4u);
    const VCPictureInfo none = picture.ReadHeader("missing.pic");
    // One sum stands for four checks: a missing file has to give an info with its fields at zero.
    EXPECT_EQ(none.width + none.height + none.bitsPerPixel + none.imageSize, 0u);
    EXPECT_FALSE(picture.Load("missing.pic"));
}

TEST_F(VCPictureSixteenFile, RoundTripsThroughEveryCompression)
{
    const std::vector<uint16_t> pixels = Gradient(320, 200);
    struct Case {
        uint32_t compression;
        // False leaves SetCompression out, so that the first case shows what a new picture uses by
        // itself.
        bool setExplicitly;
    };
    // The default compression is bzip2.
    for (const Case c : {Case{2, false}, Case{0, true}, Case{1, true}, Case{2, true}}) {
        BuiltSixteen picture;
        ASSERT_TRUE(picture.Set16(VCPicture::kFormatRGB565, 320, 200, pixels));
        if (c.setExplicitly) picture.SetCompression(c.compression);
        ASSERT_TRUE(picture.Save("round.pic"));
        const std::vector<uint8_t> file = GetFile("round.pic");
        // Stops the test before the field reads below, which do not check their bounds. Twelve
        // bytes is the header: the compression is at offset 4, the stored size at 8 and the body
        // starts at 12.
        ASSERT_GE(file.size(), 12u);
        EXPECT_EQ(FieldU32(file, 4), c.compression);
        EXPECT_EQ(FieldU32(file, 8), file.size() - 12);
        // Saving also updates the picture's own stored size, to the length of the body without the
        // header.
        EXPECT_EQ(picture.GetStoredSize(), file.size() - 12);
        if (c.compression == 0) {
            // Plain pixels take 320 * 200 * 2 = 128000 bytes, so the file has 128012.
            EXPECT_EQ(file.size(), 12u + 320 * 200 * 2);
        } else {
            // The gradient has to shrink to under a quarter, 32000 bytes with the header. This
            // also shows that the writer did not fall back to plain storage.
            EXPECT_LT(file.size(), 320u * 200 * 2 / 4);
        }
        if (c.compression == 2) {
            EXPECT_EQ(file[12], 'B'); // a bzip2 stream
        }

        VCPictureSixteen back;
        ASSERT_TRUE(back.Load("round.pic")) << c.compression;
        EXPECT_EQ(back.GetWidth(), 320);
        EXPECT_EQ(back.GetHeight(), 200);
        EXPECT_EQ(back.GetPitch(), 640u);
        EXPECT_EQ(back.GetStoredSize(), file.size() - 12);
        EXPECT_EQ(Pixels16(back), pixels);
        // Writing what was read gives the same bytes again.
        back.SetCompression(c.compression);
        ASSERT_TRUE(back.Save("again.pic"));
        // This holds only while the compressors give the same output for the same input and the
        // reader loses no pixel bits.
        EXPECT_EQ(GetFile("again.pic"), file);
    }
}

TEST_F(VCPictureSixteenFile, IncompressiblePixelsAreStoredPlain)
{
    Noise noise(9);
    const std::vector<uint16_t> pixels = noise.Pixels(50 * 40);
    for (uint32_t compression : {1u, 2u}) {
        BuiltSixteen picture;
        ASSERT_TRUE(picture.Set16(VCPicture::kFormatRGB565, 50, 40, pixels));
        picture.SetCompression(compression);
        // Save succeeds although the compressor refuses noise: the writer falls back to the plain
        // body instead of failing.
        ASSERT_TRUE(picture.Save("noise.pic"));
        const std::vector<uint8_t> file = GetFile("noise.pic");
        ASSERT_EQ(file.size(), 12u + 50 * 40 * 2);
        // The header must name what was really stored, not what was asked for. With 1 or 2 left
        // here, the reader would try to unpack raw pixels. The stored size is then the full 50 *
        // 40 * 2 = 4000 bytes.
        EXPECT_EQ(FieldU32(file, 4), 0u);
        EXPECT_EQ(FieldU32(file, 8), 50u * 40 * 2);
        VCPictureSixteen back;
        ASSERT_TRUE(back.Load("noise.pic"));
        EXPECT_EQ(Pixels16(back), pixels);
    }
}

TEST_F(VCPictureSixteenFile, WriterRefusesWhatItCannotStore)
{
    BuiltSixteen unknown;
    // The pixels are fine, so the unknown compression 3 is the only reason for the refusal below.
    ASSERT_TRUE(unknown.Set16(VCPicture::kFormatRGB565, 4, 4, Gradient(4, 4)));
    unknown.SetCompression(3);
    EXPECT_FALSE(unknown.Save("unknown.pic"));
    EXPECT_TRUE(GetFile("unknown.pic").empty()); // nothing written

    VCPictureSixteen empty;
    EXPECT_FALSE(empty.Save("empty.pic"));
    BuiltSixteen palette;
    // Palette pixels are not among the formats the writer converts, so Save has to fail even
    // though the picture has pixels.
    ASSERT_TRUE(palette.SetBytes(VCPicture::kFormatPalette8, 2, 2, {1, 2, 3, 4}));
    EXPECT_FALSE(palette.Save("palette.pic"));
    EXPECT_FALSE(unknown.Save("no_such_folder/x.pic"));

    // Other formats are converted to 565 first.
    BuiltSixteen rgb;
    // The bytes are red, green, blue. FF 00 00 becomes 0xF800, stored as 00 F8, and 00 00 FF
    // becomes 0x001F, stored as 1F 00.
    ASSERT_TRUE(rgb.SetBytes(VCPicture::kFormatRGB24, 2, 1, {0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF}));
    rgb.SetCompression(0);
    ASSERT_TRUE(rgb.Save("rgb.pic"));
    // The conversion happens in the picture itself, so after Save the caller holds 565 pixels and
    // not the 24-bit ones it set.
    EXPECT_EQ(rgb.GetFormat(), VCPicture::kFormatRGB565);
    EXPECT_EQ(GetFile("rgb.pic"), SixteenRecord(2, 1, 0, 4, {0x00, 0xF8, 0x1F, 0x00}));
}

TEST_F(VCPictureSixteenFile, RecordsFollowOneAnotherInOneFileAndInAnArchive)
{
    std::vector<uint8_t> joined;
    for (uint32_t compression : {0u, 1u, 2u}) {
        BuiltSixteen picture;
        // Widths of 10, 11 and 12 tell the records apart, so one read twice or out of order shows
        // up in the size as well as the pixels.
        ASSERT_TRUE(picture.Set16(VCPicture::kFormatRGB565, uint16_t(10 + compression), 7,
                                  Gradient(uint16_t(10 + compression), 7)));
        picture.SetCompression(compression);
        ASSERT_TRUE(picture.Save("one.pic"));
        const std::vector<uint8_t> one = GetFile("one.pic");
        joined.insert(joined.end(), one.begin(), one.end());
    }
    // A marker right behind the last record. Reading it back shows that the reader stopped exactly
    // at the end of the third body.
    joined.push_back(0xAB);
    ASSERT_EQ(PutLooseAndInArchive("joined.pic", "pictures.pak", "joined.pic.entry", joined,
                                   std::vector<uint8_t>(33, 0x11), std::vector<uint8_t>(9, 0x22)),
              0);

    // The same bytes are read once as a loose file and once as an archive entry, where the record
    // does not begin at the start of the file on disk.
    for (const char* name : {"joined.pic", "joined.pic.entry"}) {
        VCFile file;
        ASSERT_EQ(file.Open(name, VCFile::ModeRead), 0) << name;
        for (uint32_t compression : {0u, 1u, 2u}) {
            // A new picture for each record, while the file stays open: ReadFrom has to leave the
            // position at the next record, also after a compressed body, where a decompressor
            // could easily read too far ahead.
            VCPictureSixteen picture;
            ASSERT_TRUE(picture.ReadFrom(file)) << name << " record " << compression;
            EXPECT_EQ(picture.GetWidth(), 10 + compression);
            EXPECT_EQ(Pixels16(picture), Gradient(uint16_t(10 + compression), 7));
        }
        uint8_t tail = 0;
        // Serialize gives 0 on success, and the byte it reads must be the marker.
        EXPECT_EQ(file.Serialize(&tail, 1), 0);
        EXPECT_EQ(tail, 0xAB);
        VCPictureSixteen past;
        // In the archive, "nothing left" means the end of the entry, not the end of the archive.
        EXPECT_FALSE(past.ReadFrom(file)); // nothing left
        file.Close();
    }
}

TEST_F(VCPictureSixteenFile, MalformedRecordsFailCleanly)
{
    // Sixteen bytes stand against a claim of 65535 * 65535 * 2 = 8589672450, which no longer fits
    // 32 bits. The size has to be worked out in a wider type or refused before it wraps.
    const std::vector<uint8_t> body16(16, 0x5A);
    const std::vector<uint8_t> pixels2x2 = PixelBytesOf(Gradient(2, 2));
    std::unique_ptr<uint8_t[]> packed;
    uint32_t packedSize = 0;
    const std::vector<uint8_t> big = PixelBytesOf(Gradient(64, 64));
    std::vector<uint8_t> zlib, bzip2;
    ASSERT_TRUE(
        VCPictureSixteen::Compress(1, big.data(), uint32_t(big.size()), packed, packedSize));
    // Copied at once, because the next Compress call reuses the same buffer and size.
    zlib.assign(packed.get(), packed.get() + packedSize);
    ASSERT_TRUE(
        VCPictureSixteen::Compress(2, big.data(), uint32_t(big.size()), packed, packedSize));
    bzip2.assign(packed.get(), packed.get() + packedSize);
    // Takes the bytes by value, so the good stream stays whole for the other cases. `at` must be
    // below the size.
    auto flipped = [](std::vector<uint8_t> bytes, size_t at) {
        bytes[at] ^= 0xA5;
        return bytes;
    };
    // A good record of 12 + 8 = 20 bytes, from which the truncated cases are cut. Keeping 12
    // leaves a whole header without a body, and 19 is one byte short.
    const std::vector<uint8_t> validPlain = SixteenRecord(2, 2, 0, 8, pixels2x2);

    struct Case {
        const char* label;
        std::vector<uint8_t> file;
    };
    // The records come close to good ones, so each refusal has its own cause. 46340 * 46340 * 2 =
    // 4294791200 still fits 32 bits, so an overflow check alone won't catch it. A size of
    // 0xFFFFFFFF added to the 12 header bytes in 32 bits would wrap to 11 and seem to lie inside
    // the file. The streams hold 64 * 64 * 2 = 8192 bytes, against 8064 wanted for 63 rows and
    // 8320 for 65.
    std::vector<Case> cases = {
        {"huge plain, 16-byte body", SixteenRecord(65535, 65535, 0, 16, body16)},
        {"huge zlib, 16-byte body", SixteenRecord(65535, 65535, 1, 16, body16)},
        {"huge bzip2, 16-byte body", SixteenRecord(65535, 65535, 2, 16, body16)},
        {"huge zlib, real stream", SixteenRecord(65535, 65535, 1, uint32_t(zlib.size()), zlib)},
        {"huge but fits 32 bits, bzip2 stream",
         SixteenRecord(46340, 46340, 2, uint32_t(bzip2.size()), bzip2)},
        {"plain size too small", SixteenRecord(2, 2, 0, 6, pixels2x2)},
        {"plain size too large", SixteenRecord(2, 2, 0, 10, pixels2x2)},
        {"plain size past the end", SixteenRecord(2, 2, 0, 8, {1, 2, 3, 4})},
        {"size of all ones", SixteenRecord(2, 2, 0, 0xFFFFFFFF, pixels2x2)},
        {"zlib size past the end", SixteenRecord(64, 64, 1, uint32_t(zlib.size()) + 1, zlib)},
        {"bzip2 size past the end", SixteenRecord(64, 64, 2, 0x7FFFFFFF, bzip2)},
        {"corrupt zlib",
         SixteenRecord(64, 64, 1, uint32_t(zlib.size()), flipped(zlib, zlib.size() / 2))},
        {"corrupt zlib header", SixteenRecord(64, 64, 1, uint32_t(zlib.size()), flipped(zlib, 0))},
        {"corrupt bzip2",
         SixteenRecord(64, 64, 2, uint32_t(bzip2.size()), flipped(bzip2, bzip2.size() / 2))},
        {"corrupt bzip2 magic",
         SixteenRecord(64, 64, 2, uint32_t(bzip2.size()), flipped(bzip2, 1))},
        {"zlib stream of another length", SixteenRecord(64, 63, 1, uint32_t(zlib.size()), zlib)},
        {"bzip2 stream of another length", SixteenRecord(64, 65, 2, uint32_t(bzip2.size()), bzip2)},
        {"zlib stream cut short",
         SixteenRecord(64, 64, 1, uint32_t(zlib.size() - 5), {zlib.begin(), zlib.end() - 5})},
        {"bzip2 declared as zlib", SixteenRecord(64, 64, 1, uint32_t(bzip2.size()), bzip2)},
        {"compression 3", SixteenRecord(2, 2, 3, 8, pixels2x2)},
        {"compression of all ones", SixteenRecord(2, 2, 0xFFFFFFFF, 8, pixels2x2)},
    };
    // Cut at every header field boundary and inside the body.
    for (size_t keep : {size_t(0), size_t(1), size_t(2), size_t(4), size_t(8), size_t(11),
                        size_t(12), size_t(19)})
        cases.push_back({"truncated plain record",
                         std::vector<uint8_t>(validPlain.begin(), validPlain.begin() + keep)});

    for (const Case& c : cases) {
        PutFile("bad.pic", c.file);
        VCPictureSixteen picture;
        EXPECT_FALSE(picture.Load("bad.pic")) << c.label << " (" << c.file.size() << " bytes)";
        // A false result is not enough: the picture must also be empty, so that a caller who
        // ignores the result finds no half-read pixels.
        EXPECT_FALSE(picture.HasPixels()) << c.label;
        EXPECT_EQ(picture.GetPixels(), nullptr) << c.label;
        EXPECT_EQ(picture.GetDataSize(), 0u) << c.label;
    }

    // A failed read replaces the pixels of an earlier good one: none are left behind.
    PutFile("good.pic", validPlain);
    VCPictureSixteen reused;
    // Has to succeed, or the check for missing pixels at the end would prove nothing.
    ASSERT_TRUE(reused.Load("good.pic"));
    // The body is complete, but its stated size is 6 where 2 * 2 pixels need 8.
    PutFile("bad.pic", SixteenRecord(2, 2, 0, 6, pixels2x2));
    EXPECT_FALSE(reused.Load("bad.pic"));
    EXPECT_FALSE(reused.HasPixels());
}

// A refused record is reported once, with the reason; a good one is not reported.
TEST_F(VCPictureSixteenFile, RefusedRecordsAreReported)
{
    const std::vector<uint8_t> pixels2x2 = PixelBytesOf(Gradient(2, 2));
    struct Case {
        std::vector<uint8_t> file;
        const char* reason; // nullptr: no report
    };
    // The reasons follow the reader's checks. Three bytes can't fill the 12-byte header. A stated
    // 8 bytes with 4 present runs past the end, while a stated 6 with 8 present fits the file but
    // not the pixels. Raw pixels declared as zlib get as far as the decompressor and fail there.
    const Case cases[] = {
        {{1, 0, 1}, "truncated header"},
        {SixteenRecord(2, 2, 3, 8, pixels2x2), "unknown compression"},
        {SixteenRecord(2, 2, 0, 8, {1, 2, 3, 4}), "a size past the end of the file"},
        {SixteenRecord(2, 2, 0, 6, pixels2x2), "a size that does not match the pixels"},
        {SixteenRecord(2, 2, 1, 8, pixels2x2), "damaged compressed pixels"},
        {SixteenRecord(2, 2, 0, 8, pixels2x2), nullptr},
    };
    for (const Case& c : cases) {
        // One collector for each case, made before Load, so that the count covers this record
        // alone.
        ReportCollector reports;
        PutFile("record.pic", c.file);
        VCPictureSixteen picture;
        EXPECT_EQ(picture.Load("record.pic"), c.reason == nullptr);
        const auto seen = reports.Reports();
        // Stops here on a wrong count, because the first report is read next.
        ASSERT_EQ(seen.size(), c.reason ? 1u : 0u) << reports.Texts();
        if (c.reason) {
            EXPECT_EQ(seen[0].text,
                      std::string("VCPictureSixteen::ReadFrom: Refused picture record: ") +
                          c.reason + ".\n");
        }
    }
}
