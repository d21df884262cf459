/*
 * Draws unscaled blits in memory in two steps: Clip trims a pair of equal-sized rectangles to the
 * destination, then Copy or CopyKeyed moves the pixels row by row. The copy loops check no bounds,
 * so their start pointers and size must already lie inside both stores, as Clip's trimmed
 * rectangles do. No state is kept between calls.
 */
#include "VCLIBNG/Draw/VCMemoryBlit.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

bool VCMemoryBlit::Clip(VCBlitRect& source, std::uint16_t sourceWidth, std::uint16_t sourceHeight,
                        VCBlitRect& destination, std::uint16_t destinationWidth,
                        std::uint16_t destinationHeight, bool& nothing)
{
    nothing = false;
    if (source.Width() <= 0 || source.Height() <= 0) return false;
    if (source.Width() != destination.Width() || source.Height() != destination.Height())
        return false;
    if (source.x1 < 0 || source.y1 < 0 || source.x2 > sourceWidth || source.y2 > sourceHeight)
        return false;
    // Both rectangles lie within +-2^28 (truncation clamps them): no sum below overflows.
    const std::int32_t left = std::max(0, -destination.x1);
    const std::int32_t top = std::max(0, -destination.y1);
    const std::int32_t right = std::max(0, destination.x2 - std::int32_t{destinationWidth});
    const std::int32_t bottom = std::max(0, destination.y2 - std::int32_t{destinationHeight});
    // The trims can exceed the size: a blit 10 wide at x -12 gives left 12. Returning here leaves
    // both rectangles unchanged instead of inverted.
    if (left + right >= destination.Width() || top + bottom >= destination.Height()) {
        nothing = true;
        return true;
    }
    destination = {destination.x1 + left, destination.y1 + top, destination.x2 - right,
                   destination.y2 - bottom};
    // Equal trims keep the pixels paired: source x 5 to 15 drawn at -3 to 7 becomes 8 to 15 drawn
    // at 0 to 7.
    source = {source.x1 + left, source.y1 + top, source.x2 - right, source.y2 - bottom};
    return true;
}

void VCMemoryBlit::Copy(const std::uint16_t* from, std::uint32_t fromPitch, std::uint16_t* to,
                        std::uint32_t toPitch, std::int32_t width, std::int32_t height)
{
    // memcpy counts bytes, two per pixel, and needs source and destination rows that do not
    // overlap.
    const std::size_t bytes = static_cast<std::size_t>(width) * 2;
    for (std::int32_t y = 0; y < height; ++y)
        std::memcpy(to + static_cast<std::size_t>(y) * toPitch,
                    from + static_cast<std::size_t>(y) * fromPitch, bytes);
}

void VCMemoryBlit::CopyKeyed(const std::uint16_t* from, std::uint32_t fromPitch, std::uint16_t* to,
                             std::uint32_t toPitch, std::int32_t width, std::int32_t height,
                             std::uint16_t key)
{
#if defined(__SSE2__)
    const __m128i keys = _mm_set1_epi16(static_cast<short>(key));
#endif
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint16_t* s = from + static_cast<std::size_t>(y) * fromPitch;
        std::uint16_t* d = to + static_cast<std::size_t>(y) * toPitch;
        std::int32_t x = 0;
#if defined(__SSE2__)
        // Eight pixels at a time: where the source holds the key, the destination's own pixel.
        for (; x + 8 <= width; x += 8) {
            const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i keep = _mm_cmpeq_epi16(source, keys);
            // All sixteen mask bits set means eight key pixels, so the destination is neither read
            // nor written.
            if (_mm_movemask_epi8(keep) == 0xFFFF) continue;
            __m128i* at = reinterpret_cast<__m128i*>(d + x);
            const __m128i old = _mm_loadu_si128(at);
            _mm_storeu_si128(
                at, _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, source)));
        }
#endif
        // Finishes what the blocks of eight leave, 3 pixels of a 19-wide row, or the whole row
        // without SSE2.
        for (; x < width; ++x)
            if (s[x] != key) d[x] = s[x];
    }
}
