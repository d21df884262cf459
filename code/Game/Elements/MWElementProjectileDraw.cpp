// What a projectile shows: the shadow of an item in flight on the floor below it, the item with
// the level's masks cut from its world point, and once, when asked, its outline.
#include "Elements/MWElementProjectile.h"

#include <cstdint>

#include "Elements/MWFrameHolder.h"
#include "Elements/MWSprite.h"
#include "Elements/MWSpriteRenderRequest.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

namespace {

constexpr uint32_t kSubtypePeanutsShadowless = 13;
constexpr uint32_t kSubtypeStoneShadow = 15;
constexpr uint32_t kSubtypeFlyingShadow = 10;
constexpr uint32_t kAnimationBurst = 122;
constexpr uint32_t kAnimationSplashing = 140;
// The shadow lies this far above the floor and is looked for from this far above the item.
constexpr float kShadowLift = 0.1f;
constexpr float kShadowSearchLift = 0.5f;
constexpr uint16_t kOutlineThickness = 2;
constexpr uint32_t kAlphaBlit = 0x101;

bool WellFormed(const VCGeoBoundingBox2D& box) { return box.IsValid() && box.IsWellFormed(); }

// The item's picture, masked from its world point, outlined in its third colour.
MWSpriteRenderRequest RenderRequestFor(const MWElementProjectile& item, uint8_t eraseMasked)
{
    MWSpriteRenderRequest request;
    request.surface = item.pictureSurface;
    request.eraseMasked = eraseMasked;
    request.maskSource = MWSpriteRenderRequest::kMasksFromWorldPoint;
    request.applyMasks = 1;
    request.outlineColour = item.colour3;
    return request;
}

} // namespace

MWElementEvent* MWElementProjectile::Draw(int32_t surface, float zoom,
                                          const VCGeoBoundingBox2D& visibleBox, int32_t,
                                          uint32_t drawFlags)
{
    if (active == 0) return nullptr;
    // The outline is asked for one frame, drawn or not.
    const bool wantsOutline = highlight == 1;
    highlight = 0;
    MWElementEvent* result = nullptr;
    if (const uint16_t sound = sprite->PollFrameSound(); sound != 0) {
        eventRecord.SetSound(sound, sprite->groundPoint, 0, nullptr);
        result = &eventRecord;
    }
    const bool effect = animationId == kAnimationBurst || animationId == kAnimationSplashing;
    const bool shadow = subtype == kSubtypeFlyingShadow ||
                        (subtype != kSubtypePeanutsShadowless && fuse != 0 && !flightPath.empty());
    // The view's erase-masked byte travels in the low bit of the draw flags.
    const auto eraseMasked = static_cast<uint8_t>(drawFlags & 1u);
    const bool canDraw = drawManager != nullptr && pictureSurface != kNoSurface;
    if (shadow && grid != nullptr)
        DrawShadow(surface, zoom, visibleBox, eraseMasked, canDraw, effect);

    if (!canDraw || !sprite->UpdateFrameRect(visibleBox)) return result;
    const MWEngine* engine = MWEngine::Instance();
    MWSpriteRenderRequest request = RenderRequestFor(*this, eraseMasked);
    if (GetMaskSector() != kNoMaskSector && engine != nullptr) {
        request.flags |= MWSpriteRenderRequest::kSilhouette;
        request.silhouetteColour = engine->tint;
    }
    const bool outline = wantsOutline && outlineSurface != kNoSurface;
    if (outline) request.flags |= MWSpriteRenderRequest::kBuildOutline;
    sprite->RenderFrame(request);
    VCGeoBoundingBox2D source, target;
    if (sprite->ComputeBlitRects(visibleBox, zoom, source, target) && WellFormed(source) &&
        WellFormed(target)) {
        const auto picture = static_cast<VCSurfaceId>(pictureSurface);
        if (effect && tintOption == 1)
            drawManager->BlitWithAlphaSurface(picture, &source, static_cast<VCSurfaceId>(surface),
                                              &target, picture, kAlphaBlit);
        else
            BlitPicture(surface, source, target);
    }
    if (outline) DrawOutline(zoom, visibleBox);
    return result;
}

// The picture to the surface, tinted like the level when the item asks for it.
void MWElementProjectile::BlitPicture(int32_t surface, const VCGeoBoundingBox2D& source,
                                      const VCGeoBoundingBox2D& target)
{
    const MWEngine* engine = MWEngine::Instance();
    const auto picture = static_cast<VCSurfaceId>(pictureSurface);
    const auto destination = static_cast<VCSurfaceId>(surface);
    if (tintOption == 1 && engine != nullptr) {
        const uint16_t percent = frameHolder != nullptr ? frameHolder->cacheSetting : 0;
        drawManager->BlitBlended(picture, &source, destination, &target, engine->tint, percent,
                                 kVCBlitColorKey);
    } else {
        drawManager->Blit(picture, &source, destination, &target, kVCBlitColorKey);
    }
}

// The next frame of the row, put for the moment on the floor below the item (not drawn for the
// burst and the splash).
void MWElementProjectile::DrawShadow(int32_t surface, float zoom,
                                     const VCGeoBoundingBox2D& visibleBox, uint8_t eraseMasked,
                                     bool canDraw, bool effect)
{
    const MWVector3D flying = sprite->worldPoint;
    const uint16_t frame = sprite->currentFrame;
    MWVector3D floor;
    MWSightObstacle* obstacle = nullptr;
    const MWVector3D from(flying.x, flying.y, flying.z + kShadowSearchLift);
    grid->FindFloorBelow(from, 0.0f, floor, obstacle);
    if (subtype == kSubtypeStoneShadow) RecordFloorPoint(floor, obstacle);
    sprite->worldPoint = MWVector3D(floor.x, floor.y, floor.z + kShadowLift);
    sprite->validFlags = MWPositionInterface::kWorldValid;
    sprite->Update();
    const uint16_t count = sprite->GetRowFrameCount(sprite->currentRow);
    sprite->currentFrame = count != 0 ? static_cast<uint16_t>((frame + 1u) % count) : 0;
    if (canDraw && sprite->UpdateFrameRect(visibleBox) && !effect) {
        sprite->RenderFrame(RenderRequestFor(*this, eraseMasked));
        VCGeoBoundingBox2D source, target;
        if (sprite->ComputeBlitRects(visibleBox, zoom, source, target) && WellFormed(source) &&
            WellFormed(target))
            BlitPicture(surface, source, target);
    }
    sprite->currentFrame = frame;
    sprite->worldPoint = flying;
    sprite->validFlags = MWPositionInterface::kWorldValid;
    sprite->Update();
}

void MWElementProjectile::DrawOutline(float zoom, const VCGeoBoundingBox2D& visibleBox)
{
    const auto surfaceId = static_cast<VCSurfaceId>(outlineSurface);
    drawManager->Fill(surfaceId, nullptr, drawManager->GetColorKey(surfaceId), 0);
    VCGeoPoint2D offset;
    sprite->PaintOutline(surfaceId, colour2, kOutlineThickness, offset, 1);
    VCGeoBoundingBox2D outlineSource, outlineTarget;
    sprite->ComputeBlitRectsAt(visibleBox, zoom, outlineSource, outlineTarget, offset);
    if (WellFormed(outlineSource) && WellFormed(outlineTarget))
        drawManager->Blit(surfaceId, &outlineSource, kVCScreenSurfaceId, &outlineTarget,
                          kVCBlitColorKey);
}
