// The mark on the ground under each selected character: one frame of its own sprite (the mark
// and its alpha mask) rendered into two work surfaces and blitted through the mask. Owned by the
// world; the world pass draws it for every selected character outside enclosed zones.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "View/MWOverlaySprite.h"

#include <cstdint>

class VCResourceManager;

class MWSelectionMark {
public:
    static constexpr uint32_t kResource = 81;
    // Frames of the resource: the alpha mask, then the mark.
    static constexpr uint16_t kMaskFrame = 0;
    static constexpr uint16_t kMarkFrame = 1;

    MWSelectionMark() = default;
    virtual ~MWSelectionMark();
    MWSelectionMark(const MWSelectionMark&) = delete;
    MWSelectionMark& operator=(const MWSelectionMark&) = delete;

    // The sprite and both surfaces from the interface resources, after the level load.
    bool LoadResources(VCResourceManager* resources);
    // The mark under a character at its sprite's point and layer. The last argument is a flag
    // of the input that it does not use. Always false.
    bool Draw(VCSurfaceId target, float zoom, const VCGeoBoundingBox2D& visibleBox,
              const VCGeoPoint2D& position, int32_t layer, uint8_t flag);

    // Surfaces are none until the resources are loaded, never the back buffer.
    VCSurfaceId GetMarkSurface() const { return m_markSurface; }
    VCSurfaceId GetMaskSurface() const { return m_maskSurface; }
    // Resource loads and draw passes so far (the frame pass's tests read them).
    uint32_t resourceLoads = 0;
    uint32_t drawCalls = 0;

private:
    MWOverlaySprite m_sprite;
    VCSurfaceId m_markSurface = MWOverlaySprite::kNoSurface;
    VCSurfaceId m_maskSurface = MWOverlaySprite::kNoSurface;
};
