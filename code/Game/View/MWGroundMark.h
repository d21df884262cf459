// Short-lived marks on the ground where the player sent characters: the move and action orders
// and the group moves add one per destination, and each fades out over fifteen frames. Owned by
// the world; drawn by the world pass, saved with the game.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "View/MWOverlaySprite.h"

#include <cstdint>
#include <vector>

class VCFile;
class VCResourceManager;
class VCGeoBoundingBox2D;

class MWGroundMark {
public:
    static constexpr uint32_t kResource = 94;
    static constexpr uint16_t kStartStrength = 75;
    static constexpr uint16_t kFadeStep = 5;
    // Faint marks are still drawn at this percentage.
    static constexpr uint16_t kFloorStrength = 20;

    struct Mark {
        // The top-left of the mark's frame.
        VCGeoPoint2D point;
        uint16_t strength = kStartStrength;
        uint16_t animation = 0;
        uint16_t layer = 0;
    };

    MWGroundMark() = default;
    virtual ~MWGroundMark();
    MWGroundMark(const MWGroundMark&) = delete;
    MWGroundMark& operator=(const MWGroundMark&) = delete;

    // The sprite from the interface resources, the work surface and the level's tint.
    bool LoadResources(VCResourceManager* resources);
    // A mark whose frame's reference corner lands on the point; always true.
    bool AddMark(const VCGeoPoint2D& point, uint16_t layer);
    // Draws every mark at its strength and fades it; always true.
    bool UpdateAndDraw(VCSurfaceId target, float zoom, const VCGeoBoundingBox2D& visibleBox);
    // Its part of a save: false on a failed transfer or a shifted block.
    bool Serialize(VCFile& file);

    // The live marks, oldest first.
    std::vector<Mark> marks;
    // Resource loads and draw passes so far (the frame pass's tests read them).
    uint32_t resourceLoads = 0;
    uint32_t drawCalls = 0;

private:
    void DrawMark(const Mark& mark, VCSurfaceId target, float zoom,
                  const VCGeoBoundingBox2D& visibleBox);

    MWOverlaySprite m_sprite;
    VCSurfaceId m_workSurface = MWOverlaySprite::kNoSurface;
    uint16_t m_tint = 0;
};
