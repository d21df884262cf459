/*
 * Holds a picture as one owned byte buffer with its format, size and row pitch, and converts,
 * filters, crops and scales it or copies it to and from a drawing surface. The buffer and its byte
 * count change together through AdoptPixels and FreePixels, and a null buffer goes with a count of
 * 0. Operations that need a new buffer fill it first and adopt it last, so a failed allocation
 * leaves the old pixels in place; GrabSurface differs, as it frees them beforehand. Filtering and
 * scaling take 16-bit formats alone, so a 24-bit picture has to pass through ConvertTo first. The
 * pitch counts bytes, not pixels.
 */
#include "VCLIBNG/Picture/VCPicture.h"

#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <limits>
#include <new>

namespace {

// Pixels are stored little-endian, as in the files; memcpy keeps the access free of aliasing
// and alignment assumptions and compiles to plain loads.
inline uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Brightness keys by which the median filter orders a window (both range 0..25).
inline uint32_t MedianKey565(uint32_t p)
{
    // Red and blue count with all five bits and green with its upper four, so white gives (31 + 15
    // + 31) / 3 = 25. The result indexes the histogram in MedianFilter and must stay below
    // kMedianKeyCount.
    return ((p >> 11) + ((p >> 7) & 0x0F) + (p & 0x1F)) / 3;
}
inline uint32_t MedianKey555(uint32_t p)
{
    // Here red counts with its upper four bits, while green keeps its scale with the lowest bit
    // cleared: white gives (15 + 30 + 31) / 3 = 25.
    return (((p >> 11) & 0x0F) + ((p >> 5) & 0x1E) + (p & 0x1F)) / 3;
}
constexpr uint32_t kMedianKeyCount = 26;

// The 24-bit conversions of 565 pictures (JPEG, surfaces) have hand-written AVX2 kernels;
// the 555 ones run over blocks of a fixed pixel count, a shape the compiler vectorises, with
// an AVX2 clone chosen at load time. Every path computes the same rule per pixel.
constexpr uint64_t kConvertBlock = 32;

// Channels are widened by shifting alone, with the low bits left 0, so white 0xFFFF becomes 248,
// 252, 248 and not 255. Red is the first byte.
inline void Pixel565To24(const uint8_t* src, uint8_t* dst, uint64_t i)
{
    const uint32_t p = Load16(src + i * 2);
    dst[i * 3 + 0] = static_cast<uint8_t>((p >> 11) << 3);
    dst[i * 3 + 1] = static_cast<uint8_t>(((p >> 5) & 0x3F) << 2);
    dst[i * 3 + 2] = static_cast<uint8_t>((p & 0x1F) << 3);
}

// Bit 15 is masked away and may hold anything; white becomes 248 in all three bytes.
inline void Pixel555To24(const uint8_t* src, uint8_t* dst, uint64_t i)
{
    const uint32_t p = Load16(src + i * 2);
    dst[i * 3 + 0] = static_cast<uint8_t>(((p >> 10) & 0x1F) << 3);
    dst[i * 3 + 1] = static_cast<uint8_t>(((p >> 5) & 0x1F) << 3);
    dst[i * 3 + 2] = static_cast<uint8_t>((p & 0x1F) << 3);
}

// Low bits are cut, not rounded: 200, 100, 50 become 25, 25, 6, packed as 0xCB26, and the way back
// gives 200, 100, 48.
inline void Pixel24To565(const uint8_t* src, uint8_t* dst, uint64_t i)
{
    const uint32_t r = src[i * 3], g = src[i * 3 + 1], b = src[i * 3 + 2];
    Store16(dst + i * 2, static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)));
}

// Each mask keeps a channel's upper five bits and one shift moves them into place: 200, 100, 50
// become 25, 12, 6, packed as 0x6586 with bit 15 clear.
inline void Pixel24To555(const uint8_t* src, uint8_t* dst, uint64_t i)
{
    const uint32_t r = src[i * 3], g = src[i * 3 + 1], b = src[i * 3 + 2];
    Store16(dst + i * 2, static_cast<uint16_t>(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3)));
}

#if defined(__x86_64__)
// RGB565 to 24-bit, 16 pixels a step: channels in 16-bit lanes, then byte shuffles interleave
// them into 48 bytes. Answers how many pixels it converted (a multiple of 16).
__attribute__((target("avx2"))) uint64_t Convert565To24Avx2(const uint8_t* src, uint8_t* dst,
                                                            uint64_t count)
{
    const __m256i low6 = _mm256_set1_epi16(0x3F), low5 = _mm256_set1_epi16(0x1F);
    // Per 128-bit lane (8 pixels): red and green bytes to output bytes 0-15, then 16-23.
    const __m256i redGreenFirst =
        _mm256_setr_epi8(0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1, 10, 0, 1, -1, 2, 3, -1,
                         4, 5, -1, 6, 7, -1, 8, 9, -1, 10);
    const __m256i blueFirst =
        _mm256_setr_epi8(-1, -1, 0, -1, -1, 2, -1, -1, 4, -1, -1, 6, -1, -1, 8, -1, -1, -1, 0, -1,
                         -1, 2, -1, -1, 4, -1, -1, 6, -1, -1, 8, -1);
    // Pixel 5 straddles the split: its red is output byte 15, taken by index 10 above, while its
    // green (index 11) and blue (index 10) open the second group.
    const __m256i redGreenRest =
        _mm256_setr_epi8(11, -1, 12, 13, -1, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, 11, -1, 12,
                         13, -1, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i blueRest =
        _mm256_setr_epi8(-1, 10, -1, -1, 12, -1, -1, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, 10, -1,
                         -1, 12, -1, -1, 14, -1, -1, -1, -1, -1, -1, -1, -1);
    uint64_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i * 2));
        const __m256i red = _mm256_slli_epi16(_mm256_srli_epi16(p, 11), 3);
        const __m256i green = _mm256_slli_epi16(_mm256_and_si256(_mm256_srli_epi16(p, 5), low6), 2);
        const __m256i blue = _mm256_slli_epi16(_mm256_and_si256(p, low5), 3);
        // Red sits in the low byte and green in the high byte of each 16-bit lane, so pixel k of a
        // half has them at bytes 2k and 2k + 1, which is what the shuffle indices count on.
        const __m256i redGreen = _mm256_or_si256(red, _mm256_slli_epi16(green, 8));
        // The shuffle cannot cross the middle of the register, so each half handles its own 8
        // pixels. An index of -1 writes 0, which lets the red-green and blue results be joined
        // with OR.
        const __m256i first = _mm256_or_si256(_mm256_shuffle_epi8(redGreen, redGreenFirst),
                                              _mm256_shuffle_epi8(blue, blueFirst));
        const __m256i rest = _mm256_or_si256(_mm256_shuffle_epi8(redGreen, redGreenRest),
                                             _mm256_shuffle_epi8(blue, blueRest));
        uint8_t* out = dst + i * 3;
        // Each half yields 16 + 8 bytes. Storing just 8 for the second part keeps the step at
        // exactly 48 bytes, so the last step does not write past count * 3.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(first));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_castsi256_si128(rest));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 24), _mm256_extracti128_si256(first, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 40), _mm256_extracti128_si256(rest, 1));
    }
    return i;
}

// 24-bit to RGB565, 16 pixels a step: per lane, bytes 0-15 and 8-23 of 8 pixels are shuffled
// into one 16-bit lane per channel and packed.
__attribute__((target("avx2"))) uint64_t Convert24To565Avx2(const uint8_t* src, uint8_t* dst,
                                                            uint64_t count)
{
    // Pixels 0 to 4 come from the load at byte 0 and pixels 5 to 7 from the load at byte 8: red of
    // pixel 5 is byte 15, hence index 7 in the second table. The -1 after each index clears the
    // upper half of the 16-bit lane.
    const __m256i redA =
        _mm256_setr_epi8(0, -1, 3, -1, 6, -1, 9, -1, 12, -1, -1, -1, -1, -1, -1, -1, 0, -1, 3, -1,
                         6, -1, 9, -1, 12, -1, -1, -1, -1, -1, -1, -1);
    const __m256i redB =
        _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 7, -1, 10, -1, 13, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, -1, -1, 7, -1, 10, -1, 13, -1);
    const __m256i greenA =
        _mm256_setr_epi8(1, -1, 4, -1, 7, -1, 10, -1, 13, -1, -1, -1, -1, -1, -1, -1, 1, -1, 4, -1,
                         7, -1, 10, -1, 13, -1, -1, -1, -1, -1, -1, -1);
    const __m256i greenB =
        _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 8, -1, 11, -1, 14, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, -1, -1, 8, -1, 11, -1, 14, -1);
    const __m256i blueA =
        _mm256_setr_epi8(2, -1, 5, -1, 8, -1, 11, -1, 14, -1, -1, -1, -1, -1, -1, -1, 2, -1, 5, -1,
                         8, -1, 11, -1, 14, -1, -1, -1, -1, -1, -1, -1);
    const __m256i blueB =
        _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 9, -1, 12, -1, 15, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, -1, -1, 9, -1, 12, -1, 15, -1);
    uint64_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const uint8_t* in = src + i * 3;
        // Two overlapping 16-byte loads cover the 24 bytes of 8 pixels. The furthest one ends at
        // byte 48 of the step, so nothing beyond the source is read even on the last step.
        const __m256i a = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(in + 24),
                                              reinterpret_cast<const __m128i*>(in));
        const __m256i b = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(in + 32),
                                              reinterpret_cast<const __m128i*>(in + 8));
        const __m256i red =
            _mm256_or_si256(_mm256_shuffle_epi8(a, redA), _mm256_shuffle_epi8(b, redB));
        const __m256i green =
            _mm256_or_si256(_mm256_shuffle_epi8(a, greenA), _mm256_shuffle_epi8(b, greenB));
        const __m256i blue =
            _mm256_or_si256(_mm256_shuffle_epi8(a, blueA), _mm256_shuffle_epi8(b, blueB));
        // The shifts cut the same bits as Pixel24To565, so the pixels done here and those left to
        // the tail loop follow one rule.
        const __m256i packed =
            _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_srli_epi16(red, 3), 11),
                                            _mm256_slli_epi16(_mm256_srli_epi16(green, 2), 5)),
                            _mm256_srli_epi16(blue, 3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i * 2), packed);
    }
    return i;
}

bool HasAvx2()
{
    // Asked once, on first use. The kernels must not be called without this test, since a CPU
    // lacking AVX2 cannot execute them.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

void Convert565To24(const uint8_t* src, uint8_t* dst, uint64_t count)
{
    uint64_t i = 0;
#if defined(__x86_64__)
    // The kernel answers where it stopped and the loop goes on from there: of 100 pixels it does
    // 96 and the loop the last 4. Without AVX2 i stays 0 and the loop does them all.
    if (HasAvx2()) i = Convert565To24Avx2(src, dst, count);
#endif
    for (; i < count; ++i) Pixel565To24(src, dst, i);
}

// The __restrict qualifiers promise that source and destination do not overlap, which ConvertTo
// keeps by passing a new buffer. For 100 pixels there are three blocks of 32 and a rest of 4.
__attribute__((target_clones("avx2", "default"))) void
Convert555To24(const uint8_t* __restrict src, uint8_t* __restrict dst, uint64_t count)
{
    uint64_t i = 0;
    for (; i + kConvertBlock <= count; i += kConvertBlock)
        for (uint64_t k = 0; k < kConvertBlock; ++k) Pixel555To24(src + i * 2, dst + i * 3, k);
    for (; i < count; ++i) Pixel555To24(src, dst, i);
}

void Convert24To565(const uint8_t* src, uint8_t* dst, uint64_t count)
{
    uint64_t i = 0;
#if defined(__x86_64__)
    if (HasAvx2()) i = Convert24To565Avx2(src, dst, count);
#endif
    for (; i < count; ++i) Pixel24To565(src, dst, i);
}

// The same promise of separate buffers holds here.
__attribute__((target_clones("avx2", "default"))) void
Convert24To555(const uint8_t* __restrict src, uint8_t* __restrict dst, uint64_t count)
{
    uint64_t i = 0;
    for (; i + kConvertBlock <= count; i += kConvertBlock)
        for (uint64_t k = 0; k < kConvertBlock; ++k) Pixel24To555(src + i * 3, dst + i * 2, k);
    for (; i < count; ++i) Pixel24To555(src, dst, i);
}

bool IsSixteenBit(uint32_t format)
{
    return format == VCPicture::kFormatRGB555 || format == VCPicture::kFormatRGB565;
}

// The cap matches the 32-bit m_dataSize, so casting an accepted size cannot cut it. Null means too
// large or out of memory, not empty.
std::unique_ptr<uint8_t[]> NewZeroedBytes(uint64_t bytes)
{
    if (bytes > UINT32_MAX) return nullptr;
    // Never a zero-length array: a picture without pixels keeps a null pointer instead.
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes ? bytes : 1]());
}

} // namespace

VCPicture::VCPicture() = default;

VCPicture::~VCPicture() = default;

void VCPicture::FreePixels()
{
    m_pixels.reset();
    m_dataSize = 0;
}

// The name is ignored and nothing is read: the answer is the info already held.
VCPictureInfo VCPicture::ReadHeader(const std::string&) { return m_info; }

bool VCPicture::Load(const std::string&) { return false; }

bool VCPicture::ReadFrom(VCFile&) { return false; }

// A refused lock leaves the picture as it was. Once the lock is held the old pixels and palette
// are gone, even if the call then fails.
bool VCPicture::GrabSurface(VCDrawManager& drawManager, VCSurfaceId id)
{
    VCViewport view;
    if (!drawManager.LockViewport(id, view, kVCLockRead)) return false;
    FreePixels();
    m_palette.reset();
    const uint32_t width = view.width, height = view.height;
    const uint32_t rowBytes = width * 2;
    // A view without pixels or with a pitch shorter than a row ends in the same null as a failed
    // allocation, so one branch gives the lock back for all three.
    std::unique_ptr<uint8_t[]> buffer =
        view.pixels && view.pitch >= rowBytes ? NewBuffer(uint64_t(rowBytes) * height) : nullptr;
    if (!buffer) {
        drawManager.ReleaseViewport(view);
        return false;
    }
    const uint8_t* source = reinterpret_cast<const uint8_t*>(view.pixels);
    // Going row by row drops the surface's padding: with 100 pixels and a pitch of 256, each row
    // copies 200 bytes and skips 56.
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(buffer.get() + uint64_t(row) * rowBytes, source + uint64_t(row) * view.pitch,
                    rowBytes);
    drawManager.ReleaseViewport(view);
    // The surface's pixels are taken to be 565, the layout CopyToSurface writes.
    m_format = kFormatRGB565;
    m_width = static_cast<uint16_t>(width);
    m_height = static_cast<uint16_t>(height);
    m_pitch = rowBytes; // bytes, as for every other picture
    AdoptPixels(std::move(buffer), rowBytes * height);
    return true;
}

// The conversion works on this picture itself, so a 555 or 24-bit picture that was converted stays
// 565 even if the copy then fails. Formats other than these and 565 are refused.
bool VCPicture::CopyToSurface(VCDrawManager& drawManager, VCSurfaceId id)
{
    if (drawManager.GetSurfaceWidth(id) != m_width || drawManager.GetSurfaceHeight(id) != m_height)
        return false;
    if ((m_format == kFormatRGB555 || m_format == kFormatRGB24) && !ConvertTo(kFormatRGB565))
        return false;
    const uint32_t rowBytes = uint32_t(m_width) * 2;
    // The copy below steps through the source by rowBytes, which is right only if the pitch is the
    // same.
    if (m_format != kFormatRGB565 || !m_pixels || m_pitch != rowBytes ||
        m_dataSize < uint64_t(rowBytes) * m_height)
        return false;
    VCViewport view;
    if (!drawManager.LockViewport(id, view, kVCLockWrite)) return false;
    // The size was asked before the lock, so the view is checked again; a smaller one would be
    // written past its end. A view that fails the check still has to be released.
    if (!view.pixels || view.pitch < rowBytes || view.width != m_width || view.height != m_height) {
        drawManager.ReleaseViewport(view);
        return false;
    }
    uint8_t* destination = reinterpret_cast<uint8_t*>(view.pixels);
    for (uint32_t row = 0; row < m_height; ++row)
        std::memcpy(destination + uint64_t(row) * view.pitch,
                    m_pixels.get() + uint64_t(row) * rowBytes, rowBytes);
    drawManager.ReleaseViewport(view);
    return true;
}

bool VCPicture::Save(const std::string&) { return false; }

bool VCPicture::WriteTo(VCFile&) { return false; }

uint8_t* VCPicture::GetPixels() { return m_pixels.get(); }

uint32_t VCPicture::GetDataSize() { return m_dataSize; }

uint16_t VCPicture::GetWidth() { return m_width; }

uint16_t VCPicture::GetHeight() { return m_height; }

uint32_t VCPicture::GetPitch() { return m_pitch; }

// The count decides, not the pointer, which works because AdoptPixels and FreePixels keep the two
// in step.
bool VCPicture::HasPixels() { return m_dataSize != 0; }

bool VCPicture::LoadFile(const std::string& fileName)
{
    VCFile file;
    if (file.Open(fileName, VCFile::ModeRead) != 0) return false;
    // The answer is held back until after Close, so the file is closed on failure too.
    const bool ok = ReadFrom(file);
    file.Close();
    return ok;
}

bool VCPicture::SaveFile(const std::string& fileName)
{
    VCFile file;
    if (file.Open(fileName, VCFile::ModeWrite) != 0) return false;
    const bool ok = WriteTo(file);
    file.Close();
    return ok;
}

// False means the file is not open for reading, and left is then not written.
bool VCPicture::BytesLeft(VCFile& file, uint64_t& left)
{
    if (!file.IsOpen() || !file.IsReading()) return false;
    const uint32_t here = file.Tell(), end = file.GetSize();
    // A position past the end counts as nothing left; the unsigned difference would wrap to a huge
    // number.
    left = end >= here ? end - here : 0;
    return true;
}

// Unlike NewZeroedBytes, this leaves the bytes uninitialised, so the caller has to fill whatever
// will be read later.
std::unique_ptr<uint8_t[]> VCPicture::NewBuffer(uint64_t bytes)
{
    if (bytes > std::numeric_limits<uint32_t>::max() + 1ull) return nullptr;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes ? bytes : 1]);
}

uint32_t VCPicture::BitsPerPixel(uint32_t format)
{
    switch (format) {
    case kFormat1Bit: return 1;
    case kFormatPalette8: return 8;
    case kFormatRGB24: return 24;
    case kFormat32: return 32;
    // The default takes in kFormatNone and unknown values as well as the 16-bit formats, so
    // SetPixels and Crop test for kFormatNone themselves.
    default: return 16;
    }
}

// On failure the old pixels stay. Zero bytes succeed and leave the picture without pixels. Format,
// size and pitch are not touched, so the caller must make them match.
bool VCPicture::AllocatePixels(uint64_t bytes)
{
    std::unique_ptr<uint8_t[]> buffer = NewZeroedBytes(bytes);
    if (!buffer) return false;
    AdoptPixels(std::move(buffer), static_cast<uint32_t>(bytes));
    return true;
}

// Takes ownership and frees the former buffer, so a pointer got earlier from GetPixels is dead
// afterwards. A size of 0 stores null even when the argument holds the one-byte array made for an
// empty request.
void VCPicture::AdoptPixels(std::unique_ptr<uint8_t[]> pixels, uint32_t dataSize)
{
    m_pixels = dataSize ? std::move(pixels) : nullptr;
    m_dataSize = m_pixels ? dataSize : 0;
}

bool VCPicture::SetPixels(uint32_t format, uint16_t width, uint16_t height, const void* bytes,
                          uint64_t byteCount)
{
    // Rows round up to whole bytes: 10 pixels at 1 bit take (10 + 7) / 8 = 2. The byte count must
    // then match exactly, which leaves no room for padding between rows.
    const uint64_t rowBytes = (uint64_t(BitsPerPixel(format)) * width + 7) / 8;
    if (format == kFormatNone || byteCount != rowBytes * height) return false;
    std::unique_ptr<uint8_t[]> buffer = NewZeroedBytes(byteCount);
    if (!buffer) return false;
    // The copy is finished before the old buffer is freed, so bytes may point into this picture's
    // own pixels. With a count of 0 it is not read at all.
    if (byteCount) std::memcpy(buffer.get(), bytes, byteCount);
    m_format = format;
    m_width = width;
    m_height = height;
    m_pitch = static_cast<uint32_t>(rowBytes);
    AdoptPixels(std::move(buffer), static_cast<uint32_t>(byteCount));
    return true;
}

// Reads the pixels as one run of width times height, so the rows must follow each other without
// padding. Asking for the format already held ends in the last branch and answers false, which is
// why CopyToSurface looks at the format first.
bool VCPicture::ConvertTo(uint32_t format)
{
    if (!m_pixels) return false;
    const uint64_t count = uint64_t(m_width) * m_height;
    uint8_t* src = m_pixels.get();

    if (m_format == kFormatRGB555 && format == kFormatRGB565) {
        if (m_dataSize < count * 2) return false;
        for (uint64_t i = 0; i < count; ++i) {
            const uint16_t p = Load16(src + i * 2);
            // Red and green move up one bit and green gains a 0 as its lowest, so 0x7FFF becomes
            // 0xFFDF; the old bit 15 falls off in the cast. The pixel size is unchanged, so this
            // works in place and the pitch stays.
            Store16(src + i * 2, static_cast<uint16_t>(((p >> 5) << 6) | (p & 0x1F)));
        }
    } else if (m_format == kFormatRGB565 && format == kFormatRGB555) {
        if (m_dataSize < count * 2) return false;
        for (uint64_t i = 0; i < count; ++i) {
            const uint16_t p = Load16(src + i * 2);
            // The shift brings green's lowest bit into the blue field and the mask removes it
            // there: 0xFFFF becomes 0x7FFF.
            Store16(src + i * 2, static_cast<uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x1F)));
        }
    } else if (IsSixteenBit(m_format) && format == kFormatRGB24) {
        if (m_dataSize < count * 2) return false;
        // src points into m_pixels, so the old buffer has to live until the conversion is done and
        // AdoptPixels replaces it.
        std::unique_ptr<uint8_t[]> out = NewBuffer(count * 3);
        if (!out) return false;
        if (m_format == kFormatRGB565)
            Convert565To24(src, out.get(), count);
        else
            Convert555To24(src, out.get(), count);
        AdoptPixels(std::move(out), static_cast<uint32_t>(count * 3));
        m_pitch = uint32_t(m_width) * 3;
    } else if (m_format == kFormatRGB24 && IsSixteenBit(format)) {
        if (m_dataSize < count * 3) return false;
        std::unique_ptr<uint8_t[]> out = NewBuffer(count * 2);
        if (!out) return false;
        if (format == kFormatRGB565)
            Convert24To565(src, out.get(), count);
        else
            Convert24To555(src, out.get(), count);
        AdoptPixels(std::move(out), static_cast<uint32_t>(count * 2));
        m_pitch = uint32_t(m_width) * 2;
    } else {
        return false;
    }
    m_format = format;
    return true;
}

// Replaces each pixel by the one of middle brightness in the window around it. The result is a
// pixel taken whole from the window, not a blend of channels.
bool VCPicture::MedianFilter(uint16_t windowWidth, uint16_t windowHeight)
{
    if (!IsSixteenBit(m_format) || !m_pixels) return false;
    const uint32_t width = m_width, height = m_height;
    const uint32_t rowPixels = m_pitch / 2;
    // Together with the bounds test in pixelAt, this keeps each read inside the buffer.
    if (rowPixels < width || uint64_t(m_pitch) * height > m_dataSize) return false;
    // These are the pixels on either side of the centre: a size of 3 gives 1, 4 also gives 1 and
    // so acts as 3, and 0 or 1 gives 0, a window of one pixel.
    const int32_t a = windowWidth ? (windowWidth - 1) / 2 : 0;
    const int32_t b = windowHeight ? (windowHeight - 1) / 2 : 0;
    // The median is taken inside the window actually gathered, so an even size never indexes
    // past its last pixel.
    const uint64_t windowCount = uint64_t(2 * a + 1) * uint64_t(2 * b + 1);
    const uint64_t wanted = windowCount / 2;
    uint32_t (*key)(uint32_t) = m_format == kFormatRGB565 ? MedianKey565 : MedianKey555;

    // The output is separate because later windows must still see their neighbours unfiltered.
    std::unique_ptr<uint8_t[]> out = NewBuffer(m_dataSize);
    if (!out) return false;
    const uint8_t* src = m_pixels.get();
    // The border pulls results down: in a 3 by 3 window at a corner of a larger picture, five of
    // the nine pixels lie outside with key 0, so the median has key 0 as well.
    auto pixelAt = [&](int32_t x, int32_t y) -> uint32_t {
        if (x < 0 || y < 0 || x >= int32_t(width) || y >= int32_t(height))
            return 0; // outside the picture counts as black
        return Load16(src + (uint64_t(y) * rowPixels + uint32_t(x)) * 2);
    };

    for (int32_t y = 0; y < int32_t(height); ++y) {
        for (int32_t x = 0; x < int32_t(width); ++x) {
            // A stable ascending sort by a key of 26 values, read at one index, is the same as
            // finding the key's bucket and then the n-th pixel of that key in window order.
            uint64_t histogram[kMedianKeyCount] = {};
            for (int32_t dy = -b; dy <= b; ++dy)
                for (int32_t dx = -a; dx <= a; ++dx) ++histogram[key(pixelAt(x + dx, y + dy))];
            // Say a window of 9 holds 2 pixels of key 3, 4 of key 10 and 3 of key 20. wanted is 4,
            // the walk passes key 3 with before at 2 and stops at key 10, and rank 2 picks the
            // third pixel of that key. wanted is below the window's count, so the walk stops
            // inside the histogram.
            uint32_t bucket = 0;
            uint64_t before = 0;
            while (before + histogram[bucket] <= wanted) before += histogram[bucket++];
            uint64_t rank = wanted - before;
            uint32_t chosen = 0;
            for (int32_t dy = -b; dy <= b; ++dy) {
                for (int32_t dx = -a; dx <= a; ++dx) {
                    const uint32_t p = pixelAt(x + dx, y + dy);
                    // rank goes down only on pixels of the bucket's key. The break leaves just the
                    // inner loop, so dy is pushed past b to end the outer one too.
                    if (key(p) == bucket && rank-- == 0) {
                        chosen = p;
                        dy = b + 1;
                        break;
                    }
                }
            }
            Store16(out.get() + (uint64_t(y) * rowPixels + uint32_t(x)) * 2,
                    static_cast<uint16_t>(chosen));
        }
    }
    AdoptPixels(std::move(out), m_dataSize);
    return true;
}

// Cuts a rectangle out into a new picture and leaves this one unchanged; null means a bad
// rectangle, no pixels or no memory. Fractions are cut off, so an origin of 2.7 starts at 2 and a
// width of 3.9 takes 3 pixels.
std::unique_ptr<VCPicture> VCPicture::Crop(const VCGeoPoint2D& origin, const VCGeoPoint2D& size)
{
    const float originX = origin.x, originY = origin.y, width = size.x, height = size.y;
    if (!m_pixels || m_format == kFormatNone) return nullptr;
    // Reject NaN, negative and oversized rectangles before any conversion to integers.
    if (!(originX >= 0.0f && originY >= 0.0f && width >= 1.0f && height >= 1.0f)) return nullptr;
    if (!(originX + width <= float(m_width) && originY + height <= float(m_height))) return nullptr;
    const uint32_t x = static_cast<uint32_t>(originX), y = static_cast<uint32_t>(originY);
    const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    if (x + w > m_width || y + h > m_height) return nullptr;

    const uint64_t bits = BitsPerPixel(m_format);
    const uint64_t rowBytes = bits * w / 8;
    // With 24 bits, a pitch of 300 and the origin (10, 2), the first byte is 2 * 300 + 30 = 630,
    // and a width of 20 takes 60 bytes per row.
    const uint64_t firstByte = uint64_t(y) * m_pitch + (bits * x + 7) / 8;
    // The first sum keeps the rectangle inside its row, the second keeps the last row inside the
    // buffer. h is at least 1 here, so h - 1 cannot wrap.
    if (rowBytes == 0 || (bits * x + 7) / 8 + rowBytes > m_pitch ||
        firstByte + uint64_t(h - 1) * m_pitch + rowBytes > m_dataSize)
        return nullptr;

    auto picture = std::unique_ptr<VCPicture>(new (std::nothrow) VCPicture);
    if (!picture) return nullptr;
    std::unique_ptr<uint8_t[]> buffer = NewZeroedBytes(rowBytes * h);
    if (!buffer) return nullptr;
    for (uint32_t row = 0; row < h; ++row)
        std::memcpy(buffer.get() + row * rowBytes,
                    m_pixels.get() + firstByte + uint64_t(row) * m_pitch, rowBytes);

    picture->m_format = m_format;
    picture->m_info = m_info;
    picture->m_width = static_cast<uint16_t>(w);
    picture->m_height = static_cast<uint16_t>(h);
    picture->m_pitch = static_cast<uint32_t>(rowBytes);
    picture->AdoptPixels(std::move(buffer), static_cast<uint32_t>(rowBytes * h));
    // This records the size of the whole picture the crop came from, not that of the crop.
    picture->m_sourceSize = VCGeoPoint2D(float(m_width), float(m_height));
    return picture;
}

// Resizes a 16-bit picture. Mode 0 takes one source pixel per output pixel; mode 1 averages a
// block of them when shrinking and acts like mode 0 when enlarging, as its blocks are then one
// pixel.
bool VCPicture::Scale(const VCGeoPoint2D& size, uint32_t mode)
{
    const float width = size.x, height = size.y;
    if (!IsSixteenBit(m_format) || !m_pixels || mode > 1) return false;
    // The negated form refuses NaN too. Sides below 65536 still fit the 16-bit fields once
    // truncated.
    if (!(width >= 1.0f && height >= 1.0f && width < 65536.0f && height < 65536.0f)) return false;
    const uint32_t oldW = m_width, oldH = m_height;
    const uint32_t rowPixels = m_pitch / 2; // the pitch is in bytes; rows are stepped in pixels
    if (oldW == 0 || oldH == 0 || rowPixels < oldW || uint64_t(m_pitch) * oldH > m_dataSize)
        return false;
    const uint32_t newW = static_cast<uint32_t>(width), newH = static_cast<uint32_t>(height);

    // Source pixels per output pixel: going from 100 to 40 gives 2.5, so in mode 1 the blocks are
    // 2 wide and the output columns start at 0, 2, 5, 7 and so on.
    const float fx = float(oldW) / float(newW);
    const float fy = float(oldH) / float(newH);
    uint32_t blockW = std::max<uint32_t>(1, static_cast<uint32_t>(fx));
    uint32_t blockH = std::max<uint32_t>(1, static_cast<uint32_t>(fy));
    if (mode == 0) blockW = blockH = 1;
    // A block must not exceed the picture, since oldH - blockH and oldW - blockW below are
    // unsigned.
    blockW = std::min(blockW, oldW);
    blockH = std::min(blockH, oldH);
    const uint32_t n = blockW * blockH;

    std::unique_ptr<uint8_t[]> out = NewBuffer(uint64_t(newW) * newH * 2);
    if (!out) return false;
    const uint8_t* src = m_pixels.get();
    const bool is565 = m_format == kFormatRGB565;

    float top = 0.0f;
    for (uint32_t i = 0; i < newH; ++i, top += fy) {
        // Accumulated float steps can creep past the last whole block; keep every block inside.
        const uint32_t row = std::min(static_cast<uint32_t>(top), oldH - blockH);
        float left = 0.0f;
        for (uint32_t j = 0; j < newW; ++j, left += fx) {
            const uint32_t column = std::min(static_cast<uint32_t>(left), oldW - blockW);
            // Sums are 32-bit so that large blocks average instead of wrapping.
            uint32_t red = 0, green = 0, blue = 0;
            for (uint32_t by = 0; by < blockH; ++by) {
                const uint8_t* line = src + (uint64_t(row + by) * rowPixels + column) * 2;
                for (uint32_t bx = 0; bx < blockW; ++bx) {
                    const uint32_t p = Load16(line + bx * 2);
                    if (is565) {
                        red += p >> 11;
                        // Green stays on its six-bit scale with the lowest bit cleared, so a
                        // single white pixel 0xFFFF comes out as 0xFFDF.
                        green += (p >> 5) & 0x3E;
                        blue += p & 0x1F;
                    } else {
                        red += (p >> 10) & 0x1F;
                        green += (p >> 5) & 0x1F;
                        blue += p & 0x1F;
                    }
                }
            }
            uint32_t packed;
            // The divisions round down: reds of 31 and 30 average to 30.
            if (is565)
                packed = ((red / n) << 11) | (((green / n) << 5) & 0x7FF) | ((blue / n) & 0x1F);
            else
                packed = ((red / n) << 10) | ((green / n) << 5) | (blue / n);
            Store16(out.get() + (uint64_t(i) * newW + j) * 2, static_cast<uint16_t>(packed));
        }
    }
    // The new rows are tight even if the old ones had padding, so the pitch is set anew along with
    // the size.
    m_width = static_cast<uint16_t>(newW);
    m_height = static_cast<uint16_t>(newH);
    m_pitch = newW * 2;
    AdoptPixels(std::move(out), newW * newH * 2);
    return true;
}
