// An effect element: an animated picture placed in a level that does not act (smoke, fire,
// water, flags, a door leaf that a picture patch switches). It plays its sprite's animation
// every tick; a ground effect is also painted into the level's background picture, whose part
// under the effect it keeps so that it can be put back. Created by the level loader (type code
// 0x1001) and owned by the world's element list.
//
// Level record (read by LoadFromLevel), little-endian, field by field:
//   u16    sprite file name length n1 (at most 63)
//   n1     sprite file name, no extension (".mwf" is appended; looked up in Data\Animations)
//   u16    profile name length n2 (at most 63)
//   n2     profile name
//   u16    x: picture top-left x in map pixels
//   u16    y: picture top-left y in map pixels
//   u16    height z: the world point is (x + hot x, y + hot y + z, z); 0 lies on the ground
//   u8     blend byte: 1 blits blended with the element's tint colour, anything else plainly
//   u8     active flag of the element
//   u8     always-drawn byte: drawn whatever the player's detail option says
// LoadFromLevel answers 4 + n1 + n2 + 6 + 3 bytes (0 when the sprite file cannot be used).
#pragma once

#include "Elements/MWElement.h"
#include "Elements/MWSprite.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"

#include <cstdint>

class MWPatch;
class MWShadowPolygon;

class MWElementFX : public MWElement {
public:
    // The draw mode that blits blended with the tint colour.
    static constexpr int32_t kDrawBlended = 1;
    // Bytes of the record that follow the sprite part.
    static constexpr uint32_t kOwnRecordBytes = 3;
    static constexpr const char* kLeftLevel =
        "DAS GEHT NICHT ! MWElementFX has left time-space continuum !";

    MWElementFX();
    ~MWElementFX() override;

    MWElementEvent* GetCursorEvent(MWElementActor* actor) override;
    void PerformAction(uint16_t orderCode, const VCGeoPoint2D& point, uint32_t flags,
                       MWElementActor* actor) override;
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor* actor,
                          int actionType) override;
    MWElementEvent* Draw(int32_t surface, float zoom, const VCGeoBoundingBox2D& visibleBox,
                         int32_t pass, uint32_t drawFlags) override;
    bool Update() override;
    uint32_t LoadFromLevel(VCFile& file) override;
    bool Serialize(VCFile& file) override;

    // Paints the current frame into the level's background picture (map coordinates), or puts
    // the saved background back when the effect shows nothing now.
    void PaintIntoBackground(VCSurfaceId background, float zoom,
                             const VCGeoBoundingBox2D& visibleBox);
    // Copies the saved background back under the box and clears the saved flag.
    void RestoreBackground();
    // The saved background's part that is visible in the view box, and where it lands at the
    // zoom (0.5, 1 or 2); false when nothing of the box is visible.
    bool ComputeZoomRects(const VCGeoBoundingBox2D& visibleBox, float zoom,
                          VCGeoBoundingBox2D& source, VCGeoBoundingBox2D& destination) const;

    // Paints the effect again into the level's background (`surface`) where the view cone's
    // surfaces lie, once per cone drawing: what it covered goes back first, so a blended picture
    // never builds up from frame to frame.
    virtual void DrawInShadowPolygon(VCSurfaceId surface, const MWShadowPolygon* cone, float zoom);

    // A picture patch shows its effect with the animation stopped on its first or last frame.
    void FreezeAnimation(uint16_t animation, bool lastFrame);

    // Fields, in the order the design gives them.
    int32_t drawMode = kDrawBlended;
    // The picture patch that drives this effect; set by the patch when its hunk is read.
    MWPatch* patch = nullptr;
    // The box in the background picture, relative to the position's top-left.
    VCGeoBoundingBox2D box;
    uint8_t backgroundSaved = 0;
    // The background picture under the box; kNoSurface for none.
    int32_t savedBackground = kNoSurface;
    uint8_t alwaysDrawn = 0;
    // Written by the level script for the door whose picture the element shows.
    uint8_t doorActivation = 0;

protected:
    // The frame into the picture surface, masked parts erased; the level masks only when asked
    // (the background never carries them).
    bool RenderIntoPicture(bool applyMasks);
    // The picture surface onto a destination, blended or plain.
    void BlitPicture(VCSurfaceId destination, const VCGeoBoundingBox2D& source,
                     const VCGeoBoundingBox2D& destinationRect);
    // The element's own record as a sound event when the sprite reached a frame with a sound;
    // null otherwise.
    MWElementEvent* PollSoundEvent();
    // Whether the point hits a visible pixel of the current frame in the picture surface.
    bool HitsVisiblePixel(const VCGeoPoint2D& point);

private:
    // Detail option of the active profile: ground effects are optional decoration.
    static bool DetailOptionOn();
    // A ground effect that nothing drives, and so only drawn with the detail option on.
    bool IsOptionalGroundEffect() const;
    // The box placed at the position's top-left.
    VCGeoBoundingBox2D PlacedBox() const;
    // The saved background back into the level's background picture.
    void PutBackgroundBack();
    VCSurfaceId LevelBackground() const;
};
