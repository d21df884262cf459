// What an object shows and what others avoid: its picture with the level's masks, tint and blast
// fade, the sight obstacle that hides it, and the point walkers steer round.
#include "Elements/MWElementObject.h"

#include "Elements/MWFrameHolder.h"
#include "Elements/MWSprite.h"
#include "Elements/MWSpriteRenderRequest.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSightObstacle.h"

#include <cstdint>

namespace {

constexpr uint32_t kSubtypeSaddle = 11;
constexpr uint32_t kSubtypeMachineGun = 12;
constexpr uint32_t kAnimationBlast = 122;

// A saddle on its horse is tested this much higher for the obstacle that hides it.
constexpr float kSaddleOnHorseRaise = 15.0f;
// The blast is drawn through itself as alpha: red channel, colour key.
constexpr uint32_t kBlastBlitFlags = kVCBlitAlphaRed | kVCBlitColorKey;

// The saddle's animations on the ground; any other shows it on its horse.
bool LiesOnGround(uint32_t animation) { return animation == 1 || animation == 7 || animation == 21; }

bool SaddleOnHorse(uint32_t subtype, uint32_t animation)
{
    return subtype == kSubtypeSaddle && (animation == 0 || animation == 18 || animation == 19);
}

// Subtypes that always keep walkers off, and those that do only while resting.
bool AlwaysRepels(uint32_t subtype)
{
    return subtype == 3 || subtype == 5 || (subtype >= 16 && subtype <= 23);
}

bool RepelsWhileResting(uint32_t subtype, uint32_t animation)
{
    return (subtype == kSubtypeSaddle || subtype == kSubtypeMachineGun) &&
           (animation == 1 || animation == 7);
}

} // namespace

MWElementEvent* MWElementObject::Draw(int32_t surface, float zoom,
                                      const VCGeoBoundingBox2D& visibleBox, int32_t pass,
                                      uint32_t)
{
    if (active == 0) return nullptr;
    MWElementEvent* result = nullptr;
    if (const uint16_t sound = sprite->PollFrameSound(); sound != 0) {
        eventRecord.SetSound(sound, sprite->groundPoint, 0, nullptr);
        result = &eventRecord;
    }
    if (!sprite->UpdateFrameRect(visibleBox)) return result;
    if (drawManager == nullptr || pictureSurface == kNoSurface) return result;
    MWEngine* engine = MWEngine::Instance();
    MWSpriteRenderRequest request;
    request.surface = pictureSurface;
    // A saddle on its horse is hidden wherever the horse is.
    request.eraseMasked = pass != 0 || SaddleOnHorse(subtype, animationId) ? 1 : 0;
    request.maskSource = MWSpriteRenderRequest::kMasksAroundFoot;
    request.applyMasks = 1;
    request.outlineColour = colour3;
    if (GetMaskSector() != kNoMaskSector) {
        request.flags |= MWSpriteRenderRequest::kSilhouette;
        request.silhouetteColour = engine != nullptr
                                       ? static_cast<uint16_t>(
                                             engine->QueryState(MWEngine::kStateTintColour))
                                       : 0;
    }
    sprite->RenderFrame(request);
    VCGeoBoundingBox2D source, target;
    if (!sprite->ComputeBlitRects(visibleBox, zoom, source, target)) return result;
    const auto picture = static_cast<VCSurfaceId>(pictureSurface);
    const auto destination = static_cast<VCSurfaceId>(surface);
    if (animationId == kAnimationBlast && tintOption == 1) {
        drawManager->BlitWithAlphaSurface(picture, &source, destination, &target, picture,
                                          kBlastBlitFlags);
    } else if (tintOption == 1) {
        const uint16_t percent = frameHolder != nullptr ? frameHolder->cacheSetting : 0;
        drawManager->BlitBlended(picture, &source, destination, &target, tintColour, percent,
                                 kVCBlitColorKey);
    } else {
        drawManager->Blit(picture, &source, destination, &target, kVCBlitColorKey);
    }
    return result;
}

void MWElementObject::AddRepulsivePoints(CursorList<MWRepulsivePoint*>& points,
                                         CursorList<MWRepulsiveLine*>& lines,
                                         const MWPositionInterface* asker)
{
    (void)lines;
    if (asker == sprite) return;
    if (!AlwaysRepels(subtype) && !RepelsWhileResting(subtype, animationId)) return;
    repulsivePoint->SetRadii(kRepulsiveInner, kRepulsiveWidth);
    repulsivePoint->x = sprite->groundPoint.x;
    repulsivePoint->y = sprite->groundPoint.y;
    points.AddTail(repulsivePoint.get());
}

int32_t MWElementObject::GetMaskSector() { return m_maskCache.Get(*this, MaskRaise()); }

int32_t MWElementObject::RefreshMaskSector() { return m_maskCache.Refresh(*this, MaskRaise()); }

float MWElementObject::MaskRaise()
{
    return subtype == kSubtypeSaddle && !LiesOnGround(animationId) ? kSaddleOnHorseRaise : 0.0f;
}
