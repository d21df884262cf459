// The marker the player sets down on the ground. While it stands it collects the non-player
// humans whose view cone covers it, shows how many they are with its picture (0 to 9, then one
// picture for ten or more), and lets the player step the camera from one of them to the next.
// Owned by the world: the order code places and hovers it, the frame pass draws it among the
// elements, the camera and the view commands step through its list.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "View/MWOverlaySprite.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class VCFile;
class MWElement;
class MWSightObstacle;
class VCResourceManager;
class VCGeoBoundingBox2D;

class MWBeacon {
public:
    // Closer than this on the map (squared) counts as near.
    static constexpr float kNearSquared = 1600.0f;
    // Pictures: row n (0 to 9) shows n watchers, row 10 ten or more.
    static constexpr uint16_t kManyRow = 10;
    static constexpr uint32_t kFirstCountResource = 84;
    static constexpr uint32_t kManyResource = 83;
    // The outline drawn round the hovered beacon.
    static constexpr uint16_t kOutlineColour = 0xFCE8;

    MWBeacon() = default;
    virtual ~MWBeacon();
    MWBeacon(const MWBeacon&) = delete;
    MWBeacon& operator=(const MWBeacon&) = delete;

    bool LoadResources(VCResourceManager* resources);
    // Sets the beacon down at a point (y holds the height, z is the height) on a layer, over
    // the sight obstacle whose top it stands on (null on the ground); it lists nobody yet.
    bool Place(const MWVector3D& point, uint16_t onLayer, MWSightObstacle* obstacle);
    // Off empties the list and ends the cycle.
    bool SetActive(bool on);
    // Closer than 40 units to the point on the map.
    bool IsNear(const VCGeoPoint2D& point) const;
    VCGeoPoint2D GetPosition() const { return m_sprite.sprite.GetPosition(); }
    float GetDepth() const { return m_sprite.sprite.depth; }
    const MWSprite& GetSprite() const { return m_sprite.sprite; }
    // The next or previous listed human; null with an empty list.
    MWElement* NextElement();
    MWElement* PreviousElement();
    // The place in the cycle counted from 1, 0 before the cycle handed out anybody.
    uint32_t GetCycleNumber() const { return cycling != 0 ? current + 1u : 0u; }
    // Lists the humans that see it now, draws it and advances its animation; the human that
    // joined the list in this call (the last when several did), or null.
    MWElement* UpdateAndDraw(VCSurfaceId target, float zoom, const VCGeoBoundingBox2D& visibleBox,
                             const std::vector<MWElement*>& elements);
    // Its part of a save: false on a failed transfer or a shifted block.
    bool Serialize(VCFile& file);

    uint8_t active = 0;
    // Set by the order code while the pointer is near; cleared by the next draw.
    uint8_t hovered = 0;
    // The non-player humans that saw it, in the order they were found.
    std::vector<MWElement*> humans;
    uint16_t cursor = 0;
    uint16_t current = 0;
    uint8_t cycling = 0;
    // Saved and loaded, used nowhere else.
    uint16_t reserved[2] = {0, 0};
    uint32_t resourceLoads = 0;
    uint32_t drawCalls = 0;

private:
    // Appends the humans that see the beacon now; true when one joined.
    bool GatherWatchers(const std::vector<MWElement*>& elements);
    void Draw(VCSurfaceId target, float zoom, const VCGeoBoundingBox2D& visibleBox);
    void DrawHoverOutline(VCSurfaceId target, float zoom, const VCGeoBoundingBox2D& visibleBox);
    bool SerializeHumans(VCFile& file);
    MWElement* StepTo(uint16_t index);

    MWOverlaySprite m_sprite;
    VCSurfaceId m_pictureSurface = MWOverlaySprite::kNoSurface;
    VCSurfaceId m_outlineSurface = MWOverlaySprite::kNoSurface;
    uint16_t m_tint = 0;
};
