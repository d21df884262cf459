/*
 * Advances and draws one moving part from its sprite, with pace and permission taken from the
 * mobile that owns it: Update picks the animation speed, then Draw renders the frame with the
 * masks applied and blits the visible piece. A part that has no owner yet still animates and obeys
 * its own active flag alone.
 */
#include "Elements/MWElementFXMasked.h"

#include "Common/MWSaveRecord.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"

namespace {

constexpr const char* kElementFXMaskedSource = "code/Game/Elements/MWElementFXMasked.cpp";

constexpr int32_t kModeForward = 0;

} // namespace

MWElementFXMasked::MWElementFXMasked() { kind = MWElementKind::kMaskedEffect; }

MWElementFXMasked::~MWElementFXMasked() = default;

bool MWElementFXMasked::Update()
{
    if (owner != nullptr && owner->stopped != 0) return true;
    // A mobile at speed 2 sets 0.5 here, which halves the frame durations.
    if (speedFactor != 1.0f)
        sprite->PlayAnimationScaled(speedFactor, kModeForward);
    else
        sprite->AdvanceAnimation(kModeForward);
    return true;
}

MWElementEvent* MWElementFXMasked::Draw(int32_t surface, float zoom,
                                        const VCGeoBoundingBox2D& visibleBox, int32_t, uint32_t)
{
    if (active == 0 || (owner != nullptr && owner->active == 0)) return nullptr;
    // Polled before the visibility test, so a sound frame reached off screen still returns its
    // event.
    MWElementEvent* result = PollSoundEvent();
    if (!sprite->UpdateFrameRect(visibleBox)) return result;
    RenderIntoPicture(true);
    VCGeoBoundingBox2D source, destination;
    if (sprite->ComputeBlitRects(visibleBox, zoom, source, destination))
        BlitPicture(static_cast<VCSurfaceId>(surface), source, destination);
    return result;
}

bool MWElementFXMasked::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kElementFXMaskedSource);
    if (!record.Field(speedFactor).Ok()) return false;
    return MWElement::Serialize(file);
}

bool MWElementFXMasked::HitTest(const VCGeoPoint2D& point) { return HitsVisiblePixel(point); }
