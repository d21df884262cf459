// Placeholder for an element's animated picture: only the state, layer, depth, blend, name and
// animation that the world reads and sets. The element subsystem replaces it with the sprite
// and its .mwf reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MWElementActor;

class MWSprite {
public:
    // Puts the draw depth just behind or in front of an actor's sprite; with none, back to y.
    void SetDepthNear(const MWElementActor* actor, bool inFront);
    // Given 0, takes the display layer from the grid's display-order lines around the sprite.
    void ComputeDisplayLayer(int32_t mode);
    // Pages in the frames of the current animation.
    void PreloadCurrentAnimation() { ++preloadCount; }
    // Shows an animation, from its first frame when asked.
    void SetAnimation(uint16_t id, bool fromStart);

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
    uint32_t preloadCount = 0;
    uint32_t displayLayerComputations = 0;
    uint32_t depthPlacements = 0;
};
