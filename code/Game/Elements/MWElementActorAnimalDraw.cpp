// What the animal shows and what others avoid: its picture with the level's masks and tint, the
// mask that covers it and the circle other walkers steer round.
#include "Elements/MWElementActorAnimal.h"

#include <cstdint>

#include "Elements/MWFrameHolder.h"
#include "Elements/MWSprite.h"
#include "Elements/MWSpriteRenderRequest.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSightObstacle.h"

namespace {

// Inner and outer radius of the repulsion circle by size class.
constexpr float kRepulsionInner[3] = {2.0f, 6.0f, 15.0f};
constexpr float kRepulsionOuter[3] = {4.0f, 10.0f, 20.0f};
// A large animal's body reaches this far above its position.
constexpr float kLargeBodyHeight = 15.0f;

} // namespace

MWElementEvent* MWElementActorAnimal::Draw(int32_t surface, float zoom,
                                           const VCGeoBoundingBox2D& visibleBox, int32_t, uint32_t)
{
    if (active == 0) {
        relocationPending = 0;
        // Nothing of the frame's sound is left pending.
        sprite->lastEvent = 0;
        return nullptr;
    }
    MWElementEvent* result = nullptr;
    if (const uint16_t sound = sprite->PollFrameSound(); sound != 0) {
        eventRecord.SetSound(sound, sprite->groundPoint, 0, nullptr);
        result = &eventRecord;
    }
    if (!sprite->UpdateFrameRect(visibleBox)) return result;
    if (drawManager == nullptr || pictureSurface == kNoSurface) return result;
    const MWEngine* engine = MWEngine::Instance();
    MWSpriteRenderRequest request;
    request.surface = pictureSurface;
    request.eraseMasked = 1;
    request.applyMasks =
        engine != nullptr && GetMaskSector() != kNoMaskSector ? engine->maskFlag : 0;
    sprite->RenderFrame(request);
    VCGeoBoundingBox2D source, target;
    if (!sprite->ComputeBlitRects(visibleBox, zoom, source, target)) return result;
    const auto picture = static_cast<VCSurfaceId>(pictureSurface);
    const auto destination = static_cast<VCSurfaceId>(surface);
    if (tintOption == 1 && engine != nullptr) {
        const uint16_t percent = frameHolder != nullptr ? frameHolder->cacheSetting : 0;
        drawManager->BlitBlended(picture, &source, destination, &target, engine->tint, percent,
                                 kVCBlitColorKey);
    } else {
        drawManager->Blit(picture, &source, destination, &target, kVCBlitColorKey);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// The mask that covers the animal.

int32_t MWElementActorAnimal::GetMaskSector() { return m_maskCache.Get(*this, MaskRaise()); }

int32_t MWElementActorAnimal::RefreshMaskSector() { return m_maskCache.Refresh(*this, MaskRaise()); }

float MWElementActorAnimal::MaskRaise()
{
    return GetSizeClass() == 2 ? kLargeBodyHeight : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Repulsion.

void MWElementActorAnimal::AddRepulsivePoints(CursorList<MWRepulsivePoint*>& points,
                                              CursorList<MWRepulsiveLine*>& lines,
                                              const MWPositionInterface* asker)
{
    (void)lines;
    if (asker == sprite) return;
    // A rider does not steer round the horse it sits on.
    if (const MWElement* rider = Rider(); rider != nullptr && asker == rider->sprite) return;
    const int size = GetSizeClass();
    if (size < 0 || size > 2) return;
    bodyRepulsion->SetRadii(kRepulsionInner[size], kRepulsionOuter[size] - kRepulsionInner[size]);
    bodyRepulsion->x = sprite->groundPoint.x;
    bodyRepulsion->y = sprite->groundPoint.y;
    points.AddTail(bodyRepulsion.get());
}
