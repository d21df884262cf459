// Placeholder for an element's animated picture: a position (its base) plus only the state,
// layer, depth, blend, name, frame and profile fields that the world and the element base read
// and set. The sprite work replaces it with the sprite and its .mwf reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Elements/MWPositionInterface.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"

class MWElementActor;
class VCFile;

class MWSprite : public MWPositionInterface {
public:
    MWSprite() = default;
    MWSprite(const MWSprite&) = delete;
    MWSprite& operator=(const MWSprite&) = delete;
    ~MWSprite() override = default;

    // Puts the draw depth just behind or in front of an actor's sprite; with none, back to y.
    void SetDepthNear(const MWElementActor* actor, bool inFront);
    // Given 0, takes the display layer from the grid's display-order lines around the sprite.
    void ComputeDisplayLayer(int32_t mode);
    // Pages in the frames of the current animation.
    void PreloadCurrentAnimation() { ++preloadCount; }
    // Shows an animation, from its first frame when asked.
    void SetAnimation(uint16_t id, bool fromStart);
    // Top-left plus the current row's hot point: where a carried element is held.
    void GetAttachPoint(VCGeoPoint2D& out) const { out = topLeft.Plus(rowHotPoint); }
    // The position's own save, then the sprite's.
    bool Serialize(VCFile& file);

    // Moving mobiles of the level, set by the mobile hunk; read by the display-layer rule.
    static uint32_t movingMobileCount;

    // Entries of the sprite reader's table shared between the sprites of a level.
    static std::vector<std::string> sharedEntries;
    static uint32_t GetSharedEntryCount() { return static_cast<uint32_t>(sharedEntries.size()); }

    int32_t state = 0;
    int32_t displayLayer = 0;
    float depth = 0.0f;
    uint8_t blend = 0;
    std::string name;
    uint16_t animation = 0;
    uint16_t currentFrame = 0;
    uint16_t tick = 0xFFFF;
    uint8_t alternateProfile = 0;
    VCGeoBoundingBox2D bounds{0.0f, 0.0f, 1.0f, 1.0f};
    VCGeoVector2D rowHotPoint;
    uint32_t preloadCount = 0;
    uint32_t displayLayerComputations = 0;
    uint32_t depthPlacements = 0;
};
