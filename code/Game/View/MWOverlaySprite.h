// The one sprite and the work surfaces of an overlay drawer (selection mark, ground marks,
// tooltip icons, beacon): each of its rows holds the frames of one interface resource, a frame is
// picked by row and index, rendered into a work surface with the level masks in front of it cut
// out, and blitted from there. No drawn thing owns a surface of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "Elements/MWSprite.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"

class VCDrawManager;
class VCResourceManager;

class MWOverlaySprite {
public:
    // A surface not made yet.
    static constexpr VCSurfaceId kNoSurface = static_cast<VCSurfaceId>(-1);

    MWOverlaySprite();
    ~MWOverlaySprite();
    MWOverlaySprite(const MWOverlaySprite&) = delete;
    MWOverlaySprite& operator=(const MWOverlaySprite&) = delete;

    // The frames of a resource become a row; the answer is the row's frame count (0 when the
    // resource holds none or no frame cache lives).
    uint16_t LoadRow(VCResourceManager& resources, uint16_t row, uint32_t resourceId);
    // A work surface of the largest frame's size grown by `extra` on both axes (flags 0);
    // kNoSurface without a draw manager or a frame.
    VCSurfaceId CreateSurface(uint16_t extra = 0);
    // Deletes a surface made by CreateSurface and sets it to kNoSurface.
    void DeleteSurface(VCSurfaceId& surface);
    // The hot point at the middle of the largest frame, so that a placed point is its centre.
    void CentreHotPoint();

    // Shows frame `frame` of row `row` (clamped to the row); false when the row has no frames.
    bool Show(uint16_t row, uint16_t frame);
    uint16_t GetFrameCount(uint16_t row) const;
    // Whether the shown frame, placed, meets the visible box.
    bool MeetsView(const VCGeoBoundingBox2D& visibleBox);
    // Renders the shown frame into a surface with the masks in front cut out (their edges in
    // `edgeColour`), then the rectangles for the zoom; true when both are well formed.
    bool Render(VCSurfaceId surface, const VCGeoBoundingBox2D& visibleBox, float zoom,
                VCGeoBoundingBox2D& source, VCGeoBoundingBox2D& destination,
                uint16_t edgeColour = 0, int32_t flags = 0);

    // The level's tint colour, read at resource load.
    static uint16_t LevelTint();

    MWSprite sprite;
    VCDrawManager* drawManager = nullptr;
};
