// A visible part of a mobile element (a waggon, a locomotive): an effect that its mobile creates
// while it loads, that animates at a speed factor, stands still while the mobile stops and is
// drawn, with the level's masks, only while the mobile is active. Never painted into the
// background. Owned by the world's element list like every element.
#pragma once

#include "Elements/MWElementFX.h"

class MWElementMobile;

class MWElementFXMasked : public MWElementFX {
public:
    MWElementFXMasked();
    ~MWElementFXMasked() override;

    MWElementEvent* Draw(int32_t surface, float zoom, const VCGeoBoundingBox2D& visibleBox,
                         int32_t pass, uint32_t drawFlags) override;
    bool Update() override;
    // The speed factor, then the element's own record; the effect's fields are not part of it.
    bool Serialize(VCFile& file) override;

    // Whether the point hits a visible pixel of the current frame; the mobile asks every part
    // when it is clicked.
    bool HitTest(const VCGeoPoint2D& point);

    // Multiplies the frame durations: 1.0 plays at the sprite's own speed, 0.5 twice as fast.
    float speedFactor = 1.0f;
    // The mobile element this part belongs to; null until the mobile links it.
    MWElementMobile* owner = nullptr;
};
