// The record's compressors over memory: round trips, incompressible input, broken streams.
#include "support/PictureTestSupport.h"

#include <bzlib.h>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Takes the pixels' bytes as they lie in memory, two per pixel. The codec only sees bytes, so the
// machine's byte order plays no part in these round trips.
std::vector<uint8_t> AsBytes(const std::vector<uint16_t>& pixels)
{
    std::vector<uint8_t> out(pixels.size() * 2);
    std::memcpy(out.data(), pixels.data(), out.size());
    return out;
}

// Compresses input that is expected to shrink. A refusal marks the test as failed but does not
// stop it: the caller then gets an empty vector, so a test that indexes into the result depends on
// the compression having worked.
std::vector<uint8_t> Packed(uint32_t compression, const std::vector<uint8_t>& data)
{
    std::unique_ptr<uint8_t[]> out;
    uint32_t size = 0;
    EXPECT_TRUE(
        VCPictureSixteen::Compress(compression, data.data(), uint32_t(data.size()), out, size));
    return out ? std::vector<uint8_t>(out.get(), out.get() + size) : std::vector<uint8_t>{};
}

// Returns the codec's verdict on a stream that has to yield exactly `expected` bytes. On failure
// `out` keeps whatever it held before, so it only means something after a true result.
bool Unpack(uint32_t compression, const std::vector<uint8_t>& packed, uint32_t expected,
            std::vector<uint8_t>& out)
{
    std::unique_ptr<uint8_t[]> buffer;
    if (!VCPictureSixteen::Decompress(compression, packed.data(), uint32_t(packed.size()), expected,
                                      buffer))
        return false;
    out.assign(buffer.get(), buffer.get() + expected);
    return true;
}

// Exactly two entries: the broken stream test picks "the other method" by comparing with the
// first.
constexpr uint32_t kMethods[] = {VCPictureSixteen::kCompressionZlib,
                                 VCPictureSixteen::kCompressionBzip2};

} // namespace

TEST(VCPictureSixteenCodec, RoundTripsAndMatchesTheLibraries)
{
    const std::vector<uint8_t> data = AsBytes(Gradient(320, 200));
    for (uint32_t method : kMethods) {
        const std::vector<uint8_t> packed = Packed(method, data);
        ASSERT_FALSE(packed.empty());
        EXPECT_LT(packed.size(), data.size());
        std::vector<uint8_t> back;
        ASSERT_TRUE(Unpack(method, packed, uint32_t(data.size()), back)) << method;
        EXPECT_EQ(back, data);
        // Streams of the plain library calls read back the same (the file format is theirs).
        std::vector<uint8_t> bare(data.size() * 2);
        if (method == VCPictureSixteen::kCompressionZlib) {
            // The length goes in as the room in `bare` and comes out as the stream's size. Twice
            // the data, 256000 bytes for these 128000, leaves ample room for either library.
            uLongf length = bare.size();
            ASSERT_EQ(compress(bare.data(), &length, data.data(), data.size()), Z_OK);
            bare.resize(length);
        } else {
            unsigned int length = uint32_t(bare.size());
            // Block size 9 and the default work factor are part of what is compared below. The
            // cast is there because the bzip2 call takes a non-const source, which it only reads.
            ASSERT_EQ(
                BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(bare.data()), &length,
                                         reinterpret_cast<char*>(const_cast<uint8_t*>(data.data())),
                                         uint32_t(data.size()), 9, 0, 0),
                BZ_OK);
            bare.resize(length);
        }
        // Byte equality is stricter than readability: another compression level or block size in
        // Compress would still unpack, but would fail here.
        EXPECT_EQ(packed, bare) << method;
    }
}

TEST(VCPictureSixteenCodec, RefusesWhatItCannotShrink)
{
    Noise noise(5);
    const std::vector<uint8_t> noisy = AsBytes(noise.Pixels(64 * 64));
    // Two bytes can't shrink: a zlib stream already spends two on its header and four on its
    // checksum, and a bzip2 header alone takes four.
    const std::vector<uint8_t> tiny = {0x1F, 0x00};
    for (uint32_t method : kMethods) {
        std::unique_ptr<uint8_t[]> out;
        uint32_t size = 0;
        EXPECT_FALSE(
            VCPictureSixteen::Compress(method, noisy.data(), uint32_t(noisy.size()), out, size))
            << method;
        EXPECT_FALSE(VCPictureSixteen::Compress(method, tiny.data(), 2, out, size)) << method;
        EXPECT_FALSE(VCPictureSixteen::Compress(method, tiny.data(), 0, out, size)) << method;
    }
    std::unique_ptr<uint8_t[]> out;
    uint32_t size = 0;
    const std::vector<uint8_t> data = AsBytes(Gradient(64, 64));
    // The gradient itself compresses well, so the method number is the only ground for refusal. 0,
    // which marks plain pixels in a record, is no method to the compressor either.
    for (uint32_t method : {0u, 3u, 0xFFFFFFFFu})
        EXPECT_FALSE(
            VCPictureSixteen::Compress(method, data.data(), uint32_t(data.size()), out, size))
            << method;
}

TEST(VCPictureSixteenCodec, BrokenStreamsFail)
{
    const std::vector<uint8_t> data = AsBytes(Gradient(200, 100));
    // 200 * 100 pixels of two bytes give 40000, so the wrong lengths tried below are 39998, 40002
    // and 0.
    const uint32_t n = uint32_t(data.size());
    for (uint32_t method : kMethods) {
        const std::vector<uint8_t> packed = Packed(method, data);
        std::vector<uint8_t> out;
        // Wrong lengths both ways.
        EXPECT_FALSE(Unpack(method, packed, n - 2, out)) << method;
        EXPECT_FALSE(Unpack(method, packed, n + 2, out)) << method;
        EXPECT_FALSE(Unpack(method, packed, 0, out)) << method;
        // Truncated at the start, in the middle and one byte short.
        for (size_t keep :
             {size_t(0), size_t(1), size_t(4), packed.size() / 2, packed.size() - 1}) {
            std::vector<uint8_t> cut(packed.begin(), packed.begin() + keep);
            // With one byte missing, a zlib stream can still give up every pixel and lacks only
            // the end of its checksum. Decompress therefore has to insist on a finished stream,
            // not just on enough output.
            EXPECT_FALSE(Unpack(method, cut, n, out)) << method << " kept " << keep;
        }
        // Corrupted bytes at the header and inside the body.
        for (size_t at : {size_t(0), size_t(2), packed.size() / 3, packed.size() - 3}) {
            std::vector<uint8_t> bad = packed;
            // XOR with a nonzero value is sure to change the byte. Three from the end lies within
            // zlib's four-byte checksum, so there the pixels unpack intact and only the checksum
            // gives the damage away.
            bad[at] ^= 0x5A;
            EXPECT_FALSE(Unpack(method, bad, n, out)) << method << " flipped " << at;
        }
        // Garbage and the other method's stream.
        EXPECT_FALSE(Unpack(method, std::vector<uint8_t>(64, 0xEE), n, out)) << method;
        const uint32_t other = method == kMethods[0] ? kMethods[1] : kMethods[0];
        EXPECT_FALSE(Unpack(method, Packed(other, data), n, out)) << method;
    }
    std::vector<uint8_t> out;
    // The input is exactly n bytes long and would pass as plain pixels, yet method 0 is refused:
    // unpacked bodies are not the decompressor's business.
    EXPECT_FALSE(Unpack(0, data, n, out));
    EXPECT_FALSE(Unpack(3, data, n, out));
}

TEST(VCPictureSixteenCodec, HugeClaimsCostOnlyWhatTheDataHolds)
{
    // A stream of 4 KiB of zeros claimed to be the largest picture the record can describe:
    // rejected once the stream ends, without ever reserving the claimed size.
    const std::vector<uint8_t> zeros(4096, 0);
    for (uint32_t method : kMethods) {
        const std::vector<uint8_t> packed = Packed(method, zeros);
        std::vector<uint8_t> out;
        // 0xFFFFFFFE is the largest even 32-bit number, and pixels take two bytes each. The
        // streams are intact and yield 4096 bytes, so only the claimed length is wrong.
        EXPECT_FALSE(Unpack(method, packed, 0xFFFFFFFEu, out)) << method;
    }
}
