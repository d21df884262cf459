// One 16-bit surface of the draw manager: its pixel store in memory and its GL texture, and
// the flags that say which of the two is newer, and where. Owned by VCDrawManager's surface
// table.
#pragma once

#include "VCLIBNG/Draw/VCBlitGeometry.h"
#include "VCLIBNG/Draw/VCDrawCounters.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The colour that colour-keyed blits skip, given to every new 16-bit surface (pure green).
inline constexpr std::uint16_t kVCDefaultColorKey = 0x07C0;

class VCSurfaceRecord {
public:
    // The texture name, after uploading the pixel store when it holds changes the texture lacks.
    std::uint32_t GetTexture();
    // Makes the surface the render target (creating its framebuffer on first use) and marks
    // the texture as newer than the pixel store, within `area` (null: anywhere). The first
    // step of every GPU draw into it.
    void BindAsTarget(const VCBlitRect* area = nullptr);
    // Copies the part of the texture newer than the pixel store into it (the whole texture
    // when that part is not known); the store must already be sized.
    void ReadBack();
    // Brings newer GPU drawing into the sized pixel store (after uploading the store's own
    // changes, which win where both changed): afterwards the store holds the whole picture.
    void MakeStoreCurrent();
    // The pixel store has changes the texture lacks within `area` (null: anywhere).
    void MarkStoreWritten(const VCBlitRect* area = nullptr);
    // Takes a new change stamp: the surface's picture may differ from any before.
    void MarkChanged();
    // Whether the pixel store has been made (by a lock); it may still lack newer GPU drawing.
    bool HoldsPixels() const { return pixels.size() == static_cast<std::size_t>(width) * height; }

    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t colorKey = kVCDefaultColorKey;
    std::uint8_t locked = 0; // bookkeeping only
    std::vector<std::uint16_t>
        pixels; // RGB565, row after row; empty until a reading or writing lock
    std::uint32_t texture = 0;
    std::uint32_t framebuffer = 0;      // 0 until first drawn into on the GPU
    std::uint8_t gpuNewer = 0;          // the texture holds drawing the pixel store lacks
    std::uint8_t pixelsDirty = 0;       // the pixel store holds changes the texture lacks
    VCDrawCounters* counters = nullptr; // the owning manager's totals
    // Where each side is newer, while its flag is set; an empty rectangle stands for the
    // whole surface.
    VCBlitRect gpuNewerArea;
    VCBlitRect dirtyArea;
    // Taken from one count shared by every surface at each writing lock, blit, fill or line
    // into it (and at its making), so that equal stamps mean an unchanged picture.
    std::uint64_t changeStamp = 0;

private:
    void Upload();
    void BindFramebuffer();
};
