// Unscaled blits between two 16-bit pixel stores, drawn in memory exactly as the GPU's opaque
// and colour-keyed programs draw them at full opacity: every source pixel copied, or every
// one but those of the key colour. Used by VCDrawManager when both stores are current, which
// saves an upload of the source and a draw call per blit.
#pragma once

#include "VCLIBNG/Draw/VCBlitGeometry.h"

#include <cstdint>

class VCMemoryBlit {
public:
    // Clips an unscaled blit's destination rectangle to its surface and moves the source's
    // corners with it. False when the blit cannot be drawn in memory exactly: the two
    // rectangles differ in size (the GPU would scale), a rectangle is empty or mirrored, or
    // the source reaches outside its surface (the GPU would repeat the edge pixels). A blit
    // that lies wholly outside the destination answers true with `nothing` set.
    static bool Clip(VCBlitRect& source, std::uint16_t sourceWidth, std::uint16_t sourceHeight,
                     VCBlitRect& destination, std::uint16_t destinationWidth,
                     std::uint16_t destinationHeight, bool& nothing);

    // Copies width x height pixels; pitches are in pixels.
    static void Copy(const std::uint16_t* from, std::uint32_t fromPitch, std::uint16_t* to,
                     std::uint32_t toPitch, std::int32_t width, std::int32_t height);
    // The same, leaving the destination's pixel where the source's is `key`.
    static void CopyKeyed(const std::uint16_t* from, std::uint32_t fromPitch, std::uint16_t* to,
                          std::uint32_t toPitch, std::int32_t width, std::int32_t height,
                          std::uint16_t key);
};
