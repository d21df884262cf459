// JPEG pictures through VCFile: round trips, images back to back in a file and in an archive
// entry, grey and four-channel input, and broken data that must fail without ending the process.
#include "support/PictureTestSupport.h"

#include "VCLIBNG/Picture/VCPictureJpeg.h"
#include "support/PictureArchiveSupport.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <jpeglib.h>

// Present only in sanitizer builds: lets a test see every allocation's size.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*))
    __attribute__((weak));

namespace {

// Adds nothing to PictureFolder; TEST_F takes the class name as the suite name.
class VCPictureJpegFile : public PictureFolder {};

// A smooth colour picture, 24-bit, so that JPEG keeps it close.
std::vector<uint8_t> Smooth24(uint16_t width, uint16_t height, uint32_t seed)
{
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            out.push_back(uint8_t(x * 255 / width));
            out.push_back(uint8_t(y * 255 / height));
            // Halving and adding 64 keeps blue between 64 and 191. The seed shifts the diagonal
            // ramp, so that pictures made with different seeds differ.
            out.push_back(uint8_t((x + y + seed * 40) & 0xFF) / 2 + 64);
        }
    return out;
}

double MeanError(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Pictures of different or zero size count as very far apart, which also keeps the division
    // below from having a zero count.
    if (a.size() != b.size() || a.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

// The library called directly, for reference streams and for kinds our writer never makes.
std::vector<uint8_t> BareEncode(const std::vector<uint8_t>& pixels, uint16_t width, uint16_t height,
                                int components, J_COLOR_SPACE space, int quality,
                                const std::function<void(jpeg_compress_struct&)>& tune = {})
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The library's standard error handler ends the process on a fatal error, so BareEncode and
    // BareDecode may be given only valid input.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // With a null buffer and size 0 the library allocates the output itself. The memory then
    // belongs to the caller, hence the copy and the free at the end.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Runs after the defaults, which would otherwise overwrite its changes, and before compression
    // starts, when the settings are taken up.
    if (tune) tune(info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<uint8_t*>(pixels.data()) + size_t(info.next_scanline) * width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// The library's own RGB decode of a whole stream, for comparing pixel by pixel.
std::vector<uint8_t> BareDecode(const std::vector<uint8_t>& bytes)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    // The source only points into bytes, which must stay alive until decoding is done.
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Has to stand between reading the header, which sets a default output space, and starting the
    // decoder, which fixes it. Grey streams come out as three channels too, as the size below
    // expects.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    std::vector<uint8_t> out(size_t(info.output_width) * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.data() + size_t(info.output_scanline) * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out;
}

// Offset of the first marker of that kind (the byte after 0xFF), or 0.
size_t FindMarker(const std::vector<uint8_t>& bytes, uint8_t marker)
{
    // Testing i + 1 against the size, rather than i against size - 1, keeps an empty vector from
    // wrapping below zero. Offset 0 can stand for "none" because a JPEG begins with its start
    // marker, FF D8.
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == marker) return i;
    return 0;
}

// Largest single allocation seen while the hooks are armed (sanitizer builds only).
std::atomic<size_t> gLargestAllocation{0};
// Armed only around the load being measured, so that writing the test's files does not count.
std::atomic<bool> gWatchAllocations{false};

void NoteAllocation(const volatile void*, size_t size)
{
    if (!gWatchAllocations) return;
    size_t seen = gLargestAllocation;
    // When the exchange fails, seen is reloaded, so the loop ends either with size stored or with
    // a value at least as large already there. Allocations on several threads cannot lose the
    // maximum.
    while (size > seen && !gLargestAllocation.compare_exchange_weak(seen, size)) {}
}

void NoteFree(const volatile void*) {}

std::vector<uint8_t> WrittenJpeg(VCPictureJpeg& picture)
{
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(picture.Save("written.jpg"));
    return GetFile("written.jpg");
}

} // namespace

TEST_F(VCPictureJpegFile, WritesWithItsQualityAndReadsBack)
{
    const std::vector<uint8_t> pixels = Smooth24(48, 40, 0);
    Built<VCPictureJpeg> picture;
    ASSERT_TRUE(picture.SetBytes(VCPicture::kFormatRGB24, 48, 40, pixels));
    EXPECT_EQ(picture.GetQuality(), 85u);
    EXPECT_EQ(WrittenJpeg(picture), BareEncode(pixels, 48, 40, 3, JCS_RGB, 85));
    picture.SetQuality(40);
    EXPECT_EQ(WrittenJpeg(picture), BareEncode(pixels, 48, 40, 3, JCS_RGB, 40));

    // The second save replaced the first, so the file read here is the quality 40 one and the
    // error limit of 4 applies to it.
    VCPictureJpeg back;
    ASSERT_TRUE(back.Load("written.jpg"));
    EXPECT_EQ(back.GetFormat(), VCPicture::kFormatRGB24);
    EXPECT_EQ(back.GetWidth(), 48);
    EXPECT_EQ(back.GetHeight(), 40);
    EXPECT_EQ(back.GetPitch(), 48u * 3);
    EXPECT_EQ(back.GetDataSize(), 48u * 40 * 3);
    EXPECT_LT(MeanError(PixelBytes(back), pixels), 4.0);

    // A 16-bit picture is turned into 24-bit first.
    Built<VCPictureJpeg> sixteen;
    ASSERT_TRUE(sixteen.Set16(VCPicture::kFormatRGB565, 16, 8, Gradient(16, 8)));
    ASSERT_TRUE(sixteen.Save("sixteen.jpg"));
    // Saving converts the picture itself, not just the data written out.
    EXPECT_EQ(sixteen.GetFormat(), VCPicture::kFormatRGB24);
    VCPictureJpeg empty;
    EXPECT_FALSE(empty.Save("empty.jpg"));
    EXPECT_FALSE(empty.Load("missing.jpg"));
}

TEST_F(VCPictureJpegFile, ImagesBackToBackInAFileAndInAnArchiveEntry)
{
    const std::vector<uint8_t> first = BareEncode(Smooth24(33, 17, 1), 33, 17, 3, JCS_RGB, 85);
    const std::vector<uint8_t> second = BareEncode(Smooth24(20, 45, 2), 20, 45, 3, JCS_RGB, 70);
    // A large image first, so that the reader's look-ahead spans more than one block.
    const std::vector<uint8_t> large = BareEncode(Smooth24(300, 200, 3), 300, 200, 3, JCS_RGB, 95);
    ASSERT_GT(large.size(), 8192u);
    std::vector<uint8_t> joined = large;
    joined.insert(joined.end(), first.begin(), first.end());
    joined.insert(joined.end(), second.begin(), second.end());
    const std::vector<uint8_t> tail = {'T', 'A', 'I', 'L'};
    joined.insert(joined.end(), tail.begin(), tail.end());
    ASSERT_EQ(PutLooseAndInArchive("joined.bin", "level.pak", "levels\\joined.bin", joined,
                                   std::vector<uint8_t>(77, 0x33),
                                   std::vector<uint8_t>(4096, 0x44)),
              0);

    struct Expect {
        uint16_t width, height;
        size_t endsAt;
    };
    // Each image ends at the sum of the sizes so far. Positions count from the start of the file
    // or of the archive entry, so the same numbers serve both names.
    const Expect expected[] = {{300, 200, large.size()},
                               {33, 17, large.size() + first.size()},
                               {20, 45, large.size() + first.size() + second.size()}};
    for (const char* name : {"joined.bin", "levels\\joined.bin"}) {
        VCFile file;
        ASSERT_EQ(file.Open(name, VCFile::ModeRead), 0) << name;
        for (const Expect& e : expected) {
            VCPictureJpeg picture;
            // Only the file position carries over from one image to the next, so a reader that
            // fetches ahead has to give back the bytes it did not use.
            ASSERT_TRUE(picture.ReadFrom(file)) << name << " " << e.width;
            EXPECT_EQ(picture.GetWidth(), e.width);
            EXPECT_EQ(picture.GetHeight(), e.height);
            EXPECT_EQ(file.Tell(), e.endsAt) << name; // just after the image's last byte
        }
        uint8_t rest[4] = {};
        ASSERT_EQ(file.Serialize(rest, 4), 0);
        EXPECT_EQ(std::vector<uint8_t>(rest, rest + 4), tail);
        VCPictureJpeg none;
        EXPECT_FALSE(none.ReadFrom(file)); // nothing left to decode
        file.Close();
    }
}

TEST_F(VCPictureJpegFile, GreyIsExpandedAndFourChannelsAreRefused)
{
    std::vector<uint8_t> grey(24 * 16);
    // Columns rise from 0 to 230 in steps of 10, and every row is alike.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i % 24 * 10);
    PutFile("grey.jpg", BareEncode(grey, 24, 16, 1, JCS_GRAYSCALE, 90));
    VCPictureJpeg picture;
    ASSERT_TRUE(picture.Load("grey.jpg"));
    ASSERT_EQ(picture.GetDataSize(), 24u * 16 * 3);
    const std::vector<uint8_t> rgb = PixelBytes(picture);
    for (size_t i = 0; i < grey.size(); ++i) {
        ASSERT_EQ(rgb[i * 3], rgb[i * 3 + 1]) << i;
        ASSERT_EQ(rgb[i * 3], rgb[i * 3 + 2]) << i;
        // JPEG is lossy, so the level may move a little, whereas the three channels of a pixel
        // must agree exactly.
        ASSERT_NEAR(rgb[i * 3], grey[i], 8) << i;
    }

    std::vector<uint8_t> cmyk(24 * 16 * 4, 0x80);
    PutFile("cmyk.jpg", BareEncode(cmyk, 24, 16, 4, JCS_CMYK, 90));
    VCPictureJpeg four;
    EXPECT_FALSE(four.Load("cmyk.jpg"));
    EXPECT_FALSE(four.HasPixels());
}

TEST_F(VCPictureJpegFile, BrokenDataFailsAndTheProcessGoesOn)
{
    const std::vector<uint8_t> good = BareEncode(Smooth24(64, 48, 4), 64, 48, 3, JCS_RGB, 85);
    // Offsets of the frame header's height and width fields (after FF C0, length, precision).
    size_t sof = 0;
    for (size_t i = 0; i + 1 < good.size(); ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    ASSERT_NE(sof, 0u);
    // Height comes before width, each with its high byte first. Height starts at offset 5: two
    // bytes of marker, two of length and one of precision come before it.
    auto withSize = [&](uint16_t width, uint16_t height) {
        std::vector<uint8_t> bytes = good;
        bytes[sof + 5] = uint8_t(height >> 8);
        bytes[sof + 6] = uint8_t(height);
        bytes[sof + 7] = uint8_t(width >> 8);
        bytes[sof + 8] = uint8_t(width);
        return bytes;
    };
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
    };
    // Dropping the last two bytes removes just the end marker FF D9; the picture data is complete,
    // and Load must fail all the same. At three bytes a pixel, 65500 × 65500 comes to 12870750000
    // bytes, more than 32 bits can count.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"not a jpeg", std::vector<uint8_t>(300, 0x42)},
        {"start marker only", {0xFF, 0xD8}},
        {"cut in the header", {good.begin(), good.begin() + 40}},
        {"cut in the data", {good.begin(), good.begin() + good.size() / 2}},
        {"cut before the end marker", {good.begin(), good.end() - 2}},
        {"zero width", withSize(0, 48)},
        {"huge claimed size", withSize(65500, 65500)},
    };
    for (const Case& c : cases) {
        PutFile("bad.jpg", c.bytes);
        VCPictureJpeg picture;
        EXPECT_FALSE(picture.Load("bad.jpg")) << c.label;
        EXPECT_FALSE(picture.HasPixels()) << c.label;
        EXPECT_EQ(picture.GetPixels(), nullptr) << c.label;
    }
    // After all of that the reader still works.
    PutFile("good.jpg", good);
    VCPictureJpeg picture;
    EXPECT_TRUE(picture.Load("good.jpg"));
}

TEST_F(VCPictureJpegFile, ValidKindsReadAsTheLibraryDecodesThem)
{
    // Neither 70 nor 45 is a multiple of the 8-pixel block size, so the partly filled blocks at
    // the right and bottom edges are compared too.
    const std::vector<uint8_t> colour = Smooth24(70, 45, 5);
    std::vector<uint8_t> grey(70 * 45);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i % 70 * 3);
    struct Case {
        const char* what;
        int components;
        std::function<void(jpeg_compress_struct&)> tune;
    };
    const Case cases[] = {
        {"baseline", 3, {}},
        {"progressive", 3, [](jpeg_compress_struct& i) { jpeg_simple_progression(&i); }},
        {"progressive grey", 1, [](jpeg_compress_struct& i) { jpeg_simple_progression(&i); }},
        {"restart markers", 3, [](jpeg_compress_struct& i) { i.restart_interval = 2; }},
        {"restart rows, progressive", 3,
         [](jpeg_compress_struct& i) {
             i.restart_in_rows = 1;
             jpeg_simple_progression(&i);
         }},
        {"optimised tables", 3, [](jpeg_compress_struct& i) { i.optimize_coding = TRUE; }},
        {"arithmetic coding", 3, [](jpeg_compress_struct& i) { i.arith_code = TRUE; }},
        {"no chroma subsampling", 3,
         [](jpeg_compress_struct& i) {
             // Component 0 is luma, by default sampled 2 × 2 against 1 × 1 for chroma; lowering it
             // to 1 gives all three components the same resolution.
             i.comp_info[0].h_samp_factor = 1;
             i.comp_info[0].v_samp_factor = 1;
         }},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes =
            c.components == 3 ? BareEncode(colour, 70, 45, 3, JCS_RGB, 85, c.tune)
                              : BareEncode(grey, 70, 45, 1, JCS_GRAYSCALE, 85, c.tune);
        PutFile("kind.jpg", bytes);
        VCPictureJpeg picture;
        ASSERT_TRUE(picture.Load("kind.jpg")) << c.what;
        EXPECT_EQ(picture.GetWidth(), 70) << c.what;
        EXPECT_EQ(picture.GetHeight(), 45) << c.what;
        // Exact equality can be asked for because both sides decode the same bytes; a comparison
        // with the source pixels would need a tolerance.
        EXPECT_EQ(PixelBytes(picture), BareDecode(bytes)) << c.what;
    }
}

TEST_F(VCPictureJpegFile, HeadersClaimingMoreThanTheDataHoldsAreRefusedAtOnce)
{
    // A tiny JPEG whose scan data is gone: the end marker follows the scan header directly,
    // and the frame header claims whatever size the case gives.
    const std::vector<uint8_t> good = BareEncode(Smooth24(16, 16, 6), 16, 16, 3, JCS_RGB, 85);
    const size_t sof = FindMarker(good, 0xC0), sos = FindMarker(good, 0xDA);
    ASSERT_NE(sof, 0u);
    ASSERT_NE(sos, 0u);
    // The length field counts its own two bytes but not the marker's two. With three components it
    // is 12, so the scan data begins 14 bytes after the marker's 0xFF.
    const size_t scanData = sos + 2 + (size_t(good[sos + 2]) << 8 | good[sos + 3]);
    auto noScanData = [&](uint16_t width, uint16_t height) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(scanData));
        bytes[sof + 5] = uint8_t(height >> 8);
        bytes[sof + 6] = uint8_t(height);
        bytes[sof + 7] = uint8_t(width >> 8);
        bytes[sof + 8] = uint8_t(width);
        bytes.push_back(0xFF);
        bytes.push_back(0xD9);
        return bytes;
    };
    struct Case {
        uint16_t width, height;
    };
    // The pixels of 8000 × 8000 would take 192000000 bytes, well above the limit of 64 << 20 =
    // 67108864 checked below, so memory must not be taken on the header's word alone. 16 × 16 is
    // the true size and fails only because the scan data is gone.
    const Case cases[] = {{20000, 20000}, {65535, 65535}, {8000, 8000}, {16, 16}, {1, 1}};
    // The symbol is weak, so its address is null outside sanitizer builds; no sizes are recorded
    // then and the limit is compared with 0.
    if (__sanitizer_install_malloc_and_free_hooks)
        __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree);
    for (const Case& c : cases) {
        PutFile("claims.jpg", noScanData(c.width, c.height));
        VCPictureJpeg picture;
        // The maximum is cleared before watching starts, so each case measures its own load and
        // not the largest one so far.
        gLargestAllocation = 0;
        gWatchAllocations = true;
        EXPECT_FALSE(picture.Load("claims.jpg")) << c.width << " x " << c.height;
        gWatchAllocations = false;
        EXPECT_FALSE(picture.HasPixels());
        EXPECT_LE(gLargestAllocation.load(), size_t(64) << 20) << c.width << " x " << c.height;
    }
}

TEST_F(VCPictureJpegFile, PixelCapIsSettable)
{
    EXPECT_EQ(VCPictureJpeg::GetMaxPixels(), VCPictureJpeg::kDefaultMaxPixels);
    PutFile("capped.jpg", BareEncode(Smooth24(40, 30, 7), 40, 30, 3, JCS_RGB, 85));
    struct Case {
        uint32_t cap;
        bool reads;
    };
    // The picture has 1200 pixels and the cap is inclusive: 1199 refuses it, 1200 reads it.
    for (const Case c : {Case{40 * 30 - 1, false}, Case{40 * 30, true}}) {
        VCPictureJpeg::SetMaxPixels(c.cap);
        VCPictureJpeg picture;
        EXPECT_EQ(picture.Load("capped.jpg"), c.reads) << c.cap;
    }
    // The cap is shared by all pictures and outlives this test, so it has to be put back. A
    // failing EXPECT in the loop does not return, so this line is still reached.
    VCPictureJpeg::SetMaxPixels(VCPictureJpeg::kDefaultMaxPixels);
}
