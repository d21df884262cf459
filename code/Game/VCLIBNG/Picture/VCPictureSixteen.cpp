/*
 * Reads and writes pictures as 16-bit RGB565 records: a 12-byte header (width, height, compression
 * code, body size), then a body of plain, zlib or bzip2 data. Reading goes from ReadFrom to
 * ReadRecord, which checks the claimed sizes before taking a body buffer and fills the pixels
 * directly or through Decompress. Both decompressors share one loop that grows its output and
 * accepts only a stream of exactly the expected length. Writing converts the picture itself to
 * RGB565 when needed and stores a plain body when Compress yields nothing smaller. m_compression
 * governs writing only; reading follows the code in the record.
 */
#include "VCLIBNG/Picture/VCPictureSixteen.h"

#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"

#include <algorithm>
#include <bzlib.h>
#include <cstring>
#include <limits>
#include <new>
#include <zlib.h>

namespace {

constexpr char kPictureSixteenSource[] = "..\\code\\Game\\VCLIBNG\\VCPictureSixteen";
// The placeholder takes one of the reasons below, as returned by ReadRecord.
constexpr char kRecordRefused[] = "VCPictureSixteen::ReadFrom: Refused picture record: %s.\n";
constexpr char kTruncatedHeader[] = "truncated header";
constexpr char kUnknownCompression[] = "unknown compression";
constexpr char kTooLarge[] = "pixels larger than 4 GB";
constexpr char kPastTheEnd[] = "a size past the end of the file";
constexpr char kSizeMismatch[] = "a size that does not match the pixels";
constexpr char kNoMemory[] = "out of memory";
constexpr char kTruncatedPixels[] = "truncated pixels";
constexpr char kBadPackedPixels[] = "damaged compressed pixels";

// The largest block bzip2 offers: best compression for the most working memory.
constexpr int kBzip2BlockSize = 9;

// The first output buffer covers any screen-sized picture in one go; only larger claims grow
// step by step as their data really decompresses.
constexpr uint64_t kFirstOutputBytes = 32ull << 20;
// Largest piece handed to a decompressor at once (its counters are 32-bit).
constexpr uint64_t kMaxStepBytes = 1ull << 30;

// Output buffers of the decompressors: up to the largest picture plus its one spare byte.
std::unique_ptr<uint8_t[]> NewOutput(uint64_t bytes)
{
    if (bytes > std::numeric_limits<uint32_t>::max() + 1ull) return nullptr;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]);
}

// Only the first `used` bytes carry over and the rest is uninitialised. On failure the old buffer
// stays in place.
bool Grow(std::unique_ptr<uint8_t[]>& buffer, uint64_t used, uint64_t capacity)
{
    std::unique_ptr<uint8_t[]> bigger = NewOutput(capacity);
    if (!bigger) return false;
    if (used) std::memcpy(bigger.get(), buffer.get(), used);
    buffer = std::move(bigger);
    return true;
}

// One call of a streaming decompressor: output room in, bytes produced and the outcome out.
enum class Step {
    Ended,
    Going,
    Failed
};

// Calls `step` until the stream ends, and sets `out` only on success. A 4 × 4 picture expects 32
// bytes, so the limit is 33: a stream of 31 bytes ends short and one of 33 or more is refused,
// while exactly 32 passes.
template <typename StepFn>
bool RunDecompressor(uint32_t expected, std::unique_ptr<uint8_t[]>& out, StepFn step)
{
    // One byte beyond the expected length lets a stream that runs long show itself.
    const uint64_t limit = uint64_t(expected) + 1;
    uint64_t capacity = std::min(limit, kFirstOutputBytes);
    std::unique_ptr<uint8_t[]> buffer = NewOutput(capacity);
    if (!buffer) return false;
    uint64_t produced = 0;
    for (;;) {
        if (produced == capacity) {
            if (capacity == limit) return false; // more data than the picture holds
            // Doubling keeps the copying low, and the cap keeps the spare byte. An 8192 × 4096
            // picture (64 MiB) can go through 32 MiB, 64 MiB and finally 64 MiB plus one byte.
            const uint64_t next = std::min(limit, capacity * 2);
            if (!Grow(buffer, produced, next)) return false;
            capacity = next;
        }
        const uint64_t room = std::min(capacity - produced, kMaxStepBytes);
        uint64_t made = 0;
        bool inputLeft = false;
        const Step result =
            step(buffer.get() + produced, static_cast<uint32_t>(room), made, inputLeft);
        // Counted before the outcome is looked at, because the call that ends the stream may also
        // deliver its last bytes.
        produced += made;
        if (result == Step::Failed) return false;
        if (result == Step::Ended) break;
        // Room left over while the stream has not ended: the input ran out (or stalled).
        if (made < room && (!inputLeft || made == 0)) return false;
    }
    if (produced != expected) return false;
    out = std::move(buffer);
    return true;
}

bool InflateZlib(const uint8_t* data, uint32_t size, uint32_t expected,
                 std::unique_ptr<uint8_t[]>& out)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = size;
    const bool ok = RunDecompressor(
        expected, out, [&](uint8_t* dst, uint32_t room, uint64_t& made, bool& inputLeft) {
            zs.next_out = dst;
            zs.avail_out = room;
            // Z_BUF_ERROR only means that no progress was possible. It passes as Going with
            // nothing made, and the room check in RunDecompressor then stops the loop. A stream
            // asking for a preset dictionary counts as failed.
            const int ret = inflate(&zs, Z_NO_FLUSH);
            made = room - zs.avail_out;
            inputLeft = zs.avail_in != 0;
            if (ret == Z_STREAM_END) return Step::Ended;
            return (ret == Z_OK || ret == Z_BUF_ERROR) ? Step::Going : Step::Failed;
        });
    // Reached on success and failure alike, since the loop reports through its return value;
    // zlib's internal state would leak otherwise.
    inflateEnd(&zs);
    return ok;
}

bool InflateBzip2(const uint8_t* data, uint32_t size, uint32_t expected,
                  std::unique_ptr<uint8_t[]>& out)
{
    bz_stream bs{};
    if (BZ2_bzDecompressInit(&bs, 0, 0) != BZ_OK) return false;
    bs.next_in = const_cast<char*>(reinterpret_cast<const char*>(data));
    bs.avail_in = size;
    const bool ok = RunDecompressor(
        expected, out, [&](uint8_t* dst, uint32_t room, uint64_t& made, bool& inputLeft) {
            bs.next_out = reinterpret_cast<char*>(dst);
            bs.avail_out = room;
            // bzip2 also answers BZ_OK when its input has run out, so a truncated stream is caught
            // by the room check in RunDecompressor and not by this code.
            const int ret = BZ2_bzDecompress(&bs);
            made = room - bs.avail_out;
            inputLeft = bs.avail_in != 0;
            if (ret == BZ_STREAM_END) return Step::Ended;
            return ret == BZ_OK ? Step::Going : Step::Failed;
        });
    BZ2_bzDecompressEnd(&bs);
    return ok;
}

} // namespace

VCPictureSixteen::VCPictureSixteen() = default;

// Returns false for an unknown method, a failed compressor or a result that is not smaller,
// leaving `out` and `outSize` untouched. WriteTo takes each of these as a reason to store plain
// data. On success only the first `outSize` bytes of the buffer are valid.
bool VCPictureSixteen::Compress(uint32_t compression, const uint8_t* data, uint32_t size,
                                std::unique_ptr<uint8_t[]>& out, uint32_t& outSize)
{
    // Size 0 must stop here, as size - 1 below would wrap around to 4294967295.
    if ((compression != kCompressionZlib && compression != kCompressionBzip2) || size == 0)
        return false;
    // The room is one byte short of the input: a result that does not shrink the data is no use.
    const uint32_t room = size - 1;
    std::unique_ptr<uint8_t[]> buffer = NewBuffer(room);
    if (!buffer) return false;
    if (compression == kCompressionZlib) {
        uLongf length = room;
        if (compress(buffer.get(), &length, data, size) != Z_OK) return false;
        outSize = static_cast<uint32_t>(length);
    } else {
        unsigned int length = room;
        if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(buffer.get()), &length,
                                     const_cast<char*>(reinterpret_cast<const char*>(data)), size,
                                     kBzip2BlockSize, 0, 0) != BZ_OK)
            return false;
        outSize = length;
    }
    out = std::move(buffer);
    return true;
}

bool VCPictureSixteen::Decompress(uint32_t compression, const uint8_t* data, uint32_t size,
                                  uint32_t expected, std::unique_ptr<uint8_t[]>& out)
{
    if (compression == kCompressionZlib) return InflateZlib(data, size, expected, out);
    if (compression == kCompressionBzip2) return InflateBzip2(data, size, expected, out);
    return false;
}

VCPictureInfo VCPictureSixteen::ReadHeader(const std::string& fileName)
{
    // Cleared first, so a file that does not open or is shorter than the header yields zeros
    // instead of the previous file's values.
    m_info = VCPictureInfo{};
    VCFile file;
    if (file.Open(fileName, VCFile::ModeRead) != 0) return m_info;
    uint16_t width = 0, height = 0;
    uint32_t compression = 0, size = 0;
    const bool read = file.Serialize(&width, 2) == 0 && file.Serialize(&height, 2) == 0 &&
                      file.Serialize(&compression, 4) == 0 && file.Serialize(&size, 4) == 0;
    file.Close();
    if (read) {
        // 65535 × 65535 pixels come to 8589672450 bytes, which is why the product is 64-bit and is
        // capped below to fit imageSize.
        const uint64_t bytes = uint64_t(width) * height * 16 / 8;
        m_info = VCPictureInfo{
            width, height, 16,
            static_cast<uint32_t>(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max()))};
    }
    return m_info;
}

bool VCPictureSixteen::Load(const std::string& fileName) { return LoadFile(fileName); }

bool VCPictureSixteen::Save(const std::string& fileName) { return SaveFile(fileName); }

bool VCPictureSixteen::ReadFrom(VCFile& file)
{
    const char* why = ReadRecord(file);
    if (why == nullptr) return true;
    ReportMessage(0, kPictureSixteenSource, __LINE__, kRecordRefused, why);
    return false;
}

// Returns null on success, otherwise the reason for the refusal, which ReadFrom reports.
const char* VCPictureSixteen::ReadRecord(VCFile& file)
{
    uint16_t width = 0, height = 0;
    uint32_t compression = 0, size = 0;
    FreePixels();
    if (file.Serialize(&width, 2) != 0 || file.Serialize(&height, 2) != 0 ||
        file.Serialize(&compression, 4) != 0 || file.Serialize(&size, 4) != 0)
        return kTruncatedHeader;
    // The fields are set before the remaining checks, so a refused record can leave a size and
    // format without pixels. Callers have to go by the result.
    m_width = width;
    m_height = height;
    m_format = kFormatRGB565;
    m_pitch = uint32_t(width) * 2;
    m_storedSize = size;
    if (compression > kCompressionBzip2) return kUnknownCompression;

    // Sizes in 64 bits: the pixels must fit the 32-bit data size, and the record cannot claim
    // more bytes than the file still holds.
    const uint64_t expected = uint64_t(width) * height * 2;
    if (expected > std::numeric_limits<uint32_t>::max()) return kTooLarge;
    uint64_t left = 0;
    // Checked before any buffer is sized from the header, so a false body size cannot cause a
    // large allocation.
    if (!BytesLeft(file, left) || size > left) return kPastTheEnd;

    if (compression == kCompressionNone) {
        // A plain body has to match exactly: 640 × 480 needs 614400 bytes. An empty picture with
        // size 0 passes and skips the read.
        if (size != expected) return kSizeMismatch;
        if (!AllocatePixels(expected)) return kNoMemory;
        if (size && file.Serialize(m_pixels.get(), size) != 0) {
            FreePixels();
            return kTruncatedPixels;
        }
        return nullptr;
    }

    std::unique_ptr<uint8_t[]> packed = NewBuffer(size);
    if (!packed) return kNoMemory;
    if (size && file.Serialize(packed.get(), size) != 0) return kTruncatedPixels;
    std::unique_ptr<uint8_t[]> pixels;
    // The pixels are decoded into a local buffer and adopted only when complete, so damaged data
    // never becomes the picture's pixels.
    if (!Decompress(compression, packed.get(), size, static_cast<uint32_t>(expected), pixels))
        return kBadPackedPixels;
    AdoptPixels(std::move(pixels), static_cast<uint32_t>(expected));
    return nullptr;
}

bool VCPictureSixteen::WriteTo(VCFile& file)
{
    if (m_compression > kCompressionBzip2) return false;
    // This changes the picture in memory, not just the record: it stays RGB565 after the save.
    if (m_format != kFormatRGB565 && !ConvertTo(kFormatRGB565)) return false;
    const uint64_t expected = uint64_t(m_width) * m_height * 2;
    // Keeps the header truthful, since ReadRecord refuses a plain body whose size differs from
    // width × height × 2.
    if (m_dataSize != expected) return false;

    uint32_t compression = m_compression;
    std::unique_ptr<uint8_t[]> packed;
    uint32_t packedSize = 0;
    // Data the compressor cannot shrink is stored plain, which keeps the record valid.
    if (compression == kCompressionNone ||
        !Compress(compression, m_pixels.get(), m_dataSize, packed, packedSize))
        compression = kCompressionNone;
    // `body`, `size` and `compression` must describe the same choice. After a fallback the header
    // names no compression, whatever m_compression asks for.
    const uint8_t* body = compression == kCompressionNone ? m_pixels.get() : packed.get();
    uint32_t size = compression == kCompressionNone ? m_dataSize : packedSize;

    // Serialize takes writable addresses, as the same call fills these fields in ReadRecord. The
    // order and widths (2, 2, 4, 4) must match there and in ReadHeader.
    uint16_t width = m_width, height = m_height;
    if (file.Serialize(&width, 2) != 0 || file.Serialize(&height, 2) != 0 ||
        file.Serialize(&compression, 4) != 0 || file.Serialize(&size, 4) != 0 ||
        (size && file.Serialize(const_cast<uint8_t*>(body), size) != 0))
        return false;
    // Updated only once the whole record is written; it holds the body size as stored, without the
    // 12 header bytes.
    m_storedSize = size;
    return true;
}
